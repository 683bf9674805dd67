#!/usr/bin/env bash
# What a player sees at 800 x 600: a lit frame with blue sky, bright snow and the
# frame-rate line; the help lines (F1); the wireframe view (F3); and the hero walking
# along the track while UP is held, with the game still running.
source "$(dirname "$0")/game_session.sh"

SHOTS=$(mktemp -d)
trap 'status=$?; if [ $status -eq 0 ] && [ -z "${KEEP_SHOTS:-}" ]; then rm -rf "$SHOTS"; else echo "screenshots kept in $SHOTS" >&2; fi' EXIT

# Regions of the 800 x 600 window, in image pixels from the top-left corner.
WHOLE="800x600+0+0"
SKY="120x12+340+0"        # top rows between the mountains, above the finish gate
SNOW="200x30+300+555"     # the track in front of the hero, below his shadow, above the fence
FPS_LINE="500x45+60+20"   # "FPS: ..." and "Frametime: ..." around y = H - H / 10
HELP_LINES="700x215+75+90" # the four help lines, y = 480 down to 300 for H = 600

# Two pictures taken this far apart show what changes by itself (water, the spinning rock):
# the noise a change must stand out from.
FRAMES=1.5  # seconds

BELOW_FPS="800x530+0+70"  # the picture under the frame-rate line, which changes every frame

# The conditions each picture is taken on: what a player would wait for.
lit_view() {  # blue sky over the bright track
    holds "$(region_value "$1" "$SKY" "mean.b-mean.r") > 0.15 && $(region_value "$1" "$SNOW" mean) > 0.6"
}
# The chase camera has come to rest behind the hero: a lit view, and a new frame (its
# frame-rate line changed) that shows the scene much as the last picture did: at rest the
# water, the clouds and the spinning rock change some 12 000 pixels from frame to frame, the
# camera swinging round the hero over 300 000.
settled_view() {
    local previous="$SHOTS/previous.png" still=1
    if [ -f "$previous" ] && lit_view "$1"; then
        local frame_line scene
        frame_line=$(pixels_differing "$previous" "$1" "$FPS_LINE")
        scene=$(pixels_differing "$previous" "$1" "$BELOW_FPS")
        echo "settling: frame-rate line $frame_line, scene $scene pixels changed" >&2
        holds "$frame_line > 0 && $scene < 30000" || still=0
    else
        still=0
    fi
    cp "$1" "$previous"
    [ "$still" -eq 1 ]
}
fps_line_gone() {  # none of the line's salmon red left where it stood
    holds "$(pixel_share "$1" "$FPS_LINE" "r-g>0.25 && r-b>0.25") < 0.001"
}
help_shown() {
    holds "$(pixel_share "$1" "$HELP_LINES" "g-r>0.05 && g-b>0.15") > 0.01"
}
mostly_black() {
    holds "$(region_value "$1" "$WHOLE" mean) < 0.5 * $(region_value "$SHOTS/default.png" "$WHOLE" mean)"
}
not_black() {
    ! mostly_black "$1"
}
walked_on() {  # far from where he stood
    holds "$(pixels_differing "$SHOTS/standing.png" "$1") > 48000"
}

start_game
wait_for_line "Loading assets from files via assimp and setting up scene..."
shot_when "$SHOTS/default.png" "the lit view, the camera at rest behind the hero" settled_view

# 1. A lit picture: neither dark nor washed out nor flat; blue sky over bright snow.
mean=$(region_value "$SHOTS/default.png" "$WHOLE" mean)
spread=$(region_value "$SHOTS/default.png" "$WHOLE" standard_deviation)
check "$mean > 0.2 && $mean < 0.95" "the frame's mean brightness is $mean"
check "$spread > 0.05" "the frame is nearly one flat colour"
sky_blue=$(region_value "$SHOTS/default.png" "$SKY" "mean.b-mean.r")
snow_blue=$(region_value "$SHOTS/default.png" "$SNOW" "mean.b-mean.r")
snow_bright=$(region_value "$SHOTS/default.png" "$SNOW" mean)
check "$sky_blue > 0.15" "the top rows are not sky blue"
check "$snow_bright > 0.6" "the snow in front of the hero is not bright"
check "$sky_blue > $snow_blue + 0.15" "sky and snow look alike"

# The frame-rate line is on screen: F2 takes it away. The scene animates behind it (water,
# spinning rock), so the text must change the region far more than two frames without it.
press_key F2
shot_when "$SHOTS/no_fps.png" "the frame without the FPS line" fps_line_gone
sleep "$FRAMES"
screenshot "$SHOTS/no_fps_later.png"
press_key F2
text=$(pixels_differing "$SHOTS/default.png" "$SHOTS/no_fps.png" "$FPS_LINE")
noise=$(pixels_differing "$SHOTS/no_fps.png" "$SHOTS/no_fps_later.png" "$FPS_LINE")
check "$text > 800 && $text > 3 * $noise" "the FPS line is not visible ($text pixels against $noise)"

# 2. F1: the green help lines appear where the help block goes, and nowhere before.
press_key F1
shot_when "$SHOTS/help.png" "the help lines" help_shown
press_key F1
green="g-r>0.05 && g-b>0.15"
help_green=$(pixel_share "$SHOTS/help.png" "$HELP_LINES" "$green")
plain_green=$(pixel_share "$SHOTS/default.png" "$HELP_LINES" "$green")
check "$help_green > 0.01 && $plain_green < 0.001" "no help lines ($help_green green with F1, $plain_green without)"

# F3: lines on black, straight to the screen.
press_key F3
shot_when "$SHOTS/wireframe.png" "the wireframe frame" mostly_black
press_key F3
changed=$(pixels_differing "$SHOTS/default.png" "$SHOTS/wireframe.png")
wire_mean=$(region_value "$SHOTS/wireframe.png" "$WHOLE" mean)
check "$changed > 240000" "the wireframe frame differs in only $changed pixels"
check "$wire_mean < 0.5 * $mean" "the wireframe frame is not mostly black ($wire_mean)"

# 3. Two seconds of UP take the hero about 20 m down the track, short of the first rock:
# the view changes far more than it does while he stands.
shot_when "$SHOTS/start.png" "the lit frame after the wireframe" not_black
sleep "$FRAMES"
screenshot "$SHOTS/standing.png"
hold_key Up 2
shot_when "$SHOTS/walked.png" "the view down the track" walked_on
moved=$(pixels_differing "$SHOTS/standing.png" "$SHOTS/walked.png")
noise=$(pixels_differing "$SHOTS/start.png" "$SHOTS/standing.png")
check "$moved > 48000 && $moved > 3 * $noise" "walking changed $moved pixels, standing $noise"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game stopped while the hero walked"
stop_game
grep -qiE "error|fail" "$GAME_ERR" && fail "the game reported a problem"

echo "PASS"

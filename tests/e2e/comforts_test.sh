#!/usr/bin/env bash
# A player's comforts in the real game: the window resized to 1100 x 500 and back, still
# filled edge to edge with the frame-rate line inside; minimised and restored without a
# GL error; P freezing the picture and P again letting it go on; ENTER bringing the hero
# back to the start after a walk.
source "$(dirname "$0")/game_session.sh"

SHOTS=$(mktemp -d)
trap 'status=$?; if [ $status -eq 0 ] && [ -z "${KEEP_SHOTS:-}" ]; then rm -rf "$SHOTS"; else echo "screenshots kept in $SHOTS" >&2; fi' EXIT

# A software rasterizer draws a few frames per second: give every change a few frames.
FRAMES=1.5  # seconds

image_size() {
    identify -format "%wx%h" "$1"
}

# filled <image> <WxH>: the picture reaches every edge; no black band is left beside it.
filled() {
    local size=$1 w h
    w=${2%x*}
    h=${2#*x}
    [ "$(image_size "$size")" = "$2" ] || fail "$size is $(image_size "$size"), expected $2"
    for strip in "4x${h}+$((w - 4))+0" "${w}x4+0+0" "${w}x4+0+$((h - 4))" "4x${h}+0+0"; do
        bright=$(region_value "$size" "$strip" mean)
        check "$bright > 0.15" "the strip $strip of $size is dark ($bright)"
    done
}

start_game
wait_for_line "Loading assets from files via assimp and setting up scene..."
wait_for_picture
sleep 4
screenshot "$SHOTS/start.png"
filled "$SHOTS/start.png" 800x600

# 1. Wider and lower: the picture and the overlay scale with the window.
xdotool windowsize --sync "$GAME_WID" 1100 500 || fail "could not resize the window"
sleep "$FRAMES"
sleep "$FRAMES"
screenshot "$SHOTS/wide.png"
filled "$SHOTS/wide.png" 1100x500
# The frame-rate line at a tenth from the top, its height scaled with the window.
FPS_LINE="650x40+90+20"
press_key F2
sleep "$FRAMES"
screenshot "$SHOTS/wide_no_fps.png"
sleep "$FRAMES"
screenshot "$SHOTS/wide_no_fps_later.png"
press_key F2
text=$(pixels_differing "$SHOTS/wide.png" "$SHOTS/wide_no_fps.png" "$FPS_LINE")
noise=$(pixels_differing "$SHOTS/wide_no_fps.png" "$SHOTS/wide_no_fps_later.png" "$FPS_LINE")
check "$text > 500 && $text > 3 * $noise" "no FPS line in the resized window ($text pixels against $noise)"

xdotool windowsize --sync "$GAME_WID" 800 600 || fail "could not resize the window back"
sleep "$FRAMES"
sleep "$FRAMES"
screenshot "$SHOTS/back.png"
filled "$SHOTS/back.png" 800x600

# 2. Minimised and restored: the game goes on and draws again.
xdotool windowminimize "$GAME_WID" 2>/dev/null
xdotool windowunmap --sync "$GAME_WID" || fail "could not hide the window"
sleep "$FRAMES"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game stopped while minimised"
xdotool windowmap --sync "$GAME_WID" || fail "could not restore the window"
xdotool windowfocus --sync "$GAME_WID" || fail "could not focus the restored window"
sleep "$FRAMES"
sleep "$FRAMES"
screenshot "$SHOTS/restored.png"
filled "$SHOTS/restored.png" 800x600

# 3. P: for three seconds nothing in the picture moves but the frame-rate line; the
# water and the spinning rock go on once P is pressed again.
SCENE="800x480+0+120"  # below the frame-rate and timer line
press_key p
sleep "$FRAMES"
screenshot "$SHOTS/paused.png"
sleep 3
screenshot "$SHOTS/paused_later.png"
press_key p
sleep "$FRAMES"
screenshot "$SHOTS/going_on.png"
sleep "$FRAMES"
screenshot "$SHOTS/going_on_later.png"
frozen=$(pixels_differing "$SHOTS/paused.png" "$SHOTS/paused_later.png" "$SCENE")
moving=$(pixels_differing "$SHOTS/going_on.png" "$SHOTS/going_on_later.png" "$SCENE")
check "$frozen < 20" "the picture changed by $frozen pixels while paused"
check "$moving > 100" "the picture did not go on after P again ($moving pixels)"

# 4. ENTER after a walk: the hero is back at the start, the view as it began.
hold_key Up 2
sleep "$FRAMES"
screenshot "$SHOTS/walked.png"
press_key Return
sleep 4
screenshot "$SHOTS/new_run.png"
away=$(pixels_differing "$SHOTS/start.png" "$SHOTS/walked.png" "$SCENE")
again=$(pixels_differing "$SHOTS/start.png" "$SHOTS/new_run.png" "$SCENE")
check "$away > 3 * $again" "ENTER did not bring the view back ($again pixels from the start, $away after the walk)"

kill -0 "$GAME_PID" 2>/dev/null || fail "the game stopped"
stop_game
grep -qiE "error|fail" "$GAME_ERR" && fail "the game reported a problem"

echo "PASS"

#!/usr/bin/env bash
# What the level looks like at 1280 x 720 from four fixed viewpoints (the start, a bend over
# the lake, the rocks ahead, the crate under the arch) and, for the sky checks, one looking
# up at the sun: the sky is darker and bluer overhead than at the horizon, the sun is the
# brightest thing in it, and the frame-rate line stands out from snow and from sky by at
# least 4.5 : 1. The red banner's colour on screen is printed.
#
# QUARN_BIN is the fixed_view program (the real game with its camera pinned), QUARN_CHECK
# the picture measurer. With QUARN_DOCS_DIR set, the four views are copied there as
# view-<name>.png (that is how docs/ gets them).
source "$(dirname "$0")/game_session.sh"

SHOTS=$(mktemp -d)
trap 'status=$?; if [ $status -eq 0 ] && [ -z "${KEEP_SHOTS:-}" ]; then rm -rf "$SHOTS"; else echo "screenshots kept in $SHOTS" >&2; fi' EXIT

WIDTH=1280
HEIGHT=720
# The frame-rate line, "FPS: ...", at x = W / 10 and its baseline at y = H - H / 10, in
# pixels from the top-left corner; "Frametime" starts at W / 3.
FPS_BOX="120 38 300 56"
FPS_COLOUR="0.9 0.5 0.5"
# The result card's banner, "GAME OVER!", centred, its baseline at 0.64 H from the bottom
# (259 px from the top), about 330 px wide and 38 px tall at this size.
BANNER_BOX="464 212 352 56"
# Looking up at 51 degrees straight along -z, the sun (69.4 degrees up, straight ahead)
# is 18.1 degrees above the centre: tan(18.1) / tan(30) of the half height.
SUN_X=640
SUN_Y=156
# The view is pictured once the game has run this many steps (two seconds: the chase camera
# starts inside the hero and takes about one to swing behind it), counted however slowly the
# frames come, and a key's effect once this many frames have been presented after it (it is
# read at a frame's start and drawn in the next).
SETTLE_STEPS=120
KEY_FRAMES=3

# The last "fixed_view: frame N presented, S steps run" line, as "N S" ("0 0" before it).
last_frame() {
    local line
    line=$(grep -E '^fixed_view: frame [0-9]+ presented, [0-9]+ steps run$' "$GAME_OUT" | tail -n 1)
    [ -n "$line" ] && echo "$line" | sed -E 's/^fixed_view: frame ([0-9]+) presented, ([0-9]+) steps run$/\1 \2/' ||
        echo "0 0"
}

# wait_for_frame <frames> <steps>: waits, up to five minutes, for a frame at least that many
# frames after the last one presented so far, and with at least that many steps run.
wait_for_frame() {
    local frame steps
    read -r frame steps <<<"$(last_frame)"
    local target=$((frame + $1))
    for _ in $(seq 1 3000); do
        read -r frame steps <<<"$(last_frame)"
        [ "$frame" -ge "$target" ] && [ "$steps" -ge "$2" ] && return 0
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game exited while its frames were awaited"
        sleep 0.1
    done
    fail "no frame $1 frames on with $2 steps run within five minutes"
}

measure() {
    "$QUARN_CHECK" "$@" || fail "picture check failed: $*"
}

# shoot <text|plain> <view> <name> [--lost]: starts the view and takes <name>-plain.png with
# the frame-rate line off (F2); with "text" first <name>.png with it on. "plain" presses F2
# as the window opens (the game reads it at its first frame).
shoot() {
    local kind=$1 view=$2 name=$3
    shift 3
    start_game "$view" "$@" "$WIDTH" "$HEIGHT"
    [ "$kind" = plain ] && press_key F2
    wait_for_line "Loading assets from files via assimp and setting up scene..."
    wait_for_frame 1 "$SETTLE_STEPS"
    if [ "$kind" = text ]; then
        screenshot "$SHOTS/$name.png"
        press_key F2
        wait_for_frame "$KEY_FRAMES" 0
    fi
    screenshot "$SHOTS/$name-plain.png"
    stop_game
}

# The text is measured over the start and the sun; the other views are measured without it,
# and taken with it only for docs/.
shoot text start start
shoot text sun sun
if [ -n "${QUARN_DOCS_DIR:-}" ]; then
    for view in lake rocks crate; do
        shoot text "$view" "$view"
    done
else
    shoot plain rocks rocks
    shoot plain crate crate
fi
shoot plain crate lost --lost

# 1. The sky, seen without the text over it.
measure sky "$SHOTS/rocks-plain.png"
measure sun "$SHOTS/sun-plain.png" "$SUN_X" "$SUN_Y"

# 2. The frame-rate line over snow (the mountains behind the start) and over the sky.
measure contrast "$SHOTS/start.png" "$SHOTS/start-plain.png" $FPS_BOX $FPS_COLOUR
measure contrast "$SHOTS/sun.png" "$SHOTS/sun-plain.png" $FPS_BOX $FPS_COLOUR

# 3. What the red banner measures on screen (against the same view without it).
measure colour "$SHOTS/lost-plain.png" "$SHOTS/crate-plain.png" $BANNER_BOX

if [ -n "${QUARN_DOCS_DIR:-}" ]; then
    for view in start lake rocks crate; do
        cp "$SHOTS/$view.png" "$QUARN_DOCS_DIR/view-$view.png"
    done
fi
grep -qiE "error|fail" "$GAME_ERR" && fail "the game reported a problem"
echo "PASS"

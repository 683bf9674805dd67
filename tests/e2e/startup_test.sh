#!/usr/bin/env bash
# The game as a user starts it: start-up lines in order, window size and title from the
# command line, ESC ending with status 0, and the command-line errors with status 1.
source "$(dirname "$0")/game_session.sh"

expect_lines_in_order() {
    local previous=0
    for line in "$@"; do
        local at
        at=$(grep -nxF -- "$line" "$GAME_OUT" | head -n 1 | cut -d: -f1)
        [ -n "$at" ] || fail "missing start-up line '$line'"
        [ "$at" -gt "$previous" ] || fail "start-up line '$line' out of order"
        previous=$at
    done
}

window_size() {
    xdotool getwindowgeometry "$GAME_WID" | sed -n 's/.*Geometry: //p'
}

# No arguments: 800 x 600, no "You are running".
start_game
wait_for_line "Loading assets from files via assimp and setting up scene..."
[ "$(window_size)" = "800x600" ] || fail "window is $(window_size), expected 800x600"
stop_game
expect_lines_in_order "Starting QUARN game" "GLEW: OpenGL Version 4.3 is supported!" \
    "Initializing shaders..." "Depth shader..." "Main shader..." "Debug shader..." "Text shader..." \
    "Light source shader..." "Blur shader..." "Blur shader 2..." "Post processing shader..." \
    "Initializing FreeType..." "Loading assets from files via assimp and setting up scene..." \
    "Cleaning up memory..."
grep -qx "You are running" "$GAME_OUT" && fail "'You are running' without arguments"

# One argument is ignored, and named in one line: a mistyped option is not silently a normal start.
start_game 1024
[ "$(window_size)" = "800x600" ] || fail "one argument changed the window to $(window_size)"
stop_game
[ "$(grep -cxF 'Command line: "1024" is ignored (a window size needs a width and a height)' "$GAME_ERR")" -eq 1 ] ||
    fail "the ignored argument is not named in one line"

# Two arguments size the window; trailing characters are ignored.
start_game 1024px 700
[ "$(window_size)" = "1024x700" ] || fail "window is $(window_size), expected 1024x700"
stop_game
expect_lines_in_order "You are running" "Starting QUARN game"

# Errors: status 1 at once, no key wait without a terminal.
run_game_expecting_error "ERROR: Could not parse first element, try again!" abc 600
grep -qx "You are running" "$GAME_OUT" || fail "no 'You are running' before the parse error"
run_game_expecting_error "ERROR: Could not parse first element, try again!" "" 600
run_game_expecting_error "ERROR: Could not parse first element, try again!" -5 600
run_game_expecting_error "ERROR: Could not parse second element, try again!" 800 x
run_game_expecting_error "ERROR: Could not parse third command-line-arg, try again!" 800 600 2
run_game_expecting_error "ERROR: Could not parse third command-line-arg, try again!" 800 600 yes
# A size of 0 keeps the bare "ERROR;" and a line after it names the number ("0x320" reads 0).
zero_size() {
    local line=$1
    shift
    run_game_expecting_error "ERROR;" "$@"
    [ "$(grep -A1 -xF "ERROR;" "$GAME_ERR" | tail -n 1)" = "$line" ] || fail "arguments '$*': no '$line' after 'ERROR;'"
}
zero_size "ERROR: Window width is 0: a window needs at least 1 pixel each way" 0 600
zero_size "ERROR: Window width is 0: a window needs at least 1 pixel each way" 0x320 600
zero_size "ERROR: Window height is 0: a window needs at least 1 pixel each way" 800 0
zero_size "ERROR: Window width and height are 0: a window needs at least 1 pixel each way" 0 0
# Numbers beyond what an int holds are not sizes: the parse error, never a negative window.
run_game_expecting_error "ERROR: Could not parse first element, try again!" 4294967295 600
run_game_expecting_error "ERROR: Could not parse first element, try again!" 2147483648 600
run_game_expecting_error "ERROR: Could not parse second element, try again!" 800 2147483648
# A window beyond what the context can draw (llvmpipe: 16384 a side) is one line naming the
# limit, not a black window.
run_game_expecting_error "ERROR: Window size 20000 x 20000 is beyond this OpenGL's limit of 16384 x 16384" 20000 20000
run_game_expecting_error "ERROR: Window size 65535 x 1 is beyond this OpenGL's limit of 16384 x 16384" 65535 1
run_game_expecting_error "ERROR: Window size 2147483647 x 600 is beyond this OpenGL's limit of 16384 x 16384" 2147483647 600 1

# A missing or broken shader file stops start-up, even for a program the game never uses.
broken=$(mktemp -d)
cp -r "$QUARN_ASSET_DIR/Shader" "$broken/"
rm "$broken/Shader/debug_depth_shader.frag"
QUARN_ASSET_DIR=$broken run_game_expecting_error \
    "Shader file could not be found or does not exist: Shader/debug_depth_shader.frag"
cp "$QUARN_ASSET_DIR/Shader/debug_depth_shader.frag" "$broken/Shader/"
echo "void main() { this is not GLSL }" > "$broken/Shader/main_shader.frag"
QUARN_ASSET_DIR=$broken run_game_expecting_error "Failed to compile shader"
rm -rf "$broken"

# The hybrid-graphics hint is exported.
nm -D "$QUARN_BIN" | grep -qw NvOptimusEnablement || fail "NvOptimusEnablement is not exported"

echo "PASS"

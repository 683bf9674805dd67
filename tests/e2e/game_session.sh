# Helpers for end-to-end tests: start the real game in its asset folder on the current
# X display, find its window, press keys, take screenshots. Sourced by the test scripts.
# Needs: QUARN_BIN (the game), QUARN_ASSET_DIR (its working directory), DISPLAY.

set -u

GAME_OUT=$(mktemp)
GAME_ERR=$(mktemp)
GAME_PID=""
GAME_WID=""

fail() {
    echo "FAIL: $*" >&2
    echo "--- game stdout" >&2; cat "$GAME_OUT" >&2
    echo "--- game stderr" >&2; cat "$GAME_ERR" >&2
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
    exit 1
}

# start_game [args...]: starts the game and waits for its titled window.
start_game() {
    (cd "$QUARN_ASSET_DIR" && exec "$QUARN_BIN" "$@" </dev/null >"$GAME_OUT" 2>"$GAME_ERR") &
    GAME_PID=$!
    for _ in $(seq 1 300); do
        GAME_WID=$(xdotool search --name '^QUARN Project$' 2>/dev/null | head -n 1)
        [ -n "$GAME_WID" ] && break
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game exited before its window appeared"
        sleep 0.1
    done
    [ -n "$GAME_WID" ] || fail "no window titled 'QUARN Project'"
    xdotool windowfocus --sync "$GAME_WID" || fail "could not focus the window"
}

# wait_frames <text>: waits until the game has printed a line, up to 60 s.
wait_for_line() {
    for _ in $(seq 1 600); do
        grep -qF -- "$1" "$GAME_OUT" && return 0
        sleep 0.1
    done
    fail "the game never printed '$1'"
}

# hold_key <key> <seconds>: a real press and release, long enough for the game's polling.
hold_key() {
    xdotool keydown --window "$GAME_WID" "$1"
    sleep "$2"
    xdotool keyup "$1"  # on the server: never left standing, even if the window has gone
}

# ImageMagick's import falls back to waiting for a click when the window has gone; the
# timeout turns that into a failure that shows the game's output.
screenshot() {
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game is gone"
    timeout 60 import -window "$GAME_WID" "$1" || fail "screenshot failed"
}

# wait_for_picture: waits until the window shows a drawn frame (not black), up to a minute:
# the first frame compiles every program, which on a busy software rasterizer (the sanitizer
# build beside other tests) can take far longer than the usual few seconds.
wait_for_picture() {
    local probe
    probe=$(mktemp --suffix=.png)
    for _ in $(seq 1 60); do
        screenshot "$probe"
        if [ "$(convert "$probe" -format "%[fx:mean > 0.05 ? 1 : 0]" info:)" = 1 ]; then
            rm -f "$probe"
            return 0
        fi
        sleep 1
    done
    rm -f "$probe"
    fail "the window stayed black for a minute"
}

# stop_game: ESC, then the exit status must be 0. A frame can take seconds on a
# software rasterizer (the first one compiles every program), so ESC is pressed again
# until the game has gone, for up to a minute.
stop_game() {
    local status=0
    for _ in $(seq 1 30); do
        xdotool keydown --window "$GAME_WID" Escape 2>/dev/null
        sleep 1
        # Released on the server, not sent to the window: the game may have closed it in
        # the meantime, and a press left standing would repeat into the next game started
        # on this display and quit it at once.
        xdotool keyup Escape 2>/dev/null
        kill -0 "$GAME_PID" 2>/dev/null || break
        sleep 1
        kill -0 "$GAME_PID" 2>/dev/null || break
    done
    kill -0 "$GAME_PID" 2>/dev/null && fail "the game did not stop on ESC"
    wait "$GAME_PID" || status=$?
    GAME_PID=""
    [ "$status" -eq 0 ] || fail "exit status $status after ESC"
    grep -qx "Cleaning up memory..." "$GAME_OUT" || fail "no 'Cleaning up memory...' line"
}

# run_game_expecting_error <expected stderr line> <args...>: the game must stop at once
# with status 1 and that message, without waiting for a key.
run_game_expecting_error() {
    local expected=$1
    shift
    local status=0
    (cd "$QUARN_ASSET_DIR" && timeout 30 "$QUARN_BIN" "$@" </dev/null >"$GAME_OUT" 2>"$GAME_ERR") || status=$?
    [ "$status" -eq 1 ] || fail "arguments '$*': status $status, expected 1"
    grep -qxF -- "$expected" "$GAME_ERR" || fail "arguments '$*': no '$expected' on standard error"
}

# press_key <key>: one press and release sent to the game's window.
press_key() {
    xdotool key --window "$GAME_WID" "$1" || fail "could not send $1"
}

# region_value <image> <WxH+X+Y> <fx expression>: one number over a region, e.g.
# "mean" (brightness 0..1), "mean.b-mean.r" (how blue), "standard_deviation".
region_value() {
    convert "$1" -crop "$2" +repage -format "%[fx:$3]" info:
}

# pixel_share <image> <WxH+X+Y> "<x>-<y>><a> && <z>-<w>><b>": the share (0..1) of the
# region's pixels for which both differences of channels r, g, b hold, e.g.
# "g-r>0.05 && g-b>0.15". Worked by a colour matrix and thresholds, not a per-pixel -fx
# expression, which took seconds of a loaded machine for every screenshot it read.
pixel_share() {
    local form='^([rgb])-([rgb])>([0-9.]+) && ([rgb])-([rgb])>([0-9.]+)$'
    [[ $3 =~ $form ]] || fail "pixel_share: '$3' is not of the form x-y>a && z-w>b"
    local -A column=([r]=0 [g]=1 [b]=2)
    local rows=() pair
    # Red takes the first difference, green and blue the second.
    for pair in "${BASH_REMATCH[1]}${BASH_REMATCH[2]}" "${BASH_REMATCH[4]}${BASH_REMATCH[5]}" \
                "${BASH_REMATCH[4]}${BASH_REMATCH[5]}"; do
        local row=(0 0 0)
        row[${column[${pair:0:1}]}]=1
        row[${column[${pair:1:1}]}]=-1
        rows+=("${row[*]}")
    done
    local first second
    first=$(awk "BEGIN { print ${BASH_REMATCH[3]} * 100 }")
    second=$(awk "BEGIN { print ${BASH_REMATCH[6]} * 100 }")
    convert "$1" -crop "$2" +repage -alpha off -color-matrix "${rows[*]}" \
        -channel R -threshold "$first%" -channel GB -threshold "$second%" +channel \
        -separate -evaluate-sequence min -format "%[fx:mean]" info:
}

# pixels_differing <image> <image> [WxH+X+Y]: how many pixels differ by more than 10%,
# over the whole picture or one region of it.
pixels_differing() {
    local region=${3:-}
    if [ -n "$region" ]; then
        compare -metric AE -fuzz 10% -extract "$region" "$1" "$2" null: 2>&1 || true
    else
        compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 || true
    fi
}

# holds <awk condition>: whether the condition holds, e.g. holds "$a > 2".
holds() {
    awk "BEGIN { exit !($1) }"
}

# shot_when <file> <what> <test>: takes screenshots into <file> until <test> <file> (a
# check of the picture) succeeds, for up to a minute: a change on screen takes as many frames
# as a busy software rasterizer needs, never a guessed time. Fails naming what never came.
shot_when() {
    local file=$1 what=$2 test=$3
    local until=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$until" ]; do
        screenshot "$file"
        "$test" "$file" && return 0
        sleep 0.5
    done
    fail "$what never showed within a minute"
}

# check <awk condition> <message>: fails the test unless the condition holds, e.g.
# check "$a > 2 * $b" "a is not twice b".
check() {
    awk "BEGIN { exit !($1) }" || fail "$2 ($1)"
}

#!/usr/bin/env bash
# The game's sound as a user meets it: with no audio device (as on a server or in CI) one line
# on standard error and a normal run; with OpenAL Soft's wave-file back end standing in for a
# sound card, the game plays and writes nothing to standard error.
source "$(dirname "$0")/game_session.sh"

# A best time on record, in a data folder of this test's own, so that the sound is the only
# thing with something to say.
export XDG_DATA_HOME=$(mktemp -d)
mkdir -p "$XDG_DATA_HOME/quarn"
echo 99.9 > "$XDG_DATA_HOME/quarn/best_time"

# No back end that can open: the one line, M still answers, ESC ends with status 0.
export ALSOFT_DRIVERS=no-such-driver
start_game
wait_for_line "Loading assets from files via assimp and setting up scene..."
hold_key m 0.5
hold_key Up 1
stop_game
unset ALSOFT_DRIVERS
[ "$(wc -l < "$GAME_ERR")" -eq 1 ] || fail "expected exactly one line on standard error"
grep -qxF "Sound: no audio device could be opened; the game runs silent" "$GAME_ERR" \
    || fail "no 'no audio device' line on standard error"

# The wave back end records what the game plays in real time.
record=$(mktemp -d)
printf 'drivers = wave\n[wave]\nfile = %s/out.wav\n' "$record" > "$record/alsoft.conf"
export ALSOFT_CONF=$record/alsoft.conf
start_game
wait_for_line "Loading assets from files via assimp and setting up scene..."
hold_key Up 2
# The device opens once the level is built, which takes a while on a busy machine: let the
# recording grow past the wind's first half second or so before the game is stopped.
for _ in $(seq 1 600); do
    [ "$(stat -c %s "$record/out.wav" 2>/dev/null || echo 0)" -gt 100000 ] && break
    sleep 0.1
done
stop_game
unset ALSOFT_CONF
[ -s "$GAME_ERR" ] && fail "the game wrote to standard error with a working device"
[ -f "$record/out.wav" ] || fail "nothing was played"
# More than a header, and not all silence: the wind at least.
[ "$(stat -c %s "$record/out.wav")" -gt 100000 ] || fail "the recording is too short"
[ "$(tail -c +4097 "$record/out.wav" | head -c 400000 | tr -d '\0' | wc -c)" -gt 1000 ] \
    || fail "the recording is silent"
rm -rf "$record" "$XDG_DATA_HOME"

echo "PASS"

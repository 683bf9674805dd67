#!/usr/bin/env bash
# The player's settings in the real game: a damaged line in the settings file is one line on
# standard error and the game starts; the jump rebound on the settings card (P, O, the Jump
# entry, ENTER, J) is written when the card closes and is the jump in the next start, where
# SPACE no longer jumps.
source "$(dirname "$0")/game_session.sh"

SHOTS=$(mktemp -d)
trap 'status=$?; if [ $status -eq 0 ] && [ -z "${KEEP_SHOTS:-}" ]; then rm -rf "$SHOTS"; else echo "screenshots kept in $SHOTS" >&2; fi' EXIT
FRAMES=1.5  # seconds: a few frames on a software rasterizer
SETTINGS=$XDG_CONFIG_HOME/quarn/settings
mkdir -p "$(dirname "$SETTINGS")"

# 1. A key the game keeps for itself: that line is named, the jump stays SPACE.
printf '# mine\nkey.jump = F5\nvolume.wind = 70\n' > "$SETTINGS"
start_game
wait_for_line "Loading assets from files via assimp and setting up scene..."
wait_for_picture
# Besides the sound's line where the machine has no audio device.
settings_lines() {
    grep -v "^Sound: " "$GAME_ERR" | wc -l
}
[ "$(settings_lines)" -eq 1 ] || fail "expected exactly one line on standard error"
grep -qF "Settings: $SETTINGS line 2: key.jump = F5: F5 is one of the game's own switches" "$GAME_ERR" \
    || fail "the damaged line is not named with its file and number"
cp "$SETTINGS" "$SHOTS/before"
cmp -s "$SETTINGS" "$SHOTS/before" || fail "the file was rewritten before any change"

# 2. The settings card: Jump is the fifth entry.
press_key p
sleep "$FRAMES"
press_key o
sleep "$FRAMES"
for _ in 1 2 3 4; do press_key Down; done
press_key Return
sleep "$FRAMES"
press_key j
sleep "$FRAMES"
screenshot "$SHOTS/card.png"
cmp -s "$SETTINGS" "$SHOTS/before" || fail "the file was written before the card closed"
press_key o
sleep "$FRAMES"
press_key p
stop_game
grep -qx "key.jump = J" "$SETTINGS" || fail "the rebound jump was not written"
grep -qx "volume.wind = 70" "$SETTINGS" || fail "a setting the card did not change was lost"
grep -qx "# mine" "$SETTINGS" || fail "the player's comment was lost"
[ "$(grep -c "^key\." "$SETTINGS")" -eq 1 ] || fail "settings that did not change were written"

# 3. The next start: J jumps, SPACE does not. A jump lifts the hero and the chase view with
# him for most of a second; the picture is taken while the key is held.
start_game
wait_for_line "Loading assets from files via assimp and setting up scene..."
wait_for_picture
sleep 3
[ "$(settings_lines)" -eq 0 ] || fail "the written file was not read back cleanly"
SCENE="800x480+0+120"  # below the frame-rate and timer line
# most_changed <key or -> <name>: while the key is held (or nothing, for -) three pictures are
# taken; prints how many pixels the one that differs most from the rest picture differs by.
# A held jump rises for half a second and comes down in about as long: on a slow frame rate
# one of the three shows the hero up in the air.
most_changed() {
    local most=0 n
    [ "$1" != - ] && xdotool keydown --window "$GAME_WID" "$1"
    for shot in 1 2 3; do
        sleep 0.3
        screenshot "$SHOTS/$2-$shot.png"
    done
    [ "$1" != - ] && xdotool keyup "$1"
    for shot in 1 2 3; do
        n=$(pixels_differing "$SHOTS/rest.png" "$SHOTS/$2-$shot.png" "$SCENE")
        [ "$n" -gt "$most" ] && most=$n
    done
    echo "$most"
    sleep 3  # landed and settled
}
screenshot "$SHOTS/rest.png"
noise=$(most_changed - still)
space=$(most_changed space space)
jumped=$(most_changed j j)
stop_game
# The water moves on its own: SPACE's pictures differ from the rest by about as much as still
# ones do, J's by several times more.
check "$jumped > 3 * $space && $jumped > 3 * $noise" "J did not jump, or SPACE did (J $jumped, SPACE $space, still $noise pixels)"

echo "PASS"

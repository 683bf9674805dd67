#!/usr/bin/env bash
# The game started on damaged or missing data files, as a careless copy or a broken
# download would leave them. A level that cannot be played stops start-up with one line
# on standard error and status 1; a missing optional part is reported on its own line and
# the game runs; a broken font leaves the game running without text; a broken shader names
# its file.
source "$(dirname "$0")/game_session.sh"

LEVEL=Model/SnowTerrain/track1.dae
FONT=Font/arial.ttf

# damaged_assets <file> <how>: a scratch asset folder (links to the real files) in which one
# file is removed, cut in half, replaced by random bytes, stripped of one node's line, or
# replaced by the given text. Prints the folder.
damaged_assets() {
    local file=$1 how=$2
    local dir
    dir=$(mktemp -d)
    cp -rs "$QUARN_ASSET_DIR"/. "$dir"/
    local original="$QUARN_ASSET_DIR/$file"
    rm "$dir/$file"
    case "$how" in
        missing) ;;
        truncated) head -c "$(($(stat -c %s "$original") / 2))" "$original" >"$dir/$file" ;;
        # Seeded, so a failure can be repeated byte for byte.
        random) perl -e 'srand(14); print map { chr(int(rand(256))) } 1 .. 200000' >"$dir/$file" ;;
        # The generated level file holds one node per line.
        node:*) grep -v "<node id=\"${how#node:}\"" "$original" >"$dir/$file" ;;
        text:*) printf '%s\n' "${how#text:}" >"$dir/$file" ;;
        *) fail "unknown damage '$how'" ;;
    esac
    echo "$dir"
}

# expect_fatal <file> <how> <stderr line, extended regex>: status 1 at once (no key wait
# without a terminal) and the one line on standard error.
expect_fatal() {
    local file=$1 how=$2 pattern=$3
    local dir status=0
    dir=$(damaged_assets "$file" "$how")
    (cd "$dir" && timeout 120 "$QUARN_BIN" </dev/null >"$GAME_OUT" 2>"$GAME_ERR") || status=$?
    rm -rf "$dir"
    [ "$status" -eq 1 ] || fail "$file $how: status $status, expected 1"
    grep -qxE -- "$pattern" "$GAME_ERR" || fail "$file $how: no line '$pattern' on standard error"
    [ "$(grep -cxE -- "$pattern" "$GAME_ERR")" -eq 1 ] || fail "$file $how: the line is printed more than once"
}

# expect_running <file> <how> <stream file variable> <line, extended regex>: the game starts,
# prints the line on a line of its own, and ends with status 0 on ESC.
expect_running() {
    local file=$1 how=$2 stream=$3 pattern=$4
    local dir
    dir=$(damaged_assets "$file" "$how")
    QUARN_ASSET_DIR=$dir start_game
    wait_for_line "Loading assets from files via assimp and setting up scene..."
    stop_game
    rm -rf "$dir"
    grep -qxE -- "$pattern" "${!stream}" || fail "$file $how: no line '$pattern' of its own"
}

# A level that cannot be played.
level_fault="Level file $LEVEL"
expect_fatal "$LEVEL" missing "$level_fault could not be imported: .+"
expect_fatal "$LEVEL" truncated "$level_fault could not be imported: .+"
expect_fatal "$LEVEL" random "$level_fault could not be imported: .+"
expect_fatal "$LEVEL" node:PlomeBody "$level_fault lacks node PlomeBody \(the player's body\)"
expect_fatal "$LEVEL" node:Boden "$level_fault lacks node Boden \(the ground\)"
expect_fatal "$LEVEL" node:Cube "$level_fault lacks node Cube \(the crate at the finish\)"

# Optional parts: the game runs without them.
expect_running "$LEVEL" node:Rock1 GAME_OUT "Could not find/load node: Rock1"
expect_running "$LEVEL" node:Water GAME_OUT "Could not find/load node: Water"
expect_running "$LEVEL" node:Monitor1 GAME_OUT "Could not find/load node: Monitor1"
expect_running "$LEVEL" node:LeftHand GAME_OUT "Could not find/load node: LeftHand"
expect_running "$LEVEL" node:Sun GAME_ERR "The level holds no light: using a default white sun"

# A font FreeType cannot use: one line with its reason, and the game runs without text.
expect_running "$FONT" truncated GAME_ERR "Font $FONT (could not be read|yields no glyphs): .+"
expect_running "$FONT" missing GAME_ERR "Font $FONT could not be read: .+"

# A shader that does not compile or link names its file(s).
expect_fatal Shader/main_shader.frag "text:void main() { this is not GLSL }" \
    "Shader file failed to compile: Shader/main_shader.frag"
expect_fatal Shader/text_shader.frag \
    "text:#version 430 core
in vec3 neverWritten;
out vec4 color;
void main() { color = vec4(neverWritten, 1.0); }" \
    "Shader files failed to link: Shader/text_shader.vert and Shader/text_shader.frag"

echo "PASS"

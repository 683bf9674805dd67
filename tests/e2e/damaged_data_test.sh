#!/usr/bin/env bash
# The game started on damaged or missing data files, as a careless copy or a broken
# download would leave them, and on hostile ones: a FIFO (which would block whoever opens
# it), a file too large, a sound whose header lies. A level that cannot be played stops
# start-up with one line on standard error and status 1; a missing optional part is reported
# on its own line and the game runs; a broken font leaves the game running without text; a
# broken shader names its file. Nothing hangs.
source "$(dirname "$0")/game_session.sh"

LEVEL=Model/SnowTerrain/track1.dae
FONT=Font/arial.ttf

# damage <folder> <file> <how>: replaces one file of a scratch asset folder: removed, cut in
# half, random bytes, stripped of one node's line, the given text, a FIFO, 17 MB of zeros,
# a sparse 1 GiB, a PNG wider than OpenGL allows, a sound of 61 s, or a sound whose header claims twice its data.
damage() {
    local dir=$1 file=$2 how=$3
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
        fifo) mkfifo "$dir/$file" ;;
        huge) head -c $((17 * 1024 * 1024)) /dev/zero >"$dir/$file" ;;
        # 1 GiB that takes no disk: a reader that loads it whole would take the memory.
        sparse) truncate -s 1G "$dir/$file" ;;
        # One grey row, one pixel wider than the 16384 that OpenGL 4.3 promises and llvmpipe
        # offers (written by hand: ImageMagick's policy refuses images that wide).
        wide) perl -MCompress::Zlib -e 'my $w = 16385;
                  sub chunk { my ($t, $d) = @_; pack("N", length $d) . $t . $d . pack("N", crc32($t . $d)) }
                  print "\x89PNG\r\n\x1a\n", chunk("IHDR", pack("NNCCCCC", $w, 1, 8, 0, 0, 0, 0)),
                        chunk("IDAT", compress("\0" . chr(128) x $w)), chunk("IEND", "")' >"$dir/$file" ;;
        # 61 s of 8-bit mono silence at 8 kHz: a whole, valid file, only too long.
        long) perl -e 'my $n = 61 * 8000;
                       print "RIFF", pack("V", 36 + $n), "WAVEfmt ", pack("VvvVVvv", 16, 1, 1, 8000, 8000, 1, 8),
                             "data", pack("V", $n), chr(128) x $n' >"$dir/$file" ;;
        lying) perl -e 'local $/; my $w = <STDIN>; my $at = index($w, "data");
                        substr($w, $at + 4, 4) = pack("V", 2 * unpack("V", substr($w, $at + 4, 4))); print $w' \
                   <"$original" >"$dir/$file" ;;
        *) fail "unknown damage '$how'" ;;
    esac
}

# damaged_assets <file> <how>: a scratch asset folder (links to the real files) with one
# file damaged. Prints the folder.
damaged_assets() {
    local dir
    dir=$(mktemp -d)
    cp -rs "$QUARN_ASSET_DIR"/. "$dir"/
    damage "$dir" "$1" "$2"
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
expect_fatal "$LEVEL" fifo "$level_fault could not be imported: not a regular file"
expect_fatal "$LEVEL" sparse "$level_fault could not be imported: larger than 64 MB"
# A shader that cannot be read is a missing one; one far too large says so.
expect_fatal Shader/main_shader.frag fifo "Shader file could not be found or does not exist: Shader/main_shader.frag"
expect_fatal Shader/main_shader.frag sparse "Shader file is larger than 1 MB: Shader/main_shader.frag"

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

# Hostile files the game can run without, all in one start: each is named in one line on
# standard error, as a damaged file of its kind, and the game runs and ends on ESC. The
# sounds load only with a device: OpenAL Soft's wave back end stands in for one.
hostile=$(mktemp -d)
cp -rs "$QUARN_ASSET_DIR"/. "$hostile"/
printf 'drivers = wave\n[wave]\nfile = %s/out.wav\n' "$hostile" >"$hostile/alsoft.conf"
mkdir -p "$hostile/data/quarn"
mkfifo "$hostile/data/quarn/best_time"
printf 'segments 0123\n12 x\n' >"$hostile/data/quarn/best_time.segments"
hostile_table=(
    # file | damage | the line on standard error (extended regex)
    "Texture/cfur01.jpg|fifo|Texture: could not load image Texture/cfur01.jpg \(not a regular file\)"
    "Texture/pusheen.png|wide|Texture: could not load image Texture/pusheen.png \(16385 x 1 pixels, beyond this OpenGL's limit of 16384\)"
    "$FONT|fifo|Font $FONT could not be read: .+"
    "Icon/quarn.png|wide|Icon: could not load Icon/quarn.png \(16385 x 1 pixels, larger than 1024 a side\); the window has no icon"
    "Sound/jump.wav|fifo|Sound: could not read Sound/jump.wav \(not a regular file\); that sound stays silent"
    "Sound/splash.wav|huge|Sound: could not read Sound/splash.wav \(larger than 16 MB\); that sound stays silent"
    "Sound/win.wav|long|Sound: could not read Sound/win.wav \(longer than a minute\); that sound stays silent"
    "Sound/land.wav|truncated|Sound: could not read Sound/land.wav \(damaged: its length does not match its header\); that sound stays silent"
    "Sound/crash.wav|lying|Sound: could not read Sound/crash.wav \(damaged: its length does not match its header\); that sound stays silent"
    "-|-|Best time: cannot read $hostile/data/quarn/best_time \(not a regular file\); starting without a best"
    "-|-|Sum of best: $hostile/data/quarn/best_time.segments holds no valid segment times; starting afresh"
)
for row in "${hostile_table[@]}"; do
    IFS='|' read -r file how _ <<<"$row"
    [ "$file" = - ] || damage "$hostile" "$file" "$how"
done
XDG_DATA_HOME=$hostile/data ALSOFT_CONF=$hostile/alsoft.conf QUARN_ASSET_DIR=$hostile start_game
# The sounds are read last, once the level stands.
for _ in $(seq 1 1200); do
    grep -q "Sound/crash.wav" "$GAME_ERR" && break
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
done
stop_game
for row in "${hostile_table[@]}"; do
    IFS='|' read -r file how pattern <<<"$row"
    [ "$(grep -cxE -- "$pattern" "$GAME_ERR")" -eq 1 ] || fail "$file $how: not one line '$pattern'"
done
[ "$(grep -c "" "$GAME_ERR")" -eq "${#hostile_table[@]}" ] || fail "more lines on standard error than hostile files"
rm -rf "$hostile"

# A best time whose splits line is damaged: one line, the best stands (under the timer), and
# the game plays on: the hero walks.
splits=$(mktemp -d)
mkdir -p "$splits/quarn"
printf '25.000\nsplits 400 x 1320\n' >"$splits/quarn/best_time"
XDG_DATA_HOME=$splits start_game
wait_for_picture
screenshot "$splits/before.png"
hold_key Up 2
screenshot "$splits/after.png"
moved=$(pixels_differing "$splits/before.png" "$splits/after.png")
stop_game
line="Best time: $splits/quarn/best_time holds damaged splits; the best stands without them"
[ "$(grep -cxF -- "$line" "$GAME_ERR")" -eq 1 ] || fail "damaged splits: not one line '$line'"
# Without an audio device the game says so too: that line is not the record's.
[ "$(grep -vc "^Sound: no audio device" "$GAME_ERR")" -eq 1 ] ||
    fail "damaged splits: more than one line on standard error"
check "$moved > 1000" "damaged splits: the game did not play on (the picture did not change as the hero walked)"
rm -rf "$splits"

# A damaged table of the track takes no record away: the track plays without records, the
# table is named in one line, and the record files stay as they were (bound to the damaged
# table's identity, these of another version would have been set aside).
records=$(mktemp -d)
mkdir -p "$records/quarn"
printf '24.250\ntrack 0123456789abcdef\n' >"$records/quarn/best_time"
printf 'segments 0123456789abcdef\n100 200 300 400\n' >"$records/quarn/best_time.segments"
kept=$(cd "$records/quarn" && ls -A | xargs md5sum)
table_dir=$(damaged_assets Model/SnowTerrain/track1.corridor random)
XDG_DATA_HOME=$records QUARN_ASSET_DIR=$table_dir start_game
wait_for_line "Loading assets from files via assimp and setting up scene..."
wait_for_picture
stop_game
rm -rf "$table_dir"
[ "$(cd "$records/quarn" && ls -A | xargs md5sum)" = "$kept" ] ||
    fail "damaged corridor table: the records were touched: $(ls -A "$records/quarn" | tr '\n' ' ')"
line="Corridor table Model/SnowTerrain/track1.corridor: not a corridor table of this version; records are not kept for this track"
[ "$(grep -cxF -- "$line" "$GAME_ERR")" -eq 1 ] || fail "damaged corridor table: not one line '$line'"
rm -rf "$records"

echo "PASS"

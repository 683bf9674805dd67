#!/usr/bin/env bash
# The Debian package from cpack and its debug symbols' package beside it: the same bytes from
# two packings of one build, its name and version, the dependencies dpkg-shlibdeps found and
# the font package, no error from lintian, hardened code, the game run from the package's
# files extracted with dpkg-deb, and a fault report's address turned into a function and a
# source line with the debug package's symbols.
# Needs: QUARN_BUILD_DIR and QUARN_VERSION besides game_session.sh's variables.
source "$(dirname "$0")/game_session.sh"
source "$(dirname "$0")/installed_game.sh"

work=$(mktemp -d)
keep_install_manifest "$work"

# Two packings side by side, each in a folder of its own, the second started two seconds
# later: the time stamps are the release's, and nothing in the packages depends on where or
# when they were packed.
for out in out again; do
    cpack -G DEB --config "$QUARN_BUILD_DIR/CPackConfig.cmake" -B "$work/$out" >"$work/cpack-$out.log" 2>&1 &
    sleep 2
done
for out in out again; do
    wait -n || { cat "$work"/cpack-*.log >&2; fail "cpack failed"; }
done
deb="$work/out/quarn_${QUARN_VERSION}_amd64.deb"
ddeb="$work/out/quarn-dbgsym_${QUARN_VERSION}_amd64.ddeb"
[ -f "$deb" ] && [ -f "$ddeb" ] || fail "no $deb and $ddeb; cpack made: $(ls "$work/out")"
for package in "$deb" "$ddeb"; do
    cmp "$package" "$work/again/$(basename "$package")" || fail "two packings of one build differ: $(basename "$package")"
done

[ "$(dpkg-deb -f "$deb" Version)" = "$QUARN_VERSION" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Runtime packages of the libraries the game links, as Debian names them (with the soname).
for package in 'libglfw3' 'libglew[0-9.]+' 'libassimp[0-9]+' 'libbullet[0-9.]+' 'libdevil1c2' \
               'libfreetype6' 'fonts-liberation2'; do
    echo "$depends" | grep -qE "(^|, )$package( |,|$)" || fail "Depends lacks $package: $depends"
done
# Debian's checks: any error fails; warnings and notes are shown.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/build.sh installs it)"
# Status 2 is a tag at error level (--fail-on error, said again below from its lines); any
# other failure (1: lintian itself broke) is no check at all and fails.
lintian_status=0
lintian --fail-on error --display-info --tag-display-limit 0 "$deb" "$ddeb" >"$work/lintian.log" 2>&1 || lintian_status=$?
cat "$work/lintian.log"
[ "$lintian_status" -eq 0 ] || [ "$lintian_status" -eq 2 ] || fail "lintian did not run (status $lintian_status)"
grep -q "^E: " "$work/lintian.log" && fail "lintian reports errors"
# Bound at start and fortified: no hint about either.
grep -qE "hardening-no-(bindnow|fortify-functions|relro)" "$work/lintian.log" \
    && fail "the executable lacks Debian's hardening"

# The font link is relative, within /usr beside the font it points to.
font_link=../../../fonts/truetype/liberation2/LiberationSans-Regular.ttf
contents=$(dpkg-deb -c "$deb")
echo "$contents" | grep -q "^l.* \./usr/share/games/quarn/Font/arial.ttf -> $font_link\$" \
    || fail "the package does not link the font to $font_link"

dpkg-deb -x "$deb" "$work/root"
check_installed_tree "$work/root/usr" "$font_link"
# As if fonts-liberation2 were installed beside the package.
mkdir -p "$work/root/usr/share/fonts/truetype/liberation2"
ln -s "$FONT_TARGET" "$work/root/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
run_installed_game "$work/root/usr"

# The debug package: the symbols of the packaged executable, found by its build ID, and the
# executable itself stripped of them and of the compiler's .comment.
[ "$(dpkg-deb -f "$ddeb" Package)" = quarn-dbgsym ] || fail "the debug package is $(dpkg-deb -f "$ddeb" Package)"
[ "$(dpkg-deb -f "$ddeb" Depends)" = "quarn (= $QUARN_VERSION)" ] || fail "the debug package depends on $(dpkg-deb -f "$ddeb" Depends)"
executable="$work/root/usr/lib/games/quarn/quarn"
file -b "$executable" | grep -q ", stripped" || fail "the packaged executable is not stripped"
readelf -S "$executable" | grep -qF " .comment " && fail "the packaged executable keeps its .comment section"
build_id=$(readelf -n "$executable" | awk '/Build ID:/ { print $3 }')
dpkg-deb -x "$ddeb" "$work/debug"
symbols="$work/debug/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug"
[ -f "$symbols" ] || fail "the debug package has no symbols for build ID $build_id: $(dpkg-deb -c "$ddeb")"

# A fault report from the packaged game (a segmentation fault sent to it: status 139), and
# its quarn(+0x...) line resolved by addr2line on the packaged executable, which finds the
# symbols through its debug link in .debug/ beside it. Without them it names a wrong
# function of the few the executable exports, or none.
elsewhere=$(mktemp -d)
QUARN_BIN="$work/root/usr/games/quarn" QUARN_ASSET_DIR=$elsewhere start_game
kill -SEGV "$GAME_PID"
status=0
wait "$GAME_PID" || status=$?
GAME_PID=""
[ "$status" -eq 139 ] || fail "exit status $status after a segmentation fault, not 139"
grep -qx "QUARN stopped on a fault (Segmentation fault). Where it was:" "$GAME_ERR" || fail "no fault report"
address=$(grep -oE '/quarn\(\+0x[0-9a-f]+\)' "$GAME_ERR" | head -n 1 | grep -oE '0x[0-9a-f]+') ||
    fail "no quarn(+0x...) line in the fault report"
mkdir "$(dirname "$executable")/.debug"
cp "$symbols" "$(dirname "$executable")/.debug/"
where=$(addr2line -f -C -e "$executable" "$address")
echo "addr2line $address: $where"
# The first line is the fault report's own frame, in the game's source.
echo "$where" | head -n 1 | grep -q "^quarn::.*onFault" || fail "addr2line names the wrong function for $address: $where"
echo "$where" | tail -n 1 | grep -qE "/app/[a-z_]+\.cpp:[0-9]+" || fail "addr2line gives no source line for $address: $where"
rm -rf "$elsewhere"

echo "PASS"

#!/usr/bin/env bash
# The Debian package from cpack: its name and version, the dependencies dpkg-shlibdeps found
# and the font package, no error from lintian, hardened code, and the game run from the
# package's files extracted with dpkg-deb.
# Needs: QUARN_BUILD_DIR and QUARN_VERSION besides game_session.sh's variables.
source "$(dirname "$0")/game_session.sh"
source "$(dirname "$0")/installed_game.sh"

work=$(mktemp -d)
keep_install_manifest "$work"

cpack -G DEB --config "$QUARN_BUILD_DIR/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$work/out/quarn_${QUARN_VERSION}_amd64.deb"
[ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$work/out")"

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
lintian --fail-on error --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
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

echo "PASS"

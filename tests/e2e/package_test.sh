#!/usr/bin/env bash
# The Debian package from cpack: its name and version, the dependencies dpkg-shlibdeps found
# and the font package, and the game run from the package's files extracted with dpkg-deb.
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
contents=$(dpkg-deb -c "$deb")
echo "$contents" | grep -q "^l.* \./usr/share/quarn/Font/arial.ttf -> $FONT_TARGET\$" \
    || fail "the package does not link the font to $FONT_TARGET"

dpkg-deb -x "$deb" "$work/root"
check_installed_tree "$work/root/usr"
run_installed_game "$work/root/usr"

echo "PASS"

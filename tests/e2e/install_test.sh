#!/usr/bin/env bash
# `cmake --install` into a fresh prefix (with a space in its path): the launcher, the
# executable, the data folder (the font an absolute link, the prefix being outside /usr), the
# desktop entry, the icon and the documents; the installed game runs from another folder.
# Needs: QUARN_BUILD_DIR besides game_session.sh's variables.
source "$(dirname "$0")/game_session.sh"
source "$(dirname "$0")/installed_game.sh"

work=$(mktemp -d)
keep_install_manifest "$work"
prefix="$work/my games"

cmake --install "$QUARN_BUILD_DIR" --prefix "$prefix" >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
check_installed_tree "$prefix" "$FONT_TARGET"
run_installed_game "$prefix"

echo "PASS"

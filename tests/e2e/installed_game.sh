# Checks an installed game tree under <prefix> (what `cmake --install` or the Debian package lays
# out) and runs it as a player would: from another folder, through games/quarn. Sourced after
# game_session.sh. Needs: QUARN_ASSET_DIR (the build's asset folder, to compare with), DISPLAY.

FONT_TARGET=/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf

# check_installed_tree <prefix> <font link>: the layout Debian keeps games in (the launcher in
# games/, the executable in lib/games/quarn/, the data in share/games/quarn/), the font link as
# given, the desktop entry, the icon, the manual page and the package's documents.
check_installed_tree() {
    local prefix=$1 font_link=$2
    local data="$prefix/share/games/quarn"
    [ -x "$prefix/games/quarn" ] || fail "no launcher $prefix/games/quarn"
    file -b "$prefix/lib/games/quarn/quarn" | grep -q "^ELF.*executable" \
        || fail "no game executable in $prefix/lib/games/quarn"

    # The data folder holds the asset folder's files, nothing else.
    local expected actual
    expected=$( (cd "$QUARN_ASSET_DIR" && find . -mindepth 1 ! -name .levelgen.stamp) | sort)
    actual=$(cd "$data" && find . -mindepth 1 | sort)
    [ "$expected" = "$actual" ] || fail "the data folder differs from the asset folder:
$(diff <(echo "$expected") <(echo "$actual"))"
    [ "$(readlink "$data/Font/arial.ttf")" = "$font_link" ] || fail "the font is not a link to $font_link"
    cmp -s "$QUARN_ASSET_DIR/Model/SnowTerrain/track1.dae" "$data/Model/SnowTerrain/track1.dae" \
        || fail "the installed model differs from the built one"

    desktop-file-validate "$prefix/share/applications/quarn.desktop" || fail "desktop-file-validate failed"
    local icon="$prefix/share/icons/hicolor/256x256/apps/quarn.png"
    [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG 256x256" ] || fail "no 256 x 256 PNG icon at $icon"
    zcat "$prefix/share/man/man6/quarn.6.gz" | grep -q '^\.TH QUARN 6' || fail "no manual page quarn.6"
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        "$prefix/share/doc/quarn/copyright" || fail "no machine-readable copyright file"
    zcat "$prefix/share/doc/quarn/changelog.gz" | head -n 1 | grep -q "^quarn (" || fail "no changelog"
}

# run_installed_game <prefix>: starts games/quarn from an empty folder and waits for a lit frame,
# quits with ESC (status 0); then a bad argument through a symlink to the launcher: the
# parser's "ERROR: Could not parse ..." and status 1; and a replay file named relative to the player's folder.
run_installed_game() {
    local prefix=$1
    local elsewhere
    elsewhere=$(mktemp -d)
    QUARN_BIN="$prefix/games/quarn" QUARN_ASSET_DIR=$elsewhere start_game
    wait_for_line "Loading assets from files via assimp and setting up scene..."
    # The level's textures and shaders were found when the frame is lit and not one flat colour;
    # a software rasterizer needs a few seconds for the first frames.
    local shot="$elsewhere/frame.png" mean=0 spread=0
    for _ in $(seq 1 60); do
        kill -0 "$GAME_PID" 2>/dev/null || fail "the installed game is gone"
        timeout 60 import -window "$GAME_WID" "$shot" 2>/dev/null || true
        if [ -s "$shot" ]; then
            mean=$(region_value "$shot" 800x600+0+0 mean)
            spread=$(region_value "$shot" 800x600+0+0 standard_deviation)
            awk "BEGIN { exit !($mean > 0.2 && $spread > 0.05) }" && break
        fi
        sleep 1
    done
    check "$mean > 0.2 && $spread > 0.05" "no lit frame from the installed game (mean $mean, spread $spread)"
    stop_game

    ln -s "$prefix/games/quarn" "$elsewhere/quarn-link"
    QUARN_BIN="$elsewhere/quarn-link" QUARN_ASSET_DIR=$elsewhere \
        run_game_expecting_error "ERROR: Could not parse first element, try again!" abc 600
    grep -qx "You are running" "$GAME_OUT" || fail "no 'You are running' through the launcher"

    # A replay named relative to the player's folder is found there, not in the data folder:
    # the game reads it and says what it is (a file it could not find would say so instead).
    head -c 4096 /dev/zero | tr '\0' x >"$elsewhere/not_a_run"
    QUARN_BIN="$elsewhere/quarn-link" QUARN_ASSET_DIR=$elsewhere \
        run_game_expecting_error "Replay: not_a_run: not a ghost file" --replay not_a_run
    rm -rf "$elsewhere"
}

# Installing from the build tree (cmake --install, cpack) rewrites build/install_manifest.txt,
# which lists what a player's own `cmake --install build` put where, for removing it later.
# keep_install_manifest <work folder>: keeps a copy there; at exit the manifest is put back and
# the work folder removed.
keep_install_manifest() {
    INSTALL_WORK=$1
    local manifest="$QUARN_BUILD_DIR/install_manifest.txt"
    if [ -f "$manifest" ]; then
        cp "$manifest" "$INSTALL_WORK/install_manifest.kept"
    fi
    trap restore_install_manifest EXIT
}

restore_install_manifest() {
    local manifest="$QUARN_BUILD_DIR/install_manifest.txt"
    if [ -f "$INSTALL_WORK/install_manifest.kept" ]; then
        cp "$INSTALL_WORK/install_manifest.kept" "$manifest"
    else
        rm -f "$manifest"
    fi
    rm -rf "$INSTALL_WORK"
}

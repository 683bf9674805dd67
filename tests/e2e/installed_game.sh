# Checks an installed game tree under <prefix> (what `cmake --install` or the Debian package lays
# out) and runs it as a player would: from another folder, through games/quarn. Sourced after
# game_session.sh. Needs: QUARN_ASSET_DIR (the build's asset folder, to compare with), DISPLAY.

FONT_TARGET=/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf

# check_installed_tree <prefix> <font link>: the layout Debian keeps games in (the launcher in
# games/, the executable in lib/games/quarn/, the data in share/games/quarn/), the font link as
# given, the desktop entry, the icon, the metainfo, the manual page, the package's documents,
# and the launcher's --help and --version.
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

    # The desktop entry names the window's class, so that a dock matches the window to it.
    local entry="$prefix/share/applications/quarn.desktop"
    desktop-file-validate "$entry" || fail "desktop-file-validate failed"
    grep -qx "StartupWMClass=quarn" "$entry" || fail "the desktop entry has no StartupWMClass=quarn"
    local icon="$prefix/share/icons/hicolor/256x256/apps/quarn.png"
    [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG 256x256" ] || fail "no 256 x 256 PNG icon at $icon"
    [ "$(readlink -f "$data/Icon/quarn.png")" = "$(readlink -f "$icon")" ] ||
        fail "the data folder's Icon/quarn.png is not the desktop's icon"
    # The software centres' entry, on its own and with the desktop entry it launches.
    local metainfo
    metainfo=$(find "$prefix/share/metainfo" -name '*.metainfo.xml')
    [ "$(echo "$metainfo" | grep -c .)" -eq 1 ] || fail "not one metainfo file in $prefix/share/metainfo: $metainfo"
    appstreamcli validate --no-net --pedantic --explain "$metainfo" || fail "appstreamcli validate failed"
    appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree failed"
    zcat "$prefix/share/man/man6/quarn.6.gz" | grep -q '^\.TH QUARN 6' || fail "no manual page quarn.6"
    local copyright="$prefix/share/doc/quarn/copyright"
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
        fail "no machine-readable copyright file"
    [ "$(awk -v RS= '/^Files: \*\n/' "$copyright" | grep '^License:')" = "License: GPL-3+" ] ||
        fail "the copyright file does not put the game's own files under GPL-3+"
    awk -v RS= '/^License: GPL-3\+\n/' "$copyright" | grep -qF /usr/share/common-licenses/GPL-3 ||
        fail "the copyright file's GPL-3+ paragraph does not point to /usr/share/common-licenses/GPL-3"
    zcat "$prefix/share/doc/quarn/changelog.gz" | head -n 1 | grep -q "^quarn (" || fail "no changelog"
    check_launcher_answers "$prefix"
}

# check_launcher_answers <prefix>: --help and --version are the launcher's: status 0 without a
# display (the game would stop with status 1, unable to open a window), the usage with a line
# for every option of the installed manual page, the name of every file under its FILES, the
# data folder, and the version.
check_launcher_answers() {
    local prefix=$1 status=0 usage version option
    usage=$(env -u DISPLAY timeout 30 "$prefix/games/quarn" --help 2>&1) || status=$?
    [ "$status" -eq 0 ] || fail "quarn --help: status $status: $usage"
    grep -q "^Usage: quarn " <<<"$usage" || fail "quarn --help prints no usage: $usage"
    for option in $(zcat "$prefix/share/man/man6/quarn.6.gz" |
                    awk '/^\.SH / { inside = ($2 == "OPTIONS"); next } inside && previous == ".TP" { print } { previous = $0 }' |
                    grep -oE -- '\\-\\-[a-z]+' | sed 's/\\-/-/g' | sort -u); do
        echo "$usage" | grep -qE -- "^  $option( |$)" || fail "quarn --help does not explain $option: $usage"
    done
    # Each file under FILES in the manual page, by its name ("best_time_track N" is
    # best_time_trackN).
    local page_file
    for page_file in $(zcat "$prefix/share/man/man6/quarn.6.gz" |
                       awk '/^\.SH / { inside = ($2 == "FILES"); next } inside && previous == ".TP" { print } { previous = $0 }' |
                       sed -e 's/^\.[A-Z]* //' -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/[" ]//g' | tr ',' '\n' |
                       sed 's|.*/||' | sort -u); do
        grep -qF -- "$page_file" <<<"$usage" || fail "quarn --help does not name $page_file: $usage"
    done
    grep -qF "$(readlink -f "$prefix/share/games/quarn")" <<<"$usage" || fail "quarn --help does not name the data folder"
    version=$(env -u DISPLAY timeout 30 "$prefix/games/quarn" --version 2>&1) || fail "quarn --version: status $?"
    [ "$version" = "quarn $QUARN_VERSION" ] || fail "quarn --version printed '$version', not 'quarn $QUARN_VERSION'"
}

# check_window_identity <window>: the X11 class and instance a dock matches with the desktop
# entry's StartupWMClass, and the game's icon: 256 x 256 first, then each half down to 16, sky
# at its top and snow at its bottom (rows top first, as X wants them).
check_window_identity() {
    local wid=$1 class sizes
    class=$(xprop -id "$wid" WM_CLASS)
    [ "$class" = 'WM_CLASS(STRING) = "quarn", "quarn"' ] || fail "the window's class is not quarn: $class"
    # Each icon is its width, its height and then its pixels as 0xAARRGGBB, row by row.
    sizes=$(xprop -id "$wid" -len 4000000 -notype 32c _NET_WM_ICON | awk -F' = ' '
        NF > 1 {
            n = split($2, v, ", ")
            for (i = 1; i + 1 <= n; i += 2 + w * h) {
                w = v[i]; h = v[i + 1]
                printf "%dx%d ", w, h
                if (i == 1) {
                    for (x = 0; x < w; ++x) {
                        top = v[i + 2 + x]; bottom = v[i + 2 + (h - 1) * w + x]
                        sky += (top % 256 - int(top / 65536) % 256) / 255 / w
                        snow += (int(bottom / 65536) % 256) / 255 / w
                    }
                }
            }
            printf "sky %.2f snow %.2f\n", sky, snow
        }')
    echo "window icon: $sizes"
    grep -q "^256x256 128x128 64x64 32x32 16x16 sky" <<<"$sizes" || fail "the window has not the game's icon at 256 to 16 pixels: $sizes"
    check "$(echo "$sizes" | awk '{ print $7 " > 0.3 && " $9 " > 0.8" }')" \
        "the window's icon is not the sky over the snow (blue over red at the top, red at the bottom)"
}

# run_installed_game <prefix>: starts games/quarn from an empty folder and waits for a lit frame,
# reads the window's class and icon, quits with ESC (status 0); then a bad argument through a
# symlink to the launcher: the parser's "ERROR: Could not parse ..." and status 1; and a replay
# file named relative to the player's folder.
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
    check_window_identity "$GAME_WID"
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

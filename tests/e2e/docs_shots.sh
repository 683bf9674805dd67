#!/usr/bin/env bash
# The screens a player reads, at three window sizes, for docs/: the run (help lines, timer
# and best), the result card of a lost run, a record run's win with its splits, medal and sum
# of best (staged against the best on record: fixed_view --won), and the pause card, each one
# repeatable frame of the real game (fixed_view --capture). Also renews docs/help.png (the run
# at 800 x 600), the low quality's run and the settings card at 800 x 600 and 1920 x 1080.
# Not a test (it takes a few minutes on a software rasterizer); run it by hand:
#   bash tests/e2e/docs_shots.sh [build dir] [docs dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
docs=$(mkdir -p "${2:-$here/../../docs}" && cd "${2:-$here/../../docs}" && pwd)

# A best time on record, in a data folder of its own: the run shows it under the timer. The
# settings come from there too (none: high quality), never from the user's.
data=$(mktemp -d)
export XDG_CONFIG_HOME=$data
shots=$(mktemp -d)
trap 'rm -rf "$data" "$shots"' EXIT
mkdir -p "$data/quarn"
echo 48.700 > "$data/quarn/best_time"
# For the staged win: a silver best (29.0 s) with its splits at track 1's seven gates, steps;
# from before identities, so it stands for the track whatever its build. The win 0.7 s under
# it earns gold.
best_with_splits() {
    printf '29.000\nsplits 222 450 684 906 1128 1368 1578\n' > "$data/quarn/best_time"
    rm -f "$data/quarn/best_time.segments"
}

cd "$build/assets"
for size in 800x600 1100x500 1920x1080; do
    w=${size%x*}
    h=${size#*x}
    for screen in run lost won paused; do
        case $screen in
            run) extra=() ;;
            lost) extra=(--lost --note "The crate fell into the lake") ;;
            # The staged win writes a new best: each size starts from the same one.
            won) extra=(--won); best_with_splits ;;
            paused) extra=(--paused); echo 48.700 > "$data/quarn/best_time" ;;
        esac
        XDG_DATA_HOME=$data xvfb-run -a -s "-screen 0 ${w}x${h}x24 -noreset" \
            "$build/tests/e2e/fixed_view" start "${extra[@]}" --capture "$shots/$screen.ppm" --overlay bloom \
            "$w" "$h" > /dev/null
        convert "$shots/$screen.ppm" "$docs/screen-$screen-$size.png"
    done
done
cp "$docs/screen-run-800x600.png" "$docs/help.png"

# The settings card over the pause card, its Jump entry chosen, at the smallest and the
# largest size.
for size in 800x600 1920x1080; do
    w=${size%x*}
    h=${size#*x}
    XDG_DATA_HOME=$data xvfb-run -a -s "-screen 0 ${w}x${h}x24 -noreset" \
        "$build/tests/e2e/fixed_view" start --settings --capture "$shots/settings.ppm" --overlay picture \
        "$w" "$h" > /dev/null
    convert "$shots/settings.ppm" "$docs/screen-settings-$size.png"
done

# The low quality, for the README's troubleshooting: the run at the smallest and the largest
# size, the 3-D picture drawn at half the size and the text at the window's.
for size in 800x600 1920x1080; do
    w=${size%x*}
    h=${size#*x}
    XDG_DATA_HOME=$data xvfb-run -a -s "-screen 0 ${w}x${h}x24 -noreset" \
        "$build/tests/e2e/fixed_view" start --capture "$shots/low.ppm" --overlay bloom --quality low \
        "$w" "$h" > /dev/null
    convert "$shots/low.ppm" "$docs/screen-run-$size-low.png"
done

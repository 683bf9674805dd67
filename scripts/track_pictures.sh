#!/usr/bin/env bash
# Renews the pictures of the tracks in docs/: each track's map from the generator
# (build/level_map*.png) and one repeatable frame of it seen from high over its start
# (fixed_view overview, 960 x 540). Needs a build (bash scripts/build.sh) and ImageMagick;
# starts its own X server. About 15 s a track on a software rasterizer.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
docs=$root/docs
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cd "$build/assets"
for track in 1 2 3 4 5; do
    map=$build/level_map_track$track.png
    [ "$track" -eq 1 ] && map=$build/level_map.png
    cp "$map" "$docs/track$track-map.png"
    # Its own data folder: the picture never reads or writes the player's best time or settings.
    XDG_DATA_HOME=$scratch XDG_CONFIG_HOME=$scratch xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        "$build/tests/e2e/fixed_view" overview --track "$track" \
        --capture "$scratch/track$track.ppm" --overlay picture 960 540 >/dev/null 2>&1
    convert "$scratch/track$track.ppm" "$docs/track$track-view.png"
done

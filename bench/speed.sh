#!/usr/bin/env bash
# The frame's cost against the naive render chain, measured side by side on one X server:
# frame_bench and the naive chain run alternately (three rounds by default) at 800 x 600
# and at 1920 x 1080; the script prints each side's median, their ratio, and the floor (one
# full-screen pass with a single texel fetch at that size) with the frame in floor units.
# Absolute times on a software rasterizer drift by a fifth from run to run; the ratio of
# runs taken in turn holds. Run it on an otherwise idle machine. It also prints the median
# start-up to the first presented frame. Both programs run in the environment the game's
# launcher gives it (the C library's large allocations on huge pages).
#
# Usage: bench/speed.sh [build dir] [naive_chain.cpp]
#   QUARN_SPEED_ROUNDS (3), QUARN_SPEED_FRAMES (40), QUARN_SPEED_SIZES ("800x600 1920x1080"),
#   QUARN_SPEED_QUALITY (high): the game's quality level; the naive chain has only one. At
#   auto the game runs QUARN_SPEED_AUTO_FRAMES (150) frames, so that its scale settles, and
#   each round and the summary give the scale it ended on and the median frame after its
#   last change beside the median of all frames.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
naive_source=${2:-$root/../shared/bench/naive_chain.cpp}
rounds=${QUARN_SPEED_ROUNDS:-3}
frames=${QUARN_SPEED_FRAMES:-40}
sizes=${QUARN_SPEED_SIZES:-800x600 1920x1080}
quality=${QUARN_SPEED_QUALITY:-high}
auto_frames=${QUARN_SPEED_AUTO_FRAMES:-150}

for tool in "$build/bench/frame_bench" "$build/bench/floor_bench"; do
    [[ -x $tool ]] || { echo "speed: $tool is missing; build the project first" >&2; exit 1; }
done
[[ -r $naive_source ]] || { echo "speed: no naive chain at $naive_source" >&2; exit 1; }

export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++17 "$naive_source" -o "$work/naive_chain" -lglfw -lGLEW -lGL

# Everything below runs on one X server, one program at a time.
cat >"$work/rounds.sh" <<'INNER'
set -euo pipefail
build=$1 work=$2 rounds=$3 frames=$4 sizes=$5 quality=$6 auto_frames=$7
game_frames=$frames
[ "$quality" = auto ] && game_frames=$auto_frames
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for size in $sizes; do
    width=${size%x*} height=${size#*x}
    game=() naive=() startup=() scale=() settled=()
    for round in $(seq "$rounds"); do
        report=$(cd "$build/assets" && "$build/bench/frame_bench" "$game_frames" "$width" "$height" --quality "$quality" 2>/dev/null)
        game+=("$(awk '/^whole frame/ { print $3 }' <<<"$report")")
        startup+=("$(awk '/^start-up/ { print $2 }' <<<"$report")")
        naive+=("$("$work/naive_chain" "$width" "$height" 4096 20000 "$frames" |
            sed -n 's/^QUERY.* frame_cpu=\([0-9.]*\).*/\1/p')")
        line="  ${size} round ${round}: game ${game[-1]} ms, naive chain ${naive[-1]} ms, start-up ${startup[-1]} ms"
        if [ "$quality" = auto ]; then
            scale+=("$(awk '/^auto scale/ { print $3 }' <<<"$report")")
            settled+=("$(awk '/^settled frame/ { print $3 }' <<<"$report")")
            line+=", scale ${scale[-1]} ($(awk '/^auto scale/ { print $4 }' <<<"$report" | tr -d '(') changes), settled frame ${settled[-1]} ms"
        fi
        echo "$line"
    done
    floor=$("$build/bench/floor_bench" "$width" "$height" | sed -n 's/^FLOOR ms=//p')
    game_median=$(printf '%s\n' "${game[@]}" | median)
    naive_median=$(printf '%s\n' "${naive[@]}" | median)
    startup_median=$(printf '%s\n' "${startup[@]}" | median)
    extra=""
    if [ "$quality" = auto ]; then
        extra=$(printf '   scale %s   settled frame %s ms' "$(printf '%s\n' "${scale[@]}" | median)" \
            "$(printf '%s\n' "${settled[@]}" | median)")
    fi
    awk -v s="$size $quality" -v g="$game_median" -v n="$naive_median" -v f="$floor" -v u="$startup_median" -v x="$extra" 'BEGIN {
        printf "%-16s game %8.2f ms   naive chain %8.2f ms   ratio %.3f   floor %.3f ms   game %.1f floors   naive %.1f floors   start-up %.0f ms%s\n",
            s, g, n, g / n, f, g / f, n / f, u, x }'
done
INNER
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    bash "$work/rounds.sh" "$build" "$work" "$rounds" "$frames" "$sizes" "$quality" "$auto_frames"

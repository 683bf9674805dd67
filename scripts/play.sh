#!/usr/bin/env bash
# Builds everything and starts the game in its asset folder.
# Usage: scripts/play.sh [width height [fullscreen 0|1]]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$root/build/assets"
# As the installed launcher does: the renderer's large zero-filled buffers on huge pages.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
exec ../quarn "$@"

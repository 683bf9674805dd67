#!/usr/bin/env bash
# Builds everything and starts the game in its asset folder.
# Usage: scripts/play.sh [width height [fullscreen 0|1]]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$root/build/assets"
exec ../quarn "$@"

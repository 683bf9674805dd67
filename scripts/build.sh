#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds everything
# (game, level data, tests, benchmarks) into build/. Used by play.sh and test.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

packages=(
    build-essential cmake pkg-config
    libglfw3-dev libglew-dev libassimp-dev libdevil-dev libfreetype-dev libglm-dev libbullet-dev
    libopenal-dev libsndfile1-dev
    libgtest-dev fonts-liberation2
    libgl1-mesa-dri libglx-mesa0
    xvfb xauth xdotool x11-utils imagemagick binutils libx11-dev
    dpkg-dev desktop-file-utils appstream file lintian
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"

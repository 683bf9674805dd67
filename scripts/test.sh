#!/usr/bin/env bash
# Builds everything and runs every test under its own X server; then runs the same suite
# a second time on a build with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), where any sanitizer report fails the test that raised it. Installing and
# packaging are checked once, in the first run: they exercise the install rules, not our code.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$root/build"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure --timeout 900 -j "$(nproc)"

echo "Sanitizer suite (build-asan)"
# Each test program runs as one test here (its tests in one process, see tests/CMakeLists.txt).
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_SANITIZE=ON -DQUARN_TEST_PER_PROGRAM=ON
source "$root/tests/sanitizer/options.sh"
cmake --build "$root/build-asan" -j "$(nproc)"
cd "$root/build-asan"
# Every path once: the frame-rate tables run here at 10 frames a second and on the jittered
# clock only (the other rates run the same code), and the generator's determinism and the
# scenery pictures (the render chain that e2e.render drives) in the first run only.
export GTEST_FILTER="-*/1000fps:*/144fps:*/60fps:*/30fps:*/5fps:*/3fps:*_60fps:LevelFiles.GeneratingTwiceGivesIdenticalFiles"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "${sanitizer_env[@]}" ctest --output-on-failure --timeout 900 -j "$(nproc)" \
    -E "^e2e\.(install|package|scenery)$"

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
# The game's code at -O1 with line tables here, as the sanitizers' own advice goes: its
# reports keep their files and lines, and the build takes a fifth less time than at -O2 -g.
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_SANITIZE=ON -DQUARN_TEST_PER_PROGRAM=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
source "$root/tests/sanitizer/options.sh"
cmake --build "$root/build-asan" -j "$(nproc)"
cd "$root/build-asan"
# Every path once: the frame-rate tables run here at 10 frames a second and on the jittered
# clock only (the other rates run the same code), the per-track tables on the first track
# only (the others differ in data, not in code), and the generator's determinism in the
# first run only. Of the end-to-end tests, those whose code also runs in process here are
# left to the first run: the render chain's pictures (e2e.render, e2e.scenery; frame_test),
# the quality levels, F12 and the settings file (e2e.quality; frame_test, keys_test,
# settings_file_test), a replay to its finish (e2e.replay; replay_test) and a resize, a
# minimised window, pause and a new run (e2e.comforts; frame_test, run_test), a window
# minimised by its window manager, whose loop only sleeps (e2e.minimised), and the settings
# card and its file (e2e.settings; settings_card_test, keys_test, gamepad_test). The real
# binary's own start, command line, keys, tracks, sound and damaged files stay here.
export GTEST_FILTER="-*/1000fps:*/144fps:*/60fps:*/30fps:*/5fps:*/3fps:*_60fps:*/track2:*/track3:*/track4:*/track5:LevelFiles.GeneratingTwiceGivesIdenticalFiles"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "${sanitizer_env[@]}" ctest --output-on-failure --timeout 900 -j "$(nproc)" \
    -E "^e2e\.(install|package|scenery|render|quality|replay|comforts|minimised|settings)$"

# Run-time options for programs built with QUARN_SANITIZE=ON (the tests, the game, the level
# generator that runs during the build). Sourced by scripts/test.sh; source it by hand to run
# one sanitized test or the sanitized game, with "${sanitizer_env[@]}" in front of it.
sanitizer_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# exitcode 86: a report must never pass for the game's own exit status 1, which the start-up
# tests expect. Leaks are checked at every exit; what the libraries below us keep for the
# life of the process is listed, with the reason, in lsan.supp.
export ASAN_OPTIONS="detect_leaks=1:exitcode=86:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$sanitizer_dir/lsan.supp:print_suppressions=0:exitcode=86"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=86"

# libGL loads the Mesa driver when a context is made and unloads it when the X display
# closes (glfwTerminate). Its globals then no longer count as roots, so every block the
# driver still held would look leaked, with a stack that names no library. Preloading the
# driver keeps it mapped to the end, so the leak check sees what it holds and names it.
# ASan must then accept not being first in the library list.
sanitizer_gl_driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
if [ -n "$sanitizer_gl_driver" ]; then
    ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
fi

# The command prefix that adds the preload: given to the test runner only, not to the X
# server the tests start.
sanitizer_env=(env)
if [ -n "$sanitizer_gl_driver" ]; then
    sanitizer_env=(env "LD_PRELOAD=$sanitizer_gl_driver")
fi

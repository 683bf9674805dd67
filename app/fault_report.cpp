#include "app/fault_report.h"

#include <execinfo.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace quarn {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Deep enough to reach from a driver's inner loop back to the frame loop.
constexpr int kMaxFrames = 64;
// On the main thread the report runs on a stack of its own, so an overflow of the main
// thread's stack is still reported.
constexpr size_t kReportStackSize = 64 * 1024;  // bytes
alignas(16) char reportStack[kReportStackSize];

// Only async-signal-safe calls from here on: the fault may have struck inside malloc.
void writeText(const char* text) {
    const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
}

void onFault(int signal) {
    writeText("QUARN stopped on a fault (");
    const char* name = sigdescr_np(signal);
    writeText(name != nullptr ? name : "unknown signal");
    writeText("). Where it was:\n");
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // The handler was reset as it ran (SA_RESETHAND): the signal, blocked until the handler
    // returns, then ends the process as it would have without the report.
    raise(signal);
}

}  // namespace

void reportFaults() {
#if defined(__SANITIZE_ADDRESS__)
    return;
#else
    // The first backtrace loads the unwinder, which allocates: done now, not during a fault.
    void* frame = nullptr;
    backtrace(&frame, 1);

    stack_t stack{};
    stack.ss_sp = reportStack;
    stack.ss_size = sizeof(reportStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = onFault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (const int signal : kFaultSignals) {
        sigaction(signal, &action, nullptr);
    }
#endif
}

}  // namespace quarn

#include "app/fault_report.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace quarn {
namespace {

// A real bad access, which the compiler cannot see through.
void touchNothing() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

// A fault is named on standard error with the stack under it, and the process still ends by
// the fault's own signal (a shell's status 139, a core where cores are kept).
TEST(FaultReportTest, AFaultIsNamedWithItsStackAndStillEndsTheProcess) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build leaves faults to the sanitizers' own reports";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            reportFaults();
            touchNothing();
        },
        testing::KilledBySignal(SIGSEGV), "QUARN stopped on a fault \\(Segmentation fault\\)\\. Where it was:\n.*app_test");
    EXPECT_EXIT(
        {
            reportFaults();
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "QUARN stopped on a fault \\(Aborted\\)\\. Where it was:\n");
}

}  // namespace
}  // namespace quarn

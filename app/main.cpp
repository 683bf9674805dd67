#include <cstdint>

#include "app/fault_report.h"
#include "app/startup.h"

// Asks hybrid-graphics drivers to run the game on the discrete GPU.
extern "C" {
__attribute__((visibility("default"), used)) uint32_t NvOptimusEnablement = 1;
}

int main(int argc, char** argv) {
    quarn::reportFaults();
    return quarn::runGame(argc, argv);
}

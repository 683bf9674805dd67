#include "trial/medal.h"

#include "trial/run_clock.h"

namespace quarn::trial {

Medal medalFor(const MedalTimes& times, uint32_t steps) {
    // Zero steps earns None; otherwise all-zero targets also give None.
    if (steps == 0) {
        return Medal::None;
    }
    // Checked from the tightest target down: with targets 60, 50, 42 and 38, a time of 45 fails
    // ace and gold and earns Silver.
    if (steps <= times.ace) {
        return Medal::Ace;
    }
    if (steps <= times.gold) {
        return Medal::Gold;
    }
    if (steps <= times.silver) {
        return Medal::Silver;
    }
    if (steps <= times.bronze) {
        return Medal::Bronze;
    }
    return Medal::None;
}

const char* medalName(Medal medal) {
    switch (medal) {
    case Medal::Ace:
        return "Ace";
    case Medal::Gold:
        return "Gold";
    case Medal::Silver:
        return "Silver";
    case Medal::Bronze:
        return "Bronze";
    case Medal::None:
        break;
    }
    return "";
}

std::string medalTargetsText(const MedalTimes& times) {
    return "Bronze " + tenthsText(times.bronze) + "  Silver " + tenthsText(times.silver) + "  Gold " +
           tenthsText(times.gold) + "  Ace " + tenthsText(times.ace);
}

}  // namespace quarn::trial

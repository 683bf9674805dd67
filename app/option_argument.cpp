/*
 * Scans argv once: every argument that is not the flag goes to rest in order, and the flag's value
 * comes either after its '=' or from the next argument.
 */
#include "app/option_argument.h"

#include <cstring>

namespace quarn {

OptionArgument takeOption(int argc, const char* const* argv, const char* flag) {
    const size_t flagLength = std::strlen(flag);
    OptionArgument result;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        const bool alone = i > 0 && std::strcmp(arg, flag) == 0;
        // The '=' test keeps a longer argument that only starts with the flag, such as
        // "--qualityx", from matching.
        const bool joined = i > 0 && std::strncmp(arg, flag, flagLength) == 0 && arg[flagLength] == '=';
        if (!alone && !joined) {
            result.rest.push_back(arg);
            continue;
        }
        if (result.given) {
            result.twice = true;
            return result;
        }
        result.given = true;
        if (joined) {
            result.value = arg + flagLength + 1;
        } else if (i + 1 < argc) {
            // The ++i uses up the value so it stays out of rest; a flag that ends the line leaves
            // value null.
            result.value = argv[++i];
        }
    }
    return result;
}

}  // namespace quarn

#include "app/quality_argument.h"

#include <cstring>

namespace quarn {

namespace {

QualityArgument failure(const std::string& text) {
    QualityArgument result;
    result.ok = false;
    result.error = text;
    return result;
}

}  // namespace

QualityArgument takeQualityArgument(int argc, const char* const* argv) {
    constexpr const char* kFlag = "--quality";
    const size_t flagLength = std::strlen(kFlag);
    QualityArgument result;
    bool given = false;
    const char* name = nullptr;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        const bool flag = i > 0 && std::strcmp(arg, kFlag) == 0;
        const bool joined = i > 0 && std::strncmp(arg, kFlag, flagLength) == 0 && arg[flagLength] == '=';
        if (!flag && !joined) {
            result.rest.push_back(arg);
            continue;
        }
        if (given) {
            return failure("ERROR: --quality is given twice");
        }
        given = true;
        if (joined) {
            name = arg + flagLength + 1;
        } else if (i + 1 < argc) {
            name = argv[++i];
        }
    }
    if (!given) {
        return result;
    }
    result.quality = name != nullptr ? qualityNamed(name) : std::nullopt;
    if (!result.quality) {
        const std::string asked = name != nullptr ? std::string(" ") + name : std::string();
        return failure("ERROR: --quality" + asked + ": the levels are low, medium and high");
    }
    return result;
}

}  // namespace quarn

#include "gfx/text_renderer.h"

#include <cstdio>

namespace quarn {

void initTextRenderer() {
    std::printf("Initializing FreeType...\n");
    std::fflush(stdout);
}

}  // namespace quarn

#include "app/hud.h"

namespace quarn {

void renderHud() {}

}  // namespace quarn

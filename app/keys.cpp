#include "app/keys.h"

namespace quarn {

void keyCallback(GLFWwindow*, int, int, int, int) {}

}  // namespace quarn

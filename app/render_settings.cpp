#include "app/render_settings.h"

namespace quarn {

// Statically initialised: the defaults hold before any code runs.
RenderSettings renderSettings;

}  // namespace quarn

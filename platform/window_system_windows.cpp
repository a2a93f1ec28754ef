#include "platform/window_system.h"

namespace platform {

void PreferX11OverWayland() {
    // Windows has one window system: there is nothing to choose.
}

} // namespace platform

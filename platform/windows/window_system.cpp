#include "platform/system.h"

namespace platform {

void ChooseWindowSystem() {
    // Windows has one window system: there is nothing to choose.
}

} // namespace platform

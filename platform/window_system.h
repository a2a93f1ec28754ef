#pragma once

namespace platform {

// Chooses the window system, before the application object exists, unless
// the user has named one (QT_QPA_PLATFORM or -platform).
void ChooseWindowSystem();

} // namespace platform

#pragma once

namespace platform {

// Chooses the window system before the application object exists, unless
// the user has named one (QT_QPA_PLATFORM or -platform): an X server where
// one is at hand, Xwayland on a Wayland desktop included, since there the
// windows open centred, keep their fixed size and show their whole titles
// in the desktop's own title bars; Wayland itself where there is no X
// server.
void PreferX11OverWayland();

} // namespace platform

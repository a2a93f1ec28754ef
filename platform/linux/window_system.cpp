#include "platform/window_system.h"

#include <QByteArray>
#include <QtGlobal>

namespace platform {

void ChooseWindowSystem() {
    // An X server where one is at hand, Xwayland on a Wayland desktop
    // included, since there the windows open centred, keep their fixed size
    // and show their whole titles in the desktop's own title bars; Wayland
    // itself where there is no X server. Qt tries the names in order and
    // takes the first that starts; a -platform argument still wins over the
    // variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb;wayland"));
}

} // namespace platform

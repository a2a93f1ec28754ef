#include "platform/window_system.h"

#include <QByteArray>
#include <QtGlobal>

namespace platform {

void PreferX11OverWayland() {
    // Qt tries the names in order and takes the first that starts; a
    // -platform argument still wins over the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb;wayland"));
}

} // namespace platform

#include "platform/fonts.h"

#include "platform/font_faces.h"

#include <QApplication>

namespace platform {
namespace {

const QString WindowsFamily = QStringLiteral("MS Sans Serif");

// Controls that name no font of their own use the windows' face at its
// usual size.
constexpr double DefaultPointSize = 8.25;

} // namespace

void InstallFonts() {
    MapWindowsFaces();
    QApplication::setFont(SansSerif(DefaultPointSize));
}

QFont SansSerif(double pointSize, bool bold) {
    QFont font(WindowsFamily);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace platform

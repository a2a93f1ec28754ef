#include "platform/message_box.h"

#include <QAbstractButton>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace platform {
namespace {

// Qt's own title bar on a Wayland desktop centres the title over the whole
// bar, in a 14-pixel font, and cuts it where its buttons begin, 77 pixels
// from the right edge: a box as narrow as its message shows only part of
// its title there.
constexpr int WaylandTitlePixelSize = 14;
constexpr int WaylandTitleButtonsWidth = 77;

int WidthShowingWholeWaylandTitle(const QString& title) {
    QFont font;
    font.setPixelSize(WaylandTitlePixelSize);
    return QFontMetrics(font).horizontalAdvance(title) + 2 * WaylandTitleButtonsWidth;
}

} // namespace

void ModalMessageBox::Show(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Some desktops' styles put an icon on every standard dialog button; this
    // box has none anywhere.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        box.layout()->addItem(new QSpacerItem(WidthShowingWholeWaylandTitle(title), 0,
                                              QSizePolicy::Fixed, QSizePolicy::Minimum));
    }
    box.exec();
}

} // namespace platform

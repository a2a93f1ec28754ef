#include "platform/message_box.h"

#include <QAbstractButton>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

namespace platform {
namespace {

// Qt's own title bar on a Wayland desktop cuts the title 77 pixels short of
// its right end, where its buttons begin, and draws it in a 14-pixel font;
// on its first paint it centres the title by its width in the application's
// font, which is narrower. A box as narrow as its message shows only part of
// its title there.
constexpr int WaylandTitlePixelSize = 14;
constexpr int WaylandTitleButtonsWidth = 77;

int WidthShowingWholeWaylandTitle(const QString& title) {
    QFont titleFont;
    titleFont.setPixelSize(WaylandTitlePixelSize);
    const int drawn = QFontMetrics(titleFont).horizontalAdvance(title);
    const int centred = QFontMetrics(QFont()).horizontalAdvance(title);
    return std::max(drawn, 2 * drawn - centred) + 2 * WaylandTitleButtonsWidth;
}

} // namespace

void ModalMessageBox::Show(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Some desktops' styles put an icon on every standard dialog button; this
    // box has none anywhere.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // A row of its own under the message, so that the box grows only to
        // that width.
        auto* room = new QSpacerItem(WidthShowingWholeWaylandTitle(title), 0, QSizePolicy::Fixed,
                                     QSizePolicy::Minimum);
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount());
        else
            box.layout()->addItem(room);
    }
    box.exec();
}

} // namespace platform

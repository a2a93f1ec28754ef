#include "tests/hidpi/screen_pixels.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

#include <cstdlib>

namespace {

// Antialiasing smears a colour over a pixel or two along an edge; a pixel
// further apart than this in any channel shows something else.
constexpr int ColourTolerance = 24;
// A text pixel at least this opaque is ink; fainter ones are its fringe.
constexpr int InkAlpha = 96;
// Room around the drawn text, in logical pixels, to see ink that overflows.
constexpr int Overflow = 40;

bool Differ(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) > ColourTolerance ||
           std::abs(qGreen(a) - qGreen(b)) > ColourTolerance ||
           std::abs(qBlue(a) - qBlue(b)) > ColourTolerance;
}

// The device pixels a text's ink takes, laid out in `room` (logical pixels)
// with `flags` as the control lays it out, relative to the room's top left.
QRect Ink(const QString& text, const QFont& font, const QSize& room, int flags, qreal ratio,
          const QWidget& control) {
    // Laid out from the top, to see how far down the text reaches, and not
    // cut off at the room's edges, to see how far it overflows.
    const int laidOut = (flags & ~Qt::AlignVertical_Mask) | Qt::AlignTop | Qt::TextDontClip;
    const QSizeF logical(room.width() + 2 * Overflow, room.height() * 4 + 2 * Overflow);
    QImage image((logical * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The control's resolution, so that a point is as many pixels as in it.
    image.setDotsPerMeterX(qRound(control.logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(control.logicalDpiY() / 0.0254));
    image.setDevicePixelRatio(ratio);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(Overflow, Overflow, room.width(), room.height() * 4), laidOut,
                         text);
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) >= InkAlpha)
                ink |= QRect(x, y, 1, 1);
        }
    }
    const int origin = qRound(Overflow * ratio);
    return ink.translated(-origin, -origin);
}

struct Checker {
    qreal ratio;
    QStringList cut;

    // The text must stay inside its room: across it, and from the room's top
    // down to its foot (the text is laid out from the top, so a text that
    // is centred upright needs no more than the room's height either).
    void Check(const QWidget& control, const QString& what, const QString& text, const QRect& room,
               int flags) {
        if (text.isEmpty())
            return;
        const QRect ink = Ink(text, control.font(), room.size(), flags, ratio, control);
        const QSize due = (QSizeF(room.size()) * ratio).toSize();
        if (ink.left() < 0 || ink.right() >= due.width() || ink.bottom() >= due.height()) {
            cut << QStringLiteral("%1 of %2 \"%3\": ink to %4,%5, room %6x%7 device pixels")
                       .arg(what, control.objectName(), text.left(40))
                       .arg(ink.right() + 1)
                       .arg(ink.bottom() + 1)
                       .arg(due.width())
                       .arg(due.height());
        }
    }
};

constexpr Qt::Alignment LeftMiddle = Qt::AlignLeft | Qt::AlignVCenter;

int Mnemonic(const QString& text) {
    return text.contains(QLatin1Char('&')) ? Qt::TextShowMnemonic : 0;
}

} // namespace

PixelMatch MatchOver(const QImage& screen, const QImage& drawn, QPoint place) {
    PixelMatch match;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb pixel = drawn.pixel(x, y);
            if (qAlpha(pixel) < 255)
                continue;
            ++match.compared;
            const QPoint at = place + QPoint(x, y);
            if (!screen.rect().contains(at) || Differ(pixel, screen.pixel(at)))
                ++match.differing;
        }
    }
    return match;
}

QStringList TextsCutOff(const QWidget& window, qreal ratio) {
    Checker checker{ratio, {}};

    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->textFormat() == Qt::RichText)
            continue;
        const int flags = static_cast<int>(label->alignment()) |
                          (label->wordWrap() ? Qt::TextWordWrap : 0) | Mnemonic(label->text());
        checker.Check(*label, QStringLiteral("label"), label->text(), label->contentsRect(), flags);
    }

    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisible())
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
        const QRect room = button->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents
                                                                 : QStyle::SE_PushButtonContents,
                                                           &option, button);
        const int flags =
            static_cast<int>(radio ? LeftMiddle : Qt::AlignCenter) | Mnemonic(button->text());
        checker.Check(*button, QStringLiteral("caption"), button->text(), room, flags);
    }

    for (const QGroupBox* frame : window.findChildren<QGroupBox*>()) {
        if (!frame->isVisible())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, frame);
        // The caption keeps as much room from the frame's right end as from its left.
        const QRect room(label.left(), label.top(), frame->width() - 2 * label.left(),
                         label.height());
        checker.Check(*frame, QStringLiteral("caption"), frame->title(), room,
                      static_cast<int>(LeftMiddle) | Mnemonic(frame->title()));
    }

    for (const QListWidget* list : window.findChildren<QListWidget*>()) {
        if (!list->isVisible())
            continue;
        const int margin =
            list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        const QWidget& viewport = *list->viewport();
        for (int row = 0; row < list->count(); ++row) {
            const QRect item = list->visualItemRect(list->item(row));
            const QRect room(item.left() + margin, item.top(),
                             viewport.width() - item.left() - 2 * margin, item.height());
            checker.Check(*list, QStringLiteral("entry %1").arg(row + 1), list->item(row)->text(),
                          room, static_cast<int>(LeftMiddle));
        }
    }

    for (const QMenuBar* bar : window.findChildren<QMenuBar*>()) {
        for (QAction* action : bar->actions()) {
            checker.Check(*bar, QStringLiteral("menu"), action->text(), bar->actionGeometry(action),
                          static_cast<int>(Qt::AlignCenter) | Mnemonic(action->text()));
            const QMenu* menu = action->menu();
            if (!menu)
                continue;
            const int margin = menu->style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, menu);
            for (QAction* item : menu->actions()) {
                if (item->isSeparator())
                    continue;
                const QRect room = menu->actionGeometry(item).adjusted(margin, 0, -margin, 0);
                checker.Check(*menu, QStringLiteral("menu entry"), item->text(), room,
                              static_cast<int>(LeftMiddle) | Mnemonic(item->text()));
            }
        }
    }
    return checker.cut;
}

#include "ui/window/light_colours.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace ui {
namespace {

// Dark means the text is lighter than the window behind it: dark desktop
// schemes and the white-on-black high-contrast ones.
bool IsDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

// The light colours Qt gives the windows on a desktop without a colour
// scheme of its own, where they were laid out. Fusion's own palette will not
// do: it follows the desktop's scheme.
QPalette LaidOutPalette() {
    const QColor window(239, 239, 239);
    const QColor mid = window.darker(130);
    const QColor dark = window.darker(150);
    const QColor shadow = dark.darker(135);
    const QColor disabledText(190, 190, 190);
    QColor placeholder(Qt::black);
    placeholder.setAlpha(128);

    QPalette palette(Qt::black, window, window.lighter(150), dark, mid, Qt::black, Qt::white);
    palette.setColor(QPalette::Midlight, mid.lighter(110));
    palette.setColor(QPalette::Shadow, shadow);
    palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    palette.setColor(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    palette.setColor(QPalette::Disabled, QPalette::Shadow, shadow.lighter(150));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    return palette;
}

void UseColoursFor(QWidget& window, const QPalette& desktop) {
    if (IsDark(desktop))
        window.setPalette(LaidOutPalette());
    else if (window.testAttribute(Qt::WA_SetPalette))
        window.setPalette(QPalette()); // back to the desktop's
}

class DesktopSchemeFollower final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange && watched == parent())
            UseColoursFor(*static_cast<QWidget*>(watched), QApplication::palette());
        return false;
    }
};

} // namespace

void KeepLightColoursOnDarkDesktops(QWidget& window) {
    UseColoursFor(window, QApplication::palette());
    window.installEventFilter(new DesktopSchemeFollower(&window));
}

} // namespace ui

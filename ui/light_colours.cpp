#include "ui/light_colours.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <memory>

namespace ui {
namespace {

// Dark means the text is lighter than the window behind it: dark desktop
// schemes and the white-on-black high-contrast ones.
bool IsDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

// Fusion's own palette is the light one the windows are laid out with, and
// the colours a desktop without a colour scheme of its own gives them.
const QPalette& LaidOutPalette() {
    static const QPalette light = [] {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        return fusion->standardPalette();
    }();
    return light;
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

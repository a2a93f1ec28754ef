#include "ui/window/light_colours.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// What text of normal size needs against what is behind it (WCAG 2, AA).
constexpr double LegibleContrast = 4.5;

// Dark means the text is lighter than the window behind it: dark desktop
// schemes and the white-on-black high-contrast ones.
bool IsDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

// WCAG 2's relative luminance of an sRGB colour, and the contrast of two.
double Luminance(const QColor& colour) {
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

double Contrast(const QColor& one, const QColor& other) {
    const double first = Luminance(one);
    const double second = Luminance(other);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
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

// The highlight in its own hue, darkened in small steps until it reads both
// as text on the window and as the ground of the highlighted text. The
// windows are light here (a dark desktop gets the laid-out colours), so
// darker is the way to more contrast on the window; a highlighted text that
// is darker than the highlight is left to the desktop's scheme.
QColor LegibleHighlight(const QColor& highlight, const QColor& window, const QColor& text) {
    const auto legible = [&](const QColor& colour) {
        return Contrast(colour, window) >= LegibleContrast &&
               (Contrast(colour, text) >= LegibleContrast ||
                Luminance(text) < Luminance(highlight));
    };
    QColor darkened = highlight;
    // In whole 8-bit steps, as the colour is drawn.
    for (int percent = 100; !legible(darkened) && darkened.value() > 0; ++percent)
        darkened = QColor(highlight.darker(percent).rgb());
    return darkened;
}

void MakeHighlightLegible(QPalette& palette) {
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor highlight = palette.color(group, QPalette::Highlight);
        const QColor legible = LegibleHighlight(highlight, palette.color(group, QPalette::Window),
                                                palette.color(group, QPalette::HighlightedText));
        if (legible != highlight)
            palette.setColor(group, QPalette::Highlight, legible);
    }
}

void UseColoursFor(QWidget& window, const QPalette& desktop) {
    if (IsDark(desktop)) {
        QPalette palette = LaidOutPalette();
        MakeHighlightLegible(palette);
        window.setPalette(palette);
        return;
    }
    // On a light desktop only the roles set here are the window's own; the
    // others keep following the desktop.
    QPalette palette;
    MakeHighlightLegible(palette);
    window.setPalette(palette);
}

// Follows the desktop's scheme for the one window it is installed on.
class DesktopSchemeFollower final : public QObject {
public:
    explicit DesktopSchemeFollower(QWidget& window)
        : QObject(&window)
        , window_(window) {}

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange)
            UseColoursFor(window_, QApplication::palette());
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

void UseLegibleColours(QWidget& window) {
    // A menu is a window of its own, which takes its parent's colours only
    // when told to.
    for (QMenu* menu : window.findChildren<QMenu*>())
        menu->setAttribute(Qt::WA_WindowPropagation);
    UseColoursFor(window, QApplication::palette());
    window.installEventFilter(new DesktopSchemeFollower(window));
}

} // namespace ui

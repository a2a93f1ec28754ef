#pragma once

#include <QImage>
#include <QPoint>
#include <QStringList>

class QWidget;

// How a control drawn on its own compares with the window's picture where it
// should stand, both in device pixels.
struct PixelMatch {
    int compared = 0;  // the control's opaque pixels
    int differing = 0; // of those, the ones the window shows in another colour
};

// Lays `drawn` over `screen` with its top left corner at `place`.
PixelMatch MatchOver(const QImage& screen, const QImage& drawn, QPoint place);

// The texts of a window, its menus included, that need more device pixels
// than their control gives them when drawn with the control's font at the
// device pixel ratio `ratio`; each told with its control and what it needs.
QStringList TextsCutOff(const QWidget& window, qreal ratio);

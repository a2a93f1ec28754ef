#pragma once

#include <QRect>
#include <QString>

class QWidget;

// Whether a window's outer frame sits in the middle of its screen.
bool IsCentredOnScreen(const QWidget& window);

// How many top-level windows carry the object name.
int CountWindows(const QString& objectName);

// A control's place and size laid out in twips, in the pixels the window
// shows it at: 15 twips to the pixel.
QRect PixelsOfTwips(const QRect& twips);

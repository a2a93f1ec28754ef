#pragma once

#include <QString>

class QWidget;

// Whether a window's outer frame sits in the middle of its screen.
bool IsCentredOnScreen(const QWidget& window);

// How many top-level windows carry the object name.
int CountWindows(const QString& objectName);

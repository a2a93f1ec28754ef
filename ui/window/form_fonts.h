#pragma once

class QWidget;

namespace ui {

// Gives a control of a form its point size. Designer keeps whole point sizes
// only, and the windows name 8.25 and 9.75 points: the form holds the face and
// the weight, this the size.
void SetPointSize(QWidget& control, double points);

} // namespace ui

#pragma once

#include <QLabel>

namespace widgets {

// A help figure. QLabel scales its picture to the density of the screen the
// window is on, also when the window is drawn onto paper, where it would throw
// away the double-density drawing the printout is given. This label draws the
// picture at the picture's own density, on screen and on paper alike.
class FigureLabel final : public QLabel {
    Q_OBJECT

public:
    explicit FigureLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace widgets

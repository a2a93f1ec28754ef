#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

namespace ui {

// Tells a screen reader what a part of a window has just come to show, while
// the focus stays where the user left it.
//
// Orca presents a change away from the focus when a notification appears (an
// object of role notification whose showing state comes on); Qt 6.4 drops its
// alert event and has no announcement event, and Orca speaks a label's new
// name or text only while that label has the focus. So the announcer stands in
// the accessibility tree as a notification beside the part it speaks for,
// named by what that part now shows, and appears again with each new text.
class Announcer final : public QObject {
    Q_OBJECT

public:
    // `part` is the control whose new content is told; it owns the announcer.
    explicit Announcer(QWidget& part);

    void Announce(const QString& text);

    // What was last told.
    const QString& Text() const { return text_; }
    QWidget& Part() const;

private:
    void AppearAnew();

    QString text_;
    QTimer appearance_;
};

} // namespace ui

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QMessageBox;
class StormRandom;

// Answers the modal message box that a print may put up, the way a user
// would: OK clicked, Space, Enter or Esc pressed, or the box closed from its
// title bar. Before answering it lets the storm look at the windows behind the
// box. A box that will not go away is closed by force after a while and
// reported, so the storm never waits on it.
class MessageBoxAnswerer final : public QObject {
public:
    using Inspector = std::function<QString(const QMessageBox& box)>;

    MessageBoxAnswerer(StormRandom& random, Inspector inspector);

    // Boxes met since the last call, and the first fault seen in them.
    int TakeBoxesSeen() { return std::exchange(boxesSeen_, 0); }
    QString TakeFault() { return std::exchange(fault_, QString()); }

private:
    void Look();
    void Answer(QMessageBox& box);

    StormRandom& random_;
    Inspector inspector_;
    QTimer timer_;
    QPointer<QMessageBox> current_;
    QElapsedTimer sinceAnswer_;
    QString answer_;
    int boxesSeen_ = 0;
    QString fault_;
};

/*
 * Watches for a modal message box by polling every 5 ms, so that it also runs inside the box's own
 * modal event loop. A box not met before is counted and shown to the inspector before it is
 * answered once, at random. A box still up more than PatienceMs after its answer is ended with
 * done(Ok), and the timeout is reported. Only the first fault is kept until TakeFault is called.
 */
#include "tests/storm/message_box_answerer.h"

#include "tests/storm/storm_random.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

namespace {

// Esc and Enter on the box press OK after its press animation; a loaded
// machine may take its time over that.
constexpr qint64 PatienceMs = 5000;

} // namespace

MessageBoxAnswerer::MessageBoxAnswerer(StormRandom& random, Inspector inspector)
    : random_(random)
    , inspector_(std::move(inspector)) {
    connect(&timer_, &QTimer::timeout, this, &MessageBoxAnswerer::Look);
    timer_.start(5);
}

void MessageBoxAnswerer::Look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    // current_ tells a new box from the one already answered, so each box is inspected and
    // answered only once.
    if (box != current_) {
        current_ = box;
        ++boxesSeen_;
        const QString fault = inspector_(*box);
        if (fault_.isEmpty())
            fault_ = fault;
        Answer(*box);
        return;
    }
    if (sinceAnswer_.elapsed() > PatienceMs) {
        if (fault_.isEmpty())
            fault_ = QStringLiteral("the message box did not close on %1").arg(answer_);
        box->done(QMessageBox::Ok);
    }
}

void MessageBoxAnswerer::Answer(QMessageBox& box) {
    sinceAnswer_.start();
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    // Each of the five answers is equally likely; the first two need the OK button, which the
    // inspector has already required.
    switch (random_.Below(5)) {
    case 0:
        answer_ = QStringLiteral("a click on OK");
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        break;
    case 1:
        answer_ = QStringLiteral("Space on OK");
        if (ok)
            QTest::keyClick(ok, Qt::Key_Space);
        break;
    case 2:
        answer_ = QStringLiteral("Enter");
        QTest::keyClick(&box, Qt::Key_Return);
        break;
    case 3:
        answer_ = QStringLiteral("Esc");
        QTest::keyClick(&box, Qt::Key_Escape);
        break;
    default: {
        answer_ = QStringLiteral("its title bar's close");
        QCloseEvent close;
        // The close event goes to the native window, as a title-bar close would.
        QApplication::sendEvent(box.windowHandle(), &close);
        break;
    }
    }
}

// The print procedure against a printer that records its steps and fails the
// one a case chooses: the order of the steps, what a fault ends, which fault
// is reported, that the list and the buttons always come back, that the
// program shows it is busy while it prints and drops what the user does
// meanwhile.

#include "platform/printer.h"
#include "tests/support/fake_adapters.h"
#include "tests/support/fake_printer.h"
#include "tests/support/help_window_driver.h"
#include "tests/support/qt_test_main.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <memory>
#include <utility>

namespace {

// Every step of a printout, as the recording printer writes them down.
const QStringList AllSteps = {
    QStringLiteral("PrintEmptyLine"),          QStringLiteral("SetFontName(arial)"),
    QStringLiteral("SetFontSize(12)"),         QStringLiteral("SetFontBold(false)"),
    QStringLiteral("PrintWindowImage(Form3)"), QStringLiteral("EndDocument"),
};

// Writes down each time one of the watched controls is hidden or shown.
class VisibilityLog final : public QObject {
public:
    void Watch(QWidget& control) { control.installEventFilter(this); }
    [[nodiscard]] const QStringList& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            entries_ << QStringLiteral("hide ") + watched->objectName();
        else if (event->type() == QEvent::Show)
            entries_ << QStringLiteral("show ") + watched->objectName();
        return false;
    }

private:
    QStringList entries_;
};

struct Message {
    QString text;
    QString title;
    QString visibleWhileOpen; // the list and buttons that could be seen behind it
    bool busyWhileOpen = false;
};

bool ShowsBusy() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// A click or a key press as the window system delivers it: queued, to be
// taken when the program next looks at its events.
void QueueClick(QWidget& target) {
    const QPointF centre = QRectF(target.rect()).center();
    const QPointF global = target.mapToGlobal(centre);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(
            &target,
            new QMouseEvent(type, centre, global, Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
    }
}

void QueueKey(QWidget& target, Qt::Key key) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(&target, new QKeyEvent(type, key, Qt::NoModifier));
}

} // namespace

class HelpPrintingStepsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printout_data();
    void printout();
    void inputDuringThePrintIsDropped_data();
    void inputDuringThePrintIsDropped();

private:
    // The pixel density of the picture of the figure the window shows.
    [[nodiscard]] qreal ShownFigureDensity() const;

    std::unique_ptr<FakePrinter> printer_;
    std::unique_ptr<RecordingMessageBox> messageBox_;
    std::unique_ptr<HelpWindowDriver> help_;
    QList<Message> messages_;
    QStringList seenDuringSteps_;    // steps during which a list or button could be seen, or
                                     // the program did not show that it was busy
    qreal figureDensityPrinted_ = 0; // of the figure's picture when the window was printed
    VisibilityLog visibility_;
};

void HelpPrintingStepsTest::init() {
    printer_ = std::make_unique<FakePrinter>();
    messageBox_ =
        std::make_unique<RecordingMessageBox>([this](const QString& text, const QString& title) {
            messages_.append({text, title, help_->VisibleListAndButtons(), ShowsBusy()});
        });
    help_ = std::make_unique<HelpWindowDriver>(*printer_, *messageBox_);
    // A page with a figure, to see that printing leaves it as it was.
    help_->ChooseTopic(3);

    printer_->OnStep([this](const QString& step) {
        const QString visible = help_->VisibleListAndButtons();
        if (!visible.isEmpty())
            seenDuringSteps_ << step + QStringLiteral(": ") + visible;
        if (!ShowsBusy())
            seenDuringSteps_ << step + QStringLiteral(": not busy");
        if (step == QStringLiteral("PrintWindowImage"))
            figureDensityPrinted_ = ShownFigureDensity();
    });

    for (const QString& name : ListAndButtons())
        visibility_.Watch(help_->Control(name));
}

void HelpPrintingStepsTest::cleanup() {
    help_.reset();
    messageBox_.reset();
    printer_.reset();
    messages_.clear();
    seenDuringSteps_.clear();
    figureDensityPrinted_ = 0;
    visibility_.Clear();
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

qreal HelpPrintingStepsTest::ShownFigureDensity() const {
    const auto* image = qobject_cast<const QLabel*>(
        &help_->Control(QStringLiteral("Image%1").arg(help_->ShownFigure())));
    return image->pixmap().devicePixelRatio();
}

void HelpPrintingStepsTest::printout_data() {
    QTest::addColumn<QString>("failingStep");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QStringList>("expectedSteps");
    QTest::addColumn<bool>("reported");

    QTest::newRow("no fault") << QString() << platform::NoFault << AllSteps << false;

    const QStringList& steps = FakePrinter::StepNames();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        // The faulty step is the last one asked for; the document it left
        // open is discarded.
        const QStringList done = AllSteps.mid(0, i + 1) << QStringLiteral("AbortDocument");
        QTest::addRow("printer fault at %s", qPrintable(steps[i]))
            << steps[i] << platform::PrinterFault << done << true;
        QTest::addRow("other fault at %s", qPrintable(steps[i]))
            << steps[i] << platform::PrinterFault + 1 << done << false;
    }
}

void HelpPrintingStepsTest::printout() {
    QFETCH(QString, failingStep);
    QFETCH(int, fault);
    QFETCH(QStringList, expectedSteps);
    QFETCH(bool, reported);

    const QString pageBefore = help_->Page();
    const qreal screenDensity = ShownFigureDensity();
    if (!failingStep.isEmpty())
        printer_->FailAt(failingStep, fault);

    help_->Print();

    QCOMPARE(printer_->Steps(), expectedSteps);
    QCOMPARE(seenDuringSteps_, QStringList());
    QVERIFY(!ShowsBusy());
    // On paper the figure comes from its double-density drawing; the window
    // keeps the one drawn for its screen.
    if (expectedSteps.contains(QStringLiteral("PrintWindowImage(Form3)")))
        QCOMPARE(figureDensityPrinted_, 2.0);
    QCOMPARE(ShownFigureDensity(), screenDensity);

    if (reported) {
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].text, PrinterFaultText);
        QCOMPARE(messages_[0].title, PrinterFaultTitle);
        QCOMPARE(messages_[0].visibleWhileOpen, QString());
        // The box takes its OK click: the program no longer shows it is busy.
        QCOMPARE(messages_[0].busyWhileOpen, false);
    } else {
        QCOMPARE(messages_.size(), 0);
    }

    const QStringList hiddenThenShown = {
        QStringLiteral("hide Command2"), QStringLiteral("hide Command1"),
        QStringLiteral("hide List1"),    QStringLiteral("show Command2"),
        QStringLiteral("show Command1"), QStringLiteral("show List1"),
    };
    QCOMPARE(visibility_.Entries(), hiddenThenShown);
    QCOMPARE(help_->VisibleListAndButtons(), ListAndButtons().join(QLatin1Char(' ')));
    QCOMPARE(help_->Page(), pageBefore);
    // The focus is back on print, where the user left it, box or no box.
    QCOMPARE(help_->Window().focusWidget(), &help_->PrintButton());
}

void HelpPrintingStepsTest::inputDuringThePrintIsDropped_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("failingStep");

    for (const QString& failingStep : {QString(), QStringLiteral("EndDocument")}) {
        const QString end =
            failingStep.isEmpty() ? QStringLiteral("printout") : QStringLiteral("printer fault");
        for (const char* input : {"click on print", "two clicks on print", "arrow key in list"})
            QTest::addRow("%s, %s", input, qPrintable(end))
                << QString::fromLatin1(input) << failingStep;
    }
}

void HelpPrintingStepsTest::inputDuringThePrintIsDropped() {
    QFETCH(QString, input);
    QFETCH(QString, failingStep);

    if (!failingStep.isEmpty())
        printer_->FailAt(failingStep, platform::PrinterFault);
    // An impatient user, while the printer holds the program.
    bool done = false;
    printer_->OnStep([&](const QString& step) {
        if (step != QStringLiteral("PrintWindowImage") || std::exchange(done, true))
            return;
        if (input.contains(QStringLiteral("click"))) {
            QueueClick(help_->PrintButton());
            if (input.startsWith(QStringLiteral("two")))
                QueueClick(help_->PrintButton());
        } else {
            QueueKey(help_->List(), Qt::Key_Down);
        }
    });
    const QString pageBefore = help_->Page();

    help_->Print();
    // Whatever was kept would come now.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    const QStringList steps = printer_->Steps();
    QCOMPARE(steps.count(QStringLiteral("PrintEmptyLine")), 1);
    QCOMPARE(messages_.size(), failingStep.isEmpty() ? 0 : 1);
    QCOMPARE(help_->Page(), pageBefore);

    // The program takes clicks again once the print is over.
    help_->ChooseTopic(5);
    QVERIFY(help_->Page() != pageBefore);
}

SKARVEL_WINDOW_TEST_MAIN(HelpPrintingStepsTest)

#include "help_printing_steps_test.moc"

// The print procedure against a printer that records its steps and fails the
// one a case chooses: the order of the steps, what a fault ends, which fault
// is reported, and that the list and the buttons always come back.

#include "platform/fake_printer.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "tests/printing/help_window_driver.h"
#include "tests/support/qt_test_main.h"

#include <QEvent>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>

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
};

} // namespace

class HelpPrintingStepsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printout_data();
    void printout();

private:
    std::unique_ptr<HelpWindowDriver> help_;
    std::unique_ptr<platform::FakePrinter> printer_;
    std::optional<platform::ScopedPrinterOverride> printerOverride_;
    std::optional<platform::ScopedMessageBoxOverride> messageBoxOverride_;
    QList<Message> messages_;
    QStringList seenDuringSteps_; // steps during which a list or button could be seen
    VisibilityLog visibility_;
};

void HelpPrintingStepsTest::init() {
    help_ = std::make_unique<HelpWindowDriver>();
    // A page with a figure, to see that printing leaves it as it was.
    help_->ChooseTopic(3);

    printer_ = std::make_unique<platform::FakePrinter>();
    printer_->OnStep([this](const QString& step) {
        const QString visible = help_->VisibleListAndButtons();
        if (!visible.isEmpty())
            seenDuringSteps_ << step + QStringLiteral(": ") + visible;
    });
    printerOverride_.emplace(*printer_);
    messageBoxOverride_.emplace([this](const QString& text, const QString& title) {
        messages_.append({text, title, help_->VisibleListAndButtons()});
    });

    for (const QString& name : ListAndButtons())
        visibility_.Watch(help_->Control(name));
}

void HelpPrintingStepsTest::cleanup() {
    messageBoxOverride_.reset();
    printerOverride_.reset();
    help_.reset();
    printer_.reset();
    messages_.clear();
    seenDuringSteps_.clear();
    visibility_.Clear();
}

void HelpPrintingStepsTest::printout_data() {
    QTest::addColumn<QString>("failingStep");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QStringList>("expectedSteps");
    QTest::addColumn<bool>("reported");

    QTest::newRow("no fault") << QString() << platform::NoFault << AllSteps << false;

    const QStringList& steps = platform::FakePrinter::StepNames();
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
    if (!failingStep.isEmpty())
        printer_->FailAt(failingStep, fault);

    help_->Print();

    QCOMPARE(printer_->Steps(), expectedSteps);
    QCOMPARE(seenDuringSteps_, QStringList());

    if (reported) {
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].text, PrinterFaultText);
        QCOMPARE(messages_[0].title, PrinterFaultTitle);
        QCOMPARE(messages_[0].visibleWhileOpen, QString());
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
}

SKARVEL_WINDOW_TEST_MAIN(HelpPrintingStepsTest)

#include "help_printing_steps_test.moc"

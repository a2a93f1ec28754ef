// Real printouts of the help window: a private CUPS scheduler (started by the
// test fixture, see cups-harness.sh) has a PDF printer as its default; the
// program is pointed at it through CUPS_SERVER, prints, and each PDF that
// comes out is rendered at 300 dpi and compared with the window drawn at that
// density, and its text is read back.

#include "platform/printer.h"
#include "platform/system_printer.h"
#include "tests/printing/printout_image.h"
#include "tests/printing/private_scheduler.h"
#include "tests/printing/scoped_environment.h"
#include "tests/support/fake_adapters.h"
#include "tests/support/help_window_driver.h"
#include "tests/support/qt_test_main.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <utility>

namespace {

// The PDF printer converts through PostScript and back: a printout takes a
// few seconds, more on a busy machine.
constexpr int PrintoutWaitMs = 120'000;

// How often the test looks for the printouts: often enough to time them.
constexpr int PollMs = 20;

// A printer's usual resolution; the page is rendered and compared at it.
constexpr int PrinterDotsPerInch = 300;

// The printer each job the scheduler knows was sent to.
std::map<int, QString> JobPrinters() {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    std::map<int, QString> printers;
    for (int i = 0; i < count; ++i)
        printers[jobs[i].id] = QString::fromUtf8(jobs[i].dest);
    cupsFreeJobs(count, jobs);
    return printers;
}

// The default destination as lp itself finds it, from `lpstat -d` in the
// current environment: "SkarvelOtherPDF", or "" when it finds none.
QString LpDefault() {
    QProcess lpstat;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    lpstat.setProcessEnvironment(environment);
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-d")});
    if (!lpstat.waitForFinished(30'000))
        return QStringLiteral("(lpstat did not end)");
    const QString said = QString::fromLocal8Bit(lpstat.readAllStandardOutput()).trimmed();
    const QString prefix = QStringLiteral("system default destination: ");
    return said.startsWith(prefix) ? said.mid(prefix.size()).section(u'/', 0, 0) : QString();
}

// An lpoptions file with this text for as long as it lives; none for a null
// text.
class LpoptionsFile {
public:
    LpoptionsFile(QString path, const QByteArray& text)
        : path_(std::move(path)) {
        QFile::remove(path_);
        if (text.isNull())
            return;
        QFile file(path_);
        written_ = file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }
    ~LpoptionsFile() { QFile::remove(path_); }
    LpoptionsFile(const LpoptionsFile&) = delete;
    LpoptionsFile& operator=(const LpoptionsFile&) = delete;

    [[nodiscard]] bool Written() const { return written_; }

private:
    QString path_;
    bool written_ = true;
};

struct Printout {
    int job = 0;
    QString pdf;
};

// The words of a text, whatever spaces or line breaks stood between them.
QStringList Words(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Whether `words` appear in `text` in this order, each where the one before
// it ended or later.
bool ContainsInOrder(const QStringList& text, const QStringList& words) {
    qsizetype at = 0;
    for (const QString& word : words) {
        at = text.indexOf(word, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

// The text a PDF holds as text, as a reader would copy it.
QString TextOf(const QString& pdf) {
    QProcess extract;
    extract.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!extract.waitForFinished(30'000) || extract.exitCode() != 0)
        return {};
    return QString::fromUtf8(extract.readAllStandardOutput());
}

// The pixel sizes of the pictures a PDF holds, in the order it holds them.
QList<QSize> PicturesOf(const QString& pdf) {
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!list.waitForFinished(30'000) || list.exitCode() != 0)
        return {QSize(-1, -1)};
    // "page num type width height ...", a rule, then a line per picture.
    const QStringList lines =
        QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QList<QSize> sizes;
    for (const QString& line : lines.mid(2)) {
        const QStringList columns = Words(line);
        if (columns.size() > 4)
            sizes << QSize(columns[3].toInt(), columns[4].toInt());
    }
    return sizes;
}

// Sets the current folder for as long as it lives.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const QString& folder)
        : previous_(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    ~ScopedCurrentFolder() { QDir::setCurrent(previous_); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    QString previous_;
};

} // namespace

class HelpPrintingRealTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void printsTheWindowAsItShows_data();
    void printsTheWindowAsItShows();
    void twoPrintsGiveTwoPrintouts();
    void printsWithoutATemporaryFolder();
    void missingDefaultPrinterShowsTheErrorBox();
    void printsOnTheUsersDefaultPrinterAsLpFindsIt_data();
    void printsOnTheUsersDefaultPrinterAsLpFindsIt();

private:
    // Waits for the jobs that came after those in `before` to complete, and
    // returns their printouts in the order they were sent.
    QList<Printout> WaitForPrintouts(const std::map<int, ipp_jstate_t>& before, int count);
    // The first page rendered at the printer's resolution, also kept as
    // `keepAs` in $SKARVEL_PRINTOUT_DIR when it is set.
    QImage RenderFirstPage(const Printout& printout, const QString& keepAs);

    // The document of a job as the program sent it, kept by the scheduler.
    QString SentDocument(int job) const;
    // The scheduler's log, shown when a printout does not come.
    QString DescribeScheduler() const;

    QDir output_;
    QDir spool_;
    QString defaultQueue_; // the scheduler's default printer
    QString otherQueue_;   // a second printer
    QString log_;
    std::optional<ScopedEnvironment> server_;
    std::optional<ScopedEnvironment> home_;
    std::optional<ScopedEnvironment> serverRoot_;
    // One printer for every print, as the program has.
    const std::unique_ptr<platform::Printer> printer_ = platform::MakeSystemPrinter();
    // A printer fault would otherwise hold the test in a modal box.
    std::optional<RecordingMessageBox> messageBox_;
    QStringList messages_;
    QTemporaryDir scratch_;
    QStringList printed_; // PDFs to remove after each test
};

void HelpPrintingRealTest::initTestCase() {
    if (const QString why = tests::WhyNoPrivateScheduler(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QDir state = tests::PrivateSchedulerState();

    // libcups takes the folders of the lpoptions files from HOME and
    // CUPS_SERVERROOT once, when first used: folders of the test's own from
    // the start, in which each case writes the files it needs.
    QVERIFY(scratch_.isValid());
    const QDir scratch(scratch_.path());
    QVERIFY(scratch.mkpath(QStringLiteral("home/.cups")) &&
            scratch.mkpath(QStringLiteral("etc-cups")));
    home_.emplace("HOME", scratch_.filePath(QStringLiteral("home")).toLocal8Bit());
    serverRoot_.emplace("CUPS_SERVERROOT",
                        scratch_.filePath(QStringLiteral("etc-cups")).toLocal8Bit());

    const QString server = tests::ReadStateFile(state, QStringLiteral("server"));
    const QString output = tests::ReadStateFile(state, QStringLiteral("output"));
    QVERIFY2(!server.isEmpty() && !output.isEmpty(), "the scheduler's fixture left no state");
    output_.setPath(output);
    const QString root = tests::ReadStateFile(state, QStringLiteral("root"));
    log_ = root + QStringLiteral("/log/error_log");
    spool_.setPath(root + QStringLiteral("/spool"));
    defaultQueue_ = tests::ReadStateFile(state, QStringLiteral("printer"));
    otherQueue_ = tests::ReadStateFile(state, QStringLiteral("other-printer"));
    QVERIFY2(!defaultQueue_.isEmpty() && !otherQueue_.isEmpty(), "the fixture named no printers");
    server_.emplace("CUPS_SERVER", server.toLocal8Bit());
    cupsSetServer(nullptr); // libcups reads the variable anew
}

void HelpPrintingRealTest::init() {
    messageBox_.emplace([this](const QString& text, const QString& title) {
        messages_ << title + QStringLiteral(": ") + text;
    });
}

void HelpPrintingRealTest::cleanup() {
    messageBox_.reset();
    messages_.clear();
    for (const QString& pdf : std::as_const(printed_))
        QFile::remove(pdf);
    printed_.clear();
}

QList<Printout> HelpPrintingRealTest::WaitForPrintouts(const std::map<int, ipp_jstate_t>& before,
                                                       int count) {
    const QDeadlineTimer deadline(PrintoutWaitMs);
    QList<Printout> printouts;
    while (!deadline.hasExpired()) {
        printouts.clear();
        bool allDone = true;
        for (const auto& [job, state] : tests::Jobs()) {
            if (before.count(job) != 0)
                continue;
            if (state >= IPP_JSTATE_STOPPED && state != IPP_JSTATE_COMPLETED) {
                qWarning("job %d ended in state %d\n%s", job, static_cast<int>(state),
                         qPrintable(DescribeScheduler()));
                return {};
            }
            allDone = allDone && state == IPP_JSTATE_COMPLETED;
            // The printer names each file after its job: "job_<number>-<title>.pdf".
            const QStringList files = output_.entryList({QStringLiteral("job_%1-*.pdf").arg(job)},
                                                        QDir::Files, QDir::Name);
            printouts.append({job, files.isEmpty() ? QString() : output_.filePath(files.front())});
        }
        for (const Printout& printout : std::as_const(printouts)) {
            if (!printout.pdf.isEmpty() && !printed_.contains(printout.pdf))
                printed_ << printout.pdf;
        }
        if (printouts.size() >= count && allDone) {
            const auto lost = std::find_if(printouts.cbegin(), printouts.cend(),
                                           [](const Printout& p) { return p.pdf.isEmpty(); });
            if (lost == printouts.cend())
                return printouts;
            qWarning("job %d completed without a PDF in %s\n%s", lost->job,
                     qPrintable(output_.path()), qPrintable(DescribeScheduler()));
            return {};
        }
        QTest::qWait(PollMs);
    }
    qWarning("%lld of %d printouts after %d ms\n%s", static_cast<long long>(printouts.size()),
             count, PrintoutWaitMs, qPrintable(DescribeScheduler()));
    return {};
}

QImage HelpPrintingRealTest::RenderFirstPage(const Printout& printout, const QString& keepAs) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {printout.pdf});
    if (!info.waitForFinished(30'000) || info.exitCode() != 0)
        return {};
    const QString details = QString::fromLocal8Bit(info.readAllStandardOutput());
    if (!details.contains(QRegularExpression(QStringLiteral("^Pages:\\s+1$"),
                                             QRegularExpression::MultilineOption))) {
        qWarning("not a single page:\n%s", qPrintable(details));
        return {};
    }

    const QString prefix = scratch_.filePath(QStringLiteral("page-%1").arg(printout.job));
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QString::number(PrinterDotsPerInch), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), printout.pdf, prefix});
    if (!render.waitForFinished(60'000) || render.exitCode() != 0)
        return {};
    QImage page(prefix + QStringLiteral(".png"));
    // For a person to look at, where one asks for them.
    if (const QString folder = qEnvironmentVariable("SKARVEL_PRINTOUT_DIR"); !folder.isEmpty())
        page.save(QDir(folder).filePath(keepAs));
    return page;
}

void HelpPrintingRealTest::printsTheWindowAsItShows_data() {
    QTest::addColumn<QList<int>>("topics"); // list positions chosen before printing
    QTest::addColumn<int>("figure");        // the figure on the page, 0 for none
    // The pictures in the document as sent: a figure in its double-density
    // drawing, twice its size in the window (figure 3 is 226 x 181 there).
    QTest::addColumn<QList<QSize>>("pictures");
    // The printer, by the file of the scheduler's state that names it.
    QTest::addColumn<QString>("printer");

    const QString byDefault = QStringLiteral("printer");
    QTest::newRow("first opening") << QList<int>{} << 0 << QList<QSize>{} << byDefault;
    QTest::newRow("overview beside figure 3")
        << QList<int>{3, 0} << 3 << QList<QSize>{QSize(452, 362)} << byDefault;
    // Unless the job says otherwise, this printer turns the page: it comes
    // out upside down in a corner of the sheet.
    QTest::newRow("a printer that prints in landscape")
        << QList<int>{3} << 3 << QList<QSize>{QSize(452, 362)}
        << QStringLiteral("landscape-printer");
    // Queues whose defaults would turn the page and halve it, mirror it,
    // leave the sheet empty, or print it three times.
    const std::pair<const char*, const char*> queueDefaults[] = {
        {"two pages a sheet", "two-up-printer"},
        {"mirrored", "mirror-printer"},
        {"even pages only", "even-pages-printer"},
        {"three copies", "three-copies-printer"}};
    for (const auto& [prints, printer] : queueDefaults) {
        QTest::addRow("a queue that prints %s unless told otherwise", prints)
            << QList<int>{3} << 3 << QList<QSize>{QSize(452, 362)} << QString::fromLatin1(printer);
    }
}

void HelpPrintingRealTest::printsTheWindowAsItShows() {
    QFETCH(QList<int>, topics);
    QFETCH(int, figure);
    QFETCH(QList<QSize>, pictures);
    QFETCH(QString, printer);

    const ScopedEnvironment destination(
        "LPDEST", tests::ReadStateFile(tests::PrivateSchedulerState(), printer).toUtf8());
    const HelpWindowDriver help(*printer_, *messageBox_);
    for (const int topic : topics)
        help.ChooseTopic(topic);
    QCOMPARE(help.ShownFigure(), figure);
    const WindowShot shot = WindowShot::Take(help, PrinterDotsPerInch);
    const auto labelText = [&help](const char* name) {
        return qobject_cast<QLabel*>(&help.Control(QString::fromLatin1(name)))->text();
    };
    const QStringList heading = Words(labelText("Label2"));
    const QStringList body = Words(labelText("Label3"));
    const QString pageBefore = help.Page();

    const std::map<int, ipp_jstate_t> before = tests::Jobs();
    QElapsedTimer pressed;
    pressed.start();
    help.Print();
    const qint64 printEndedMs = pressed.elapsed();
    QCOMPARE(messages_, QStringList());
    QCOMPARE(help.VisibleListAndButtons(), ListAndButtons().join(QLatin1Char(' ')));
    QCOMPARE(help.Page(), pageBefore);

    const QList<Printout> printouts = WaitForPrintouts(before, 1);
    QCOMPARE(printouts.size(), 1);
    // The PDF printer makes one file whatever the copies: what the printer
    // is told is what a real one would print. A job without copies has one.
    const int copies = tests::JobInteger(printouts[0].job, "copies");
    QVERIFY2(copies == 1 || copies == -1, qPrintable(QStringLiteral("%1 copies").arg(copies)));
    // For bench/print_faults.sh: the press to the window's return, and to
    // the printout.
    qInfo("print ended after %lld ms, printout after %lld ms", printEndedMs, pressed.elapsed());
    const QString keepAs = QStringLiteral("printout-%1.png")
                               .arg(QString::fromLatin1(QTest::currentDataTag()))
                               .replace(QLatin1Char(' '), QLatin1Char('-'));
    const QImage page = RenderFirstPage(printouts[0], keepAs);
    QVERIFY(!page.isNull());
    QVERIFY2(page.height() > page.width(), "the sheet came out turned");
    CheckPrintout(page, shot, figure);

    // The heading and the text are text in the document, not pixels. (The
    // PDF printer's own output has passed through PostScript, which keeps
    // the letters' shapes but not which letters they are.)
    const QStringList printedWords = Words(TextOf(SentDocument(printouts[0].job)));
    QVERIFY2(ContainsInOrder(printedWords, heading), qPrintable(printedWords.join(u' ')));
    QVERIFY2(ContainsInOrder(printedWords, body), qPrintable(printedWords.join(u' ')));
    QCOMPARE(PicturesOf(SentDocument(printouts[0].job)), pictures);
}

void HelpPrintingRealTest::twoPrintsGiveTwoPrintouts() {
    const HelpWindowDriver help(*printer_, *messageBox_);
    const std::map<int, ipp_jstate_t> before = tests::Jobs();

    const WindowShot first = WindowShot::Take(help, PrinterDotsPerInch);
    help.Print();
    help.ChooseTopic(4);
    const WindowShot second = WindowShot::Take(help, PrinterDotsPerInch);
    help.Print();
    QCOMPARE(messages_, QStringList());

    const QList<Printout> printouts = WaitForPrintouts(before, 2);
    QCOMPARE(printouts.size(), 2);
    QVERIFY(printouts[0].pdf != printouts[1].pdf);

    const QImage firstPage = RenderFirstPage(printouts[0], QStringLiteral("printout-first.png"));
    QVERIFY(!firstPage.isNull());
    CheckPrintout(firstPage, first, 0);
    if (QTest::currentTestFailed())
        return;
    const QImage secondPage = RenderFirstPage(printouts[1], QStringLiteral("printout-second.png"));
    QVERIFY(!secondPage.isNull());
    CheckPrintout(secondPage, second, 4);
}

void HelpPrintingRealTest::printsWithoutATemporaryFolder() {
    // No temporary folder to write to, and a current folder that must stay
    // as it was: the document is made without either.
    const QString work = scratch_.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    const ScopedEnvironment temporary("TMPDIR",
                                      scratch_.filePath(QStringLiteral("missing")).toLocal8Bit());
    const ScopedCurrentFolder current(work);
    const HelpWindowDriver help(*printer_, *messageBox_);
    help.ChooseTopic(5);
    const std::map<int, ipp_jstate_t> before = tests::Jobs();

    help.Print();

    QCOMPARE(messages_, QStringList());
    QCOMPARE(WaitForPrintouts(before, 1).size(), 1);
    QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void HelpPrintingRealTest::missingDefaultPrinterShowsTheErrorBox() {
    // The scheduler answers, but the user's default printer is not there.
    const ScopedEnvironment destination("LPDEST", "NoSuchPrinter");
    const HelpWindowDriver help(*printer_, *messageBox_);
    help.ChooseTopic(2);
    const QString pageBefore = help.Page();
    const std::map<int, ipp_jstate_t> before = tests::Jobs();

    help.Print();

    QCOMPARE(messages_, QStringList{PrinterFaultTitle + QStringLiteral(": ") + PrinterFaultText});
    QCOMPARE(help.VisibleListAndButtons(), ListAndButtons().join(QLatin1Char(' ')));
    QCOMPARE(help.Page(), pageBefore);
    QCOMPARE(tests::Jobs().size(), before.size());
}

void HelpPrintingRealTest::printsOnTheUsersDefaultPrinterAsLpFindsIt_data() {
    // {other} and {default} stand for two of the scheduler's printers.
    QTest::addColumn<QByteArray>("lpdest");  // unset when null
    QTest::addColumn<QByteArray>("printer"); // unset when null
    QTest::addColumn<QByteArray>("userOptions");
    QTest::addColumn<QByteArray>("systemOptions");
    // The printer that gets the job, or none: the printer-error box instead.
    QTest::addColumn<QString>("expected");

    const QByteArray unset = QByteArray(); // null: the variable is not set
    const QByteArray none = QByteArray();  // null: no such file
    QTest::newRow("nothing set: the server's default")
        << unset << unset << none << none << QStringLiteral("{default}");
    QTest::newRow("LPDEST") << QByteArray("{other}") << unset << none << none
                            << QStringLiteral("{other}");
    QTest::newRow("LPDEST before PRINTER") << QByteArray("{other}") << QByteArray("{default}")
                                           << none << none << QStringLiteral("{other}");
    QTest::newRow("LPDEST with an instance")
        << QByteArray("{other}/draft") << unset << none << none << QStringLiteral("{other}");
    QTest::newRow("LPDEST=lp names a printer lp")
        << QByteArray("lp") << unset << none << none << QString();
    QTest::newRow("LPDEST set empty") << QByteArray("") << unset << none << none << QString();
    QTest::newRow("PRINTER") << unset << QByteArray("{other}") << none << none
                             << QStringLiteral("{other}");
    QTest::newRow("PRINTER=lp names no printer")
        << unset << QByteArray("lp") << none << none << QStringLiteral("{default}");
    QTest::newRow("PRINTER=lp leaves it to lpoptions")
        << unset << QByteArray("lp") << QByteArray("Default {other}\n") << none
        << QStringLiteral("{other}");
    QTest::newRow("PRINTER before lpoptions")
        << unset << QByteArray("{other}") << QByteArray("Default {default}\n") << none
        << QStringLiteral("{other}");
    QTest::newRow("user's lpoptions")
        << unset << unset << QByteArray("Dest {default} sides=one-sided\nDefault {other}\n") << none
        << QStringLiteral("{other}");
    QTest::newRow("user's lpoptions, an instance, other case")
        << unset << unset << QByteArray("default {other}/draft sides=one-sided\n") << none
        << QStringLiteral("{other}");
    QTest::newRow("system's lpoptions")
        << unset << unset << none << QByteArray("Default {other}\n") << QStringLiteral("{other}");
    QTest::newRow("user's lpoptions before the system's")
        << unset << unset << QByteArray("Default {other}\n") << QByteArray("Default {default}\n")
        << QStringLiteral("{other}");
    QTest::newRow("user's lpoptions without a default")
        << unset << unset << QByteArray("Dest {default} sides=one-sided\n")
        << QByteArray("Default {other}\n") << QStringLiteral("{other}");
    QTest::newRow("lpoptions naming a printer the server lacks")
        << unset << unset << QByteArray("Default NoSuchPrinter\n") << none << QString();
}

void HelpPrintingRealTest::printsOnTheUsersDefaultPrinterAsLpFindsIt() {
    QFETCH(QByteArray, lpdest);
    QFETCH(QByteArray, printer);
    QFETCH(QByteArray, userOptions);
    QFETCH(QByteArray, systemOptions);
    QFETCH(QString, expected);

    const auto named = [this](QByteArray text) {
        if (text.isNull())
            return text;
        return text.replace("{other}", otherQueue_.toUtf8())
            .replace("{default}", defaultQueue_.toUtf8());
    };
    const QString expectedPrinter =
        expected.isEmpty() ? QString() : QString::fromUtf8(named(expected.toUtf8()));
    // The case's lpoptions files, none where it has none.
    const LpoptionsFile user(scratch_.filePath(QStringLiteral("home/.cups/lpoptions")),
                             named(userOptions));
    const LpoptionsFile system(scratch_.filePath(QStringLiteral("etc-cups/lpoptions")),
                               named(systemOptions));
    QVERIFY(user.Written() && system.Written());
    std::optional<ScopedEnvironment> lpdestVariable;
    std::optional<ScopedEnvironment> printerVariable;
    if (lpdest.isNull())
        lpdestVariable.emplace("LPDEST");
    else
        lpdestVariable.emplace("LPDEST", named(lpdest));
    if (printer.isNull())
        printerVariable.emplace("PRINTER");
    else
        printerVariable.emplace("PRINTER", named(printer));

    // The table says what lp does: lp itself agrees.
    QCOMPARE(LpDefault(), expectedPrinter);

    // Where the job goes is the question here, not how long the server
    // takes on a busy machine: a deadline of its own, well beyond the print's.
    const std::unique_ptr<platform::Printer> patientPrinter =
        platform::MakeSystemPrinter(std::chrono::seconds(60));
    const HelpWindowDriver help(*patientPrinter, *messageBox_);
    const std::map<int, QString> before = JobPrinters();
    QElapsedTimer clock;
    clock.start();
    help.Print();
    qInfo("printed in %lld ms", clock.elapsed());
    QStringList sentTo;
    for (const auto& [job, jobPrinter] : JobPrinters()) {
        if (before.count(job) == 0) {
            sentTo << jobPrinter;
            // Only where the job went matters: none is left to print.
            cupsCancelJob2(CUPS_HTTP_DEFAULT, jobPrinter.toUtf8().constData(), job, 1);
        }
    }

    if (expectedPrinter.isEmpty()) {
        QCOMPARE(messages_,
                 QStringList{PrinterFaultTitle + QStringLiteral(": ") + PrinterFaultText});
        QCOMPARE(sentTo, QStringList());
    } else {
        QCOMPARE(messages_, QStringList());
        QCOMPARE(sentTo, QStringList{expectedPrinter});
    }
}

QString HelpPrintingRealTest::SentDocument(int job) const {
    // The scheduler's name for a job's first document.
    return spool_.filePath(QStringLiteral("d%1-001").arg(job, 5, 10, QLatin1Char('0')));
}

QString HelpPrintingRealTest::DescribeScheduler() const {
    QFile log(log_);
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no scheduler log at %1)").arg(log_);
    const QStringList lines = QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'));
    return QStringLiteral("scheduler log %1, last lines:\n").arg(log_) +
           lines.mid(std::max<qsizetype>(0, lines.size() - 30)).join(QLatin1Char('\n'));
}

SKARVEL_WINDOW_TEST_MAIN(HelpPrintingRealTest)

#include "help_printing_real_test.moc"

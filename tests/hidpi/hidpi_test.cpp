// The windows on a screen scaled above 1, as on a high-density display: every
// window keeps its layout in device-independent pixels, Qt draws it with more
// pixels, and the figures and the icon come from their double-density
// drawings instead of being blown up. Run with QT_SCALE_FACTOR set (2, 1.5).

#include "help/figures.h"
#include "tests/support/figure_slots.h"
#include "tests/support/qt_test_main.h"
#include "tests/support/running_program.h"
#include "ui/window/pictures.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace {

// Every figure is also drawn at twice its size in each direction.
constexpr qreal SharpRatio = 2.0;

// Mean difference of two pictures of the same size, per colour channel, from
// 0 (the same) to 255. Font hinting and control styles drawn at another size
// differ a little; a different drawing differs a lot.
double MeanDifference(const QImage& a, const QImage& b) {
    // Both pictures are brought to one 32-bit RGB format so pixel() reads colour the same way
    // whatever each was loaded as; alpha plays no part. The loops run over the first picture's
    // size, so the second must be at least as large.
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    long long sum = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    }
    // The sum is split over three channels and every pixel. For example, a 2x1 pair whose only
    // difference is 30 in one pixel's red gives 30 / (3 * 2) = 5.
    return static_cast<double>(sum) / (3.0 * first.width() * first.height());
}

// Below this the double-density drawing shows the same figure as the plain
// one; two different figures of the same size lie far above it.
constexpr double SameDrawing = 10.0;

// Below this a part of the window is the given picture scaled as Qt scales it;
// the plain picture blown up to the same size lies well above it.
constexpr double DrawnFrom = 1.0;

// Takes exactly size() characters from the figure's resource, so no terminating null is relied on.
QString Resource(const help::Figure& figure) {
    return QString::fromLatin1(figure.Resource.data(),
                               static_cast<qsizetype>(figure.Resource.size()));
}

// Catalogue numbers start at 1: figure 1 is element 0.
const help::Figure& CatalogueFigure(int number) {
    return help::FigureCatalogue().at(static_cast<std::size_t>(number - 1));
}

} // namespace

// Each test gets a fresh running program with its help window open from init(), and cleanup()
// destroys it. A click in one test, such as choosing a help topic, therefore never carries into
// the next.
class HiDpiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void picturesAreChosenForTheScreen_data();
    void picturesAreChosenForTheScreen();
    void aPictureWithoutASharpDrawingStaysPlain();

    void figuresAreSharpAtTheirCatalogueSize_data();
    void figuresAreSharpAtTheirCatalogueSize();
    void theShownFigureIsDrawnFromItsSharpPicture();

    void windowsKeepTheirLayout_data();
    void windowsKeepTheirLayout();
    void aGrabHasTheScreensPixels_data();
    void aGrabHasTheScreensPixels();

    void theIconOffersALargePicture();

private:
    // May be null when the window registry has not loaded the help window; init() checks this
    // before any test uses it.
    QWidget* Help() const { return program_->Windows().Help().Loaded(); }
    QWidget* OpenWindow(const QString& name) const;

    // Set once in initTestCase() and used to turn logical positions into pixels of a grab.
    qreal ratio_ = 1.0;
    std::unique_ptr<RunningProgram> program_;
};

void HiDpiTest::initTestCase() {
    ratio_ = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    QVERIFY2(ratio_ > 1.0, "run with QT_SCALE_FACTOR above 1");
    // The application's ratio must equal the variable exactly, for example 1.5 and 1.5.
    QCOMPARE(qApp->devicePixelRatio(), ratio_);
}

void HiDpiTest::init() {
    program_ = std::make_unique<RunningProgram>();
    QVERIFY(QTest::qWaitForWindowExposed(&program_->Calculator()));
    // Opening the help contents from the calculator's menu creates the help window that most tests
    // read.
    program_->Calculator().findChild<QAction*>("mnucontents")->trigger();
    QVERIFY(Help());
    QVERIFY(QTest::qWaitForWindowExposed(Help()));
}

void HiDpiTest::cleanup() {
    program_.reset();
}

// Form2 opens the about box through its menu action, and Form3 is the help window already open.
// Any other name, Form1 included, gives the calculator.
QWidget* HiDpiTest::OpenWindow(const QString& name) const {
    if (name == QLatin1String("Form2")) {
        program_->Calculator().findChild<QAction*>("mnuabout")->trigger();
        QWidget* box = program_->Windows().About().Loaded();
        // A box that never gets shown gives null, so the caller's QVERIFY fails instead of reading
        // an unshown window.
        if (box && !QTest::qWaitForWindowExposed(box))
            return nullptr;
        return box;
    }
    return name == QLatin1String("Form3") ? Help() : &program_->Calculator();
}

// Each row gives the screen ratio handed to LoadPicture, the ratio the picture must carry, and its
// size in device pixels.
void HiDpiTest::picturesAreChosenForTheScreen_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<qreal>("screenRatio");
    QTest::addColumn<qreal>("pictureRatio");
    QTest::addColumn<QSize>("pixels");

    const QString figure1 = Resource(CatalogueFigure(1));
    QTest::newRow("96 dpi keeps the plain picture")
        << figure1 << qreal(1.0) << qreal(1.0) << QSize(218, 130);
    // A ratio of 1.5 already takes the double drawing: the plain 218x130 figure becomes 436x260
    // device pixels.
    QTest::newRow("scale 1.5 takes the sharper one")
        << figure1 << qreal(1.5) << SharpRatio << QSize(436, 260);
    QTest::newRow("scale 2") << figure1 << qreal(2.0) << SharpRatio << QSize(436, 260);
    QTest::newRow("scale 3 takes the sharpest there is")
        << figure1 << qreal(3.0) << SharpRatio << QSize(436, 260);
    QTest::newRow("the icon at scale 2")
        << QStringLiteral(":/icons/skarvel.png") << qreal(2.0) << SharpRatio << QSize(128, 128);
    // A resource that does not exist gives a null pixmap, with an empty size and a ratio of 1.
    QTest::newRow("no picture at all")
        << QStringLiteral(":/figures/figure8.png") << qreal(2.0) << qreal(1.0) << QSize(0, 0);
}

void HiDpiTest::picturesAreChosenForTheScreen() {
    QFETCH(QString, resource);
    QFETCH(qreal, screenRatio);
    QFETCH(qreal, pictureRatio);
    QFETCH(QSize, pixels);

    const QPixmap picture = ui::LoadPicture(resource, screenRatio);
    // The picture must be null exactly when the expected size is empty.
    QCOMPARE(picture.isNull(), pixels.isEmpty());
    QCOMPARE(picture.devicePixelRatio(), pictureRatio);
    QCOMPARE(picture.size(), pixels);
}

void HiDpiTest::aPictureWithoutASharpDrawingStaysPlain() {
    // The plain PNG is written where no double drawing lies beside it, so even when asked for
    // ratio 2 only the plain one can be found.
    const QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString path = directory.filePath(QStringLiteral("plain.png"));
    QImage plain(10, 8, QImage::Format_RGB32);
    plain.fill(Qt::red);
    QVERIFY(plain.save(path));

    const QPixmap picture = ui::LoadPicture(path, 2.0);
    QCOMPARE(picture.size(), QSize(10, 8));
    QCOMPARE(picture.devicePixelRatio(), 1.0);
}

void HiDpiTest::figuresAreSharpAtTheirCatalogueSize_data() {
    QTest::addColumn<int>("number");
    for (const FigureSlot& slot : FigureSlots)
        QTest::addRow("figure %d", slot.number) << slot.number;
}

void HiDpiTest::figuresAreSharpAtTheirCatalogueSize() {
    QFETCH(int, number);
    const help::Figure& figure = CatalogueFigure(number);
    // The expected logical size comes from the figure's slot in the window.
    const QSize size(SlotOfFigure(number).width, SlotOfFigure(number).height);

    auto* image = FindControl<QLabel>(Help(), QStringLiteral("Image%1").arg(number));
    QCOMPARE(image->size(), size);
    const QPixmap picture = image->pixmap();
    QVERIFY(!picture.isNull());
    // A ratio of 2 with the slot's logical size means twice the pixels each way, for example
    // 218x130 logical as 436x260 pixels.
    QCOMPARE(picture.devicePixelRatio(), SharpRatio);
    QCOMPARE(picture.deviceIndependentSize().toSize(), size);
    QCOMPARE(picture.size(), size * 2);

    // The sharp drawing shows the same figure as the one shown at 96 dpi.
    const QImage plain(Resource(figure));
    // Smoothly scaled down to the slot size so it can be compared pixel for pixel with the plain
    // picture.
    const QImage reduced =
        picture.toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double difference = MeanDifference(reduced, plain);
    QVERIFY2(difference < SameDrawing, qPrintable(QString::number(difference)));
}

void HiDpiTest::theShownFigureIsDrawnFromItsSharpPicture() {
    auto* list = FindControl<QListWidget>(Help(), QStringLiteral("List1"));
    // Row 3 is the fourth entry; clicking it shows figure 3 in Image3.
    const QRect item = list->visualItemRect(list->item(3)); // "4)  Taking a measurment"
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    auto* image = FindControl<QLabel>(Help(), QStringLiteral("Image3"));
    QVERIFY(image->isVisible());

    const QImage window = Help()->grab().toImage();
    // The grab is in device pixels but the label's place is logical, so both are multiplied. At
    // 1.5, a label at (10, 20) sized 218x130 covers (15, 30) sized 327x195.
    const QRectF slot(QPointF(image->pos()) * ratio_, QSizeF(image->size()) * ratio_);
    const QImage shown = window.copy(slot.toRect());
    // Both candidates are scaled the same way to the grabbed slot's size, so only their source
    // differs.
    const QImage sharp = QImage(QStringLiteral(":/figures/figure3@2x.png"))
                             .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage blownUp =
        QImage(Resource(CatalogueFigure(3)))
            .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The slot is compared with each candidate. A value under DrawnFrom for the sharp one, and
    // over it for the plain one, tells which drawing was used.
    const double fromSharp = MeanDifference(shown, sharp);
    const double fromPlain = MeanDifference(shown, blownUp);
    QVERIFY2(fromSharp < DrawnFrom, qPrintable(QString::number(fromSharp)));
    // The plain picture blown up would not pass: the slot holds real detail.
    QVERIFY2(fromPlain > DrawnFrom, qPrintable(QString::number(fromPlain)));
}

// Places are given in twips and compared after PixelsOfTwips, so they are logical and must not
// change with the scale factor.
void HiDpiTest::windowsKeepTheirLayout_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("twips");

    QTest::newRow("help topic list") << "Form3"
                                     << "List1" << QRect(480, 960, 2295, 5130);
    QTest::newRow("help text") << "Form3"
                               << "Label3" << QRect(2880, 1080, 4095, 2295);
    QTest::newRow("help close button") << "Form3"
                                       << "Command1" << QRect(5280, 6480, 1335, 375);
    QTest::newRow("deflection frame") << "Form1"
                                      << "Frame1" << QRect(240, 600, 2655, 1095);
    QTest::newRow("deflection entry") << "Form1"
                                      << "Text1" << QRect(360, 360, 1815, 375);
    QTest::newRow("calculate button") << "Form1"
                                      << "Command1" << QRect(5400, 720, 1575, 495);
    QTest::newRow("result frame") << "Form1"
                                  << "Frame5" << QRect(240, 3120, 6855, 2295);
    QTest::newRow("about close button") << "Form2"
                                        << "Command1" << QRect(1560, 3960, 1095, 375);
}

void HiDpiTest::windowsKeepTheirLayout() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QRect, twips);

    QWidget* shown = OpenWindow(window);
    QVERIFY(shown);
    // geometry() is logical; equal values under any QT_SCALE_FACTOR show the layout kept.
    QCOMPARE(FindControl<QWidget>(shown, control)->geometry(), PixelsOfTwips(twips));
}

void HiDpiTest::aGrabHasTheScreensPixels_data() {
    QTest::addColumn<QString>("window");
    // For the calculator, the size checked is the one of its child named client, not the whole
    // window.
    QTest::addColumn<QString>("clientArea"); // empty: the window itself
    QTest::addColumn<QSize>("twips");

    QTest::newRow("calculator") << "Form1"
                                << "client" << QSize(7365, 5640);
    QTest::newRow("about box") << "Form2"
                               << "" << QSize(4455, 4425);
    QTest::newRow("help window") << "Form3"
                                 << "" << QSize(7320, 7290);
}

void HiDpiTest::aGrabHasTheScreensPixels() {
    QFETCH(QString, window);
    QFETCH(QString, clientArea);
    QFETCH(QSize, twips);

    QWidget* shown = OpenWindow(window);
    QVERIFY(shown);
    const QWidget* client = clientArea.isEmpty() ? shown : FindControl<QWidget>(shown, clientArea);
    // Fifteen twips to a logical pixel here: 7365x5640 gives 491x376, and 4455x4425 gives 297x295.
    QCOMPARE(client->size(), twips / 15);
    const QPixmap grab = shown->grab();
    QCOMPARE(grab.devicePixelRatio(), ratio_);
    // QSize times a ratio rounds each side. At 1.5 a 297x295 about box grabs as 446x443 pixels.
    QCOMPARE(grab.size(), shown->size() * ratio_);
}

void HiDpiTest::theIconOffersALargePicture() {
    const QIcon icon = program_->Calculator().windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    // The icon must carry both the 64 and the 128 pixel drawings.
    QVERIFY(sizes.contains(QSize(64, 64)));
    QVERIFY(sizes.contains(QSize(128, 128)));

    // A 64 pixel icon on this screen is the 128 pixel drawing, not the small
    // one blown up.
    const QPixmap large = icon.pixmap(QSize(64, 64), SharpRatio);
    QCOMPARE(large.size(), QSize(128, 128));
    QCOMPARE(
        large.toImage().convertToFormat(QImage::Format_RGB32),
        QImage(QStringLiteral(":/icons/skarvel@2x.png")).convertToFormat(QImage::Format_RGB32));
}

SKARVEL_WINDOW_TEST_MAIN(HiDpiTest)
#include "hidpi_test.moc"

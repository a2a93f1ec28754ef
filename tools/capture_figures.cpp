// capture-figures OUTPUT_DIR [SCALE]
//
// Builds the real calculator window on the offscreen platform, puts it in the
// states that help figures 4 to 7 show and writes figure4.png to figure7.png
// into OUTPUT_DIR. The help pictures thereby always show the window as it is
// built, captions and fonts included.
//
// With SCALE 2 the window is laid out as usual but drawn at twice the pixels,
// as on a high-density screen, and the pictures go to figure4@2x.png to
// figure7@2x.png: the same figures, sharp where the help window is scaled.

#include "calc/backlash.h"
#include "help/figures.h"
#include "platform/fonts.h"
#include "platform/program.h"
#include "ui/calculator_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <stdexcept>

namespace {

// The grey of every help picture, which is also the grey of the window's
// face in the pictures, so a captured part blends into its canvas.
const QColor FigureGrey(214, 211, 206);

// The caption line sits this far above the bottom edge, as in figures 1 to 3.
constexpr int CaptionBottomMargin = 3;

// The scales a figure is kept at: as drawn for 96 dpi, and twice that.
constexpr std::array<int, 2> Scales{1, 2};

// "figure4.png" at scale 1, "figure4@2x.png" at scale 2.
QString FileName(int number, int scale) {
    return scale == 1 ? QStringLiteral("figure%1.png").arg(number)
                      : QStringLiteral("figure%1@%2x.png").arg(number).arg(scale);
}

[[noreturn]] void Fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

template <class Control> Control& Find(QWidget& window, const char* objectName) {
    auto* control = window.findChild<Control*>(QString::fromLatin1(objectName));
    if (control == nullptr)
        Fail(QStringLiteral("the calculator window has no %1").arg(QLatin1String(objectName)));
    return *control;
}

QSize CatalogueSize(int number) {
    const auto& catalogue = help::FigureCatalogue();
    const auto* figure =
        std::find_if(catalogue.begin(), catalogue.end(),
                     [number](const help::Figure& f) { return f.Number == number; });
    if (figure == catalogue.end())
        Fail(QStringLiteral("figure %1 is not in the catalogue").arg(number));
    return {figure->Width, figure->Height};
}

// Classic window grey for the controls' faces; text, entry and highlight
// colours stay as the style has them.
void UseFigurePalette() {
    QPalette palette = QApplication::palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        palette.setColor(role, FigureGrey);
    QApplication::setPalette(palette);
}

void WaitUntilActive(QWidget& window) {
    window.activateWindow();
    QElapsedTimer timer;
    timer.start();
    while (!window.isActiveWindow() && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!window.isActiveWindow())
        Fail(QStringLiteral("the calculator window did not become active"));
    QApplication::processEvents();
}

// The given controls as they lie beside one another, each drawn on its own
// so that no neighbour overlapping their edges gets into the picture.
QPixmap Grab(std::initializer_list<QWidget*> controls) {
    const QRect area = std::accumulate(
        controls.begin(), controls.end(), QRect(),
        [](const QRect& sum, const QWidget* control) { return sum | control->geometry(); });
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap picture(area.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(FigureGrey);
    QPainter painter(&picture);
    for (QWidget* control : controls)
        painter.drawPixmap(control->geometry().topLeft() - area.topLeft(), control->grab());
    return picture;
}

// Lays `picture` onto a grey canvas of the figure's size, centred in the room
// above the caption line when there is a caption. A picture larger than the
// canvas keeps its middle. The canvas has the pixel density of the screen, so
// the caption is drawn as sharp as the captured controls.
QImage Compose(const QPixmap& picture, QSize canvasSize, const std::optional<QString>& caption) {
    const qreal ratio = qApp->devicePixelRatio();
    QImage canvas(canvasSize * ratio, QImage::Format_RGB32);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(FigureGrey);

    const QFont captionFont = platform::SansSerif(8.25);
    const QFontMetrics metrics(captionFont);
    const QRect captionLine(0, canvasSize.height() - CaptionBottomMargin - metrics.height(),
                            canvasSize.width(), metrics.height());
    const int room = caption ? captionLine.top() : canvasSize.height();

    const QSize pictureSize = picture.size() / picture.devicePixelRatio();
    QPainter painter(&canvas);
    painter.drawPixmap((canvasSize.width() - pictureSize.width()) / 2,
                       (room - pictureSize.height()) / 2, picture);
    if (caption) {
        painter.setFont(captionFont);
        painter.setPen(Qt::black);
        painter.drawText(captionLine, Qt::AlignHCenter | Qt::AlignTop, *caption);
    }
    return canvas;
}

void Save(const QImage& image, const QDir& directory, int number) {
    const int scale = qRound(qApp->devicePixelRatio());
    const QString path = directory.filePath(FileName(number, scale));
    if (image.size() != CatalogueSize(number) * scale)
        Fail(QStringLiteral("%1 came out at the wrong size").arg(path));
    if (!image.save(path, "PNG"))
        Fail(QStringLiteral("cannot write %1").arg(path));
    QTextStream(stdout) << path << '\n';
}

QString Caption(int number) {
    return QStringLiteral("figure %1").arg(number);
}

void CaptureFigures(const QDir& directory) {
    calc::BacklashCalculation calculation;
    // The figures show the window only: nothing in them ends the program.
    platform::QtProgram program;
    ui::CalculatorWindow window(calculation, program);
    window.show();
    WaitUntilActive(window);

    auto& deflectionEntry = Find<QLineEdit>(window, "Text1");
    auto& distanceEntry = Find<QLineEdit>(window, "Text2");
    deflectionEntry.setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();

    // The window as it opens: no unit chosen, empty entries, the text cursor
    // in the deflection entry.
    Save(Compose(Find<QGroupBox>(window, "Frame2").grab(), CatalogueSize(4), Caption(4)), directory,
         4);
    Save(Compose(Grab({&Find<QGroupBox>(window, "Frame1"), &Find<QGroupBox>(window, "Frame3")}),
                 CatalogueSize(5), Caption(5)),
         directory, 5);
    auto& calculate = Find<QPushButton>(window, "Command1");
    Save(Compose(Grab({&calculate, &Find<QPushButton>(window, "Command2"),
                       &Find<QPushButton>(window, "Command3")}),
                 CatalogueSize(6), Caption(6)),
         directory, 6);

    // A good drive: 0.001 mm of deflection at 100 mm from the centre.
    Find<QRadioButton>(window, "Option3").click();
    Find<QRadioButton>(window, "Option6").click();
    QTest::keyClicks(&deflectionEntry, QStringLiteral("0.001"));
    QTest::keyClicks(&distanceEntry, QStringLiteral("100"));
    QTest::mouseClick(&calculate, Qt::LeftButton);
    QApplication::processEvents();
    // The frame is wider than the figure; its middle holds the title and both
    // result lines, and that is what the figure keeps.
    auto& result = Find<QGroupBox>(window, "Frame5");
    Save(Compose(result.grab(), CatalogueSize(7), std::nullopt), directory, 7);
}

// The scale the pictures are drawn at: 1 unless the command line asks for 2.
// Only the command line decides, so a developer's own scaling settings cannot
// change the pictures.
std::optional<int> RequestedScale(int argc, char* argv[]) {
    if (argc == 2)
        return 1;
    if (argc == 3) {
        for (const int scale : Scales) {
            if (QByteArray(argv[2]) == QByteArray::number(scale))
                return scale;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    // The size of a figure's picture slot, for the script that draws the
    // figures from their sources.
    if (argc == 3 && QByteArray(argv[1]) == "--size") {
        for (const help::Figure& figure : help::FigureCatalogue()) {
            if (QByteArray(argv[2]) == QByteArray::number(figure.Number)) {
                QTextStream(stdout) << figure.Width << ' ' << figure.Height << '\n';
                return 0;
            }
        }
    }
    const std::optional<int> scale = RequestedScale(argc, argv);
    if (!scale) {
        QTextStream(stderr) << "usage: capture-figures OUTPUT_DIR [1|2]\n"
                               "       capture-figures --size FIGURE\n";
        return 1;
    }
    // The same pictures on every machine, display or not.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(*scale));
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    QApplication application(argc, argv);
    platform::InstallFonts();
    // A steady text cursor: a blinking one might be caught while it is off.
    QApplication::setCursorFlashTime(0);
    UseFigurePalette();

    const QStringList args = QApplication::arguments();
    const QDir directory(args.at(1));
    if (!directory.exists()) {
        QTextStream(stderr) << "capture-figures: no such directory " << args.at(1) << '\n';
        return 1;
    }

    try {
        CaptureFigures(directory);
    } catch (const std::exception& error) {
        QTextStream(stderr) << "capture-figures: " << error.what() << '\n';
        return 1;
    }
    return 0;
}

// The calculator's frames and unit options drawn with as many pixels as the
// screen has: every option circle whole inside its box and clear of its
// frame's line, and each frame's line through the middle of its caption.
// Run with QT_SCALE_FACTOR set to 1, 1.5 and 2.

#include "tests/support/qt_test_main.h"
#include "tests/support/running_program.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// A pixel that differs this much from the frame's face in any channel is
// ink: the frame's light line and an option circle's white inside too.
constexpr int InkThreshold = 8;

bool IsInk(QRgb pixel, QRgb face) {
    return std::abs(qRed(pixel) - qRed(face)) > InkThreshold ||
           std::abs(qGreen(pixel) - qGreen(face)) > InkThreshold ||
           std::abs(qBlue(pixel) - qBlue(face)) > InkThreshold;
}

// The rows, from `top` down to `bottom`, that hold ink between columns
// `left` and `right`, all inclusive.
QList<int> InkRows(const QImage& image, QRgb face, int left, int right, int top, int bottom) {
    QList<int> rows;
    for (int y = std::max(top, 0); y <= std::min(bottom, image.height() - 1); ++y) {
        for (int x = std::max(left, 0); x <= std::min(right, image.width() - 1); ++x) {
            if (IsInk(image.pixel(x, y), face)) {
                rows << y;
                break;
            }
        }
    }
    return rows;
}

// The first run of rows with ink in one column: the frame's top line.
QPair<int, int> FirstRun(const QImage& image, QRgb face, int column) {
    int top = -1;
    for (int y = 0; y < image.height(); ++y) {
        const bool ink = IsInk(image.pixel(column, y), face);
        if (ink && top < 0)
            top = y;
        if (!ink && top >= 0)
            return {top, y - 1};
    }
    return {top, image.height() - 1};
}

} // namespace

class UnitGroupsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void optionCirclesAreWholeAndClearOfTheLine_data();
    void optionCirclesAreWholeAndClearOfTheLine();
    void frameLinesRunThroughTheCaptions_data();
    void frameLinesRunThroughTheCaptions();

private:
    QGroupBox* Frame(const QString& name) const {
        return FindControl<QGroupBox>(&program_->Calculator(), name);
    }
    // The frame as the screen shows it, in device pixels.
    static QImage Picture(QGroupBox* frame) {
        return frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QRgb Face(const QGroupBox* frame) {
        return frame->palette().color(QPalette::Window).rgb();
    }

    qreal ratio_ = 1.0;
    std::unique_ptr<RunningProgram> program_;
};

void UnitGroupsTest::init() {
    ratio_ = qApp->devicePixelRatio();
    program_ = std::make_unique<RunningProgram>();
    QVERIFY(QTest::qWaitForWindowExposed(&program_->Calculator()));
    // A chosen option in each group, so a circle with its dot is drawn too.
    for (const char* chosen : {"Option3", "Option5"}) {
        QTest::mouseClick(
            FindControl<QRadioButton>(&program_->Calculator(), QString::fromLatin1(chosen)),
            Qt::LeftButton);
    }
}

void UnitGroupsTest::cleanup() {
    program_.reset();
}

void UnitGroupsTest::optionCirclesAreWholeAndClearOfTheLine_data() {
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("option");
    QTest::newRow("deflection inches") << "Frame2"
                                       << "Option1";
    QTest::newRow("deflection centimetres") << "Frame2"
                                            << "Option2";
    QTest::newRow("deflection millimetres, chosen") << "Frame2"
                                                    << "Option3";
    QTest::newRow("distance inches") << "Frame4"
                                     << "Option4";
    QTest::newRow("distance centimetres, 13 px high, chosen") << "Frame4"
                                                              << "Option5";
    QTest::newRow("distance millimetres, 13 px high") << "Frame4"
                                                      << "Option6";
}

void UnitGroupsTest::optionCirclesAreWholeAndClearOfTheLine() {
    QFETCH(QString, frame);
    QFETCH(QString, option);

    QGroupBox* group = Frame(frame);
    const auto* button = FindControl<QRadioButton>(group, option);
    const QImage picture = Picture(group);
    const QRgb face = Face(group);

    // The option's box in device pixels: the rows and columns it paints.
    const QRectF box(QPointF(button->pos()) * ratio_, QSizeF(button->size()) * ratio_);
    const int top = static_cast<int>(std::floor(box.top()));
    const int bottom = static_cast<int>(std::ceil(box.bottom())) - 1;
    // The circle stands at the left of the box, before the caption.
    const int circle =
        button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button);
    const int left = static_cast<int>(std::floor(box.left()));
    const int right = static_cast<int>(std::ceil(box.left() + circle * ratio_));

    const QList<int> rows = InkRows(picture, face, left, right, top, bottom);
    QVERIFY2(!rows.isEmpty(), "no circle");
    const QString where = QStringLiteral("circle rows %1..%2, box rows %3..%4")
                              .arg(rows.first())
                              .arg(rows.last())
                              .arg(top)
                              .arg(bottom);
    // A circle cut by its box would reach the box's first or last row.
    QVERIFY2(rows.first() > top && rows.last() < bottom, qPrintable(where));

    // Whole means round: as tall as it is wide.
    int inkLeft = right;
    int inkRight = left;
    for (int y = rows.first(); y <= rows.last(); ++y) {
        for (int x = left; x <= right; ++x) {
            if (IsInk(picture.pixel(x, y), face)) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
        }
    }
    const int height = rows.last() - rows.first() + 1;
    const int width = inkRight - inkLeft + 1;
    QVERIFY2(std::abs(height - width) <= 1,
             qPrintable(where + QStringLiteral(", %1 wide, %2 high").arg(width).arg(height)));

    // At least one clear row between the frame's line and the circle.
    const QPair<int, int> line =
        FirstRun(picture, face, picture.width() - static_cast<int>(4 * ratio_));
    QVERIFY(line.first >= 0);
    QVERIFY2(
        rows.first() > line.second + 1,
        qPrintable(where + QStringLiteral(", line rows %1..%2").arg(line.first).arg(line.second)));
}

void UnitGroupsTest::frameLinesRunThroughTheCaptions_data() {
    QTest::addColumn<QString>("frame");
    QTest::newRow("deflection amount") << "Frame1";
    QTest::newRow("deflection unit") << "Frame2";
    QTest::newRow("distance amount") << "Frame3";
    QTest::newRow("distance unit") << "Frame4";
}

void UnitGroupsTest::frameLinesRunThroughTheCaptions() {
    QFETCH(QString, frame);

    QGroupBox* group = Frame(frame);
    const QImage picture = Picture(group);
    const QRgb face = Face(group);

    // The top line where it leaves the frame's left corner, before the caption.
    const QPair<int, int> line = FirstRun(picture, face, static_cast<int>(3.4 * ratio_));
    QVERIFY(line.first >= 0);

    // The caption's letters, some way into it.
    const QList<int> caption =
        InkRows(picture, face, static_cast<int>(16 * ratio_), static_cast<int>(48 * ratio_), 0,
                static_cast<int>(group->fontMetrics().height() * ratio_) + 1);
    QVERIFY(!caption.isEmpty());
    const qreal lineMiddle = (line.first + line.second) / 2.0;
    const qreal captionMiddle = (caption.first() + caption.last()) / 2.0;
    QVERIFY2(std::abs(lineMiddle - captionMiddle) <= 1.5 * ratio_,
             qPrintable(QStringLiteral("line rows %1..%2, caption rows %3..%4")
                            .arg(line.first)
                            .arg(line.second)
                            .arg(caption.first())
                            .arg(caption.last())));

    // The line stops short of the caption: nothing but letters across it.
    const int row = static_cast<int>(std::round(lineMiddle));
    int longestRun = 0;
    int run = 0;
    for (int x = static_cast<int>(16 * ratio_); x <= static_cast<int>(48 * ratio_); ++x) {
        run = IsInk(picture.pixel(x, row), face) ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
    }
    QVERIFY2(longestRun < 12 * ratio_, qPrintable(QString::number(longestRun)));
}

SKARVEL_WINDOW_TEST_MAIN(UnitGroupsTest)
#include "unit_groups_test.moc"

// The pictures compiled into the program: every figure of the catalogue is
// there, at the size its picture slot takes, opaque on the help grey, with a
// caption where one belongs; the icon is there at its size.

#include "help/figures.h"
#include "tests/support/figure_slots.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace help {
// Names a figure in test output by its number, not by its bytes.
void PrintTo(const Figure& figure, std::ostream* out) {
    *out << "figure " << figure.Number;
}
} // namespace help

namespace {

const QColor FigureGrey(214, 211, 206);

// Caption text is black on grey; nothing else in that strip comes near it.
constexpr int CaptionStripHeight = 18;
constexpr int NearBlack = 60;

QImage Load(std::string_view resource) {
    return QImage(QString::fromLatin1(resource.data(), static_cast<qsizetype>(resource.size())));
}

bool IsOpaque(const QImage& image) {
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(argb.pixel(x, y)) != 255)
                return false;
        }
    }
    return true;
}

bool IsNearBlack(QRgb pixel) {
    return qRed(pixel) < NearBlack && qGreen(pixel) < NearBlack && qBlue(pixel) < NearBlack;
}

bool HasNearBlackPixel(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (IsNearBlack(image.pixel(x, y)))
                return true;
        }
    }
    return false;
}

double ShareNotGrey(const QImage& image) {
    long long differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (QColor(image.pixel(x, y)) != FigureGrey)
                ++differing;
        }
    }
    return static_cast<double>(differing) / (static_cast<double>(image.width()) * image.height());
}

std::string FigureName(const testing::TestParamInfo<help::Figure>& info) {
    return "figure" + std::to_string(info.param.Number);
}

class FigurePicture : public testing::TestWithParam<help::Figure> {};

TEST_P(FigurePicture, IsTheCataloguedSizeOpaqueOnTheHelpGrey) {
    const help::Figure& figure = GetParam();
    const QImage image = Load(figure.Resource);
    ASSERT_FALSE(image.isNull()) << figure.Resource;

    const FigureSlot& slot = SlotOfFigure(figure.Number);
    EXPECT_EQ(figure.Width, slot.width);
    EXPECT_EQ(figure.Height, slot.height);
    EXPECT_EQ(image.width(), slot.width);
    EXPECT_EQ(image.height(), slot.height);
    EXPECT_TRUE(IsOpaque(image));
    const QPoint corners[] = {{0, 0},
                              {image.width() - 1, 0},
                              {0, image.height() - 1},
                              {image.width() - 1, image.height() - 1}};
    for (const QPoint& corner : corners)
        EXPECT_EQ(QColor(image.pixel(corner)), FigureGrey)
            << "corner " << corner.x() << "," << corner.y();
}

TEST_P(FigurePicture, ShowsADrawingNotAnEmptyCanvas) {
    const QImage image = Load(GetParam().Resource);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(ShareNotGrey(image), 0.05);
}

// Figures 1 to 6 say "figure n" in black under the drawing; figure 7, a
// picture of the result frame, has no caption.
TEST_P(FigurePicture, HasACaptionLineExceptTheResultFrame) {
    const help::Figure& figure = GetParam();
    const QImage image = Load(figure.Resource);
    ASSERT_FALSE(image.isNull());
    const QRect captionStrip(0, image.height() - CaptionStripHeight, image.width(),
                             CaptionStripHeight);
    EXPECT_EQ(HasNearBlackPixel(image, captionStrip), figure.Number != 7);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, FigurePicture,
                         testing::ValuesIn(help::FigureCatalogue().begin(),
                                           help::FigureCatalogue().end()),
                         FigureName);

// Figure 7 is taken after a real calculation; its first line is the blue of
// the result, which an empty or cleared frame would not show.
TEST(ResultFigure, ShowsTheBlueResultLine) {
    const QImage image = Load(":/figures/figure7.png");
    ASSERT_FALSE(image.isNull());
    bool blue = false;
    for (int y = 0; y < image.height() && !blue; ++y) {
        for (int x = 0; x < image.width() && !blue; ++x) {
            const QRgb pixel = image.pixel(x, y);
            blue = qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) > 220;
        }
    }
    EXPECT_TRUE(blue);
}

TEST(ApplicationIcon, IsAnOpaqueSixtyFourPixelSquare) {
    const QImage icon(QStringLiteral(":/icons/skarvel.png"));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(64, 64));
    EXPECT_TRUE(IsOpaque(icon));
}

} // namespace

#include "widgets/result_line.h"

#include <QPainter>
#include <QTextLayout>

namespace widgets {
namespace {

// Steps in which a text too wide for its line is made smaller; the floor
// still fits the longest number the calculation writes.
constexpr qreal ShrinkStep = 0.5;
constexpr qreal SmallestPointSize = 1.0;

// Lays the text out in rows no wider than `width`, breaking between words
// and, inside a word longer than a row, anywhere. Returns the rows' height.
qreal LayOutRows(QTextLayout& layout, Qt::Alignment alignment, qreal width) {
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(width);
        row.setPosition(QPointF(0, height));
        // Rows stand as close as the font's own height; QTextLine::height()
        // rounds each one up to the next pixel.
        height += row.ascent() + row.descent();
    }
    layout.endLayout();
    return height;
}

// Where the rows go: the whole line but a pixel either side, so that no
// glyph's edge is clipped.
QRect Room(const QLabel& line) {
    return line.contentsRect().adjusted(1, 0, -1, 0);
}

bool Fits(const QString& text, const QFont& font, const QLabel& line) {
    QTextLayout layout(text, font, const_cast<QLabel*>(&line));
    const QRect room = Room(line);
    const qreal height = LayOutRows(layout, line.alignment(), room.width());
    for (int i = 0; i < layout.lineCount(); ++i) {
        if (layout.lineAt(i).naturalTextWidth() > room.width())
            return false;
    }
    return height <= room.height();
}

QFont FittingFont(const QString& text, const QFont& own, const QLabel& line) {
    QFont font = own;
    while (!Fits(text, font, line) && font.pointSizeF() - ShrinkStep >= SmallestPointSize)
        font.setPointSizeF(font.pointSizeF() - ShrinkStep);
    return font;
}

} // namespace

ResultLine::ResultLine(QWidget* parent)
    : QLabel(parent) {}

void ResultLine::setFittedText(const QString& text) {
    if (!ownFont_)
        ownFont_ = font();
    setFont(FittingFont(text, *ownFont_, *this));
    // A label without a name of its own is named by its text, and QLabel
    // tells a screen reader when that changes.
    setText(text);
}

void ResultLine::paintEvent(QPaintEvent* /*event*/) {
    // QLabel wraps only between words, and a long number is one word.
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    QTextLayout layout(text(), font(), this);
    const QRect room = Room(*this);
    LayOutRows(layout, alignment(), room.width());
    layout.draw(&painter, room.topLeft());
}

} // namespace widgets

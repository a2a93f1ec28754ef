#include "widgets/calculator_style.h"

#include <QPainter>
#include <QRegion>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

namespace widgets {
namespace {

// An option circle that fits the 13-pixel option boxes with a pixel to spare
// above and below.
constexpr int OptionIndicatorSize = 11;

// The caption starts this far in from the frame's left edge, above the
// options' circles, and the frame line stops this far short of it on
// either side.
constexpr int CaptionIndent = 8;
constexpr int CaptionGap = 4;

// The etched frame line: a dark and a light line.
constexpr int FrameLineWidth = 2;

} // namespace

CalculatorStyle::CalculatorStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int CalculatorStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                 const QWidget* widget) const {
    if (metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight)
        return OptionIndicatorSize;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect CalculatorStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                      SubControl part, const QWidget* widget) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !frame)
        return QProxyStyle::subControlRect(control, option, part, widget);

    // A frame without a caption keeps its line where the caption's middle
    // would be, so a label laid over the line serves as its caption.
    const int captionHeight = frame->fontMetrics.height();
    switch (part) {
    case SC_GroupBoxLabel: {
        if (frame->text.isEmpty())
            return {};
        const int width =
            frame->fontMetrics.size(Qt::TextShowMnemonic, frame->text).width() + CaptionGap;
        const QRect caption(frame->rect.left() + CaptionIndent, frame->rect.top(), width,
                            captionHeight);
        return visualRect(frame->direction, frame->rect, caption);
    }
    case SC_GroupBoxFrame:
        return frame->rect.adjusted(0, captionHeight / 2, 0, 0);
    case SC_GroupBoxContents:
        return frame->rect.adjusted(FrameLineWidth, captionHeight, -FrameLineWidth,
                                    -FrameLineWidth);
    default:
        return QProxyStyle::subControlRect(control, option, part, widget);
    }
}

void CalculatorStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !frame || !(frame->subControls & SC_GroupBoxFrame)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Fusion draws its frame line below the caption, at a depth of its own;
    // this one runs through the caption and stops short of it either side.
    const QRect caption = subControlRect(CC_GroupBox, frame, SC_GroupBoxLabel, widget);
    painter->save();
    if (!caption.isEmpty()) {
        QRegion around(frame->rect);
        around -= caption.adjusted(-CaptionGap, 0, 0, 0);
        painter->setClipRegion(around);
    }
    qDrawShadeRect(painter, subControlRect(CC_GroupBox, frame, SC_GroupBoxFrame, widget),
                   frame->palette, true, FrameLineWidth / 2, 0);
    painter->restore();

    QStyleOptionGroupBox rest(*frame);
    rest.subControls &= ~SC_GroupBoxFrame;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}

} // namespace widgets

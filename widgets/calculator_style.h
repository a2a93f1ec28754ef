#pragma once

#include <QProxyStyle>

namespace widgets {

// The calculator's frames and unit options as the layout places them. The
// layout puts the first option of a frame 16 pixels below the frame's top and
// gives some options a box only 13 pixels high: room for a frame whose caption
// sits on its top line, with the line through the middle of the caption, and
// for option circles smaller than Fusion's. Everything else is Fusion.
class CalculatorStyle final : public QProxyStyle {
    Q_OBJECT

public:
    CalculatorStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};

} // namespace widgets

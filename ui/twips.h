#pragma once

#include <QPoint>
#include <QRect>
#include <cmath>

// Window layouts are given in twips (1/1440 inch): 15 twips make one
// device-independent pixel, Qt scales those to the screen.
namespace ui {

constexpr int TwipsPerPixel = 15;

inline int Pixels(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / TwipsPerPixel));
}

inline QRect TwipsRect(int left, int top, int width, int height) {
    return {Pixels(left), Pixels(top), Pixels(width), Pixels(height)};
}

} // namespace ui

#pragma once

#include "help/topics.h"

#include <array>
#include <string_view>

// The seven help figures: where each picture is kept and its size in pixels.
namespace help {

struct Figure {
    int Number;                // 1 to 7, shown in the picture slot with the same number
    std::string_view Resource; // Qt resource path of the picture
    int Width;
    int Height;
};

const std::array<Figure, FigureCount>& FigureCatalogue();

} // namespace help

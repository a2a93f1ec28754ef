#pragma once

#include <array>
#include <cstddef>

// The seven help figures as written down for the help content and the help
// window: each figure's size in pixels, and the place, in twips, of the
// picture slot Image1 to Image7 that shows it and takes its size. Written out
// here so that tests compare the catalogue, the pictures and the window with
// these numbers, not with themselves.
struct FigureSlot {
    int number;
    int left; // twips
    int top;  // twips
    int width;
    int height;
};

inline constexpr std::array<FigureSlot, 7> FigureSlots{{
    {1, 3480, 3600, 218, 130},
    {2, 3000, 3360, 271, 181},
    {3, 3240, 3240, 226, 181},
    {4, 3960, 3960, 133, 102},
    {5, 3600, 3240, 186, 209},
    {6, 3600, 3240, 186, 209},
    {7, 2880, 3720, 272, 165},
}};

// The slot of figure `number`, 1 to 7.
constexpr const FigureSlot& SlotOfFigure(int number) {
    return FigureSlots.at(static_cast<std::size_t>(number - 1));
}

/*
 * Holds the seven help figures in one constant table in figure order, so entry n-1 is figure n,
 * with each picture's resource path and pixel size.
 */
#include "help/figures.h"

namespace help {

const std::array<Figure, FigureCount>& FigureCatalogue() {
    static constexpr std::array<Figure, FigureCount> catalogue{{
        {1, ":/figures/figure1.png", 218, 130},
        {2, ":/figures/figure2.png", 271, 181},
        {3, ":/figures/figure3.png", 226, 181},
        {4, ":/figures/figure4.png", 133, 102},
        {5, ":/figures/figure5.png", 186, 209},
        {6, ":/figures/figure6.png", 186, 209},
        {7, ":/figures/figure7.png", 272, 165},
    }};
    return catalogue;
}

} // namespace help

#pragma once

#include <QFont>

namespace platform {

// The windows name "MS Sans Serif" (and the printout "arial"), which Linux
// does not have. Maps them to an installed face with the same metrics and
// makes it the default font, so the laid-out captions fit their boxes.
void InstallFonts();

// The windows' font: "MS Sans Serif" at a point size, bold or regular.
QFont SansSerif(double pointSize, bool bold = false);

} // namespace platform

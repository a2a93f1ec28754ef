#pragma once

#include <QFont>

namespace platform {

// The windows name "MS Sans Serif" (and the printout "arial"). Where the
// system lacks them (Linux) maps them to installed faces with the same
// metrics; makes the windows' face the default font, so the laid-out
// captions fit their boxes.
void InstallFonts();

// The windows' font: "MS Sans Serif" at a point size, bold or regular.
QFont SansSerif(double pointSize, bool bold = false);

} // namespace platform

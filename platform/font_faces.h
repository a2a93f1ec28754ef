#pragma once

namespace platform {

// Makes the faces that the windows name ("MS Sans Serif", and "arial" on the
// printout) resolve to faces that this system has, with the same metrics.
void MapWindowsFaces();

} // namespace platform

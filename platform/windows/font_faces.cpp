#include "platform/font_faces.h"

namespace platform {

void MapWindowsFaces() {
    // Windows has the faces the windows were laid out in: MS Sans Serif (or
    // Microsoft Sans Serif, which Windows itself puts in its place) and Arial.
    // They are used as they are, without substitutes.
}

} // namespace platform

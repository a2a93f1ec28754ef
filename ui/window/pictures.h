#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace help {
struct Figure;
}

// The program's pictures are kept twice: "name.png" as drawn for a 96 dpi
// screen and "name@2x.png" with twice the pixels each way. Qt picks the larger
// one by itself only for icons, and only while the screen is scaled when the
// icon is made; these choose it for the windows' pictures and keep both in
// the icon.
namespace ui {

// The picture at `resource` for a screen of the given device pixel ratio: the
// "@2x" drawing when the ratio is above 1 and there is one, else the plain
// one. Either way it takes the plain picture's size in device-independent
// pixels, so the windows keep their layout at every scale.
QPixmap LoadPicture(const QString& resource, qreal devicePixelRatio);

// A help figure's picture for a screen, or paper, of the given pixel ratio.
QPixmap FigurePicture(const help::Figure& figure, qreal devicePixelRatio);

// An icon of the picture at `resource` and, where there is one, its "@2x"
// drawing, so that a desktop asking for a large icon gets a sharp one on any
// screen.
QIcon LoadIcon(const QString& resource);

} // namespace ui

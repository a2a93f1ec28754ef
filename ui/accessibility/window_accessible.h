#pragma once

#include <QAccessible>

class QWidget;

namespace ui {

// How a screen reader is to read a window's controls.
enum class ReadingOrder {
    Stacking,    // Qt's order: back to front, as they overlap
    TopToBottom, // as the eye reads them, whatever lies in front
};

// Makes a window of a plain QWidget class stand before a screen reader as a
// window (a frame) or a dialog: Qt gives such a class the role of an area
// inside a window, which Orca announces as "filler". Called first thing in
// the window's constructor, before a screen reader can have asked for it.
void AnnounceAsWindow(QWidget& window, QAccessible::Role role, ReadingOrder order);

} // namespace ui

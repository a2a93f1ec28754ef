#pragma once

#include <QColor>
#include <QString>

#include <string_view>

class QLabel;
class QPushButton;
class QWidget;

// Small adapters that give Qt controls the behaviour the windows are laid out
// for.
namespace ui {

// Places a control by its layout in twips, relative to its parent.
void PlaceTwips(QWidget& control, int left, int top, int width, int height);

// A label that paints its own background in the parent's colour, so it hides
// what lies behind it (a frame's border under a label used as the frame's title).
void MakeOpaque(QLabel& label);

void SetTextColour(QWidget& control, const QColor& colour);

// A push button that Enter presses as well as Space, but only while it has
// the focus: none of the windows has a default button.
void PressOnEnterWhenFocused(QPushButton& button);

// Text for a label from the program's UTF-8 texts, whose line breaks are
// CR LF pairs.
QString DisplayText(std::string_view utf8);

// Shows a text in a label whose accessible name says what the label is: a
// label with a name of its own no longer exposes its text, so the text goes
// into the accessible description too, where a screen reader finds it.
void ShowNamedLabelText(QLabel& label, const QString& text);

} // namespace ui

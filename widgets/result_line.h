#pragma once

#include <QFont>
#include <QLabel>

#include <optional>

namespace widgets {

// A result line of the calculator window: a label that shows its whole text.
// A text that is too wide for the line at the line's own font is shown at the
// largest smaller size at which it fits, broken into rows where that lets it
// stay larger: between words, or between the digits of a number longer than a
// row. A text that fits keeps the line's font.
//
// What the line shows is its accessible name, and a screen reader hears when
// it changes.
class ResultLine final : public QLabel {
    Q_OBJECT

public:
    explicit ResultLine(QWidget* parent = nullptr);

    // Shows the text, at the largest size up to the line's own at which it
    // fits whole.
    void setFittedText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The font the line was given, which every new text starts from.
    std::optional<QFont> ownFont_;
};

} // namespace widgets

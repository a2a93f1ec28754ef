#pragma once

#include <QLineEdit>

#include <optional>

namespace widgets {

// A single-line entry that takes text of any length and stays cheap however
// long it gets. Up to a few thousand characters it is a plain QLineEdit. Past
// that, QLineEdit would measure and draw the whole text on every paint and
// work out the caret's place in it on every blink, which for a pasted megabyte
// keeps the program busy while it only sits there; this entry then draws only
// the stretch of text around the caret, places clicks within that stretch,
// and holds the caret steady while it has the focus. Editing, the clipboard,
// undo and text() stay QLineEdit's own, on the whole text.
class UnboundedEntry final : public QLineEdit {
    Q_OBJECT

public:
    explicit UnboundedEntry(QWidget* parent = nullptr);
    ~UnboundedEntry() override;

    UnboundedEntry(const UnboundedEntry&) = delete;
    UnboundedEntry& operator=(const UnboundedEntry&) = delete;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class Stretch;

    [[nodiscard]] bool IsLong() const;
    [[nodiscard]] QRect TextArea() const;
    // The laid-out stretch that is on show, scrolled so the caret is in it.
    [[nodiscard]] Stretch ShownStretch() const;
    [[nodiscard]] int PositionAt(const QPoint& point) const;
    void HoldCaretWhileLong();

    // Index of the first character on show while the text is long.
    mutable qsizetype firstShown_ = 0;
    // Where a mouse selection started.
    int anchor_ = 0;
    // The application's caret flash time while this entry holds it at 0.
    std::optional<int> heldFlashTime_;
};

} // namespace widgets

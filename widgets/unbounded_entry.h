#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QTimer>

#include <optional>

namespace widgets {

// A single-line entry that takes text of any length and stays cheap however
// long it gets. Up to a few thousand characters it is a plain QLineEdit. Past
// that, QLineEdit would measure and draw the whole text on every paint and
// work out the caret's place in it on every blink, which for a pasted megabyte
// keeps the program busy while it only sits there; this entry then draws only
// the stretch of text around the caret, places clicks within that stretch,
// and holds the caret steady while it has the focus. Editing, the clipboard,
// undo and text() stay QLineEdit's own, on the whole text, with one bound:
// QLineEdit keeps a step of undo history for every character a paste brings
// or replaces, so a paste of more than a few thousand characters replaces the
// text afresh instead, forgetting the history; any other edit that large
// (the context menu's paste, a drop, a long selection deleted) forgets it
// once done. Such an edit cannot be undone, and the history no longer grows
// with every paste over a long text.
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
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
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
    // Pastes as QLineEdit does, within the bound on the undo history.
    void Paste(QClipboard::Mode mode);
    // After any other edit that large, forgets the undo history.
    void BoundUndoHistory();

    // Index of the first character on show while the text is long.
    mutable qsizetype firstShown_ = 0;
    // Where a mouse selection started.
    int anchor_ = 0;
    // The text's length after the last change, and the longest selection
    // since, which the next change may replace.
    qsizetype length_ = 0;
    qsizetype selected_ = 0;
    // Forgets the undo history once the edit that ran over the bound is done.
    QTimer forgetHistory_;
    // The application's caret flash time while this entry holds it at 0.
    std::optional<int> heldFlashTime_;
};

} // namespace widgets

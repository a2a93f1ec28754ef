#pragma once

#include <QLineEdit>
#include <QTimer>

namespace widgets {

// A single-line entry that takes text of any length and stays cheap however
// long it gets. Up to a few thousand characters it is a plain QLineEdit. Past
// that, QLineEdit would measure and draw the whole text on every paint, which
// for a pasted megabyte keeps the program busy; this entry then draws only
// the stretch of text around the caret, places clicks within that stretch,
// and draws the caret steady while it has the focus. Editing, the clipboard,
// undo and text() stay QLineEdit's own, on the whole text, with one bound:
// QLineEdit keeps a step of undo history for every character an edit brings
// in or takes out, so an edit that brings in or takes out more than
// UndoableEdit characters forgets the history, itself included. A paste, by
// whatever path, is an undo step of its own; a paste over the bound never
// builds the history it would forget at once.
class UnboundedEntry final : public QLineEdit {
    Q_OBJECT

public:
    explicit UnboundedEntry(QWidget* parent = nullptr);
    ~UnboundedEntry() override = default;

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
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Stretch;

    [[nodiscard]] bool IsLong() const;
    [[nodiscard]] QRect TextArea() const;
    // The laid-out stretch that is on show, scrolled so the caret is in it.
    [[nodiscard]] Stretch ShownStretch() const;
    [[nodiscard]] int PositionAt(const QPoint& point) const;
    // Pastes over the selection, or at the caret, without undo history when
    // the paste would run over the bound, and says whether it did. A paste
    // within the bound is left to QLineEdit, which makes it an undo step of
    // its own.
    bool PasteBeyondBound(const QString& pasted);
    // Makes the next edit an undo step of its own.
    void EndUndoStep();
    // After an edit that ran over the bound, forgets the undo history.
    void BoundUndoHistory();
    // The one way the history is forgotten: the text is set afresh, with
    // `inserted` in place of `removed` characters from `start` and the caret
    // after it.
    void SetTextWithoutHistory(qsizetype start, qsizetype removed, const QString& inserted);

    // Index of the first character on show while the text is long.
    mutable qsizetype firstShown_ = 0;
    // Where a mouse selection started.
    int anchor_ = 0;
    // The text's length after the last change, and the selection as it
    // stands, which the next edit may replace.
    qsizetype length_ = 0;
    qsizetype selectionStart_ = 0;
    qsizetype selectionLength_ = 0;
    // Forgets the undo history once QLineEdit's edit is done.
    QTimer forgetHistory_;
};

} // namespace widgets

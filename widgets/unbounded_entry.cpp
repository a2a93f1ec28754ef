#include "widgets/unbounded_entry.h"

#include <QClipboard>
#include <QDragMoveEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace widgets {
namespace {

// From this length on the entry draws only the stretch around the caret. A
// text this long is some hundred times wider than the entry.
constexpr qsizetype LongText = 10'000;

// Characters laid out for the stretch on show: far more than the widest
// entry shows at once.
constexpr qsizetype StretchLength = 2'000;

// The most characters an edit may bring in, and the most it may take out,
// and still go into the undo history, where each of them takes a step of its
// own. While the text is shorter than LongText the entry is a plain QLineEdit,
// and so is its undo: selecting all of such a text and typing over it stays
// undoable. Each such edit keeps at most some hundreds of kilobytes.
constexpr qsizetype UndoableEdit = LongText;

bool FitsUndoHistory(qsizetype broughtIn, qsizetype takenOut) {
    return broughtIn <= UndoableEdit && takenOut <= UndoableEdit;
}

// QLineEdit's room between the edge of its text area and the text.
constexpr int HorizontalMargin = 2;

// Lays a text out on one line of unlimited width, as QLineEdit does.
void LayOutOneLine(QTextLayout& layout) {
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

// A stretch of the text must not begin with the second half of a character
// that takes two UTF-16 units.
qsizetype StartOfCharacter(const QString& text, qsizetype index) {
    if (index > 0 && index < text.size() && text.at(index).isLowSurrogate())
        return index - 1;
    return index;
}

} // namespace

// The laid-out stretch of a long text, from `first` on, and where it starts
// in the entry.
class UnboundedEntry::Stretch {
public:
    Stretch(const UnboundedEntry& entry, const QString& text, qsizetype first)
        : first_(first)
        , layout_(text.mid(first, StretchLength), entry.font(),
                  const_cast<UnboundedEntry*>(&entry)) {
        LayOutOneLine(layout_);
        const QRect area = entry.TextArea();
        const QFontMetrics metrics(entry.font());
        // Whole pixels down the middle, as QLineEdit places its text.
        const int top = area.top() + (area.height() - metrics.height() + 1) / 2;
        origin_ = QPointF(area.left() + HorizontalMargin, top);
    }

    [[nodiscard]] qsizetype First() const { return first_; }
    [[nodiscard]] QPointF Origin() const { return origin_; }
    [[nodiscard]] QTextLayout& Layout() { return layout_; }

    // The stretch's own index of a position in the text, kept inside it.
    [[nodiscard]] int Local(qsizetype position) const {
        return static_cast<int>(std::clamp<qsizetype>(position - first_, 0, layout_.text().size()));
    }

    [[nodiscard]] qsizetype PositionAt(qreal x) const {
        return first_ + layout_.lineAt(0).xToCursor(x - origin_.x());
    }

    [[nodiscard]] QRectF CaretRect(qsizetype position, int width) const {
        const QTextLine line = layout_.lineAt(0);
        return {origin_.x() + line.cursorToX(Local(position)), origin_.y(), qreal(width),
                line.height()};
    }

private:
    qsizetype first_;
    QTextLayout layout_;
    QPointF origin_;
};

UnboundedEntry::UnboundedEntry(QWidget* parent)
    : QLineEdit(parent) {
    // QLineEdit stops at 32767 characters unless told otherwise.
    setMaxLength(std::numeric_limits<int>::max());

    // QLineEdit repaints only where it believes the caret and the selection
    // lie; while the text is long those places are this entry's own.
    const auto repaintWhole = [this] {
        if (IsLong())
            update();
    };
    connect(this, &QLineEdit::cursorPositionChanged, this, repaintWhole);
    connect(this, &QLineEdit::selectionChanged, this, repaintWhole);
    connect(this, &QLineEdit::textChanged, this, [this, repaintWhole] {
        repaintWhole();
        BoundUndoHistory();
    });
    // QLineEdit reports a change of text before the change of selection that
    // came with it, so at each change of text this still holds the selection
    // the edit may have replaced.
    connect(this, &QLineEdit::selectionChanged, this, [this] {
        selectionStart_ = std::max(0, selectionStart());
        selectionLength_ = selectionLength();
    });
    // setText must not run inside QLineEdit's own change: the history goes
    // once the edit is done.
    forgetHistory_.setSingleShot(true);
    forgetHistory_.setInterval(0);
    connect(&forgetHistory_, &QTimer::timeout, this,
            [this] { SetTextWithoutHistory(cursorPosition(), 0, {}); });
}

bool UnboundedEntry::IsLong() const {
    return text().size() >= LongText;
}

QRect UnboundedEntry::TextArea() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, this)
        .marginsRemoved(textMargins());
}

UnboundedEntry::Stretch UnboundedEntry::ShownStretch() const {
    const QString text = this->text();
    const qsizetype caret = cursorPosition();
    const qreal room = TextArea().width() - 2 * HorizontalMargin - 1;

    // The first character from which the text up to `end` fits the room.
    const auto firstFitting = [&](qsizetype end) {
        const qsizetype start = std::max<qsizetype>(0, end - StretchLength);
        QTextLayout layout(text.mid(start, end - start), font(), const_cast<UnboundedEntry*>(this));
        LayOutOneLine(layout);
        const QTextLine line = layout.lineAt(0);
        const qreal right = line.cursorToX(static_cast<int>(end - start));
        int index = line.xToCursor(right - room, QTextLine::CursorOnCharacter);
        while (index < end - start && right - line.cursorToX(index) > room)
            ++index;
        return start + index;
    };
    const auto width = [&](qsizetype from, qsizetype to) {
        QTextLayout layout(text.mid(from, to - from), font(), const_cast<UnboundedEntry*>(this));
        LayOutOneLine(layout);
        return layout.lineAt(0).naturalTextWidth();
    };

    // Scroll as little as keeps the caret on show, as QLineEdit does, and
    // leave no room at the right while text is hidden at the left.
    qsizetype first = std::clamp<qsizetype>(firstShown_, 0, caret);
    if (caret - first > StretchLength || width(first, caret) > room)
        first = firstFitting(caret);
    else if (first > 0 && text.size() - first <= StretchLength && width(first, text.size()) < room)
        first = firstFitting(text.size());
    firstShown_ = StartOfCharacter(text, first);
    return {*this, text, firstShown_};
}

int UnboundedEntry::PositionAt(const QPoint& point) const {
    // The stretch the last paint showed, or the next one will once it has
    // caught up with the caret.
    return static_cast<int>(ShownStretch().PositionAt(point.x()));
}

void UnboundedEntry::paintEvent(QPaintEvent* event) {
    if (!IsLong()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setClipRect(TextArea());

    Stretch shown = ShownStretch();
    QList<QTextLayout::FormatRange> selection;
    if (hasSelectedText()) {
        const int start = shown.Local(selectionStart());
        const int end = shown.Local(selectionEnd());
        if (end > start) {
            QTextLayout::FormatRange range;
            range.start = start;
            range.length = end - start;
            range.format.setBackground(palette().brush(QPalette::Highlight));
            range.format.setForeground(palette().brush(QPalette::HighlightedText));
            selection << range;
        }
    }
    painter.setPen(palette().color(QPalette::Text));
    shown.Layout().draw(&painter, shown.Origin(), selection);

    const bool caretShown =
        hasFocus() && !isReadOnly() &&
        (!hasSelectedText() ||
         style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &panel, this));
    if (caretShown) {
        shown.Layout().drawCursor(&painter, shown.Origin(), shown.Local(cursorPosition()),
                                  style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel, this));
    }
}

void UnboundedEntry::mousePressEvent(QMouseEvent* event) {
    // The left button places the caret, and so does the middle one, for the
    // paste that follows on its release.
    const bool placesCaret =
        event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton;
    if (!IsLong() || !placesCaret) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    const int position = PositionAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)) {
        if (hasSelectedText())
            anchor_ = cursorPosition() == selectionStart() ? selectionEnd() : selectionStart();
        else
            anchor_ = cursorPosition();
        setSelection(anchor_, position - anchor_);
    } else {
        anchor_ = position;
        setCursorPosition(position);
    }
    event->accept();
}

void UnboundedEntry::mouseMoveEvent(QMouseEvent* event) {
    if (!IsLong() || !(event->buttons() & Qt::LeftButton)) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    setSelection(anchor_, PositionAt(event->position().toPoint()) - anchor_);
    event->accept();
}

void UnboundedEntry::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!IsLong() || event->button() != Qt::LeftButton) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the pointer, however long.
    const int position = PositionAt(event->position().toPoint());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text());
    words.setPosition(position);
    const bool atStart = (words.boundaryReasons() & QTextBoundaryFinder::StartOfItem) != 0;
    const qsizetype start = atStart ? position : words.toPreviousBoundary();
    words.setPosition(position);
    const qsizetype end = words.toNextBoundary();
    if (start >= 0 && end > start) {
        anchor_ = static_cast<int>(start);
        setSelection(anchor_, static_cast<int>(end - start));
    }
    event->accept();
}

void UnboundedEntry::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection where it was pressed, as
    // QLineEdit does on a desktop that has one.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        if (PasteBeyondBound(QGuiApplication::clipboard()->text(QClipboard::Selection))) {
            event->accept();
            return;
        }
    }
    QLineEdit::mouseReleaseEvent(event);
}

void UnboundedEntry::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste) && !isReadOnly() &&
        PasteBeyondBound(QGuiApplication::clipboard()->text(QClipboard::Clipboard))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool UnboundedEntry::PasteBeyondBound(const QString& pasted) {
    const qsizetype replaced = selectedText().size();
    if (FitsUndoHistory(pasted.size(), replaced))
        return false;
    SetTextWithoutHistory(hasSelectedText() ? selectionStart() : cursorPosition(), replaced,
                          pasted);
    emit textEdited(text());
    return true;
}

void UnboundedEntry::BoundUndoHistory() {
    const qsizetype length = text().size();
    const qsizetype grown = length - length_;
    length_ = length;
    // An undo adds nothing to the history, and leaves something to redo.
    if (!isUndoAvailable() || isRedoAvailable() || forgetHistory_.isActive())
        return;
    // The edit took out the selection if it replaced it (the caret then
    // stands where the selection began, after what came in), or else what
    // went missing.
    const bool replacedSelection =
        selectionLength_ > 0 && cursorPosition() == selectionStart_ + grown + selectionLength_;
    const qsizetype takenOut =
        replacedSelection ? selectionLength_ : std::max<qsizetype>(0, -grown);
    if (FitsUndoHistory(grown + takenOut, takenOut))
        return;
    forgetHistory_.start();
}

void UnboundedEntry::SetTextWithoutHistory(qsizetype start, qsizetype removed,
                                           const QString& inserted) {
    // Over the whole text the entry takes the inserted text's own copy.
    QString edited = removed == text().size() ? inserted : text().replace(start, removed, inserted);
    setText(edited);
    edited.clear();
    setCursorPosition(static_cast<int>(start + inserted.size()));
}

void UnboundedEntry::dragMoveEvent(QDragMoveEvent* event) {
    QLineEdit::dragMoveEvent(event);
    if (IsLong() && event->isAccepted())
        setCursorPosition(PositionAt(event->position().toPoint()));
}

void UnboundedEntry::dropEvent(QDropEvent* event) {
    if (event->source() == this || isReadOnly() || !event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    setCursorPosition(IsLong() ? PositionAt(point) : cursorPositionAt(point));
    if (PasteBeyondBound(event->mimeData()->text())) {
        event->acceptProposedAction();
        return;
    }
    // QLineEdit's drop joins the undo step of the typing before it when it
    // lands at the caret, and that of the typing after it.
    EndUndoStep();
    QLineEdit::dropEvent(event);
    EndUndoStep();
}

void UnboundedEntry::EndUndoStep() {
    // QLineEdit starts a new undo step once the caret has moved.
    const int caret = cursorPosition();
    if (text().isEmpty())
        return;
    setCursorPosition(caret == 0 ? static_cast<int>(text().size()) : 0);
    setCursorPosition(caret);
}

void UnboundedEntry::contextMenuEvent(QContextMenuEvent* event) {
    // QLineEdit's own menu, in the entry's colours: a menu is a window of its
    // own and would otherwise take the desktop's, whatever its window keeps.
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setPalette(palette());
    menu->popup(event->globalPos());
}

QVariant UnboundedEntry::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (IsLong() && (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle)) {
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        const int caretWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel, this);
        const qsizetype position = query == Qt::ImCursorRectangle || !hasSelectedText()
                                       ? cursorPosition()
                                   : cursorPosition() == selectionStart() ? selectionEnd()
                                                                          : selectionStart();
        return ShownStretch().CaretRect(position, caretWidth).toRect();
    }
    return QLineEdit::inputMethodQuery(query);
}

} // namespace widgets

#include "widgets/unbounded_entry.h"

#include <QDragMoveEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace widgets {
namespace {

// From this length on the entry draws only the stretch around the caret. A
// text this long is some hundred times wider than the entry.
constexpr qsizetype LongText = 10'000;

// Characters laid out for the stretch on show: far more than the widest
// entry shows at once.
constexpr qsizetype StretchLength = 2'000;

// The most characters a paste may bring in and take out together and still
// go into the undo history, where each of them takes a step of its own.
constexpr qsizetype UndoableEdit = 4'096;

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
        HoldCaretWhileLong();
        BoundUndoHistory();
    });
    connect(this, &QLineEdit::selectionChanged, this,
            [this] { selected_ = std::max<qsizetype>(selected_, selectionLength()); });
    forgetHistory_.setSingleShot(true);
    forgetHistory_.setInterval(0);
    connect(&forgetHistory_, &QTimer::timeout, this, [this] {
        if (!isUndoAvailable() && !isRedoAvailable())
            return;
        const int caret = cursorPosition();
        setText(text()); // forgets the undo history
        setCursorPosition(caret);
    });
}

UnboundedEntry::~UnboundedEntry() {
    if (heldFlashTime_)
        QGuiApplication::styleHints()->setCursorFlashTime(*heldFlashTime_);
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
    if (!IsLong() || event->button() != Qt::LeftButton) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    const int position = PositionAt(event->position().toPoint());
    if (event->modifiers() & Qt::ShiftModifier) {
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
    // The middle button pastes the selection where it is released, as
    // QLineEdit does on a desktop that has one.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        setCursorPosition(IsLong() ? PositionAt(event->position().toPoint())
                                   : cursorPositionAt(event->position().toPoint()));
        Paste(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void UnboundedEntry::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        Paste(QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void UnboundedEntry::BoundUndoHistory() {
    // What the edit brought in or took out: at least the change in length,
    // and the selection it replaced.
    const qsizetype length = text().size();
    const qsizetype moved = std::abs(length - length_) + selected_;
    length_ = length;
    selected_ = selectionLength();
    if (moved <= UndoableEdit)
        return;
    // An edit that Paste does not see (the context menu's paste, a drop, a
    // long selection deleted): its history goes once the edit is done, since
    // setText must not run inside QLineEdit's own change.
    forgetHistory_.start();
}

void UnboundedEntry::Paste(QClipboard::Mode mode) {
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    const qsizetype replaced = selectedText().size();
    if (pasted.size() + replaced <= UndoableEdit) {
        if (!pasted.isEmpty() || replaced > 0)
            insert(pasted);
        return;
    }
    const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
    // Over the whole text the entry takes the clipboard's own copy.
    QString edited = replaced == text().size() ? pasted : text().replace(start, replaced, pasted);
    setText(edited); // forgets the undo history
    edited.clear();
    setCursorPosition(static_cast<int>(start + pasted.size()));
    emit textEdited(text());
}

void UnboundedEntry::dragMoveEvent(QDragMoveEvent* event) {
    QLineEdit::dragMoveEvent(event);
    if (IsLong() && event->isAccepted())
        setCursorPosition(PositionAt(event->position().toPoint()));
}

void UnboundedEntry::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    HoldCaretWhileLong();
}

void UnboundedEntry::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    HoldCaretWhileLong();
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

void UnboundedEntry::HoldCaretWhileLong() {
    // QLineEdit finds the caret's place in the whole text on every blink.
    // Qt offers no caret flash time of a single entry; only the entry with
    // the focus blinks, so it sets the application's for as long as it has
    // the focus and a long text.
    QStyleHints* hints = QGuiApplication::styleHints();
    const bool hold = hasFocus() && IsLong();
    if (hold && !heldFlashTime_) {
        heldFlashTime_ = hints->cursorFlashTime();
        hints->setCursorFlashTime(0);
    } else if (!hold && heldFlashTime_) {
        hints->setCursorFlashTime(*heldFlashTime_);
        heldFlashTime_.reset();
    }
}

} // namespace widgets

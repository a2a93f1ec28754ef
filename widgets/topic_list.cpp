#include "widgets/topic_list.h"

#include <QPainter>

namespace widgets {

TopicList::TopicList(QWidget* parent)
    : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A view makes its first entry current when it takes the focus, unless a
    // current index was set, even an invalid one: the entry would look chosen
    // and the first Down would skip it.
    setCurrentIndex(QModelIndex());
}

QItemSelectionModel::SelectionFlags TopicList::selectionCommand(const QModelIndex& index,
                                                                const QEvent* event) const {
    // A click beside the entries and Ctrl on the chosen one would clear the
    // selection while the page still shows that topic.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    if (command.testFlag(QItemSelectionModel::Deselect))
        return QItemSelectionModel::NoUpdate;
    return command;
}

QModelIndex TopicList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // With no current entry Qt starts every move at the first entry; End
    // belongs at the last.
    if (action == MoveEnd && !currentIndex().isValid() && count() > 0)
        return model()->index(count() - 1, 0);
    return QListWidget::moveCursor(action, modifiers);
}

void TopicList::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!hasFocus())
        return;
    // The style marks only a current entry, and a fresh list has none: the
    // user would see the focus nowhere. The frame takes the colour of the
    // list's text, which stands out on the list's background.
    constexpr int FrameWidth = 2;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Text), FrameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(
        QRectF(viewport()->rect())
            .adjusted(FrameWidth / 2.0, FrameWidth / 2.0, -FrameWidth / 2.0, -FrameWidth / 2.0));
}

void TopicList::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    viewport()->update();
}

void TopicList::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    viewport()->update();
}

} // namespace widgets

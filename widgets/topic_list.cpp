#include "widgets/topic_list.h"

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

} // namespace widgets

#pragma once

#include <QListWidget>

namespace widgets {

// The help window's topic list, which behaves as a list box: no entry is
// current until the user chooses one, so nothing looks chosen at first and
// the first Down, Home or click chooses a topic; and the chosen topic stays
// chosen until another one is, wherever a click lands. While it has the
// focus, a frame round the list shows it, current topic or not.
class TopicList final : public QListWidget {
    Q_OBJECT

public:
    explicit TopicList(QWidget* parent = nullptr);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace widgets

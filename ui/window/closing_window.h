#pragma once

#include <QWidget>

namespace ui {

// A top-level window that tells when it has closed, by Close or from its
// title bar, so whoever keeps it knows it is gone before Qt deletes it.
class ClosingWindow : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace ui

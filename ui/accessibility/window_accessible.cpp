/*
 * Makes a widget window report a chosen accessible role and, if asked, a reading order by position
 * rather than by stacking. AnnounceAsWindow stores the role and order as dynamic properties on the
 * window and installs WindowFactory. When Qt later asks for that window's accessible interface,
 * the factory reads the properties back and builds a WindowAccessible. In top-to-bottom order,
 * child and indexOfChild sort the same list the same way on each call, so an index from one
 * matches the other.
 */
#include "ui/accessibility/window_accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace ui {
namespace {

// Property names shared by AnnounceAsWindow, which writes them, and WindowFactory, which reads
// them.
constexpr char RoleProperty[] = "ui_accessibleWindowRole";
constexpr char TopToBottomProperty[] = "ui_accessibleTopToBottom";

class WindowAccessible final : public QAccessibleWidget {
public:
    WindowAccessible(QWidget* window, QAccessible::Role role, ReadingOrder order)
        : QAccessibleWidget(window, role)
        , order_(order) {}

    QAccessibleInterface* child(int index) const override {
        if (order_ == ReadingOrder::Stacking)
            return QAccessibleWidget::child(index);
        // The list is rebuilt and sorted on every call, so walking N children costs N sorts; an
        // index out of range gives nullptr.
        const std::vector<QAccessibleInterface*> children = ChildrenTopToBottom();
        return index >= 0 && index < static_cast<int>(children.size())
                   ? children[static_cast<std::size_t>(index)]
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (order_ == ReadingOrder::Stacking)
            return QAccessibleWidget::indexOfChild(child);
        const std::vector<QAccessibleInterface*> children = ChildrenTopToBottom();
        const auto found = std::find(children.cbegin(), children.cend(), child);
        // A child that is not among the window's own children gives -1.
        return found == children.cend() ? -1 : static_cast<int>(found - children.cbegin());
    }

private:
    std::vector<QAccessibleInterface*> ChildrenTopToBottom() const {
        std::vector<QAccessibleInterface*> children;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            if (QAccessibleInterface* node = QAccessibleWidget::child(i))
                children.push_back(node);
        }
        // Rows by their top edge, a row left to right; overlapping boxes
        // keep their place by where they begin.
        std::stable_sort(children.begin(), children.end(),
                         [](const QAccessibleInterface* a, const QAccessibleInterface* b) {
                             const QRect ra = a->rect();
                             const QRect rb = b->rect();
                             // Example: boxes at top 10, left 50 and top 10, left 5 tie on top, so
                             // left 5 comes first; a box at top 8 precedes both. Equal top and
                             // left keep Qt's order, because the sort is stable.
                             return ra.top() != rb.top() ? ra.top() < rb.top()
                                                         : ra.left() < rb.left();
                         });
        return children;
    }

    ReadingOrder order_;
};

QAccessibleInterface* WindowFactory(const QString& className, QObject* object) {
    // Asked once for each class from the object's own up; the window's own
    // class answers.
    if (!object || !object->isWidgetType() ||
        className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    const QVariant role = object->property(RoleProperty);
    // A window that never went through AnnounceAsWindow has no role property and keeps Qt's own
    // interface.
    if (!role.isValid())
        return nullptr;
    return new WindowAccessible(
        static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role.toInt()),
        object->property(TopToBottomProperty).toBool() ? ReadingOrder::TopToBottom
                                                       : ReadingOrder::Stacking);
}

} // namespace

void AnnounceAsWindow(QWidget& window, QAccessible::Role role, ReadingOrder order) {
    window.setProperty(RoleProperty, static_cast<int>(role));
    window.setProperty(TopToBottomProperty, order == ReadingOrder::TopToBottom);
    // Qt keeps one copy of each factory however often it is installed.
    QAccessible::installFactory(&WindowFactory);
}

} // namespace ui

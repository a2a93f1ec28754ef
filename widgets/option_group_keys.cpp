#include "widgets/option_group_keys.h"

#include <QKeyEvent>
#include <QRadioButton>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace widgets {

OptionGroupKeys::OptionGroupKeys(std::initializer_list<QRadioButton*> options)
    : options_(options) {
    for (QRadioButton* option : options_)
        option->installEventFilter(this);
}

bool OptionGroupKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        step = 1;
        break;
    default:
        return false;
    }

    const auto from = std::find(options_.cbegin(), options_.cend(), watched);
    if (from == options_.cend())
        return false;
    // The next option that can be chosen; none past either end. Counted by
    // index: an iterator may not step before the first option.
    const auto count = static_cast<std::ptrdiff_t>(options_.size());
    for (auto to = std::distance(options_.cbegin(), from) + step; to >= 0 && to < count;
         to += step) {
        QRadioButton* option = options_[static_cast<std::size_t>(to)];
        if (!option->isEnabled() || !option->isVisibleTo(option->window()))
            continue;
        // The reasons Qt gives a focus moved by a key, so the option shows it.
        option->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        option->click();
        break;
    }
    return true;
}

} // namespace widgets

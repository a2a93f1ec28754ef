#pragma once

#include <QObject>

#include <initializer_list>
#include <vector>

class QRadioButton;

namespace widgets {

// The keys of a group of options as in most desktops' dialogs: an arrow key
// selects the option it moves to, as a click on it does, and the calculation
// hears of it. Qt moves the focus without selecting unless the group already
// has a choice. Tab and Space stay Qt's: Tab comes into the group on its
// chosen option, or on its first while none is chosen, and goes on out of
// the group; Space selects the option with the focus.
class OptionGroupKeys final : public QObject {
    Q_OBJECT

public:
    // The options top to bottom. Whoever creates the keys gives them a parent,
    // the window, which owns them.
    explicit OptionGroupKeys(std::initializer_list<QRadioButton*> options);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QRadioButton*> options_;
};

} // namespace widgets

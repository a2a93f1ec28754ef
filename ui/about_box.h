#pragma once

#include <QWidget>

namespace ui {

// Form2: the About box. Fixed content; its Close button destroys it.
class AboutBox final : public QWidget {
    Q_OBJECT

public:
    AboutBox();
};

} // namespace ui

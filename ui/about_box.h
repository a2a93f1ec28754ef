#pragma once

#include "ui/window/closing_window.h"

namespace ui {

// Form2: the About box. Fixed content; its Close button destroys it.
class AboutBox final : public ClosingWindow {
    Q_OBJECT

public:
    AboutBox();
};

} // namespace ui

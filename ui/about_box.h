#pragma once

#include "ui/closing_window.h"

namespace ui {

// Form2: the About box. Fixed content; its Close button destroys it.
class AboutBox final : public ClosingWindow {
    Q_OBJECT

public:
    AboutBox();
};

} // namespace ui

#pragma once

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;

namespace platform {

// A message box with one OK button and no icon (style 0). It holds the caller
// until the user closes it.
void ShowMessage(const QString& text, const QString& title);

// The box that ShowMessage puts up, unshown, so its look can be checked.
std::unique_ptr<QMessageBox> BuildMessageBox(const QString& text, const QString& title);

// Test seam: while it lives, ShowMessage calls the given function in place of
// the modal box; returning from it stands for the user pressing OK.
class ScopedMessageBoxOverride {
public:
    using Handler = std::function<void(const QString& text, const QString& title)>;
    explicit ScopedMessageBoxOverride(Handler handler);
    ~ScopedMessageBoxOverride();
    ScopedMessageBoxOverride(const ScopedMessageBoxOverride&) = delete;
    ScopedMessageBoxOverride& operator=(const ScopedMessageBoxOverride&) = delete;

private:
    Handler previous_;
};

} // namespace platform

#pragma once

#include "platform/screen.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {

// Forgets a window the moment it is closed: Qt deletes a window that closes
// with WA_DeleteOnClose only on a later turn of the event loop, and a request
// in between must already build a new one.
class CloseWatcher final : public QObject {
public:
    CloseWatcher(QWidget& window, std::function<void()> onClose)
        : QObject(&window)
        , onClose_(std::move(onClose)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && watched == parent())
            onClose_();
        return false;
    }

private:
    std::function<void()> onClose_;
};

// The one instance of a window that is built on first use. Load builds it,
// running its load handler (the constructor); Show loads it if needed and
// brings it up modeless and without owner. Closing the window through its
// title bar unloads it, so the next Load builds it anew.
template <class Window> class WindowSlot {
public:
    using Factory = std::function<Window*()>;

    explicit WindowSlot(Factory factory)
        : factory_(std::move(factory)) {}
    WindowSlot(const WindowSlot&) = delete;
    WindowSlot& operator=(const WindowSlot&) = delete;
    ~WindowSlot() { delete window_.data(); }

    Window& Load() {
        if (!window_) {
            window_ = factory_();
            window_->setAttribute(Qt::WA_DeleteOnClose);
            new CloseWatcher(*window_, [this] { window_.clear(); });
        }
        return *window_;
    }

    void Show() { ShowInFront(Load()); }

    // The loaded window, or nullptr while none is loaded.
    [[nodiscard]] Window* Loaded() const { return window_.data(); }

private:
    Factory factory_;
    QPointer<Window> window_;
};

} // namespace platform

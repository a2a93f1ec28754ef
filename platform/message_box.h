#pragma once

#include <QString>

namespace platform {

// A message with one OK button and a title. Show holds the caller until the
// user closes the box.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void Show(const QString& text, const QString& title) = 0;
};

// The toolkit's modal box with one OK button and no icon (style 0).
class ModalMessageBox final : public MessageBox {
public:
    void Show(const QString& text, const QString& title) override;
};

} // namespace platform

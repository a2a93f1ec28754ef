#pragma once

#include "platform/message_box.h"
#include "platform/program.h"

#include <QList>
#include <QString>

#include <functional>

// A message box that the user closes with OK as soon as it is up. It writes
// down each message, and runs the hook while the box is up, so that a test
// can look at the windows behind it.
class RecordingMessageBox final : public platform::MessageBox {
public:
    struct Message {
        QString text;
        QString title;
        friend bool operator==(const Message&, const Message&) = default;
    };
    using Hook = std::function<void(const QString& text, const QString& title)>;

    RecordingMessageBox() = default;
    explicit RecordingMessageBox(Hook whileOpen)
        : whileOpen_(std::move(whileOpen)) {}

    void Show(const QString& text, const QString& title) override {
        if (whileOpen_)
            whileOpen_(text, title);
        messages_.append({text, title});
    }

    [[nodiscard]] const QList<Message>& Messages() const { return messages_; }

private:
    Hook whileOpen_;
    QList<Message> messages_;
};

// Counts the requests to end the program, which goes on running.
class CountingProgram final : public platform::Program {
public:
    void End() override { ++ends_; }
    [[nodiscard]] int Ends() const { return ends_; }

private:
    int ends_ = 0;
};

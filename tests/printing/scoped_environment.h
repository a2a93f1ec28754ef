#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// Sets or unsets an environment variable for as long as it lives, then puts
// the old value (or its absence) back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : ScopedEnvironment(name) {
        qputenv(name, value);
    }
    // Unsets it for as long as it lives.
    explicit ScopedEnvironment(const char* name)
        : name_(name) {
        if (qEnvironmentVariableIsSet(name))
            previous_ = qgetenv(name);
        qunsetenv(name);
    }
    ~ScopedEnvironment() {
        if (previous_)
            qputenv(name_, *previous_);
        else
            qunsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> previous_;
};

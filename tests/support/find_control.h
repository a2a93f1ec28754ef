#pragma once

#include <QString>
#include <QWidget>

// A control of a window by its object name; aborts the test run when missing,
// since every later step would only fail less clearly.
template <class Control = QWidget>
Control* FindControl(const QWidget* window, const QString& name) {
    auto* control = window ? window->findChild<Control*>(name) : nullptr;
    if (!control)
        qFatal("no control %s", qPrintable(name));
    return control;
}

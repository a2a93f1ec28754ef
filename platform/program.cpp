#include "platform/program.h"

#include <QApplication>
#include <QWidget>

namespace platform {
namespace {

std::function<void()>& EndProgramOverride() {
    static std::function<void()> replacement;
    return replacement;
}

} // namespace

void EndProgram() {
    if (EndProgramOverride()) {
        EndProgramOverride()();
        return;
    }
    // Every window disappears now; the event loop stops before it takes
    // another event, and main() destroys what is left.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::exit(0);
}

ScopedEndProgramOverride::ScopedEndProgramOverride(std::function<void()> replacement)
    : previous_(std::exchange(EndProgramOverride(), std::move(replacement))) {}

ScopedEndProgramOverride::~ScopedEndProgramOverride() {
    EndProgramOverride() = std::move(previous_);
}

} // namespace platform

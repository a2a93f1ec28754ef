#pragma once

#include <functional>

namespace platform {

// Ends the program at once: every window goes, shown or hidden, and no
// further handler runs. Nothing is saved and nothing is asked.
void EndProgram();

// Test seam: while it lives, EndProgram calls the given function instead.
class ScopedEndProgramOverride {
public:
    explicit ScopedEndProgramOverride(std::function<void()> replacement);
    ~ScopedEndProgramOverride();
    ScopedEndProgramOverride(const ScopedEndProgramOverride&) = delete;
    ScopedEndProgramOverride& operator=(const ScopedEndProgramOverride&) = delete;

private:
    std::function<void()> previous_;
};

} // namespace platform

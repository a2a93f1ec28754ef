#pragma once

namespace platform {

// Ends the program at once: every window goes, shown or hidden, and no
// further handler runs. Nothing is saved and nothing is asked.
class Program {
public:
    virtual ~Program() = default;
    virtual void End() = 0;
};

// Ends the toolkit's event loop, and with it main().
class QtProgram final : public Program {
public:
    void End() override;
};

} // namespace platform

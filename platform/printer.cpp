#include "platform/printer.h"

#include "platform/printing_module.h"

#include <dlfcn.h>

namespace platform {
namespace {

Printer*& PrinterOverride() {
    static Printer* printer = nullptr;
    return printer;
}

// Stands in when the printer support cannot be loaded: every step is a
// printer fault, which the user is told about.
class MissingPrinter final : public Printer {
public:
    int PrintEmptyLine() override { return PrinterFault; }
    int SetFontName(const QString& /*name*/) override { return PrinterFault; }
    int SetFontSize(float /*points*/) override { return PrinterFault; }
    int SetFontBold(bool /*bold*/) override { return PrinterFault; }
    int PrintWindowImage(QWidget& /*window*/) override { return PrinterFault; }
    int EndDocument() override { return PrinterFault; }
    void AbortDocument() override {}
};

std::unique_ptr<Printer> LoadPrinterSupport() {
    // Called from the program itself, dlopen searches the program's own
    // library path; the module stays loaded for the rest of the run.
    void* module = dlopen(PrintingModuleFile, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return nullptr;
    using Create = Printer* (*)();
    auto create = reinterpret_cast<Create>(dlsym(module, CreatePrinterSymbol));
    return std::unique_ptr<Printer>(create ? create() : nullptr);
}

} // namespace

Printer& SharedPrinter() {
    if (PrinterOverride())
        return *PrinterOverride();
    // Loaded on the first print, not at start: nothing of the printing
    // support is touched until the user asks for a printout.
    static const std::unique_ptr<Printer> printer = LoadPrinterSupport();
    if (printer)
        return *printer;
    static MissingPrinter missing;
    return missing;
}

ScopedPrinterOverride::ScopedPrinterOverride(Printer& printer)
    : previous_(std::exchange(PrinterOverride(), &printer)) {}

ScopedPrinterOverride::~ScopedPrinterOverride() {
    PrinterOverride() = previous_;
}

} // namespace platform

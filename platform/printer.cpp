#include "platform/printer.h"

#include "platform/printing_module.h"

#include <QtGlobal>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

// The folders the program's own library search path names, with $ORIGIN
// worked out, as the loader would search them for the program. Only absolute
// folders count: the printer support is never taken from the working folder.
std::vector<std::string> ProgramLibraryFolders() {
    void* program = dlopen(nullptr, RTLD_LAZY);
    Dl_serinfo size{};
    if (!program || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0)
        return {};
    const std::unique_ptr<void, decltype(&std::free)> buffer(std::malloc(size.dls_size),
                                                             &std::free);
    auto* info = static_cast<Dl_serinfo*>(buffer.get());
    if (!info || dlinfo(program, RTLD_DI_SERINFOSIZE, info) != 0 ||
        dlinfo(program, RTLD_DI_SERINFO, info) != 0)
        return {};
    std::vector<std::string> folders;
    for (unsigned int i = 0; i < info->dls_cnt; ++i) {
        const std::string folder = info->dls_serpath[i].dls_name;
        if (folder.starts_with('/'))
            folders.push_back(folder);
    }
    return folders;
}

// The module is looked up by full path rather than handed to dlopen by name:
// which search path dlopen applies depends on the object that calls it, and a
// sanitizer's interceptor would be that caller.
std::unique_ptr<Printer> LoadPrinterSupport() {
    for (const std::string& folder : ProgramLibraryFolders()) {
        const std::string path = folder + "/" + PrintingModuleFile;
        if (access(path.c_str(), R_OK) != 0)
            continue;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            qWarning("printer support not loaded: %s", dlerror());
            return nullptr;
        }
        // The module stays loaded for the rest of the run.
        using Create = Printer* (*)();
        auto create = reinterpret_cast<Create>(dlsym(module, CreatePrinterSymbol));
        return std::unique_ptr<Printer>(create ? create() : nullptr);
    }
    qWarning("printer support not found: %s", PrintingModuleFile);
    return nullptr;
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

#include "platform/printer.h"

#include "platform/printing_module.h"

#include <QCoreApplication>
#include <QPluginLoader>

#include <memory>
#include <utility>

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

// The module lies at the same place relative to the program in the build
// tree as where it is installed.
std::unique_ptr<Printer> LoadPrinterSupport() {
    QPluginLoader loader(QCoreApplication::applicationDirPath() +
                         QStringLiteral("/" SKARVEL_PRINTING_MODULE));
    // The module stays loaded for the rest of the run: the printer's code is in it.
    auto* factory = qobject_cast<PrinterFactory*>(loader.instance());
    if (!factory) {
        qWarning("printer support not loaded: %s", qPrintable(loader.errorString()));
        return nullptr;
    }
    return factory->CreatePrinter();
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

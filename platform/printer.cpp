#include "platform/printer.h"

#include <QCoreApplication>
#include <QPluginLoader>

#include <memory>
#include <utility>

namespace platform {
namespace {

// Stands in when the printer support cannot be loaded: every step is a
// printer fault, which the user is told about.
class MissingPrinter final : public Printer {
public:
    [[nodiscard]] int PrintEmptyLine() override { return PrinterFault; }
    [[nodiscard]] int SetFontName(const QString& /*name*/) override { return PrinterFault; }
    [[nodiscard]] int SetFontSize(float /*points*/) override { return PrinterFault; }
    [[nodiscard]] int SetFontBold(bool /*bold*/) override { return PrinterFault; }
    [[nodiscard]] int PrintWindowImage(QWidget& /*window*/) override { return PrinterFault; }
    [[nodiscard]] int EndDocument() override { return PrinterFault; }
    void AbortDocument() override {}
};

// The module lies at the same place relative to the program in the build
// tree as where it is installed.
std::unique_ptr<Printer> LoadPrinterSupport(std::chrono::milliseconds deadline) {
    QPluginLoader loader(QCoreApplication::applicationDirPath() +
                         QStringLiteral("/" SKARVEL_PRINTING_MODULE));
    // The module stays loaded for the rest of the run: the printer's code is in it.
    auto* factory = qobject_cast<PrinterFactory*>(loader.instance());
    if (!factory) {
        qWarning("printer support not loaded: %s", qPrintable(loader.errorString()));
        return nullptr;
    }
    return factory->CreatePrinter(deadline);
}

} // namespace

PluginPrinter::PluginPrinter(std::chrono::milliseconds deadline)
    : deadline_(deadline) {}

PluginPrinter::~PluginPrinter() = default;

Printer& PluginPrinter::Loaded() {
    if (!printer_) {
        printer_ = LoadPrinterSupport(deadline_);
        if (!printer_)
            printer_ = std::make_unique<MissingPrinter>();
    }
    return *printer_;
}

int PluginPrinter::PrintEmptyLine() {
    return Loaded().PrintEmptyLine();
}

int PluginPrinter::SetFontName(const QString& name) {
    return Loaded().SetFontName(name);
}

int PluginPrinter::SetFontSize(float points) {
    return Loaded().SetFontSize(points);
}

int PluginPrinter::SetFontBold(bool bold) {
    return Loaded().SetFontBold(bold);
}

int PluginPrinter::PrintWindowImage(QWidget& window) {
    return Loaded().PrintWindowImage(window);
}

int PluginPrinter::EndDocument() {
    return Loaded().EndDocument();
}

void PluginPrinter::AbortDocument() {
    Loaded().AbortDocument();
}

} // namespace platform

#include "platform/printing_module.h"

#include "platform/cups_printer.h"

#include <QObject>

namespace platform {

class PrintingModule final : public QObject, public PrinterFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SKARVEL_PRINTER_FACTORY_IID)
    Q_INTERFACES(platform::PrinterFactory)

public:
    std::unique_ptr<Printer> CreatePrinter(std::chrono::milliseconds deadline) override {
        return std::make_unique<CupsPrinter>(deadline);
    }
};

} // namespace platform

#include "printing_module.moc"

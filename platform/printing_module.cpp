#include "platform/cups_printer.h"
#include "platform/printer.h"

#include <QObject>

namespace platform {

// The module's entry point: the program loads it with QPluginLoader and asks
// it for its printer. It is the only place where the program's printer
// interface meets libcups, so nothing of libcups is touched before a
// printout is asked for.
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

#include "platform/cups_printer.h"

namespace platform {

struct CupsPrinter::Document {};

CupsPrinter::CupsPrinter() = default;
CupsPrinter::~CupsPrinter() = default;

int CupsPrinter::OpenDocument() { return PrinterFault; }
int CupsPrinter::PrintEmptyLine() { return OpenDocument(); }
int CupsPrinter::SetFontName(const QString&) { return PrinterFault; }
int CupsPrinter::SetFontSize(float) { return PrinterFault; }
int CupsPrinter::SetFontBold(bool) { return PrinterFault; }
int CupsPrinter::PrintWindowImage(QWidget&) { return PrinterFault; }
int CupsPrinter::EndDocument() { return PrinterFault; }
void CupsPrinter::AbortDocument() { document_.reset(); }

} // namespace platform

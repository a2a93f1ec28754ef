#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>

class QFont;
class QWidget;

namespace platform {

// The default printer's page, as its print helper describes it.
struct PrinterPage {
    QSizeF paper; // in millimetres; empty when the printer does not say
    QMarginsF margins;
    int dotsPerInch = 0; // 0: the page goes to the printer as a vector document
};

// The page a print draws, made in the form that its system's print helper
// hands to the printer as it is. Positions are in points (1/72 inch) from
// the top left corner of the area the printer prints on.
class PageDocument {
public:
    virtual ~PageDocument() = default;

    // The height of a line of text in this font on the page.
    [[nodiscard]] virtual double LineSpacing(const QFont& font) = 0;
    // The window as it shows now (hidden controls absent), drawn into `area`.
    [[nodiscard]] virtual bool DrawWindow(QWidget& window, const QRectF& area) = 0;
    // The finished page, or an empty array when it could not be finished.
    [[nodiscard]] virtual QByteArray Finish() = 0;
};

// Makes the document of one page for the printer the helper found.
using PageDocumentMaker = std::function<std::unique_ptr<PageDocument>(const PrinterPage& page)>;

} // namespace platform

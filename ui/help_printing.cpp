#include "ui/help_printing.h"

#include "help/figures.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "ui/window/pictures.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <utility>
#include <vector>

namespace ui {
namespace {

// Drawn on paper, the figures use their double-density drawings, which keep
// their detail at a printer's resolution; the window gets its own back.
class SharpFigures {
public:
    explicit SharpFigures(QWidget& window) {
        constexpr qreal PaperDensity = 2.0;
        for (const help::Figure& figure : help::FigureCatalogue()) {
            auto* image = window.findChild<QLabel*>(QStringLiteral("Image%1").arg(figure.Number),
                                                    Qt::FindDirectChildrenOnly);
            if (!image || image->isHidden())
                continue;
            saved_.emplace_back(image, image->pixmap());
            image->setPixmap(FigurePicture(figure, PaperDensity));
        }
    }
    ~SharpFigures() {
        for (const auto& [image, pixmap] : saved_)
            image->setPixmap(pixmap);
    }
    SharpFigures(const SharpFigures&) = delete;
    SharpFigures& operator=(const SharpFigures&) = delete;

private:
    std::vector<std::pair<QLabel*, QPixmap>> saved_;
};

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

class InputDropper final : public QObject {
protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        return IsUserInput(event->type());
    }
};

// While the document is made and handed over the program shows that it is
// busy and takes no clicks or keys: those that come meanwhile are dropped,
// not kept to act once the print is over. The message box that may follow
// takes its OK click again.
class BusyPrinting {
public:
    BusyPrinting() {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::instance()->installEventFilter(&dropper_);
    }
    ~BusyPrinting() {
        // The window system kept what the user did while the print held the
        // program; it comes in now, through the filter that drops it.
        QCoreApplication::processEvents();
        QCoreApplication::instance()->removeEventFilter(&dropper_);
        QGuiApplication::restoreOverrideCursor();
    }
    BusyPrinting(const BusyPrinting&) = delete;
    BusyPrinting& operator=(const BusyPrinting&) = delete;

private:
    InputDropper dropper_;
};

int RunPrinterSteps(platform::Printer& printer, QWidget& window) {
    if (const int fault = printer.PrintEmptyLine())
        return fault;
    if (const int fault = printer.SetFontName(QStringLiteral("arial")))
        return fault;
    if (const int fault = printer.SetFontSize(12.0F))
        return fault;
    if (const int fault = printer.SetFontBold(false))
        return fault;
    const SharpFigures sharpFigures(window);
    if (const int fault = printer.PrintWindowImage(window))
        return fault;
    return printer.EndDocument();
}

int Print(QWidget& window, platform::Printer& printer) {
    const BusyPrinting busy;
    const int fault = RunPrinterSteps(printer, window);
    if (fault != platform::NoFault)
        printer.AbortDocument();
    return fault;
}

} // namespace

void PrintHelpWindow(QWidget& window, QWidget& printButton, QWidget& closeButton, QWidget& list,
                     platform::Printer& printer, platform::MessageBox& messageBox) {
    printButton.hide();
    closeButton.hide();
    list.hide();

    if (Print(window, printer) == platform::PrinterFault) {
        messageBox.Show(QStringLiteral("printer no found-check printer set-up"),
                        QStringLiteral("printer error"));
    }

    printButton.show();
    closeButton.show();
    list.show();
    // Hiding the print button sent the focus on; it comes back to where the
    // user pressed print.
    printButton.setFocus(Qt::OtherFocusReason);
}

} // namespace ui

#include "ui/help_window.h"

#include "help/figures.h"
#include "help/topics.h"
#include "ui/accessibility/announcer.h"
#include "ui/accessibility/window_accessible.h"
#include "ui/help_printing.h"
#include "ui/window/display_text.h"
#include "ui/window/form_fonts.h"
#include "ui/window/light_colours.h"
#include "ui/window/pictures.h"
#include "ui/window/screen.h"
#include "ui_help_window.h"
#include "widgets/enter_presses_button.h"

namespace ui {

HelpWindow::HelpWindow(platform::Printer& printer, platform::MessageBox& messageBox)
    : printer_(printer)
    , messageBox_(messageBox)
    , form_(std::make_unique<Ui::Form3>()) {
    AnnounceAsWindow(*this, QAccessible::Window, ReadingOrder::Stacking);
    form_->setupUi(this);
    FinishForm();
    pageAnnouncer_ = new Announcer(*form_->Label3);

    // Before it is first shown, as each time it is built anew; a window that
    // is hidden and shown again keeps its place.
    CentreOnScreen(*this);
    for (const std::string_view entry : help::ListEntries())
        form_->List1->addItem(DisplayText(entry));
    ShowPage(help::InitialPage());

    connect(form_->List1, &QListWidget::itemSelectionChanged, this, &HelpWindow::OnTopicChosen);
    connect(form_->Command2, &QPushButton::clicked, this, &HelpWindow::OnPrint);
    connect(form_->Command1, &QPushButton::clicked, this, &QWidget::hide);
    form_->List1->setFocus(Qt::OtherFocusReason);
}

HelpWindow::~HelpWindow() = default;

// What the form cannot hold: a fractional point size, a colour given by its
// role, the light colours the list's grey and the title's highlight colour
// need around them, the figures drawn for this screen and the buttons' Enter
// key.
void HelpWindow::FinishForm() {
    SetPointSize(*form_->Label2, 8.25);
    form_->Label2->setForegroundRole(QPalette::Highlight);
    UseLegibleColours(*this);

    images_ = {form_->Image1, form_->Image2, form_->Image3, form_->Image4,
               form_->Image5, form_->Image6, form_->Image7};
    for (const help::Figure& figure : help::FigureCatalogue()) {
        images_[static_cast<std::size_t>(figure.Number - 1)]->setPixmap(
            FigurePicture(figure, devicePixelRatioF()));
    }

    widgets::PressOnEnterWhenFocused(*form_->Command2);
    widgets::PressOnEnterWhenFocused(*form_->Command1);
}

void HelpWindow::OnTopicChosen() {
    const QList<QListWidgetItem*> selected = form_->List1->selectedItems();
    const int position = selected.isEmpty() ? -1 : form_->List1->row(selected.front());
    ShowPage(help::SelectTopic(page_, static_cast<std::int16_t>(position)));
    if (position >= 0)
        pageAnnouncer_->Announce(form_->Label2->text() + QLatin1Char('\n') + form_->Label3->text());
}

void HelpWindow::ShowPage(const help::HelpPage& page) {
    page_ = page;
    // A label without a name of its own is named by its text, so a screen
    // reader hears the page; Qt tells it when the text changes.
    form_->Label2->setText(DisplayText(page.Title));
    form_->Label3->setText(DisplayText(page.Body));
    for (std::size_t i = 0; i < images_.size(); ++i)
        images_[i]->setVisible(page.FigureShown[i]);
}

void HelpWindow::OnPrint() {
    PrintHelpWindow(*this, *form_->Command2, *form_->Command1, *form_->List1, printer_,
                    messageBox_);
}

} // namespace ui

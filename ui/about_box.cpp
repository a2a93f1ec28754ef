#include "ui/about_box.h"

#include "build_info.h"
#include "ui/accessibility/window_accessible.h"
#include "ui/window/fixed_size_title_bar.h"
#include "ui/window/form_fonts.h"
#include "ui/window/screen.h"
#include "ui_about_box.h"
#include "widgets/enter_presses_button.h"

namespace ui {
namespace {

// What the form cannot hold: the window's buttons, fractional point sizes,
// colours given by their role, the Close button's Enter key and the build's
// version.
void FinishForm(QWidget& box, Ui::Form2& form) {
    UseFixedSizeTitleBar(box);

    for (QLabel* makerLine : {form.Label5, form.Label6, form.Label7, form.Label8})
        SetPointSize(*makerLine, 8.25);
    SetPointSize(*form.Label4, 9.75);
    form.Label4->adjustSize(); // the heading takes the size of its one line

    // The etched separator: a dark line over a line in the window background
    // colour (white in the standard palettes).
    form.Line1->setBackgroundRole(QPalette::WindowText);
    form.Line2->setBackgroundRole(QPalette::Base);

    widgets::PressOnEnterWhenFocused(*form.Command1);

    form.Label2->setText(form.Label2->text().arg(QLatin1String(build_info::Version)));
}

} // namespace

AboutBox::AboutBox() {
    // Its controls overlap, each lower one in front; it is read as it is seen.
    AnnounceAsWindow(*this, QAccessible::Dialog, ReadingOrder::TopToBottom);
    Ui::Form2 form;
    form.setupUi(this);
    FinishForm(*this, form);

    connect(form.Command1, &QPushButton::clicked, this, &QWidget::close);

    // Before it is first shown, as each time it is built anew.
    CentreOnScreen(*this);
    form.Command1->setFocus(Qt::OtherFocusReason);
}

} // namespace ui

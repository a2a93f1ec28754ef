#include "ui/calculator_window.h"

#include "calc/backlash.h"
#include "platform/program.h"
#include "ui/accessibility/announcer.h"
#include "ui/window/display_text.h"
#include "ui/window/fixed_size_title_bar.h"
#include "ui/window/light_colours.h"
#include "ui/window/pictures.h"
#include "ui/window/screen.h"
#include "ui_calculator_window.h"
#include "widgets/calculator_style.h"
#include "widgets/enter_presses_button.h"
#include "widgets/option_group_keys.h"

#include <QCloseEvent>
#include <QMenuBar>

namespace ui {
namespace {

void ShowLine(widgets::ResultLine* line, const std::optional<std::string>& text) {
    if (text)
        line->setFittedText(DisplayText(*text));
}

} // namespace

CalculatorWindow::CalculatorWindow(calc::BacklashCalculation& calculation,
                                   platform::Program& program)
    : calculation_(calculation)
    , program_(program)
    , form_(std::make_unique<Ui::Form1>()) {
    form_->setupUi(this);
    FinishForm();
    ConnectHandlers();
    resultAnnouncer_ = new Announcer(*form_->Frame5);

    // The client area keeps its laid-out size; the menu bar sits above it.
    resize(form_->client->width(), form_->client->height() + menuBar()->sizeHint().height());
    CentreOnScreen(*this);
    form_->Text1->setFocus(Qt::OtherFocusReason);
}

CalculatorWindow::~CalculatorWindow() = default;

// What a form cannot say: the window's buttons and icon, how the buttons take
// Enter, the look of the frames and options, and the light colours the
// result lines' blues need behind them.
void CalculatorWindow::FinishForm() {
    UseFixedSizeTitleBar(*this);
    UseLegibleColours(*this);
    setWindowIcon(LoadIcon(QStringLiteral(":/icons/skarvel.png")));

    for (QPushButton* button : {form_->Command1, form_->Command2, form_->Command3})
        widgets::PressOnEnterWhenFocused(*button);
    auto* deflectionUnitKeys =
        new widgets::OptionGroupKeys({form_->Option1, form_->Option2, form_->Option3});
    deflectionUnitKeys->setParent(this);
    auto* distanceUnitKeys =
        new widgets::OptionGroupKeys({form_->Option4, form_->Option5, form_->Option6});
    distanceUnitKeys->setParent(this);

    // Created after the controls, so it outlives them as the window's child.
    auto* style = new widgets::CalculatorStyle;
    style->setParent(this);
    for (QWidget* control : std::initializer_list<QWidget*>{
             form_->Frame1, form_->Frame2, form_->Frame3, form_->Frame4, form_->Frame5,
             form_->Option1, form_->Option2, form_->Option3, form_->Option4, form_->Option5,
             form_->Option6})
        control->setStyle(style);
}

void CalculatorWindow::ConnectHandlers() {
    const auto onSelected = [](QRadioButton* option, auto handler) {
        connect(option, &QRadioButton::toggled, option, [handler](bool selected) {
            if (selected)
                handler();
        });
    };
    onSelected(form_->Option1, [this] { calculation_.SetDeflectionUnit(calc::Inches); });
    onSelected(form_->Option2, [this] { calculation_.SetDeflectionUnit(calc::Centimetres); });
    onSelected(form_->Option3, [this] { calculation_.SetDeflectionUnit(calc::Millimetres); });
    onSelected(form_->Option4, [this] { calculation_.SetDistanceUnit(calc::Inches); });
    onSelected(form_->Option5, [this] { calculation_.SetDistanceUnit(calc::Centimetres); });
    onSelected(form_->Option6, [this] { calculation_.SetDistanceUnit(calc::Millimetres); });

    connect(form_->Command1, &QPushButton::clicked, this, &CalculatorWindow::OnCalculate);
    connect(form_->Command2, &QPushButton::clicked, this, &CalculatorWindow::OnClear);
    connect(form_->Command3, &QPushButton::clicked, this, [this] { program_.End(); });
    connect(form_->mnuexit, &QAction::triggered, this, [this] { program_.End(); });
    connect(form_->mnucontents, &QAction::triggered, this,
            &CalculatorWindow::helpContentsRequested);
    connect(form_->mnuabout, &QAction::triggered, this, &CalculatorWindow::aboutRequested);
}

void CalculatorWindow::OnCalculate() {
    const QByteArray deflection = form_->Text1->text().toUtf8();
    const QByteArray distance = form_->Text2->text().toUtf8();
    const calc::ResultLines result = calculation_.Calculate(
        std::string_view(deflection.constData(), static_cast<std::size_t>(deflection.size())),
        std::string_view(distance.constData(), static_cast<std::size_t>(distance.size())));
    ShowLine(form_->Label1, result.lines[0]);
    ShowLine(form_->Label2, result.lines[1]);
    ShowLine(form_->Label3, result.lines[2]);

    QStringList shown;
    for (const std::optional<std::string>& line : result.lines) {
        if (line && !line->empty())
            shown << DisplayText(*line);
    }
    resultAnnouncer_->Announce(shown.join(QLatin1Char('\n')));
}

void CalculatorWindow::OnClear() {
    // setText, unlike clear(), also forgets what the entries could undo: a
    // cleared reading cannot come back, and nothing pasted is kept.
    form_->Text1->setText(QString());
    form_->Text2->setText(QString());
    for (widgets::ResultLine* line : {form_->Label1, form_->Label2, form_->Label3})
        line->setFittedText(QString());
    calculation_.Clear();
}

void CalculatorWindow::closeEvent(QCloseEvent* event) {
    // Closing the calculator from its title bar ends the program like Close,
    // so no help window or About box is left behind without it.
    event->accept();
    program_.End();
}

} // namespace ui

#include "ui/calculator_window.h"

#include "calc/backlash.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/pictures.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

namespace ui {
namespace {

constexpr int ClientWidthTwips = 7365;
constexpr int ClientHeightTwips = 5640;

const QColor FirstLineColour(0, 0, 255);
const QColor SecondLineColour(0, 0, 192);
const QColor ThirdLineColour(0, 0, 128);

template <class Control>
Control* Make(QWidget* parent, const char* objectName, int left, int top, int width, int height) {
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(objectName));
    platform::PlaceTwips(*control, left, top, width, height);
    return control;
}

QGroupBox* MakeFrame(QWidget* parent, const char* objectName, const char* caption, int left,
                     int top, int width, int height) {
    auto* frame = Make<QGroupBox>(parent, objectName, left, top, width, height);
    frame->setTitle(QString::fromLatin1(caption));
    return frame;
}

QRadioButton* MakeOption(QGroupBox* frame, const char* objectName, const char* caption, int top,
                         int width, int height) {
    auto* option = Make<QRadioButton>(frame, objectName, 120, top, width, height);
    option->setText(QString::fromLatin1(caption));
    return option;
}

QLineEdit* MakeEntry(QGroupBox* frame, const char* objectName) {
    auto* entry = Make<QLineEdit>(frame, objectName, 360, 360, 1815, 375);
    entry->setFont(platform::SansSerif(12));
    // Qt caps a line edit at 32767 characters; the entries take any text.
    entry->setMaxLength(std::numeric_limits<int>::max());
    return entry;
}

QPushButton* MakeButton(QWidget* parent, const char* objectName, const char* caption, int top) {
    auto* button = Make<QPushButton>(parent, objectName, 5400, top, 1575, 495);
    button->setText(QString::fromLatin1(caption));
    platform::PressOnEnterWhenFocused(*button);
    return button;
}

QLabel* MakeResultLine(QGroupBox* frame, const char* objectName, int top, int height,
                       const QColor& colour) {
    auto* label = Make<QLabel>(frame, objectName, 120, top, 6615, height);
    label->setFont(platform::SansSerif(18, true));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    platform::SetTextColour(*label, colour);
    return label;
}

void ShowLine(QLabel* label, const std::optional<std::string>& line) {
    if (line)
        platform::ShowNamedLabelText(*label, platform::DisplayText(*line));
}

} // namespace

CalculatorWindow::CalculatorWindow(calc::BacklashCalculation& calculation)
    : calculation_(calculation) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Halvorne, LLC"));
    // The About box has the same title: the description tells them apart.
    setAccessibleDescription(
        QStringLiteral("Skarvel Calculator: turns a dial indicator reading into arc minutes"));
    setWindowIcon(platform::LoadIcon(QStringLiteral(":/icons/skarvel.png")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(platform::Pixels(ClientWidthTwips), platform::Pixels(ClientHeightTwips));
    setCentralWidget(client);

    BuildMenus();
    BuildControls(*client);
    SetTabOrder();
    ConnectHandlers();

    // The client area keeps its laid-out size; the menu bar sits above it.
    resize(client->width(), client->height() + menuBar()->sizeHint().height());
    platform::CentreOnScreen(*this);
    Text1->setFocus(Qt::OtherFocusReason);
}

void CalculatorWindow::BuildMenus() {
    QMenu* mnufile = menuBar()->addMenu(QStringLiteral("&file"));
    mnufile->setObjectName(QStringLiteral("mnufile"));
    mnuexit = mnufile->addAction(QStringLiteral("&exit"));
    mnuexit->setObjectName(QStringLiteral("mnuexit"));

    QMenu* mnuhelp = menuBar()->addMenu(QStringLiteral("&help"));
    mnuhelp->setObjectName(QStringLiteral("mnuhelp"));
    mnucontents = mnuhelp->addAction(QStringLiteral("&contents"));
    mnucontents->setObjectName(QStringLiteral("mnucontents"));
    mnulinecont = mnuhelp->addSeparator();
    mnulinecont->setObjectName(QStringLiteral("mnulinecont"));
    mnuabout = mnuhelp->addAction(QStringLiteral("&about"));
    mnuabout->setObjectName(QStringLiteral("mnuabout"));
}

void CalculatorWindow::BuildControls(QWidget& client) {
    // Created back to front: a later sibling lies in front of an earlier one.
    Label4 = Make<QLabel>(&client, "Label4", 0, 0, 7695, 615);
    Label4->setText(QStringLiteral("Skarvel Calculator"));
    Label4->setFont(platform::SansSerif(18, true));
    Label4->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Frame1 = MakeFrame(&client, "Frame1", "ENTER DEFLECTION AMOUNT", 240, 600, 2655, 1095);
    Text1 = MakeEntry(Frame1, "Text1");
    Text1->setAccessibleName(QStringLiteral("Deflection amount"));
    Text1->setAccessibleDescription(QStringLiteral("What the dial indicator shows"));

    Frame2 = MakeFrame(&client, "Frame2", "MEASURMENT TYPE", 2880, 600, 1935, 1095);
    Option1 = MakeOption(Frame2, "Option1", "Inches", 240, 975, 255);
    Option2 = MakeOption(Frame2, "Option2", "Centimeters", 480, 1215, 255);
    Option3 = MakeOption(Frame2, "Option3", "Millimeters", 720, 1095, 255);
    // Both unit groups carry the same caption; their names say which value
    // each one measures.
    Frame2->setAccessibleName(QStringLiteral("Deflection measurement type"));
    Option1->setAccessibleName(QStringLiteral("Deflection in inches"));
    Option2->setAccessibleName(QStringLiteral("Deflection in centimeters"));
    Option3->setAccessibleName(QStringLiteral("Deflection in millimeters"));

    Frame3 = MakeFrame(&client, "Frame3", "ENTER DISTANCE AMOUNT", 240, 1920, 2655, 1095);
    Text2 = MakeEntry(Frame3, "Text2");
    Text2->setAccessibleName(QStringLiteral("Distance amount"));
    Text2->setAccessibleDescription(
        QStringLiteral("From the centre of the drive to the pointer of the dial indicator"));

    Frame4 = MakeFrame(&client, "Frame4", "MEASURMENT TYPE", 2880, 1920, 1935, 1095);
    Option4 = MakeOption(Frame4, "Option4", "Inches", 240, 975, 255);
    Option5 = MakeOption(Frame4, "Option5", "Centimeters", 480, 1335, 195);
    Option6 = MakeOption(Frame4, "Option6", "Millimeters", 720, 1095, 195);
    Frame4->setAccessibleName(QStringLiteral("Distance measurement type"));
    Option4->setAccessibleName(QStringLiteral("Distance in inches"));
    Option5->setAccessibleName(QStringLiteral("Distance in centimeters"));
    Option6->setAccessibleName(QStringLiteral("Distance in millimeters"));

    Command1 = MakeButton(&client, "Command1", "&Calculate", 720);
    Command2 = MakeButton(&client, "Command2", "&Clear", 1560);
    Command3 = MakeButton(&client, "Command3", "&Close", 2400);
    Command3->setAccessibleDescription(QStringLiteral("Ends the program"));

    Frame5 = MakeFrame(&client, "Frame5", "", 240, 3120, 6855, 2295);
    // Label5 is the frame's visible title; the frame itself has no caption.
    Frame5->setAccessibleName(QStringLiteral("Calculation result"));
    Label5 = Make<QLabel>(Frame5, "Label5", 2640, 0, 1815, 255);
    Label5->setText(QStringLiteral("CALCULATION RESULT"));
    platform::MakeOpaque(*Label5);
    Label1 = MakeResultLine(Frame5, "Label1", 240, 615, FirstLineColour);
    Label2 = MakeResultLine(Frame5, "Label2", 960, 495, SecondLineColour);
    Label3 = MakeResultLine(Frame5, "Label3", 1440, 615, ThirdLineColour);
    Label1->setAccessibleName(QStringLiteral("Calculation result line 1"));
    Label2->setAccessibleName(QStringLiteral("Calculation result line 2"));
    Label3->setAccessibleName(QStringLiteral("Calculation result line 3"));
}

void CalculatorWindow::SetTabOrder() {
    const QWidget* order[] = {Text1,   Option1, Option2,  Option3,  Text2,   Option4,
                              Option5, Option6, Command1, Command2, Command3};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
}

void CalculatorWindow::ConnectHandlers() {
    const auto onSelected = [](QRadioButton* option, auto handler) {
        connect(option, &QRadioButton::toggled, option, [handler](bool selected) {
            if (selected)
                handler();
        });
    };
    onSelected(Option1, [this] { calculation_.SetDeflectionUnit(calc::Inches); });
    onSelected(Option2, [this] { calculation_.SetDeflectionUnit(calc::Centimetres); });
    onSelected(Option3, [this] { calculation_.SetDeflectionUnit(calc::Millimetres); });
    onSelected(Option4, [this] { calculation_.SetDistanceUnit(calc::Inches); });
    onSelected(Option5, [this] { calculation_.SetDistanceUnit(calc::Centimetres); });
    onSelected(Option6, [this] { calculation_.SetDistanceUnit(calc::Millimetres); });

    connect(Command1, &QPushButton::clicked, this, &CalculatorWindow::OnCalculate);
    connect(Command2, &QPushButton::clicked, this, &CalculatorWindow::OnClear);
    connect(Command3, &QPushButton::clicked, this, [] { platform::EndProgram(); });
    connect(mnuexit, &QAction::triggered, this, [] { platform::EndProgram(); });
    connect(mnucontents, &QAction::triggered, this, &CalculatorWindow::helpContentsRequested);
    connect(mnuabout, &QAction::triggered, this, &CalculatorWindow::aboutRequested);
}

void CalculatorWindow::OnCalculate() {
    const QByteArray deflection = Text1->text().toUtf8();
    const QByteArray distance = Text2->text().toUtf8();
    const calc::ResultLines result = calculation_.Calculate(
        std::string_view(deflection.constData(), static_cast<std::size_t>(deflection.size())),
        std::string_view(distance.constData(), static_cast<std::size_t>(distance.size())));
    ShowLine(Label1, result.lines[0]);
    ShowLine(Label2, result.lines[1]);
    ShowLine(Label3, result.lines[2]);
}

void CalculatorWindow::OnClear() {
    Text1->clear();
    Text2->clear();
    for (QLabel* line : {Label1, Label2, Label3})
        platform::ShowNamedLabelText(*line, QString());
    calculation_.Clear();
}

void CalculatorWindow::closeEvent(QCloseEvent* event) {
    // Closing the calculator from its title bar ends the program like Close,
    // so no help window or About box is left behind without it.
    event->accept();
    platform::EndProgram();
}

} // namespace ui

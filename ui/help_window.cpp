#include "ui/help_window.h"

#include "help/figures.h"
#include "help/topics.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/pictures.h"
#include "platform/screen.h"
#include "platform/twips.h"
#include "ui/help_printing.h"

#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

namespace ui {
namespace {

constexpr int ClientWidthTwips = 7320;
constexpr int ClientHeightTwips = 7290;

const QColor ListBackground(224, 224, 224);

struct ImageSlot {
    int left;
    int top;
};

// Where each figure's picture slot lies, in twips; the slot takes the
// figure's own size.
constexpr std::array<ImageSlot, 7> ImageSlots{{
    {3480, 3600},
    {3000, 3360},
    {3240, 3240},
    {3960, 3960},
    {3600, 3240},
    {3600, 3240},
    {2880, 3720},
}};

// What each figure shows, for those who cannot see it.
constexpr std::array<const char*, 7> FigureNames{{
    "Figure 1: the robot set upright, drawn and photographed",
    "Figure 2: a dial indicator on a stand touching the casting near the drive",
    "Figure 3: where the deflection is read and the distance is measured on the drive",
    "Figure 4: the measurement type group with Inches, Centimeters and Millimeters",
    "Figure 5: the deflection and distance entries",
    "Figure 6: the Calculate, Clear and Close buttons",
    "Figure 7: a calculation result, 0.03 arc min, The Drive is Good",
}};

QPushButton* MakeButton(QWidget* parent, const char* objectName, const char* caption, int left) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(objectName));
    platform::PlaceTwips(*button, left, 6480, 1335, 375);
    platform::PressOnEnterWhenFocused(*button);
    return button;
}

} // namespace

HelpWindow::HelpWindow() {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("SKARVEL HELP FILE"));
    setWindowFlags(Qt::Window);
    resize(platform::Pixels(ClientWidthTwips), platform::Pixels(ClientHeightTwips));
    BuildControls();

    // Load steps.
    platform::CentreOnScreen(*this);
    for (const std::string_view entry : help::ListEntries())
        List1->addItem(platform::DisplayText(entry));
    ShowPage(help::InitialPage());

    connect(List1, &QListWidget::itemSelectionChanged, this, &HelpWindow::OnTopicChosen);
    connect(Command2, &QPushButton::clicked, this, &HelpWindow::OnPrint);
    connect(Command1, &QPushButton::clicked, this, &QWidget::hide);
    List1->setFocus(Qt::OtherFocusReason);
}

void HelpWindow::BuildControls() {
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    platform::PlaceTwips(*List1, 480, 960, 2295, 5130);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setSortingEnabled(false);
    QPalette listPalette = List1->palette();
    listPalette.setColor(QPalette::Base, ListBackground);
    List1->setPalette(listPalette);
    List1->setAccessibleName(QStringLiteral("Help topics"));

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    platform::PlaceTwips(*Label2, 2880, 480, 3975, 495);
    Label2->setFont(platform::SansSerif(8.25, true));
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->setWordWrap(true);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setForegroundRole(QPalette::Highlight);
    platform::MakeOpaque(*Label2);
    Label2->setAccessibleName(QStringLiteral("Help topic title"));

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    platform::PlaceTwips(*Label3, 2880, 1080, 4095, 2295);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label3->setWordWrap(true);
    Label3->setTextFormat(Qt::PlainText);
    platform::MakeOpaque(*Label3);
    Label3->setAccessibleName(QStringLiteral("Help text"));

    for (const help::Figure& figure : help::FigureCatalogue()) {
        const auto index = static_cast<std::size_t>(figure.number - 1);
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image%1").arg(figure.number));
        image->setGeometry(platform::Pixels(ImageSlots[index].left),
                           platform::Pixels(ImageSlots[index].top), figure.width, figure.height);
        image->setPixmap(platform::LoadPicture(
            QString::fromLatin1(figure.resource.data(),
                                static_cast<qsizetype>(figure.resource.size())),
            devicePixelRatioF()));
        image->setScaledContents(false);
        image->setAccessibleName(QString::fromLatin1(FigureNames[index]));
        Images[index] = image;
    }

    Command2 = MakeButton(this, "Command2", "print", 3600);
    Command1 = MakeButton(this, "Command1", "close", 5280);
    Command2->setAccessibleDescription(QStringLiteral("Prints this help page"));
    Command1->setAccessibleDescription(QStringLiteral("Hides the help window"));

    setTabOrder(List1, Command2);
    setTabOrder(Command2, Command1);
}

void HelpWindow::OnTopicChosen() {
    const QList<QListWidgetItem*> selected = List1->selectedItems();
    const int position = selected.isEmpty() ? -1 : List1->row(selected.front());
    ShowPage(help::SelectTopic(page_, static_cast<std::int16_t>(position)));
}

void HelpWindow::ShowPage(const help::HelpPage& page) {
    page_ = page;
    platform::ShowNamedLabelText(*Label2, platform::DisplayText(page.Title));
    platform::ShowNamedLabelText(*Label3, platform::DisplayText(page.Body));
    for (std::size_t i = 0; i < Images.size(); ++i)
        Images[i]->setVisible(page.FigureShown[i]);
}

void HelpWindow::OnPrint() {
    PrintHelpWindow(*this, *Command2, *Command1, *List1);
}

} // namespace ui

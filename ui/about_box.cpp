#include "ui/about_box.h"

#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/screen.h"
#include "platform/twips.h"

#include <QLabel>
#include <QPushButton>

namespace ui {
namespace {

constexpr int ClientWidthTwips = 4455;
constexpr int ClientHeightTwips = 4425;

// The maker's contact block.
constexpr const char* MakerPostalBox = "P.O. Box 1024";
constexpr const char* MakerCityLine = "Springfield, OH 45501";
constexpr const char* MakerEmail = "info@halvorne.example";

QLabel* MakeLabel(QWidget* parent, const char* objectName, const char* text, int left, int top,
                  int width, int height) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(objectName));
    platform::PlaceTwips(*label, left, top, width, height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    platform::MakeOpaque(*label);
    return label;
}

QLabel* MakeMakerLine(QWidget* parent, const char* objectName, const char* text, int left, int top,
                      int width, int height, Qt::Alignment alignment) {
    QLabel* label = MakeLabel(parent, objectName, text, left, top, width, height);
    label->setFont(platform::SansSerif(8.25, true));
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

// A one-pixel horizontal line between two points given in twips.
QWidget* MakeLine(QWidget* parent, const char* objectName, int x1, int x2, int y,
                  QPalette::ColorRole colour) {
    auto* line = new QWidget(parent);
    line->setObjectName(QString::fromLatin1(objectName));
    line->setGeometry(platform::Pixels(x1), platform::Pixels(y),
                      platform::Pixels(x2) - platform::Pixels(x1) + 1, 1);
    line->setAutoFillBackground(true);
    line->setBackgroundRole(colour);
    return line;
}

} // namespace

AboutBox::AboutBox() {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Halvorne, LLC"));
    // The calculator window has the same title: the description tells them apart.
    setAccessibleDescription(QStringLiteral("About Skarvel Calculator"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(platform::Pixels(ClientWidthTwips), platform::Pixels(ClientHeightTwips));

    // Created back to front: a later sibling lies in front of an earlier one.
    // The etched separator: a dark line over a line in the window
    // background colour (white in the standard palettes).
    MakeLine(this, "Line1", -120, 4920, 2870, QPalette::WindowText);
    MakeLine(this, "Line2", -120, 4560, 2880, QPalette::Base);

    MakeLabel(this, "Label1", "Application Title: Skarvel Calculator.", 120, 240, 3495, 375);
    MakeLabel(this, "Label2", "Version number: 1.0", 120, 720, 3735, 255);
    MakeLabel(this, "Label3",
              "App. Decription: This program is used to check the defection (back lash) in an "
              "Harmonic and Rotory Vector drives.",
              120, 1080, 4215, 615);

    QLabel* Label4 = MakeLabel(this, "Label4", "Disclamer...", 120, 3000, 1245, 240);
    Label4->setFont(platform::SansSerif(9.75, true));
    Label4->setWordWrap(false);
    Label4->adjustSize();

    MakeMakerLine(this, "Label5", "Halvorne LLC", 1200, 1800, 2055, 255, Qt::AlignLeft);
    MakeMakerLine(this, "Label6", MakerPostalBox, 960, 2040, 2415, 375, Qt::AlignHCenter);
    MakeMakerLine(this, "Label7", MakerCityLine, 840, 2280, 2655, 255, Qt::AlignHCenter);
    MakeMakerLine(this, "Label8", MakerEmail, 1200, 2520, 2055, 255, Qt::AlignLeft);

    MakeLabel(this, "Label9", "", 120, 3240, 4215, 975);

    auto* Command1 = new QPushButton(QStringLiteral("&Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    platform::PlaceTwips(*Command1, 1560, 3960, 1095, 375);
    platform::PressOnEnterWhenFocused(*Command1);
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);

    platform::CentreOnScreen(*this);
    Command1->setFocus(Qt::OtherFocusReason);
}

} // namespace ui

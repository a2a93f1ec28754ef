#include "tests/support/qt_test_main.h"
#include "tests/support/running_program.h"
#include "tests/support/under_wine.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// WCAG 2 relative luminance of an sRGB colour.
double Luminance(const QColor& colour) {
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

double Contrast(const QColor& one, const QColor& other) {
    const double first = Luminance(one);
    const double second = Luminance(other);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// What a part of a window shows: the colour most of its pixels have (the
// background) and, of all its pixels, the one that stands out most from it
// (the core of a glyph, or of a line).
struct Shown {
    QColor background;
    QColor ink;
    [[nodiscard]] double contrast() const { return Contrast(background, ink); }
};

Shown Read(const QImage& picture, const QRect& inkArea) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    Shown shown{QColor(background), QColor(background)};
    const QRect area = inkArea.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel(image.pixel(x, y));
            if (Contrast(shown.background, pixel) > shown.contrast())
                shown.ink = pixel;
        }
    }
    return shown;
}

// The part of the window's grabbed picture where a control is.
QImage Grabbed(const QWidget& control) {
    QWidget* window = control.window();
    const QImage whole = window->grab().toImage();
    const qreal ratio = whole.devicePixelRatio();
    const QRect place(control.mapTo(window, QPoint(0, 0)), control.size());
    return whole.copy(QRect((place.topLeft().toPointF() * ratio).toPoint(),
                            (place.size().toSizeF() * ratio).toSize()));
}

Shown ReadControl(const QWidget& control) {
    const QImage image = Grabbed(control);
    return Read(image, image.rect());
}

// A part of a control, in the control's own coordinates.
Shown ReadPart(const QWidget& control, const QRect& part) {
    const QImage image = Grabbed(control);
    const qreal ratio = image.devicePixelRatio();
    const QImage cut = image.copy(QRect((part.topLeft().toPointF() * ratio).toPoint(),
                                        (part.size().toSizeF() * ratio).toSize()));
    return Read(cut, cut.rect());
}

// A window of its own, such as an open menu, or a part of it.
Shown ReadWindowPart(QWidget& window, const QRect& part) {
    const QImage image = window.grab(part).toImage();
    return Read(image, image.rect());
}

// WCAG's large text is 18 pt, or 14 pt bold; it needs 3:1, any other text
// 4.5:1.
double LeastContrastFor(const QFont& font) {
    const bool large = font.pointSizeF() >= 18.0 || (font.bold() && font.pointSizeF() >= 14.0);
    return large ? 3.0 : 4.5;
}

// An option's circle against the frame behind the option.
Shown ReadOptionCircle(const QRadioButton& option) {
    QStyleOptionButton style;
    style.initFrom(&option);
    const QRect circle =
        option.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &style, &option);
    const QImage image = Grabbed(option);
    const qreal ratio = image.devicePixelRatio();
    return Read(image, QRect((circle.topLeft().toPointF() * ratio).toPoint(),
                             (circle.size().toSizeF() * ratio).toSize()));
}

QPalette Scheme(const QColor& window, const QColor& text, const QColor& base,
                const QColor& highlight, const QColor& highlightedText) {
    QPalette palette(text, window, window.lighter(130), window.darker(130), window.darker(115),
                     text, text, base, window);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, highlightedText);
    return palette;
}

// The colours Qt's GTK platform theme gives a window with Adwaita's dark
// scheme (GTK_THEME=Adwaita:dark), and the two high-contrast schemes of the common desktops.
QPalette DarkScheme() {
    return Scheme(QColor(50, 50, 50), QColor(238, 238, 238), QColor(36, 36, 36),
                  QColor(48, 140, 198), QColor(255, 255, 255));
}
QPalette HighContrastBlack() {
    return Scheme(Qt::black, Qt::white, Qt::black, QColor(26, 235, 255), Qt::black);
}
QPalette HighContrastWhite() {
    return Scheme(Qt::white, Qt::black, Qt::white, QColor(55, 0, 110), Qt::white);
}
// A light window with dark entries and lists, as some desktop schemes have.
QPalette LightWithDarkEntries() {
    QPalette palette = Scheme(QColor(239, 239, 239), Qt::black, QColor(36, 36, 36),
                              QColor(48, 140, 198), Qt::white);
    palette.setColor(QPalette::Text, QColor(238, 238, 238));
    return palette;
}

// Dark: the text lighter than the window behind it.
bool IsDarkScheme(const QPalette& palette) {
    return palette.color(QPalette::WindowText).lightness() >
           palette.color(QPalette::Window).lightness();
}

enum class SchemeSet { BeforeTheWindowsOpen, WhileTheyAreOpen };

} // namespace

Q_DECLARE_METATYPE(SchemeSet)

// Each text keeps its contrast on every colour scheme: at least 4.5:1, and
// 3:1 for large text (the 18 pt bold lines and heading), measured on the
// grabbed window with WCAG's luminance. That holds for the highlight too:
// the help title drawn in it, and the white text of a chosen topic or of a
// highlighted menu entry on it.
// The desktop's own scheme is whatever the test starts with: Qt's default
// here, GTK's Adwaita, light or dark, under colour-schemes-gtk.sh.
class ColourSchemesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { desktop_ = QApplication::palette(); }
    void init() { program_ = std::make_unique<RunningProgram>(); }
    void cleanup() {
        program_.reset();
        QApplication::setPalette(desktop_);
    }

    void onTheDefaultPaletteEveryColourIsAsLaidOut();
    void everyTextStaysLegible_data();
    void everyTextStaysLegible();

private:
    QWidget* OpenHelp() {
        program_->Calculator().findChild<QAction*>(QStringLiteral("mnucontents"))->trigger();
        return program_->Windows().Help().Loaded();
    }
    // The three result lines all show text: an error, at start.
    void FillResultLines() {
        QTest::mouseClick(FindControl<QPushButton>(&program_->Calculator(), "Command1"),
                          Qt::LeftButton);
        QCOMPARE(FindControl<QLabel>(&program_->Calculator(), "Label3")->text(),
                 QStringLiteral("CLICK CLEAR TO CONTINUE"));
    }
    template <class T = QWidget> T* Calculator(const char* name) {
        return FindControl<T>(&program_->Calculator(), QString::fromLatin1(name));
    }

    QPalette desktop_;
    std::unique_ptr<RunningProgram> program_;
};

void ColourSchemesTest::onTheDefaultPaletteEveryColourIsAsLaidOut() {
    const QColor window = desktop_.color(QPalette::Window);
    FillResultLines();
    const struct {
        const char* line;
        QColor colour;
    } lines[] = {{"Label1", QColor(0, 0, 255)},
                 {"Label2", QColor(0, 0, 192)},
                 {"Label3", QColor(0, 0, 128)}};
    for (const auto& line : lines) {
        const Shown shown = ReadControl(*Calculator(line.line));
        QCOMPARE(shown.background, window);
        QCOMPARE(shown.ink, line.colour);
    }

    QWidget* help = OpenHelp();
    const Shown list = ReadControl(*FindControl<QListWidget>(help, "List1")->viewport());
    QCOMPARE(list.background, QColor(224, 224, 224));
    QCOMPARE(list.ink, QColor(Qt::black));

    // The windows differ from the desktop only in the highlight, in each
    // colour group: Windows greys the highlight of a window that is not
    // active. The highlight keeps the desktop's hue and is no darker than the
    // title and the highlighted text need: where it was darkened, a shade
    // lighter would not do.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor highlight = help->palette().color(group, QPalette::Highlight);
        for (QWidget* form : {static_cast<QWidget*>(&program_->Calculator()), help}) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto colourRole = static_cast<QPalette::ColorRole>(role);
                if (colourRole != QPalette::Highlight)
                    QCOMPARE(form->palette().color(group, colourRole),
                             desktop_.color(group, colourRole));
            }
            QCOMPARE(form->palette().color(group, QPalette::Highlight), highlight);
        }
        const QColor desktopHighlight = desktop_.color(group, QPalette::Highlight);
        const QColor groupWindow = desktop_.color(group, QPalette::Window);
        const QColor highlightedText = desktop_.color(group, QPalette::HighlightedText);
        const auto readsAsHighlight = [&](const QColor& colour) {
            return Contrast(colour, groupWindow) >= 4.5 &&
                   (Contrast(colour, highlightedText) >= 4.5 ||
                    Luminance(highlightedText) < Luminance(desktopHighlight));
        };
        QVERIFY(std::abs(highlight.hsvHue() - desktopHighlight.hsvHue()) <= 2);
        QVERIFY2(readsAsHighlight(highlight), qPrintable(highlight.name()));
        if (highlight != desktopHighlight)
            QVERIFY2(!readsAsHighlight(highlight.lighter(102)), qPrintable(highlight.name()));
    }
    const Shown title = ReadControl(*FindControl<QLabel>(help, "Label2"));
    QCOMPARE(title.background, window);
    QCOMPARE(title.ink, help->palette().color(QPalette::Active, QPalette::Highlight));
}

void ColourSchemesTest::everyTextStaysLegible_data() {
    QTest::addColumn<QPalette>("scheme");
    QTest::addColumn<SchemeSet>("when");
    const struct {
        const char* name;
        QPalette palette;
    } schemes[] = {{"desktop's own", QApplication::palette()},
                   {"dark", DarkScheme()},
                   {"high contrast black", HighContrastBlack()},
                   {"high contrast white", HighContrastWhite()},
                   {"light with dark entries", LightWithDarkEntries()}};
    for (const auto& scheme : schemes) {
        QTest::addRow("%s, set before the windows open", scheme.name)
            << scheme.palette << SchemeSet::BeforeTheWindowsOpen;
        QTest::addRow("%s, set while they are open", scheme.name)
            << scheme.palette << SchemeSet::WhileTheyAreOpen;
    }
}

void ColourSchemesTest::everyTextStaysLegible() {
    QFETCH(QPalette, scheme);
    QFETCH(SchemeSet, when);

    // The circle of an unchosen option stands out from its frame at least as
    // much as it does on the default palette.
    const double circleOnDefault =
        ReadOptionCircle(*Calculator<QRadioButton>("Option1")).contrast();

    if (when == SchemeSet::BeforeTheWindowsOpen) {
        QApplication::setPalette(scheme);
        program_ = std::make_unique<RunningProgram>();
    }
    FillResultLines();
    QWidget* help = OpenHelp();
    if (when == SchemeSet::WhileTheyAreOpen) {
        QApplication::setPalette(scheme);
        // Qt hands the new palette to the open windows through posted events.
        QCoreApplication::processEvents();
    }

    // On a dark scheme the windows keep the light colours they are laid out
    // in: Qt's own light grey behind the result lines.
    if (IsDarkScheme(scheme)) {
        QCOMPARE(ReadControl(*Calculator("Label1")).background, QColor(239, 239, 239));
        QCOMPARE(ReadControl(*FindControl(help, "Label3")).background, QColor(239, 239, 239));
    }

    auto* list = FindControl<QListWidget>(help, "List1");
    const struct {
        const char* name;
        QWidget* control;
    } texts[] = {
        {"result line 1", Calculator("Label1")},      {"result line 2", Calculator("Label2")},
        {"result line 3", Calculator("Label3")},      {"calculator heading", Calculator("Label4")},
        {"result frame title", Calculator("Label5")}, {"topic list", list->viewport()},
        {"help title", FindControl(help, "Label2")},  {"help text", FindControl(help, "Label3")},
    };
    QByteArrayList illegible;
    const auto check = [&](const char* name, const Shown& shown, double least) {
        qInfo("%s: %s on %s, %.2f:1 (needs %.1f:1)", name, qPrintable(shown.ink.name()),
              qPrintable(shown.background.name()), shown.contrast(), least);
        if (shown.contrast() < least)
            illegible.append(name);
    };
    for (const auto& text : texts)
        check(text.name, ReadControl(*text.control), LeastContrastFor(text.control->font()));

    // A chosen topic, in the list with the focus and without it; the row
    // without the list's focus frame, which is drawn in the list's text
    // colour at the sides.
    list->setFocus(Qt::OtherFocusReason);
    list->setCurrentRow(3);
    QVERIFY(list->currentItem()->isSelected());
    const QRect row = list->visualItemRect(list->currentItem()).adjusted(4, 0, -4, 0);
    check("chosen topic", ReadPart(*list->viewport(), row), LeastContrastFor(list->font()));
    FindControl<QPushButton>(help, "Command1")->setFocus(Qt::OtherFocusReason);
    check("chosen topic, list without focus", ReadPart(*list->viewport(), row),
          LeastContrastFor(list->font()));
    QVERIFY2(illegible.isEmpty(), illegible.join(", ").constData());

    // The menus and the option circles are drawn by the desktop's style:
    // on Windows, by its visual style through uxtheme.
    if (RunningUnderWine())
        QSKIP("Wine draws the visual style with its own theme, light.msstyles, in place of "
              "Windows' (its menu bar title, menu entry and option circle are its own colours)");

    // The help menu open on the calculator, its first entry highlighted.
    auto* menuBar = program_->Calculator().findChild<QMenuBar*>();
    auto* helpMenu = program_->Calculator().findChild<QMenu*>(QStringLiteral("mnuhelp"));
    auto* contents = program_->Calculator().findChild<QAction*>(QStringLiteral("mnucontents"));
    menuBar->setActiveAction(helpMenu->menuAction());
    QTRY_VERIFY(helpMenu->isVisible());
    helpMenu->setActiveAction(contents);
    check("menu entry", ReadWindowPart(*helpMenu, helpMenu->actionGeometry(contents)),
          LeastContrastFor(helpMenu->font()));
    check("menu bar title", ReadPart(*menuBar, menuBar->actionGeometry(helpMenu->menuAction())),
          LeastContrastFor(menuBar->font()));
    helpMenu->close();

    for (const char* option : {"Option1", "Option4"}) {
        const Shown circle = ReadOptionCircle(*Calculator<QRadioButton>(option));
        qInfo("%s circle: %s on %s, %.2f:1", option, qPrintable(circle.ink.name()),
              qPrintable(circle.background.name()), circle.contrast());
        QVERIFY2(circle.contrast() >= circleOnDefault - 0.01, option);
    }
    QVERIFY2(illegible.isEmpty(), illegible.join(", ").constData());
}

SKARVEL_WINDOW_TEST_MAIN(ColourSchemesTest)
#include "colour_schemes_test.moc"

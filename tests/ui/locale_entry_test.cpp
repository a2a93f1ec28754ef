/*
 * Checks that the calculator window reads a typed deflection and a pasted distance by the number
 * symbols of a chosen locale. Each row builds a BacklashCalculation from that locale's symbols and
 * shows a CalculatorWindow over a CountingProgram. It types into Text1, pastes into Text2 through
 * the clipboard, picks two options and presses Command1, then compares Label1's text. That text is
 * either a result or the mismatch message. Cleanup clears the clipboard so no paste carries into
 * the next row.
 */
#include "app/number_symbols.h"
#include "calc/backlash.h"
#include "tests/support/fake_adapters.h"
#include "tests/support/qt_test_main.h"
#include "ui/calculator_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// The entries read as the user's locale writes numbers: the locale's symbols
// as Qt knows them, through the window, the deflection typed and the distance
// pasted as from a spreadsheet cell or another program.
class LocaleEntryTest : public QObject {
    Q_OBJECT

private slots:
    void readsAsTheLocaleWritesOrMismatches_data();
    void readsAsTheLocaleWritesOrMismatches();
    void cleanup() { QGuiApplication::clipboard()->clear(); }
};

void LocaleEntryTest::readsAsTheLocaleWritesOrMismatches_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typedDeflection");
    QTest::addColumn<QString>("pastedDistance");
    QTest::addColumn<QString>("firstLine");

    // The text Label1 is expected to show when an entry does not read as a number in the locale.
    const QString mismatch = QStringLiteral("Type mismatch");
    const QString noBreak(QChar(0x00A0));
    const QString narrowNoBreak(QChar(0x202F));
    const QString minus(QChar(0x2212));

    // 0.01 over a distance of 100 gives 0.34; ten times the distance, as in the en_US point row,
    // gives 0.03.
    QTest::newRow("C point") << "C"
                             << "0.01"
                             << "100"
                             << "0.34 arc min";
    QTest::newRow("C comma") << "C"
                             << "0,01"
                             << "100" << mismatch;
    // A trailing CR LF, as a copied spreadsheet cell brings, is still read.
    QTest::newRow("C cell with line break") << "C"
                                            << "0.01"
                                            << "100\r\n"
                                            << "0.34 arc min";
    QTest::newRow("en_US point") << "en_US"
                                 << "0.01"
                                 << "1000"
                                 << "0.03 arc min";
    // Grouping with en_US's comma gives a mismatch, unlike fr_FR's no-break grouping further down.
    QTest::newRow("en_US comma grouping") << "en_US"
                                          << "0.01"
                                          << "1,000" << mismatch;
    QTest::newRow("en_US no-break grouping") << "en_US"
                                             << "0.01"
                                             << "1" + noBreak + "000" << mismatch;
    // No-break spaces around the number and a trailing newline do not stop it from being read.
    QTest::newRow("en_US no-break spaces around") << "en_US"
                                                  << "0.01" << noBreak + "100" + noBreak + "\n"
                                                  << "0.34 arc min";
    QTest::newRow("de_DE comma") << "de_DE"
                                 << "0,01"
                                 << "100"
                                 << "0.34 arc min";
    QTest::newRow("de_DE point grouping") << "de_DE"
                                          << "0,01"
                                          << "1.000" << mismatch;
    // A point decimal is a mismatch in de_DE, whose decimal separator is the comma.
    QTest::newRow("de_DE point") << "de_DE"
                                 << "0.01"
                                 << "100" << mismatch;
    QTest::newRow("de_DE cell with line break") << "de_DE"
                                                << "0,01"
                                                << "1000\n"
                                                << "0.03 arc min";
    QTest::newRow("fr_FR grouping") << "fr_FR"
                                    << "0,01"
                                    << "1" + narrowNoBreak + "000"
                                    << "0.03 arc min";
    QTest::newRow("fr_FR no-break grouping") << "fr_FR"
                                             << "0,01"
                                             << "1" + noBreak + "000\r\n"
                                             << "0.03 arc min";
    // A plain space between digit groups is a mismatch even in fr_FR.
    QTest::newRow("fr_FR blank grouping") << "fr_FR"
                                          << "0,01"
                                          << "1 000" << mismatch;
    // The minus sign character is read as a negative distance, giving a negative result.
    QTest::newRow("sv_SE grouping and minus sign") << "sv_SE"
                                                   << "0,05" << minus + "100"
                                                   << "-1.72 arc min";
}

void LocaleEntryTest::readsAsTheLocaleWritesOrMismatches() {
    QFETCH(QString, locale);
    QFETCH(QString, typedDeflection);
    QFETCH(QString, pastedDistance);
    QFETCH(QString, firstLine);

    // The calculation takes the given locale's symbols directly, so the test does not depend on
    // the machine's own locale.
    calc::BacklashCalculation calculation(app::NumberSymbolsOf(QLocale(locale)));
    CountingProgram program;
    ui::CalculatorWindow window(calculation, program);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto* deflection = window.findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* distance = window.findChild<QLineEdit*>(QStringLiteral("Text2"));
    QVERIFY(deflection && distance);
    QTest::keyClicks(deflection, typedDeflection);
    QGuiApplication::clipboard()->setText(pastedDistance);
    // The focus arrives as if the user had tabbed in; Ctrl+V then pastes the clipboard text.
    distance->setFocus(Qt::TabFocusReason);
    QTest::keyClick(distance, Qt::Key_V, Qt::ControlModifier);
    // The field must hold exactly the clipboard text, line breaks and special spaces included, so
    // the entry must cope with them when it is read.
    QCOMPARE(distance->text(), pastedDistance);

    // The same two options are chosen on every row, so only the locale and the entries vary.
    for (const char* option : {"Option3", "Option6"})
        QTest::mouseClick(window.findChild<QRadioButton*>(option), Qt::LeftButton);
    // Command1 runs the calculation that fills Label1.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Label1"))->text(), firstLine);
}

SKARVEL_WINDOW_TEST_MAIN(LocaleEntryTest)
#include "locale_entry_test.moc"

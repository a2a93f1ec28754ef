#include "tests/support/qt_test_main.h"
#include "widgets/unbounded_entry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

// Pasting over an entry again and again must not pile up undo history: a
// long paste replaces the text without a history, a short one stays
// undoable as in any entry.
class UnboundedEntryTest : public QObject {
    Q_OBJECT

private slots:
    void pasteKeepsUndoWithinBounds_data();
    void pasteKeepsUndoWithinBounds();
    void contextMenuPasteKeepsUndoWithinBounds();
    void deletingALongSelectionKeepsUndoWithinBounds();
    void cleanup() { QGuiApplication::clipboard()->clear(); }
};

void UnboundedEntryTest::pasteKeepsUndoWithinBounds_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("undoable");

    const QString digits(40'000, QLatin1Char('7'));
    QTest::newRow("short paste at the end") << "0.0" << false << "1"
                                            << "0.01" << true;
    QTest::newRow("short paste over all") << "12" << true << "0.5"
                                          << "0.5" << true;
    QTest::newRow("long paste at the end") << "0." << false << digits << "0." + digits << false;
    QTest::newRow("long paste over all") << "12" << true << digits << digits << false;
    QTest::newRow("short paste over a long text") << digits << true << "3"
                                                  << "3" << false;
}

void UnboundedEntryTest::pasteKeepsUndoWithinBounds() {
    QFETCH(QString, before);
    QFETCH(bool, selectAll);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(bool, undoable);

    widgets::UnboundedEntry entry;
    entry.show();
    QVERIFY(QTest::qWaitForWindowExposed(&entry));
    entry.setText(before);
    QTest::keyClicks(&entry, QStringLiteral("x"));
    QTest::keyClick(&entry, Qt::Key_Backspace);
    QVERIFY(entry.isUndoAvailable());
    if (selectAll)
        QTest::keyClick(&entry, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(&entry, Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(entry.text(), after);
    QCOMPARE(entry.cursorPosition(), after.size());
    QCOMPARE(entry.isUndoAvailable(), undoable);
    if (undoable) {
        QTest::keyClick(&entry, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(entry.text(), before);
    }
}

void UnboundedEntryTest::contextMenuPasteKeepsUndoWithinBounds() {
    widgets::UnboundedEntry entry;
    entry.show();
    QVERIFY(QTest::qWaitForWindowExposed(&entry));
    QTest::keyClicks(&entry, QStringLiteral("12"));
    QVERIFY(entry.isUndoAvailable());
    const QString digits(40'000, QLatin1Char('7'));
    QGuiApplication::clipboard()->setText(digits);

    const QPoint inside = entry.rect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, inside, entry.mapToGlobal(inside));
    QApplication::sendEvent(&entry, &request);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // The menu's items in their standard order: undo, redo, a line, cut,
    // copy, paste.
    const QList<QAction*> items = menu->actions();
    QVERIFY(items.size() > 5);
    items.at(5)->trigger();
    menu->close();

    QCOMPARE(entry.text(), QStringLiteral("12") + digits);
    QTRY_VERIFY(!entry.isUndoAvailable());
}

void UnboundedEntryTest::deletingALongSelectionKeepsUndoWithinBounds() {
    widgets::UnboundedEntry entry;
    entry.show();
    QVERIFY(QTest::qWaitForWindowExposed(&entry));
    entry.setText(QString(40'000, QLatin1Char('7')));
    QTest::keyClick(&entry, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&entry, Qt::Key_Delete);
    QCOMPARE(entry.text(), QString());
    QTRY_VERIFY(!entry.isUndoAvailable());
    QTest::keyClicks(&entry, QStringLiteral("5"));
    QVERIFY(entry.isUndoAvailable());
}

SKARVEL_WINDOW_TEST_MAIN(UnboundedEntryTest)
#include "unbounded_entry_test.moc"

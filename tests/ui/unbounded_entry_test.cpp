#include "tests/support/qt_test_main.h"
#include "widgets/unbounded_entry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QStyleHints>
#include <QTest>

namespace {

// The ways a text can be pasted into an entry.
enum class PastePath { CtrlV, ShiftInsert, ContextMenu, MiddleClick, Drop };

// One more than the most characters an edit may bring in or take out and
// keep the undo history: the longest text that is still a short one.
constexpr int BeyondTheBound = 10'001;

// The context menu's entries in their standard order: undo, redo, a line,
// cut, copy, paste, delete.
QAction* ContextMenuItem(QLineEdit& entry, int index) {
    const QPoint inside = entry.rect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, inside, entry.mapToGlobal(inside));
    QApplication::sendEvent(&entry, &request);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || menu->actions().size() <= index)
        return nullptr;
    return menu->actions().at(index);
}

// Pastes `text` at the end of the entry, where the caret is, as the user
// does by `path`. Says whether the platform has that path.
bool PasteAtTheEnd(QLineEdit& entry, PastePath path, const QString& text) {
    // Right of the text, where a click or a drop lands after its end.
    const QPoint end(entry.width() - 4, entry.height() / 2);
    QClipboard* clipboard = QGuiApplication::clipboard();
    switch (path) {
    case PastePath::CtrlV:
        clipboard->setText(text);
        QTest::keyClick(&entry, Qt::Key_V, Qt::ControlModifier);
        return true;
    case PastePath::ShiftInsert:
        clipboard->setText(text);
        QTest::keyClick(&entry, Qt::Key_Insert, Qt::ShiftModifier);
        return true;
    case PastePath::ContextMenu: {
        clipboard->setText(text);
        QAction* paste = ContextMenuItem(entry, 5);
        if (paste == nullptr)
            return false;
        paste->trigger();
        QApplication::activePopupWidget()->close();
        return true;
    }
    case PastePath::MiddleClick:
        if (!clipboard->supportsSelection())
            return false;
        clipboard->setText(text, QClipboard::Selection);
        QTest::mouseClick(&entry, Qt::MiddleButton, Qt::NoModifier, end);
        return true;
    case PastePath::Drop: {
        // From another program: it enters the entry, then drops.
        QMimeData dragged;
        dragged.setText(text);
        QDragEnterEvent enter(end, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&entry, &enter);
        QDropEvent drop(end, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&entry, &drop);
        return enter.isAccepted() && drop.isAccepted();
    }
    }
    return false;
}

// An edit that runs over the bound forgets the history once it is done: by
// the time the events posted and the timers due so far are handled.
void LetTheEditFinish() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

Q_DECLARE_METATYPE(PastePath)

// Pasting over an entry again and again must not pile up undo history: a
// long paste replaces the text without a history, a short one stays
// undoable as in any entry, as an undo step of its own.
class UnboundedEntryTest : public QObject {
    Q_OBJECT

private slots:
    void pasteKeepsUndoWithinBounds_data();
    void pasteKeepsUndoWithinBounds();
    void contextMenuPasteKeepsUndoWithinBounds();
    void deletingALongSelectionKeepsUndoWithinBounds();
    void aPasteIsAnUndoStepOfItsOwn_data();
    void aPasteIsAnUndoStepOfItsOwn();
    void onlyAnEditOverTheBoundForgetsTheHistory_data();
    void onlyAnEditOverTheBoundForgetsTheHistory();
    void aLongTextLeavesTheApplicationsCaretAlone();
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

void UnboundedEntryTest::aPasteIsAnUndoStepOfItsOwn_data() {
    QTest::addColumn<PastePath>("path");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("undoable");

    const struct {
        const char* name;
        PastePath path;
    } paths[] = {{"Ctrl+V", PastePath::CtrlV},
                 {"Shift+Insert", PastePath::ShiftInsert},
                 {"context menu", PastePath::ContextMenu},
                 {"middle click", PastePath::MiddleClick},
                 {"drop", PastePath::Drop}};
    for (const auto& path : paths) {
        QTest::addRow("%s, 99", path.name) << path.path << QStringLiteral("99") << true;
        QTest::addRow("%s, at the bound", path.name)
            << path.path << QString(BeyondTheBound - 1, QLatin1Char('7')) << true;
        QTest::addRow("%s, beyond the bound", path.name)
            << path.path << QString(BeyondTheBound, QLatin1Char('7')) << false;
    }
}

// Typed, pasted right after at the caret, typed again: each undo takes back
// one of the three, the paste exactly, whatever way it came in.
void UnboundedEntryTest::aPasteIsAnUndoStepOfItsOwn() {
    QFETCH(PastePath, path);
    QFETCH(QString, pasted);
    QFETCH(bool, undoable);

    widgets::UnboundedEntry entry;
    entry.show();
    QVERIFY(QTest::qWaitForWindowExposed(&entry));
    entry.setFocus();
    QTest::keyClicks(&entry, QStringLiteral("0.015"));
    QTest::keyClick(&entry, Qt::Key_End);
    if (!PasteAtTheEnd(entry, path, pasted))
        QSKIP("this platform has no such way to paste");
    LetTheEditFinish();
    const QString typed = QStringLiteral("0.015");
    QCOMPARE(entry.text(), typed + pasted);
    QCOMPARE(entry.isUndoAvailable(), undoable);

    QTest::keyClick(&entry, Qt::Key_End);
    QTest::keyClicks(&entry, QStringLiteral("1"));
    LetTheEditFinish();
    QTest::keyClick(&entry, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(entry.text(), typed + pasted);
    if (!undoable) {
        QVERIFY(!entry.isUndoAvailable());
        return;
    }
    QTest::keyClick(&entry, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(entry.text(), typed);
    QTest::keyClick(&entry, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(entry.text(), QString());
}

void UnboundedEntryTest::onlyAnEditOverTheBoundForgetsTheHistory_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("typeAtTheEnd");
    QTest::addColumn<bool>("undoable");

    // Select all, then either type at the end (the selection alone brings
    // nothing in and takes nothing out) or type over the selection.
    QTest::newRow("8,005 characters, selected, typed after") << 8'005 << true << true;
    QTest::newRow("8,005 characters, typed over") << 8'005 << false << true;
    QTest::newRow("at the bound, typed over") << BeyondTheBound - 1 << false << true;
    QTest::newRow("40,000 characters, selected, typed after") << 40'000 << true << true;
    QTest::newRow("beyond the bound, typed over") << BeyondTheBound << false << false;
}

void UnboundedEntryTest::onlyAnEditOverTheBoundForgetsTheHistory() {
    QFETCH(int, length);
    QFETCH(bool, typeAtTheEnd);
    QFETCH(bool, undoable);

    widgets::UnboundedEntry entry;
    entry.show();
    QVERIFY(QTest::qWaitForWindowExposed(&entry));
    entry.setFocus();
    entry.setText(QString(length - 1, QLatin1Char('7')));
    QTest::keyClicks(&entry, QStringLiteral("5")); // some history to keep
    const QString before = entry.text();
    QCOMPARE(before.size(), length);

    QTest::keyClick(&entry, Qt::Key_A, Qt::ControlModifier);
    if (typeAtTheEnd)
        QTest::keyClick(&entry, Qt::Key_End);
    QTest::keyClicks(&entry, QStringLiteral("x"));
    LetTheEditFinish();
    QCOMPARE(entry.text(), typeAtTheEnd ? before + QLatin1Char('x') : QStringLiteral("x"));
    QCOMPARE(entry.isUndoAvailable(), undoable);
    if (undoable) {
        QTest::keyClick(&entry, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(entry.text(), before);
    }
}

// The caret of a long text stays still in this entry; elsewhere in the
// program it blinks as the desktop has it.
void UnboundedEntryTest::aLongTextLeavesTheApplicationsCaretAlone() {
    QStyleHints* hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    widgets::UnboundedEntry entry;
    entry.show();
    entry.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&entry));
    entry.setFocus();
    QGuiApplication::clipboard()->setText(QString(40'000, QLatin1Char('7')));
    QTest::keyClick(&entry, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(entry.hasFocus());
    QCOMPARE(entry.text().size(), 40'000);
    QCOMPARE(hints->cursorFlashTime(), flashTime);
}

SKARVEL_WINDOW_TEST_MAIN(UnboundedEntryTest)
#include "unbounded_entry_test.moc"

// The main window's roads to the index window (a drop, Ctrl+O, the results grid's menu) and
// back (a valve chosen in the index goes onto the Digital Output page).

#include "DigitalOutputPage.h"
#include "ExplanationWindow.h"
#include "IndexTableModel.h"
#include "IndexWindowFixture.h"
#include "SelectGrid.h"

#include <QLineEdit>
#include <QMimeData>

using namespace indexwindowtest;

// QtTest calls init() before and cleanup() after each test function, so no test finds an index
// window that an earlier one opened. Tests ask m_windows for the index window, while the pages and
// their controls are looked up by object name below the form.
class TestMainWindowIndex : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first init(), so the name is set by the time any window is started.
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Orvane Isolator Selector"));
    }
    void init() { m_windows.start(); }
    void cleanup() { m_windows.stop(); }

    void startUpBuildsNoIndexWindow();
    void dropOnAnyControlOpensTheIndex();
    void ctrlOFromAnyPageOpensTheChooser();
    void gridMenuOffersTheIndex();
    void doubleClickPutsTheValveOnThePage();
    void enterOnARowDoesTheSame();

private:
    Windows m_windows;
};

void TestMainWindowIndex::startUpBuildsNoIndexWindow()
{
    // The window's code runs on first use only: start-up is as it was.
    QVERIFY(m_windows.window() == nullptr);
    // Looks through the form's object tree as well, so an index window hanging there unreported by
    // window() would also fail the test.
    QVERIFY(m_windows.form->findChild<IndexWindow*>() == nullptr);
}

// Sends made-up drag events to a line edit, which would take dropped text by itself, and to the
// first page. The second round also covers a drop made while the index window is already there.
void TestMainWindowIndex::dropOnAnyControlOpensTheIndex()
{
    auto* page = m_windows.form->findChild<DigitalOutputPage*>(QStringLiteral("TabSheet3"));
    // DO_Ui is looked up by name on the next line, so the page's controls must have been built by
    // then.
    page->ensureBuilt();
    QLineEdit* field = page->findChild<QLineEdit*>(QStringLiteral("DO_Ui"));
    QWidget* start = m_windows.form->findChild<QWidget*>(QStringLiteral("TabSheet1"));
    // The cast gives both entries the type QWidget*, without which the braced list would have no
    // common element type.
    for (QWidget* target : {static_cast<QWidget*>(field), start}) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Fixture)});
        data.setText(Fixture); // file managers offer the path as text too
        // QApplication hands a drop to the widget that accepted the drag enter, which may be a
        // parent of the target. The enter must therefore come first, and once for each drop.
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(m_windows.window());
        // The reading may outlast the drop event. QTRY_VERIFY keeps the event loop turning until
        // it ends, and only then is the number of valves final.
        QTRY_VERIFY(!m_windows.window()->isReading());
        QCOMPARE(m_windows.window()->valves().size(), std::size_t(8));
    }
    QCOMPARE(field->text(), QString()); // the field took nothing of the drop
}

void TestMainWindowIndex::ctrlOFromAnyPageOpensTheChooser()
{
    m_windows.form->activateWindow();
    // A window shortcut fires only while its window is active, so the key must wait for this.
    QVERIFY(QTest::qWaitForWindowActive(m_windows.form.get()));
    auto* page = m_windows.form->findChild<DigitalOutputPage*>(QStringLiteral("TabSheet3"));
    page->ensureBuilt();
    // Arranged before the key press: window() is checked as soon as keyClick() returns, so the
    // chooser must have been answered by then.
    acceptNextIndexDialog(Fixture);
    QTest::keyClick(m_windows.form.get(), Qt::Key_O, Qt::ControlModifier);
    QVERIFY(m_windows.window());
    QTRY_COMPARE(m_windows.window()->valves().size(), std::size_t(8));
}

void TestMainWindowIndex::gridMenuOffersTheIndex()
{
    auto* page = m_windows.form->findChild<DigitalOutputPage*>(QStringLiteral("TabSheet3"));
    page->ensureBuilt();
    auto* grid = page->findChild<SelectGrid*>(QStringLiteral("StringGrid1"));
    QStringList names;
    QAction* check = nullptr;
    // names keeps the order of actions(), which lets the two positions be compared below. If
    // ExplainResults were missing, indexOf() would give -1 and the comparison would expect
    // CheckIndex at 0.
    for (QAction* action : grid->actions()) {
        names << action->objectName();
        if (action->objectName() == QLatin1String("CheckIndex"))
            check = action;
    }
    QVERIFY(check);
    QCOMPARE(check->text(), QStringLiteral("Check an instrument index\u2026"));
    // Beside the explanation, after it.
    QCOMPARE(names.indexOf(QStringLiteral("CheckIndex")),
             names.indexOf(QStringLiteral("ExplainResults")) + 1);
    acceptNextIndexDialog(Fixture);
    // trigger() runs the action without the menu being shown.
    check->trigger();
    QVERIFY(m_windows.window());
    QTRY_COMPARE(m_windows.window()->valves().size(), std::size_t(8));
}

void TestMainWindowIndex::doubleClickPutsTheValveOnThePage()
{
    // The explanation, once open, follows the valve the user picks.
    auto* page = m_windows.form->findChild<DigitalOutputPage*>(QStringLiteral("TabSheet3"));
    // Opened before a valve is chosen, so that the record read at the end shows whether the window
    // followed the choice.
    page->showExplanation();
    IndexWindow* window = m_windows.open();
    QVERIFY(window);
    // visualRect() answers in viewport coordinates, which is why the mouse events below go to the
    // viewport and not to the table.
    const QPoint at =
        m_windows.table()
            ->visualRect(m_windows.table()->model()->index(6, IndexTableModel::TagColumn))
            .center();
    // A window system reports an ordinary click before the double click, so both are sent at the
    // same point.
    QTest::mouseClick(m_windows.table()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(m_windows.table()->viewport(), Qt::LeftButton, {}, at);

    // "24.5" as the entry check leaves it.
    QStringList values;
    // The fields are read in the order of the expected list, so a value put into the wrong field
    // shows up as a difference.
    for (const char* name :
         {"DO_Ui", "DO_Ii", "DO_Pi", "DO_Solenoid_Res", "DO_Cable_Res", "DO_Minimum_Current"})
        values << page->findChild<QLineEdit*>(QLatin1String(name))->text();
    QCOMPARE(values, texts({"24,5", "200", "1500", "100", "20", "20"}));
    QVERIFY(page->isVisible()); // the Digital Output page in front
    auto* grid = page->findChild<SelectGrid*>(QStringLiteral("StringGrid1"));
    // The test presses no search button, so these rows show that handing over the valve also ran
    // the search.
    QCOMPARE(grid->rowCount(), 7);
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("KV506C"));
    QCOMPARE(page->explanationWindow()->record().typed.front(), QStringLiteral("24,5"));
    QCOMPARE(m_windows.messages->shown, QStringList());
}

void TestMainWindowIndex::enterOnARowDoesTheSame()
{
    IndexWindow* window = m_windows.open();
    QVERIFY(window);
    window->activateWindow();
    // setFocus() gives a widget the keyboard focus only once its window is active.
    QVERIFY(QTest::qWaitForWindowActive(window));
    m_windows.table()->setFocus();
    m_windows.table()->setCurrentIndex(m_windows.table()->model()->index(1, 0)); // XV-3002
    QTest::keyClick(m_windows.table(), Qt::Key_Return);
    auto* page = m_windows.form->findChild<DigitalOutputPage*>(QStringLiteral("TabSheet3"));
    QCOMPARE(page->findChild<QLineEdit*>(QStringLiteral("DO_Minimum_Current"))->text(),
             QStringLiteral("25"));
    // The four rows found for this valve are also the mark for the refused value below, which must
    // leave them as they are.
    QCOMPARE(page->findChild<SelectGrid*>(QStringLiteral("StringGrid1"))->rowCount(), 4);
    // A value the entry check refuses gets its warning and no search, as typed by hand.
    m_windows.table()->setCurrentIndex(m_windows.table()->model()->index(3, 0)); // ii "abc"
    QTest::keyClick(m_windows.table(), Qt::Key_Return);
    QTRY_COMPARE(m_windows.messages->shown, texts({"warning: Please insert only numeric values."}));
    // The refused "abc" does not stay in the field, which reads "0" afterwards.
    QCOMPARE(page->findChild<QLineEdit*>(QStringLiteral("DO_Ii"))->text(), QStringLiteral("0"));
    QCOMPARE(page->findChild<SelectGrid*>(QStringLiteral("StringGrid1"))->rowCount(), 4);
}

QTEST_MAIN(TestMainWindowIndex)
#include "tst_mainwindowindex.moc"

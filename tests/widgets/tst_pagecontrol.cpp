/*
 * Drives a tabbed control of eight pages the way a user does: by narrowing it, by keys and clicks,
 * and through the accessibility interface. init builds a fresh control before each test and each
 * data row, and cleanup deletes it, so no test sees the page or size another left behind. Layout
 * is judged by the strip's tab rectangles, page turning by currentIndex.
 */
#include "PageControl.h"
#include "TabStrip.h"

#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

// The order is the page order, and the tests count on it: eight captions make 7 the last index,
// the one a step back from 0 must reach.
const QStringList Captions = {QStringLiteral("Start"),
                              QStringLiteral("Analog In/Out"),
                              QStringLiteral("Digital Input"),
                              QStringLiteral("Digital Output"),
                              QStringLiteral("Signal Conditioners"),
                              QStringLiteral("Temperature input"),
                              QStringLiteral("Trip amplifiers"),
                              QStringLiteral("Power supply")};

} // namespace

class TestPageControl : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wrapsSoEveryTabStaysVisible();
    void currentRowComesToTheFront();
    void ctrlTabTurnsPagesFromInsideAnyPage_data();
    void ctrlTabTurnsPagesFromInsideAnyPage();
    void arrowsAndClicksOnTheStrip();
    void screenReaderSeesATabList();

private:
    PageControl* m_control = nullptr;
    QLineEdit* m_edit = nullptr;
    QTableWidget* m_grid = nullptr;
};

void TestPageControl::init()
{
    m_control = new PageControl;
    for (const QString& caption : Captions)
        m_control->addPage(new QWidget, caption);
    // The field sits on page 0 and the grid on page 1; the table for Ctrl+Tab pairs its start
    // pages with them.
    m_edit = new QLineEdit(m_control->page(0));
    m_grid = new QTableWidget(3, 3, m_control->page(1));
    m_control->resize(625, 465);
    m_control->show();
    m_control->activateWindow();
    // Without an active window no widget gets the keyboard focus, and the key tests would fail for
    // that alone.
    QVERIFY(QTest::qWaitForWindowActive(m_control));
}

void TestPageControl::cleanup()
{
    delete m_control;
}

void TestPageControl::wrapsSoEveryTabStaysVisible()
{
    TabStrip* strip = m_control->tabStrip();
    m_control->resize(260, 300);
    // The new layout may come only once events are processed, hence the retries.
    QTRY_VERIFY(strip->rowCount() > 1);
    QTRY_COMPARE(strip->height(), strip->rowCount() * strip->tabRect(0).height());
    for (int i = 0; i < strip->count(); ++i) {
        QVERIFY2(strip->rect().contains(strip->tabRect(i)), qPrintable(Captions.at(i)));
        QVERIFY(strip->fontMetrics().horizontalAdvance(Captions.at(i)) < strip->tabRect(i).width());
        // Starts past i, so that each pair is compared once.
        for (int j = i + 1; j < strip->count(); ++j)
            QVERIFY(!strip->tabRect(i).intersects(strip->tabRect(j)));
    }
}

void TestPageControl::currentRowComesToTheFront()
{
    TabStrip* strip = m_control->tabStrip();
    m_control->resize(260, 300);
    QTRY_VERIFY(strip->rowCount() > 1);
    QTRY_COMPARE(strip->height(), strip->rowCount() * strip->tabRect(0).height());
    // The front row is the lowest one: with three rows 20 high it would start at 60 - 20 = 40.
    const int frontTop = strip->height() - strip->tabRect(0).height();
    QCOMPARE(strip->tabRect(0).top(), frontTop);

    const int last = strip->count() - 1;
    m_control->setCurrentIndex(last);
    // Compared without a retry: the rows must have changed places by the time setCurrentIndex
    // returns.
    QCOMPARE(strip->tabRect(last).top(), frontTop);
    QVERIFY(strip->tabRect(0).top() < frontTop);
}

// a table of cases, one row a line (kept as written):
// clang-format off
void TestPageControl::ctrlTabTurnsPagesFromInsideAnyPage_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("fromGrid");

    QTest::newRow("forward from a field") << 0 << false << 1 << false;
    QTest::newRow("backward wraps to the last page") << 0 << true << 7 << false;
    // A grid takes Tab for itself; the shortcut must still win.
    QTest::newRow("forward from a grid") << 1 << false << 2 << true;
    QTest::newRow("backward from a grid") << 1 << true << 0 << true;
}
// clang-format on

void TestPageControl::ctrlTabTurnsPagesFromInsideAnyPage()
{
    QFETCH(int, start);
    QFETCH(bool, backwards);
    QFETCH(int, expected);
    QFETCH(bool, fromGrid);

    // The start page has to be in front before its widget can take the focus.
    m_control->setCurrentIndex(start);
    QWidget* focused = fromGrid ? static_cast<QWidget*>(m_grid) : m_edit;
    focused->setFocus();
    QTRY_VERIFY(focused->hasFocus());
    // Qt reports Shift+Tab as Key_Backtab with Shift still held, so the backward case sends that
    // instead of Key_Tab.
    if (backwards)
        QTest::keyClick(focused, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    else
        QTest::keyClick(focused, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(m_control->currentIndex(), expected);
}

void TestPageControl::arrowsAndClicksOnTheStrip()
{
    TabStrip* strip = m_control->tabStrip();
    QSignalSpy changed(m_control, &PageControl::currentChanged);
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(3).center());
    QCOMPARE(m_control->currentIndex(), 3);
    QVERIFY(m_control->page(3)->isVisible());

    strip->setFocus();
    QTest::keyClick(strip, Qt::Key_Right);
    QCOMPARE(m_control->currentIndex(), 4);
    QTest::keyClick(strip, Qt::Key_Left);
    QTest::keyClick(strip, Qt::Key_Left);
    QCOMPARE(m_control->currentIndex(), 2);
    // One signal a turn: the click to 3, then the arrows to 4, 3 and 2.
    QCOMPARE(changed.size(), 4);

    // A right click does not turn the page.
    QTest::mouseClick(strip, Qt::RightButton, {}, strip->tabRect(6).center());
    QCOMPARE(m_control->currentIndex(), 2);
}

void TestPageControl::screenReaderSeesATabList()
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_control->tabStrip());
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::PageTabList);
    QCOMPARE(list->childCount(), Captions.size());
    m_control->setCurrentIndex(5);
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* tab = list->child(i);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), Captions.at(i));
        // The selected flag is a one-bit field, so it is made a bool before it is compared.
        QCOMPARE(bool(tab->state().selected), i == 5);
        QCOMPARE(list->indexOfChild(tab), i);
        QCOMPARE(tab->parent(), list);
    }
    // Pressing a tab through accessibility must turn the page as a click does, here from 5 to 2.
    list->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(m_control->currentIndex(), 2);
}

QTEST_MAIN(TestPageControl)
#include "tst_pagecontrol.moc"

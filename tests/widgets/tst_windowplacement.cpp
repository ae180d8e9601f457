/*
 * Checks the arithmetic that puts a second window next to the main one, on plain rectangles
 * instead of real windows. beside only picks a top left corner, while arrange may also move the
 * main frame and shrink the window. The expected numbers follow from a gap of 8 pixels and the
 * screen's edges.
 */
#include "WindowPlacement.h"

#include <QTest>

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void besideWhereTheScreenAllows_data();
    void besideWhereTheScreenAllows();
    void apartWhereTheScreenAllows_data();
    void apartWhereTheScreenAllows();
};

// a table of cases, one row a line (kept as written):
// clang-format off
void TestWindowPlacement::besideWhereTheScreenAllows_data()
{
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QPoint>("placed"); // of an 860 by 460 frame on a 1920 by 1080 screen

    QTest::newRow("room on the right") << QRect(100, 50, 640, 500) << QPoint(748, 50);
    QTest::newRow("room on the left only") << QRect(1200, 50, 640, 500) << QPoint(332, 50);
    // Free are 700 on the left and 580 on the right, both short of 860 + 8; 700 - 868 is negative,
    // so x stops at 0.
    QTest::newRow("no room: the roomier side, on the screen") << QRect(700, 50, 640, 500) << QPoint(0, 50);
    QTest::newRow("no room, more on the right") << QRect(500, 50, 640, 500) << QPoint(1060, 50);
    QTest::newRow("low on the screen: raised to fit") << QRect(100, 900, 640, 500) << QPoint(748, 620);
}
// clang-format on

void TestWindowPlacement::besideWhereTheScreenAllows()
{
    QFETCH(QRect, main);
    QFETCH(QPoint, placed);
    QCOMPARE(WindowPlacement::beside(main, QSize(860, 460), QRect(0, 0, 1920, 1080)), placed);
}

// clang-format off
void TestWindowPlacement::apartWhereTheScreenAllows_data()
{
    // A 1108 by 583 frame (560 by 300 at least) beside a 638 by 501 main frame.
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QPoint>("mainAfter");
    QTest::addColumn<QRect>("placed");

    // Right of the main frame only 321 are free. At the top it leaves 1024 - 501 - 8 = 515 in
    // height, so the window shrinks to that, and x gives way to 1280 - 1108 = 172.
    QTest::newRow("1280x1024, centred: the main frame to the top, the window below it")
        << QRect(0, 0, 1280, 1024) << QRect(321, 261, 638, 501)
        << QPoint(321, 0) << QRect(172, 509, 1108, 515);
    QTest::newRow("1920x1200, centred: to the top, the window whole below it")
        << QRect(0, 0, 1920, 1200) << QRect(641, 349, 638, 501)
        << QPoint(641, 0) << QRect(641, 509, 1108, 583);
    QTest::newRow("room on the right: nothing moves")
        << QRect(0, 0, 2560, 1440) << QRect(100, 50, 638, 501)
        << QPoint(100, 50) << QRect(746, 50, 1108, 583);
    // Below a raised main frame only 91 would be left, under the least height of 323, so the main
    // frame stays.
    QTest::newRow("too small for both: beside, as before")
        << QRect(0, 0, 800, 600) << QRect(81, 49, 638, 501)
        << QPoint(81, 49) << QRect(0, 17, 1108, 583);
}
// clang-format on

void TestWindowPlacement::apartWhereTheScreenAllows()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, main);
    QFETCH(QPoint, mainAfter);
    QFETCH(QRect, placed);
    const WindowPlacement::Arrangement arranged =
        WindowPlacement::arrange(main, QSize(1108, 583), QSize(568, 323), screen);
    QCOMPARE(arranged.main, mainAfter);
    QCOMPARE(arranged.placed, placed);
    QRect mainFrame(arranged.main, main.size());
    // Only the 800 wide screen is let off: there the two have to overlap.
    if (placed.size() != QSize(1108, 583) || screen.width() > 800)
        QVERIFY(!mainFrame.intersects(arranged.placed));
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"

#include "WindowPlacement.h"

#include <QTest>

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void besideWhereTheScreenAllows_data();
    void besideWhereTheScreenAllows();
};

// a table of cases, one row a line (kept as written):
// clang-format off
void TestWindowPlacement::besideWhereTheScreenAllows_data()
{
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QPoint>("placed"); // of an 860 by 460 frame on a 1920 by 1080 screen

    QTest::newRow("room on the right") << QRect(100, 50, 640, 500) << QPoint(748, 50);
    QTest::newRow("room on the left only") << QRect(1200, 50, 640, 500) << QPoint(332, 50);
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

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"

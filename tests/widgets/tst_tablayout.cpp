#include "TabLayout.h"

#include <QTest>

using Rows = QList<QList<int>>;
using Rects = QList<QRect>;

class TestTabLayout : public QObject {
    Q_OBJECT

private slots:
    void wrapsStretchesAndBringsTheCurrentRowToTheFront_data();
    void wrapsStretchesAndBringsTheCurrentRowToTheFront();
    void noTabsNoRows();
};

// clang-format off
void TestTabLayout::wrapsStretchesAndBringsTheCurrentRowToTheFront_data()
{
    QTest::addColumn<QList<int>>("widths"); // of the tabs, each 20 high
    QTest::addColumn<int>("stripWidth");
    QTest::addColumn<int>("current");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Rects>("rects");

    // One row keeps the tabs' own widths, even with room to spare.
    QTest::newRow("one row, natural widths") << QList<int>{40, 60} << 200 << 1
        << Rows{{0, 1}} << Rects{{0, 0, 40, 20}, {40, 0, 60, 20}};
    // A tab that would pass the edge starts a row; with two rows each fills the width, the
    // extra shared by width and the last tab taking the rounding; the current row in front.
    QTest::newRow("two rows, current in the first") << QList<int>{40, 50, 30} << 100 << 0
        << Rows{{0, 1}, {2}}
        << Rects{{0, 20, 44, 20}, {44, 20, 56, 20}, {0, 0, 100, 20}};
    QTest::newRow("two rows, current in the second") << QList<int>{40, 50, 30} << 100 << 2
        << Rows{{0, 1}, {2}}
        << Rects{{0, 0, 44, 20}, {44, 0, 56, 20}, {0, 20, 100, 20}};
    // Three rows, the middle one current: it goes to the front, the last above it, the first
    // at the back.
    QTest::newRow("three rows, current in the middle") << QList<int>{60, 60, 60} << 100 << 1
        << Rows{{0}, {1}, {2}}
        << Rects{{0, 0, 100, 20}, {0, 40, 100, 20}, {0, 20, 100, 20}};
    // A tab wider than the strip still gets a row of its own.
    QTest::newRow("a tab wider than the strip") << QList<int>{30, 150} << 100 << 0
        << Rows{{0}, {1}} << Rects{{0, 20, 100, 20}, {0, 0, 150, 20}};
}
// clang-format on

void TestTabLayout::wrapsStretchesAndBringsTheCurrentRowToTheFront()
{
    QFETCH(QList<int>, widths);
    QFETCH(int, stripWidth);
    QFETCH(int, current);
    QFETCH(Rows, rows);
    QFETCH(Rects, rects);
    QList<QSize> sizes;
    for (int w : widths)
        sizes.append(QSize(w, 20));
    const TabLayout layout = layOutTabs(sizes, stripWidth, current);
    QCOMPARE(layout.rows, rows);
    QCOMPARE(layout.tabRects, rects);
    QCOMPARE(layout.rowHeight, 20);
}

void TestTabLayout::noTabsNoRows()
{
    QCOMPARE(layOutTabs({}, 100, 0), TabLayout{});
}

QTEST_APPLESS_MAIN(TestTabLayout)
#include "tst_tablayout.moc"

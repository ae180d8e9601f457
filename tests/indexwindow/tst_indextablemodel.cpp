// The index window's table model: its sorting by each column, in the window.

#include "IndexTableModel.h"
#include "IndexWindowFixture.h"

#include <QHeaderView>

using namespace indexwindowtest;

class TestIndexTableModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Orvane Isolator Selector"));
    }
    void init() { m_windows.start(); }
    void cleanup() { m_windows.stop(); }

    void sortsByEachColumn();
    void sortTellsLongTagsApart();
    void sortsValuesAsNumbers();

private:
    Windows m_windows;
};

void TestIndexTableModel::sortsByEachColumn()
{
    QVERIFY(m_windows.open());
    QHeaderView* header = m_windows.table()->horizontalHeader();
    // Clicks five pixels inside the section's left and top edges. The position is taken relative
    // to the viewport, so it is the viewport that must receive the click.
    const auto clickHeader = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, 5));
    };
    // The first click sorts ascending by character: "=" comes before "K", and "K" before "X".
    clickHeader(IndexTableModel::TagColumn);
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn),
             texts({"=SUM(A1)", "Kühler-7", "XV-3001", "XV-3002", "XV-3003", "XV-3004", "XV-3006",
                    "XV-3008"}));
    clickHeader(IndexTableModel::TagColumn); // again: descending
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn).first(), QStringLiteral("XV-3008"));
    clickHeader(IndexTableModel::OutcomeColumn);
    // Equal outcomes keep the index's order.
    QCOMPARE(m_windows.column(IndexTableModel::LineColumn),
             texts({"5", "7", "2", "3", "6", "8", "4", "9"}));
    clickHeader(IndexTableModel::LineColumn);
    QCOMPARE(m_windows.column(IndexTableModel::LineColumn),
             texts({"2", "3", "4", "5", "6", "7", "8", "9"}));
    // The selection follows its valve through a sort.
    m_windows.table()->selectRow(1); // XV-3002
    // Names the order outright, where a click would depend on the state of the header.
    m_windows.table()->sortByColumn(IndexTableModel::ConfigurationsColumn, Qt::DescendingOrder);
    // The selected row is found again by its tag, not by its number, since the sort may have moved
    // it.
    const QModelIndexList selected = m_windows.table()->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().siblingAtColumn(IndexTableModel::TagColumn).data().toString(),
             QStringLiteral("XV-3002"));
}

void TestIndexTableModel::sortTellsLongTagsApart()
{
    // Tags alike in their first sixteen bytes: the rest of each decides.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long-tags.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // PLANT-300-UNIT-A is exactly sixteen characters, so the tag that ends there must come before
    // those that go on. The rows are out of order in the file, so leaving them as read would fail.
    file.write("tag,ui,ii,pi,coil,cable,min_current\n"
               "PLANT-300-UNIT-A-XV-2,30,200,1500,100,20,20\n"
               "PLANT-300-UNIT-A-XV-10,30,200,1500,100,20,20\n"
               "PLANT-300-UNIT-A,30,200,1500,100,20,20\n"
               "PLANT-300-UNIT-A-XV-1,30,200,1500,100,20,20\n");
    // Closed before the window opens the file, so that what is still buffered reaches the disk.
    file.close();
    QVERIFY(m_windows.open(path));
    m_windows.table()->sortByColumn(IndexTableModel::TagColumn, Qt::AscendingOrder);
    // Tags compare as text even where they end in numbers: XV-10 comes before XV-2, because "1" is
    // less than "2".
    const QStringList ascending = texts({"PLANT-300-UNIT-A", "PLANT-300-UNIT-A-XV-1",
                                         "PLANT-300-UNIT-A-XV-10", "PLANT-300-UNIT-A-XV-2"});
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn), ascending);
    m_windows.table()->sortByColumn(IndexTableModel::TagColumn, Qt::DescendingOrder);
    QStringList descending = ascending;
    // No two tags are equal, so the descending order is exactly the reverse; ties would not have
    // to be.
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn), descending);
}

void TestIndexTableModel::sortsValuesAsNumbers()
{
    // By the number the rule reads, not by the text; what it cannot read comes last.
    QTemporaryDir folder;
    // Semicolons separate the fields here, so 35,5 is one value with a decimal comma.
    const QString path = writeFile(folder.filePath(QStringLiteral("values.csv")),
                                   "tag;ui;ii;pi;coil;cable;min_current\n"
                                   "A;35,5;200;1500;100;20;20\n"
                                   "B;abc;200;1500;100;20;20\n"
                                   "C;4;200;1500;100;20;20\n"
                                   "D;;200;1500;100;20;20\n"
                                   "E;12;200;1500;100;20;20\n"
                                   "F;-3.5;200;1500;100;20;20\n"
                                   "G;0x1F;200;1500;100;20;20\n");
    QVERIFY(m_windows.open(path));
    m_windows.table()->sortByColumn(IndexTableModel::FirstValueColumn, Qt::AscendingOrder);
    // The numbers read are -3.5, 4, 12 and 35.5; as texts, 4 would come after 35,5. D is empty, G
    // and B cannot be read: 0x1F is not taken for 31, which would put G between E and A.
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn),
             texts({"F", "C", "E", "A", "D", "G", "B"}));
    // Descending turns the whole order round, so the values that cannot be read now come first.
    m_windows.table()->sortByColumn(IndexTableModel::FirstValueColumn, Qt::DescendingOrder);
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn),
             texts({"B", "G", "D", "A", "E", "C", "F"}));
}

QTEST_MAIN(TestIndexTableModel)
#include "tst_indextablemodel.moc"

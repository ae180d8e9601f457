// The plan a face shows and exports (the window's, the page's) is the command line's: the
// index read a slice at a time as a face reads it, planned, and written as CSV, byte for byte
// what `orvane-select plan --format csv` writes for the same file.
#include "IndexReading.h"
#include "IndexValves.h"
#include "ProgramRun.h"
#include "ValvePlan.h"

#include <QTest>

using namespace indexview;

class TestValvePlan : public QObject {
    Q_OBJECT

private slots:
    void planIsTheCommandLines_data();
    void planIsTheCommandLines();
};

void TestValvePlan::planIsTheCommandLines_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("gasGroups");
    // Gas-group and configuration columns, from openpyxl, LibreOffice and Excel's CSV by iconv;
    // and an index without them.
    QTest::newRow("openpyxl") << "plan-openpyxl.xlsx" << true;
    QTest::newRow("LibreOffice") << "plan-libreoffice.xlsx" << true;
    QTest::newRow("Windows-1252 CSV") << "plan-windows-1252.csv" << true;
    QTest::newRow("no gas groups") << "index-windows-1252.csv" << false;
}

void TestValvePlan::planIsTheCommandLines()
{
    QFETCH(QString, file);
    QFETCH(bool, gasGroups);
    const QString path = QStringLiteral(FIXTURES "/") + file;
    IndexReading reading(path.toStdString());
    QVERIFY2(reading.usable(), reading.failure().c_str());
    IndexValves valves;
    while (reading.readSlice(valves, 3)) // small slices: the plan spans them
        ;
    QVERIFY(reading.readError().empty());
    QCOMPARE(reading.gasGroupsChecked(), gasGroups);
    QVERIFY(valves.size() >= 4);

    const ValvePlan plan(valves, reading.gasGroupsChecked());
    instrumentindex::StringSink sink;
    QVERIFY(plan.writeCsv(sink));
    const ProgramRun run = runProgram(QStringLiteral(ORVANE_SELECT),
                                      {QStringLiteral("plan"), path, QStringLiteral("--format"),
                                       QStringLiteral("csv"), QStringLiteral("--quiet")});
    QVERIFY2(run.status == 0 || run.status == 2, qPrintable(run.err));
    QVERIFY(!run.out.isEmpty());
    QCOMPARE(QByteArray::fromStdString(sink.text()), run.out);

    // What the face shows is what it writes: the bill's cells and each valve's.
    const QList<QByteArray> lines = run.out.split('\n');
    for (std::size_t r = 0; r < plan.billRowCount(); ++r) {
        const std::vector<std::string> cells = plan.billRow(r);
        QVERIFY(lines.at(static_cast<qsizetype>(r + 1))
                    .startsWith(QByteArray::fromStdString(cells.at(0) + "," + cells.at(1) + ",")));
    }
    const qsizetype valvesAt = static_cast<qsizetype>(plan.billRowCount()) + 3;
    for (std::size_t v = 0; v < plan.valveCount(); ++v) {
        const std::vector<std::string> cells = plan.valveRow(v);
        QCOMPARE(cells.size(), ValvePlan::ValveColumnCount);
        QVERIFY(lines.at(valvesAt + static_cast<qsizetype>(v))
                    .startsWith(QByteArray::fromStdString(cells.at(0) + ",")));
        QCOMPARE(plan.planned(v), !cells.at(4).empty());
    }
}

QTEST_GUILESS_MAIN(TestValvePlan)
#include "tst_valveplan.moc"

#include "MatchDrivers.h"
#include "ValveCheck.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QTest>


namespace {

struct Run {
    int status;
    QString out;
    QString err;
};

Run orvaneSelect(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral(ORVANE_SELECT), arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString fixture(const char* name)
{
    return QStringLiteral(FIXTURES "/") + QLatin1String(name);
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

private slots:
    void exitStatuses_data();
    void exitStatuses();
    void batchGivesOneRowPerValve();
    void batchReportsBadBytesAndLongLines();
    void semicolonIndexFromStandardInput();
    void headerWithoutAColumnStopsAtOnce();
    void explainsAtTheBoundary();
};

void TestCli::exitStatuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");

    const auto match = [](const char* ui, const char* ii, const char* minimum) {
        return QStringList{QStringLiteral("match"), QStringLiteral("--ui"), QLatin1String(ui),
                           QStringLiteral("--ii"), QLatin1String(ii), QStringLiteral("--pi"),
                           QStringLiteral("1500"), QStringLiteral("--coil"), QStringLiteral("100"),
                           QStringLiteral("--cable"), QStringLiteral("20"),
                           QStringLiteral("--min-current"), QLatin1String(minimum)};
    };
    QTest::newRow("list") << QStringList(QStringLiteral("list")) << 0 << "KV537C";
    QTest::newRow("suitable, dot or comma") << match("30.5", "200", "22,5") << 0 << "KV537C";
    QTest::newRow("none") << match("30", "10", "20") << 1 << "No model corresponding to your parameters was found";
    QTest::newRow("Ui at the bound") << match("24.2", "200", "20") << 1
                                     << "Safety Voltage Parameter (Ui) must be higher than 24,2V";
    QTest::newRow("refused value, never 0") << match("30", "2x", "20") << 2 << "ii '2x'";
    QTest::newRow("empty value") << match("30", "", "20") << 2 << "Please fill in all fields";
    QTest::newRow("hexadecimal") << match("30", "0x10", "20") << 2 << "'0x10' is not a valid floating point value";
    QTest::newRow("option missing") << QStringList{QStringLiteral("match"), QStringLiteral("--ui"), QStringLiteral("30")}
                                    << 64 << "required";
    QTest::newRow("no command") << QStringList() << 64 << "";
    QTest::newRow("unknown format") << QStringList{QStringLiteral("batch"), QStringLiteral("-"),
                                                   QStringLiteral("--format"), QStringLiteral("xml")}
                                    << 64 << "";
    QTest::newRow("file missing") << QStringList{QStringLiteral("batch"), QStringLiteral("/nonexistent.csv")} << 2
                                  << "cannot open";
}

void TestCli::exitStatuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);
    const Run run = orvaneSelect(arguments);
    QCOMPARE(run.status, status);
    const QString said = run.out + run.err;
    QVERIFY2(said.contains(says), qPrintable(said));
}

void TestCli::batchGivesOneRowPerValve()
{
    const Run run = orvaneSelect({QStringLiteral("batch"), fixture("index.csv")});
    QCOMPARE(run.status, 2); // some rows had errors
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("line,tag,outcome,message,configurations"));
    QStringList rows = lines.mid(1);
    // The quoted tag with a line break makes one row, which the output quotes again.
    QCOMPARE(rows.size(), 11);
    QCOMPARE(rows.at(0), QStringLiteral("2,XV-101,suitable,,KV506C/1 KV506C/2 KV528C/1 KV528C/2 KV537C/1 KV537C/2 KV537C/3"));
    QCOMPARE(rows.at(1), QStringLiteral("3,\"XV-102, north\",ui-too-low,\"Safety Voltage Parameter (Ui) must be higher than 24,2V\","));
    QCOMPARE(rows.at(2), QStringLiteral("4,XV-103,none,No model corresponding to your parameters was found,"));
    QCOMPARE(rows.at(3), QStringLiteral("5,XV-104,suitable,,KV506C/1 KV537C/1"));
    QCOMPARE(rows.at(4), QStringLiteral("6,XV-105,value-missing,\"line 6, column 8: Please fill in all fields (min_current is empty)\","));
    QCOMPARE(rows.at(5), QStringLiteral("7,XV-106,bad-value,\"line 7, column 4: ii 'abc': Please insert only numeric values.\","));
    QCOMPARE(rows.at(6), QStringLiteral("8,XV-107,not-a-number,\"line 8, column 5: '$1F' is not a valid floating point value\","));
    QCOMPARE(rows.at(7), QStringLiteral("9,,bad-row,line 9: 4 fields where the header has 8,"));
    QCOMPARE(rows.at(8), QStringLiteral("11,XV-109,division-by-zero,line 11: Floating point division by zero,"));
    QCOMPARE(rows.at(9), QStringLiteral("12,\"XV-110"));
    QCOMPARE(rows.at(10), QStringLiteral("second line\",suitable,,KV506C/2 KV528C/2 KV537C/2 KV537C/3"));
    QCOMPARE(run.err.trimmed(), QStringLiteral("valves: 10, suitable: 3, none: 2, errors: 5"));
}

void TestCli::batchReportsBadBytesAndLongLines()
{
    QByteArray index = "tag,ui,ii,pi,coil,cable,min_current\n";
    index += "XV-1,30,200,1500,100,20,20\n";
    index += "XV-\xff\xfe,30,200,1500,100,20,20\n";                        // not UTF-8
    index += "XV-3," + QByteArray(1100000, '1') + ",200,1500,100,20,20\n"; // over 1 MiB
    index += "\"XV-4,30,200,1500,100,20,20\n";                             // never closed
    const Run run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-"), QStringLiteral("--format"),
                                  QStringLiteral("json")}, index);
    QCOMPARE(run.status, 2);
    const QStringList rows = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 4);
    QVERIFY(rows.at(0).startsWith(QStringLiteral("{\"line\":2,\"tag\":\"XV-1\",\"outcome\":\"suitable\"")));
    QVERIFY2(rows.at(1).contains(QStringLiteral("line 3, column 1: bytes that are not UTF-8")), qPrintable(rows.at(1)));
    QVERIFY2(rows.at(2).contains(QStringLiteral("line 4: the line is longer than 1 MiB")), qPrintable(rows.at(2)));
    QVERIFY2(rows.at(3).contains(QStringLiteral("line 5, column 1: a quoted field is never closed")), qPrintable(rows.at(3)));
    QCOMPARE(run.err.trimmed(), QStringLiteral("valves: 4, suitable: 1, none: 0, errors: 3"));
}

void TestCli::semicolonIndexFromStandardInput()
{
    QFile file(fixture("index-semicolon.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Run run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-"), QStringLiteral("--format"),
                                  QStringLiteral("table")}, file.readAll());
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(QStringLiteral("XV-201           suitable         KV506C/2 KV528C/2 KV537C/2 KV537C/3")),
             qPrintable(run.out));
    QVERIFY(run.out.contains(QStringLiteral("KV537C/10")));
}

void TestCli::headerWithoutAColumnStopsAtOnce()
{
    const Run run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")},
                                 "tag,ui,ii,pi,coil,min_current\nXV-1,30,200,1500,100,20\n");
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(QStringLiteral("lacks the column(s) cable")), qPrintable(run.err));
}

void TestCli::explainsAtTheBoundary()
{
    // KV537C/2 (227 ohm) into coil 0 and cable 183 drives a 410-ohm loop, which takes exactly
    // 50 mA by the rule's arithmetic: asking for 50 passes with no margin, 50.001 does not.
    QCOMPARE(selection::DeliveredCurrent(selection::LoopResistance(0, 183, 227)), 50.0);
    const auto explain = [](const char* minimum) {
        return orvaneSelect({QStringLiteral("match"), QStringLiteral("--ui"), QStringLiteral("30"),
                             QStringLiteral("--ii"), QStringLiteral("200"), QStringLiteral("--pi"),
                             QStringLiteral("1500"), QStringLiteral("--coil"), QStringLiteral("0"),
                             QStringLiteral("--cable"), QStringLiteral("183"), QStringLiteral("--min-current"),
                             QLatin1String(minimum), QStringLiteral("--explain")});
    };
    const Run exact = explain("50");
    QCOMPARE(exact.status, 0);
    QVERIFY2(exact.out.contains(QStringLiteral(
                 "KV537C/2   passed: delivers 50 mA (loop 410 \u03a9), margin 0 mA (0 %), cable up to 183 \u03a9")),
             qPrintable(exact.out));
    QVERIFY(exact.out.contains(QStringLiteral("KV506C/1   delivers 39.7 mA < 50 mA needed (loop 517 \u03a9)")));
    QVERIFY(exact.out.contains(QStringLiteral("KV506C/3   max current 222.3 mA > Ii 200 mA")));

    const Run above = explain("50.001");
    QVERIFY2(above.out.contains(QStringLiteral("KV537C/2   delivers 50 mA < 50.001 mA needed (loop 410 \u03a9)")),
             qPrintable(above.out));

    const Run power = orvaneSelect({QStringLiteral("match"), QStringLiteral("--ui"), QStringLiteral("30"),
                                    QStringLiteral("--ii"), QStringLiteral("200"), QStringLiteral("--pi"),
                                    QStringLiteral("898"), QStringLiteral("--coil"), QStringLiteral("0"),
                                    QStringLiteral("--cable"), QStringLiteral("0"), QStringLiteral("--min-current"),
                                    QStringLiteral("0"), QStringLiteral("--explain")});
    QVERIFY2(power.out.contains(QStringLiteral("KV506C/2   max power 898 mW \u2265 Pi 898 mW")), qPrintable(power.out));
    QVERIFY(power.out.contains(QStringLiteral("KV506C/1   passed")));
    const Run single = explain("22.5");
    QVERIFY2(single.out.contains(QStringLiteral("KV528C/1   single output not offered above 22 mA")), qPrintable(single.out));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

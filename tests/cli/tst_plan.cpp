// orvane-select plan as a user runs it: the plan of the indexes real software writes with a
// gas-group and a configuration column, its formats, gas groups in batch, and bad input.
#include "ProgramRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// ORVANE_SELECT has to be a macro that expands to a string literal, because QStringLiteral works
// on literals only. The input bytes are handed on undecoded, so a test can pipe a fixture in any
// encoding.
ProgramRun orvaneSelect(const QStringList& arguments, const QByteArray& input = {})
{
    return runProgram(QStringLiteral(ORVANE_SELECT), arguments, input);
}

QString indexFixture(const char* name)
{
    // The two literals join at compile time, so INDEX_FIXTURES must also expand to a string
    // literal, without a trailing slash of its own.
    return QStringLiteral(INDEX_FIXTURES "/") + QLatin1String(name);
}

// Each valve of the plan fixtures: tag, outcome, configuration (empty: none), modules,
// channels, and the start of its message.
struct PlannedValve {
    // The tests compare these texts as Latin-1, so keep them to ASCII.
    const char* tag;
    const char* outcome;
    const char* configuration;
    QList<int> modules;
    QList<int> channels;
    const char* message;
};
const QList<PlannedValve> PlanOfFixtures = {
    {"P-01", "suitable", "KV537C/3", {1}, {1, 2, 3}, ""},
    {"P-02", "suitable", "KV528C/2", {1}, {1, 2}, ""},
    {"P-03",
     "bad-value",
     "",
     {},
     {},
     "line 4, column 3: KV506C/3 does not suit: not for gas group IIC"},
    {"P-04",
     "bad-value",
     "",
     {},
     {},
     "line 5, column 3: KV506C/1 does not suit: single output not offered above 22 mA"},
    {"P-05",
     "bad-value",
     "",
     {},
     {},
     "line 6, column 2: gas_group 'IID': not a gas group (IIA, IIB or IIC)"},
    {"P-06",
     "value-missing",
     "",
     {},
     {},
     "line 7, column 2: Please fill in all fields (gas_group is empty)"},
    {"P-07",
     "bad-value",
     "",
     {},
     {},
     "line 8, column 3: configuration 'KV999/1' names no configuration of the table"},
    {"P-08", "suitable", "KV528C/2", {1}, {3, 4}, ""},
    {"P-09", "ui-too-low", "", {}, {}, "Safety Voltage Parameter (Ui) must be higher than 24,2V"},
    {"P-10", "suitable", "KV537C/3", {2}, {1, 2, 3}, ""},
};

QList<int> numbers(const QJsonValue& value)
{
    // A value that is no array, null included, gives an empty list, which is what the valves
    // without a place are expected to have. An element that is no number becomes 0 and so fails
    // against module and channel numbers, which start at 1.
    QList<int> list;
    for (const QJsonValue& n : value.toArray())
        list.append(n.toInt());
    return list;
}

} // namespace

// Every test starts the program anew and judges it by exit status and output alone. The tests
// share the fixtures but no state, so each can run by itself.
class TestPlan : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and calls it once for each
    // row, so the two names must change together.
    void planOfEachFixture_data();
    void planOfEachFixture();
    void csvAndTableSayTheSame();
    void workbookHasBothSheets();
    void batchKeepsToTheGasGroup();
    void withoutGasGroupsThePlanSaysSo();
    void standardInputIsPlannedAsAFile();
    void badInput_data();
    void badInput();
};

void TestPlan::planOfEachFixture_data()
{
    // All rows are held against the same PlanOfFixtures: the three files differ in format,
    // encoding and heading, but must give one plan. A new fixture needs the same ten valves in the
    // same order.
    QTest::addColumn<QString>("file");
    QTest::newRow("openpyxl, \"Gas Group\"") << indexFixture("plan-openpyxl.xlsx");
    QTest::newRow("LibreOffice, \"Explosion group\"") << indexFixture("plan-libreoffice.xlsx");
    QTest::newRow("Excel's CSV (iconv), \"Gasgruppe\"") << indexFixture("plan-windows-1252.csv");
}

void TestPlan::planOfEachFixture()
{
    QFETCH(QString, file);
    const ProgramRun run = orvaneSelect(
        {QStringLiteral("plan"), file, QStringLiteral("--format"), QStringLiteral("json")});
    QCOMPARE(run.status, 2); // some valves have errors
    // The parse result is checked before any value is read. Text that fails to parse would give an
    // empty object, and the later checks would then report misleading zeros.
    QJsonParseError error{};
    const QJsonObject plan = QJsonDocument::fromJson(run.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // P-02 and P-08 on one KV528C/2; P-01 and P-10 each on a KV537C/3 (channel 4 spare).
    QCOMPARE(plan.value(u"modules"_s).toInt(), 3);
    QCOMPARE(plan.value(u"models"_s).toInt(), 2);
    // Four channels to a module: P-02 and P-08 fill theirs with 2 + 2, while P-01 and P-10 use 3
    // of 4 each, which leaves 1 + 1 = 2.
    QCOMPARE(plan.value(u"spare_channels"_s).toInt(), 2);
    // toBool() gives false for a missing key, so the key has to be there and be true.
    QCOMPARE(plan.value(u"gas_groups_checked"_s).toBool(), true);
    const QJsonArray bom = plan.value(u"bom"_s).toArray();
    QCOMPARE(bom.size(), 2);
    // Writing the object out again compares it whole, so an additional key fails too. QJsonObject
    // sorts its keys, which is why the expected text has them in alphabetical order whatever order
    // the program printed.
    QCOMPARE(QJsonDocument(bom.at(0).toObject()).toJson(QJsonDocument::Compact),
             QByteArray(R"({"configurations":{"KV528C/2":1},"model":"KV528C","modules":1})"));
    QCOMPARE(QJsonDocument(bom.at(1).toObject()).toJson(QJsonDocument::Compact),
             QByteArray(R"({"configurations":{"KV537C/3":2},"model":"KV537C","modules":2})"));
    const QJsonArray valves = plan.value(u"valves"_s).toArray();
    // The sizes must agree before the loop, since PlanOfFixtures.at(v) asserts on an index past
    // its end.
    QCOMPARE(valves.size(), PlanOfFixtures.size());
    for (int v = 0; v < valves.size(); ++v) {
        const QJsonObject valve = valves.at(v).toObject();
        const PlannedValve& expected = PlanOfFixtures.at(v);
        QCOMPARE(valve.value(u"line"_s).toInt(), v + 2);
        QCOMPARE(valve.value(u"tag"_s).toString(), QLatin1String(expected.tag));
        QCOMPARE(valve.value(u"outcome"_s).toString(), QLatin1String(expected.outcome));
        QCOMPARE(valve.value(u"message"_s).toString(), QLatin1String(expected.message));
        // isNull() holds for a JSON null only. A missing key is undefined and an empty text is a
        // string, so both fail here.
        if (*expected.configuration == '\0')
            QVERIFY(valve.value(u"configuration"_s).isNull());
        else
            QCOMPARE(valve.value(u"configuration"_s).toString(),
                     QLatin1String(expected.configuration));
        QCOMPARE(numbers(valve.value(u"modules"_s)), expected.modules);
        QCOMPARE(numbers(valve.value(u"channels"_s)), expected.channels);
    }
}

void TestPlan::csvAndTableSayTheSame()
{
    const QString file = indexFixture("plan-openpyxl.xlsx");
    const ProgramRun csv = orvaneSelect({QStringLiteral("plan"), file});
    QCOMPARE(csv.status, 2);
    const QStringList lines = csv.outText().split(QLatin1Char('\n'));
    QCOMPARE(lines.mid(0, 6),
             (QStringList{u"model,modules,configurations"_s, u"KV528C,1,KV528C/2: 1"_s,
                          u"KV537C,2,KV537C/3: 2"_s, u"total,3,\"2 models, 2 spare channels\""_s,
                          u""_s, u"line,tag,outcome,message,configuration,modules,channels"_s}));
    // Channels are joined by spaces, so the field needs no quotes. The two commas after "suitable"
    // enclose the empty message.
    QCOMPARE(lines.at(6), QStringLiteral("2,P-01,suitable,,KV537C/3,1,1 2 3"));
    // The message holds a comma and is therefore quoted. The three commas after it leave
    // configuration, modules and channels empty.
    QCOMPARE(lines.at(8), (u"4,P-03,bad-value,\"line 4, column 3: KV506C/3 does not "_s
                           u"suit: not for gas group IIC\",,,"_s));
    QCOMPARE(lines.at(15), QStringLiteral("11,P-10,suitable,,KV537C/3,2,1 2 3"));

    const ProgramRun table = orvaneSelect(
        {QStringLiteral("plan"), file, QStringLiteral("--format"), QStringLiteral("table")});
    QCOMPARE(table.status, 2);
    const QString shown = table.outText();
    // The padding is compared exactly, so a change of column width shows up here.
    QVERIFY2(shown.startsWith(u"BILL OF MATERIALS\nMODEL    MODULES  CONFIGURATIONS\n"_s
                              u"KV528C   1        KV528C/2: 1\n"_s),
             qPrintable(shown));
    // The newlines at both ends pin a whole line: nothing may stand before "total" or after the
    // last word, not even padding.
    QVERIFY(shown.contains(u"\ntotal    3        2 models, 2 spare channels\n"_s));
    QVERIFY(shown.contains(
        u"\n11     P-10             suitable         KV537C/3       2        1 2 3\n"_s));
    QVERIFY(shown.contains(u"line 4, column 3: KV506C/3 does not suit: not for gas group IIC\n"_s));
}

void TestPlan::workbookHasBothSheets()
{
    // The folder and the workbook in it are deleted when the test returns, so it has to outlive
    // the Python run that reads the file.
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("plan.xlsx"));
    const ProgramRun run = orvaneSelect(
        {QStringLiteral("plan"), indexFixture("plan-libreoffice.xlsx"), QStringLiteral("--format"),
         QStringLiteral("xlsx"), QStringLiteral("-o"), target});
    // Status 2 tells of valves with errors, not of a failed write: the workbook must exist all the
    // same for the next step.
    QCOMPARE(run.status, 2);
    // Read back by openpyxl: both sheets, header frozen, filtered, numbers as numbers.
    const ProgramRun read =
        runProgram(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    (u"import openpyxl, sys\n"_s
                     u"book = openpyxl.load_workbook(sys.argv[1])\n"_s
                     u"for sheet in book:\n"_s
                     u"    print(sheet.title, sheet.freeze_panes, sheet.auto_filter.ref)\n"_s
                     u"    for row in sheet.iter_rows(values_only=True):\n"_s
                     u"        print(repr(row))\n"_s),
                    target});
    QCOMPARE(read.status, 0);
    const QStringList lines = read.outText().split(QLatin1Char('\n'));
    // A2 as the freeze pane keeps row 1 in view. The filter A1:C4 spans three columns and four
    // rows: the header, two models and the total.
    QCOMPARE(
        lines.mid(0, 5),
        (QStringList{u"Bill of materials A2 A1:C4"_s, u"('model', 'modules', 'configurations')"_s,
                     u"('KV528C', 1, 'KV528C/2: 1')"_s, u"('KV537C', 2, 'KV537C/3: 2')"_s,
                     u"('total', 3, '2 models, 2 spare channels')"_s}));
    QCOMPARE(lines.at(5), QStringLiteral("Valves A2 A1:G11"));
    QCOMPARE(lines.at(7), QStringLiteral("(2, 'P-01', 'suitable', None, 'KV537C/3', 1, '1 2 3')"));
    QCOMPARE(lines.at(8), QStringLiteral("(3, 'P-02', 'suitable', None, 'KV528C/2', 1, '1 2')"));
    QCOMPARE(lines.at(15), (u"(10, 'P-09', 'ui-too-low', 'Safety Voltage Parameter (Ui) must be "_s
                            u"higher than 24,2V', None, None, None)"_s));
}

void TestPlan::batchKeepsToTheGasGroup()
{
    const ProgramRun run = orvaneSelect(
        {QStringLiteral("batch"), indexFixture("plan-openpyxl.xlsx"), QStringLiteral("--explain")});
    QCOMPARE(run.status, 2); // the unreadable and the missing gas group
    // Row 0 is the header, so line L of the index is at row L - 1. The checks look at the start of
    // a row and leave the explanation after the configurations open.
    const QStringList rows = run.outText().split(QLatin1Char('\n'));
    // XV-3001's values pass KV528C/2 too, but it is not for IIC.
    QVERIFY2(
        rows.at(1).startsWith(u"2,P-01,suitable,,KV506C/1 KV506C/2 KV528C/1 KV537C/1 KV537C/2 "_s
                              u"KV537C/3,"_s),
        qPrintable(rows.at(1)));
    // The semicolons on both sides show the refusal to be one entry among several in the
    // explanation.
    QVERIFY(rows.at(1).contains(u"; KV528C/2: not for gas group IIC; "_s));
    // In IIB the same values keep every row that passes.
    QVERIFY2(rows.at(2).startsWith(u"3,P-02,suitable,,KV506C/2 KV528C/2 KV537C/2 KV537C/3,"_s),
             qPrintable(rows.at(2)));
    QVERIFY(rows.at(5).startsWith(u"6,P-05,bad-value,\"line 6, column 2: gas_group 'IID': not a "_s
                                  u"gas group (IIA, IIB or IIC)\","_s));
    // A pin plays no part in batch's verdict.
    QVERIFY(
        rows.at(3).startsWith(u"4,P-03,suitable,,KV506C/1 KV506C/2 KV528C/1 KV537C/1 KV537C/2 "_s
                              u"KV537C/3,"_s));
}

void TestPlan::withoutGasGroupsThePlanSaysSo()
{
    const ProgramRun run = orvaneSelect({QStringLiteral("plan"), indexFixture("index-utf8.csv"),
                                         QStringLiteral("--format"), QStringLiteral("json")});
    // An index without a gas-group column is no error and ends with 0, whereas an empty cell in an
    // existing column, as for P-06, counts as a missing value.
    QCOMPARE(run.status, 0);
    const QJsonObject plan = QJsonDocument::fromJson(run.out).object();
    // The default is true here so that a missing key fails the test instead of passing for false.
    QCOMPARE(plan.value(u"gas_groups_checked"_s).toBool(true), false);
    QCOMPARE(plan.value(u"modules"_s).toInt(), 2);
    // The notice goes to standard error, so the JSON on standard output stays parseable. The CSV
    // below carries it in the total's row instead.
    QVERIFY2(run.err.contains(u"; gas groups not checked"_s), qPrintable(run.err));
    const ProgramRun csv = orvaneSelect({QStringLiteral("plan"), indexFixture("index-utf8.csv")});
    QVERIFY(csv.outText().contains(
        u"\ntotal,2,\"1 model, 0 spare channels; gas groups not checked (the index has no "_s
        u"gas-group column)\"\n"_s));
}

void TestPlan::standardInputIsPlannedAsAFile()
{
    QFile file(indexFixture("plan-windows-1252.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // "-" names standard input. The fixture is piped as raw bytes, so the program has to recognise
    // the encoding itself, just as it does for the named file.
    const ProgramRun piped =
        orvaneSelect({QStringLiteral("plan"), QStringLiteral("-")}, file.readAll());
    const ProgramRun named = orvaneSelect({QStringLiteral("plan"), file.fileName()});
    QCOMPARE(piped.status, 2);
    QCOMPARE(piped.out, named.out);

    // A FIFO named on the command line is kept the same way, not standard input.
    QTemporaryDir folder;
    const QByteArray fifo = folder.filePath(u"index.fifo"_s).toLocal8Bit();
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    QProcess writer; // the shell opens the FIFO: opening it here would wait for a reader
    // The shell takes the arguments after the command text as $0 and $1, which spares quoting the
    // paths. start() returns at once, and the shell then blocks on the FIFO until the program
    // opens it for reading, so the writer has to be started first.
    writer.start(u"sh"_s, {u"-c"_s, u"cat \"$0\" > \"$1\""_s, file.fileName(),
                           QString::fromLocal8Bit(fifo)});
    // Standard input gets a different text on purpose: were it read in place of the FIFO, the
    // output could not equal that of the named file.
    const ProgramRun fromFifo =
        orvaneSelect({QStringLiteral("plan"), QString::fromLocal8Bit(fifo)}, "not the index\n");
    // If nobody had opened the FIFO, the shell would still be blocked and this wait would time
    // out.
    QVERIFY(writer.waitForFinished());
    QCOMPARE(fromFifo.status, 2);
    QCOMPARE(fromFifo.out, named.out);
}

// clang-format off
void TestPlan::badInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    // Status 2 goes with an index that cannot be read or has faulty valves, 64 with options that
    // do not fit together or are unknown.
    QTest::newRow("file missing") << QStringList{u"plan"_s, u"/nonexistent.csv"_s} << 2
                                  << u"cannot open /nonexistent.csv: No such file or directory"_s;
    QTest::newRow("no header") << QStringList{u"plan"_s, indexFixture("hostile-zip-bomb.xlsx")} << 2 << u""_s;
    QTest::newRow("a workbook needs -o") << QStringList{u"plan"_s, indexFixture("index-utf8.csv"), u"--format"_s, u"xlsx"_s} << 64
                                         << u"--format xlsx needs -o FILE"_s;
    QTest::newRow("-o without xlsx") << QStringList{u"plan"_s, indexFixture("index-utf8.csv"), u"-o"_s, u"x.xlsx"_s} << 64
                                     << u"-o FILE is for --format xlsx"_s;
    QTest::newRow("an unknown role") << QStringList{u"plan"_s, indexFixture("index-utf8.csv"), u"--column"_s, u"zone=Zone"_s} << 64
                                     << u"\"zone\" is not a column role (roles: tag, ui, ii, pi, coil, cable, "_s
                                        u"min_current, gas_group, configuration)"_s;
    // A column chosen for the gas group stands alone: "Gas Group" no longer counts.
    QTest::newRow("a gas-group column named") << QStringList{u"plan"_s, indexFixture("plan-openpyxl.xlsx"), u"--column"_s, u"gas_group=Zone"_s, u"--format"_s, u"json"_s} << 2
                                              << u"gas groups not checked"_s;
}
// clang-format on

void TestPlan::badInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);
    const ProgramRun run = orvaneSelect(arguments);
    QCOMPARE(run.status, status);
    // Both streams are searched together, so a row need not say where its text appears, and a
    // failure shows everything the program said.
    const QString said = run.outText() + run.err;
    QVERIFY2(said.contains(says), qPrintable(said));
}

// This main creates a QCoreApplication and needs no display. The .moc below is included because
// the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestPlan)
#include "tst_plan.moc"

// The program as a user runs it: its exit statuses, its messages and what it writes.
#include "IndexRows.h"
#include "ProgramRun.h"
#include "RowJudgement.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

// The way most tests here reach the program. Those that need its pipes while it runs, or a special
// standard output, start a QProcess themselves.
ProgramRun orvaneSelect(const QStringList& arguments, const QByteArray& input = {})
{
    return runProgram(QStringLiteral(ORVANE_SELECT), arguments, input);
}

// FIXTURES must be defined by the build as a quoted string, since the compiler joins it to the
// "/"; the tables below use it on its own as the name of a folder.
QString fixture(const char* name)
{
    return QStringLiteral(FIXTURES "/") + QLatin1String(name);
}

} // namespace

// The tests check what a script or a user can rely on. The statuses they expect are 0 for success,
// 1 when "match" finds no model, 2 for values or an index that are refused or hold rows in error,
// 64 for a wrong command line and 74 for results that could not be written. No state passes
// between the slots, so each runs alone.
class TestOrvaneSelect : public QObject {
    Q_OBJECT

private slots:
    void exitStatuses_data();
    void exitStatuses();
    void batchGivesOneRowPerValve();
    void batchReportsBadBytesAndLongLines();
    void semicolonIndexFromStandardInput();
    void headerWithoutAColumnStopsAtOnce();
    void headerIsLookedForOnTheFirstLinesOnly();
    void explainsAtTheBoundary_data();
    void explainsAtTheBoundary();
    void failedWritesAreSaid_data();
    void failedWritesAreSaid();
    void closedPipeNeverSucceeds();
    void rowsAppearAsTheirLinesArrive();
    void oversizeQuotedFieldInventsNoRows();
    void tableShowsControlCharactersEscaped();
};

// a table of cases, one row a line (kept as written):
// clang-format off
void TestOrvaneSelect::exitStatuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");

    // Builds a whole "match" command in which Ui, Ii and the minimum current vary, while Pi 1500,
    // coil 100 and cable 20 stay fixed. A row therefore shows just the values that decide its
    // outcome.
    const auto match = [](const char* ui, const char* ii, const char* minimum) {
        return QStringList{QStringLiteral("match"), QStringLiteral("--ui"), QLatin1String(ui),
                           QStringLiteral("--ii"), QLatin1String(ii), QStringLiteral("--pi"),
                           QStringLiteral("1500"), QStringLiteral("--coil"), QStringLiteral("100"),
                           QStringLiteral("--cable"), QStringLiteral("20"),
                           QStringLiteral("--min-current"), QLatin1String(minimum)};
    };
    QTest::newRow("list") << QStringList(QStringLiteral("list")) << 0 << "KV537C";
    // Both decimal signs in one command: 30.5 with a dot and 22,5 with a comma must be understood
    // alike.
    QTest::newRow("suitable, dot or comma") << match("30.5", "200", "22,5") << 0 << "KV537C";
    // No model fits, which is an answer and not an error: status 1 keeps it apart from the 2 of a
    // refused value.
    QTest::newRow("none") << match("30", "10", "20") << 1 << "No model corresponding to your parameters was found";
    // Ui must be higher than 24.2, so the bound itself is already too low. It counts as an answer
    // too, with status 1.
    QTest::newRow("Ui at the bound") << match("24.2", "200", "20") << 1
                                     << "Safety Voltage Parameter (Ui) must be higher than 24,2V";
    // A text that merely starts with a number is refused whole. If it were read as 2 or as 0, the
    // user would get a verdict on a value that was never entered.
    QTest::newRow("refused value, never 0") << match("30", "2x", "20") << 2 << "ii '2x'";
    QTest::newRow("empty value") << match("30", "", "20") << 2 << "Please fill in all fields";
    QTest::newRow("hexadecimal") << match("30", "0x10", "20") << 2 << "'0x10' is not a valid floating point value";
    // 1E-324: it passes the entry check, and reads as 0.
    const QString tiny = QLatin1Char(',') + QString(323, QLatin1Char('0')) + QLatin1Char('1');
    // 323 zeros after the comma and then a 1 make 10^-324, less than half of the smallest double
    // (about 4.9 x 10^-324), so it rounds to 0. The command must still succeed. The temporary
    // bytes live to the end of this statement, and match() has copied them into a QString by then.
    QTest::newRow("below the smallest double") << match("30", "200", tiny.toLatin1().constData()) << 0 << "KV506C";
    QStringList emptyUi = match("30", "200", "20");
    // In the argument list index 1 is "--ui" and index 2 its value 30. The first becomes "--ui="
    // and the second is removed, which leaves an option with an empty value joined to it.
    emptyUi.replace(1, QStringLiteral("--ui="));
    emptyUi.removeAt(2);
    // Status 64 here, yet 2 for the empty Ii above: there the empty value was an argument of its
    // own and is treated as a field left blank.
    QTest::newRow("empty option value") << emptyUi << 64 << "--ui was given an empty value";
    QTest::newRow("option missing") << QStringList{QStringLiteral("match"), QStringLiteral("--ui"), QStringLiteral("30")}
                                    << 64 << "required";
    // Any text contains the empty string, so this row checks the status alone.
    QTest::newRow("no command") << QStringList() << 64 << "";
    QTest::newRow("unknown format") << QStringList{QStringLiteral("batch"), QStringLiteral("-"),
                                                   QStringLiteral("--format"), QStringLiteral("xml")}
                                    << 64 << "'xml' is not one of csv, json, table or xlsx";
    // The number behind a name is no name.
    QTest::newRow("format by number") << QStringList{QStringLiteral("batch"), QStringLiteral("-"),
                                                     QStringLiteral("--format"), QStringLiteral("3")}
                                      << 64 << "'3' is not one of csv, json, table or xlsx";
    // The name is accepted in capitals, as the JSON in the output proves. Status 2 comes from the
    // index, which holds rows in error, and not from the format.
    QTest::newRow("format in capitals") << QStringList{QStringLiteral("batch"), QStringLiteral(FIXTURES "/index.csv"),
                                                       QStringLiteral("--format"), QStringLiteral("JSON")}
                                        << 2 << "{\"line\":";
    QTest::newRow("help names the formats") << QStringList{QStringLiteral("batch"), QStringLiteral("--help")}
                                            << 0 << "--format FORMAT:csv, json, table or xlsx";
    QTest::newRow("file missing") << QStringList{QStringLiteral("batch"), QStringLiteral("/nonexistent.csv")} << 2
                                  << "cannot open /nonexistent.csv: No such file or directory";
    // The folder of the fixtures itself, which exists but is no index.
    QTest::newRow("directory") << QStringList{QStringLiteral("batch"), QStringLiteral(FIXTURES)} << 2
                               << "it is a directory";
    // This device gives NUL bytes without end and no line break, so a reader without a limit would
    // grow until memory runs out. The run must stop by itself at 1 MiB.
    QTest::newRow("a header that never ends") << QStringList{QStringLiteral("batch"), QStringLiteral("/dev/zero")} << 2
                                              << "/dev/zero: line 1: the header is longer than 1 MiB";
}
// clang-format on

void TestOrvaneSelect::exitStatuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);
    const ProgramRun run = orvaneSelect(arguments);
    QCOMPARE(run.status, status);
    // The expected text may be a result on standard output or a message on standard error, so it
    // is looked for in both together.
    const QString said = run.outText() + run.err;
    QVERIFY2(said.contains(says), qPrintable(said));
}

void TestOrvaneSelect::batchGivesOneRowPerValve()
{
    const ProgramRun run = orvaneSelect({QStringLiteral("batch"), fixture("index.csv")});
    // One row in error is enough for status 2, although the other valves were judged and written.
    QCOMPARE(run.status, 2); // some rows had errors
    const QStringList lines = run.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("line,tag,outcome,message,configurations"));
    // Without the header line. The split is by line break, so the valve whose tag contains one
    // takes up two entries: 10 valves give 11 entries.
    QStringList rows = lines.mid(1);
    // The quoted tag with a line break makes one row, which the output quotes again.
    QCOMPARE(rows.size(), 11);
    QCOMPARE(
        rows.at(0),
        QStringLiteral(
            "2,XV-101,suitable,,KV506C/1 KV506C/2 KV528C/1 KV528C/2 KV537C/1 KV537C/2 KV537C/3"));
    // The tag and the message both hold a comma, so both are quoted. The row ends in a comma
    // because its last field, the configurations, is empty.
    QCOMPARE(rows.at(1), QStringLiteral("3,\"XV-102, north\",ui-too-low,\"Safety Voltage Parameter "
                                        "(Ui) must be higher than 24,2V\","));
    QCOMPARE(rows.at(2),
             QStringLiteral("4,XV-103,none,No model corresponding to your parameters was found,"));
    QCOMPARE(rows.at(3), QStringLiteral("5,XV-104,suitable,,KV506C/1 KV537C/1"));
    QCOMPARE(rows.at(4), QStringLiteral("6,XV-105,value-missing,\"line 6, column 8: Please fill in "
                                        "all fields (min_current is empty)\","));
    // The column in the message is the place in the file, counted from 1, so the user can go
    // straight to the field.
    QCOMPARE(rows.at(5), QStringLiteral("7,XV-106,bad-value,\"line 7, column 4: ii 'abc': Please "
                                        "insert only numeric values.\","));
    QCOMPARE(rows.at(6), QStringLiteral("8,XV-107,not-a-number,\"line 8, column 5: '$1F' is not a "
                                        "valid floating point value\","));
    // With fields missing, no value can be matched to its column for certain, so the row is
    // refused as a whole and its tag is left empty.
    QCOMPARE(rows.at(7), QStringLiteral("9,,bad-row,line 9: 4 fields where the header has 8,"));
    QCOMPARE(
        rows.at(8),
        QStringLiteral("11,XV-109,division-by-zero,line 11: Floating point division by zero,"));
    // The row begins here and ends in the next entry. It bears the number of the line it starts
    // on.
    QCOMPARE(rows.at(9), QStringLiteral("12,\"XV-110"));
    QCOMPARE(rows.at(10),
             QStringLiteral("second line\",suitable,,KV506C/2 KV528C/2 KV537C/2 KV537C/3"));
    // 3 suitable, 2 none and 5 errors make the 10 valves. The valve with its Ui too low is counted
    // under "none", together with the one no model fits.
    QCOMPARE(run.err.trimmed(), QStringLiteral("valves: 10, suitable: 3, none: 2, errors: 5"));
}

void TestOrvaneSelect::batchReportsBadBytesAndLongLines()
{
    QByteArray index = "tag,ui,ii,pi,coil,cable,min_current\n";
    index += "XV-1,30,200,1500,100,20,20\n";
    index += "XV-\xff\xfe,30,200,1500,100,20,20\n";                        // not UTF-8
    // 1,100,000 digits against a limit of 1,048,576 bytes. The row after it must still be read
    // with its right line number.
    index += "XV-3," + QByteArray(1100000, '1') + ",200,1500,100,20,20\n"; // over 1 MiB
    // The quote opens and the input ends before it closes, so this must stay the last row:
    // anything added after it would become part of the field.
    index += "\"XV-4,30,200,1500,100,20,20\n";                             // never closed
    // UTF-8 is named on the command line, so the bad bytes cannot make the program take the index
    // for another encoding; they have to be reported as errors of their row.
    const ProgramRun run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-"),
                                         QStringLiteral("--format"), QStringLiteral("json"),
                                         QStringLiteral("--encoding"), QStringLiteral("utf-8")},
                                        index);
    QCOMPARE(run.status, 2);
    const QStringList rows = run.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One JSON object a line and no header line, so the four rows of the index are the four lines
    // here.
    QCOMPARE(rows.size(), 4);
    QVERIFY(rows.at(0).startsWith(
        QStringLiteral("{\"line\":2,\"tag\":\"XV-1\",\"outcome\":\"suitable\"")));
    QVERIFY2(rows.at(1).contains(QStringLiteral("line 3, column 1: bytes that are not UTF-8")),
             qPrintable(rows.at(1)));
    QVERIFY2(rows.at(2).contains(QStringLiteral("line 4: the row is longer than 1 MiB")),
             qPrintable(rows.at(2)));
    QVERIFY2(
        rows.at(3).contains(QStringLiteral("line 5, column 1: a quoted field is never closed")),
        qPrintable(rows.at(3)));
    // The two bad bytes side by side give one message, which names the first of them, 0xFF. The
    // summary counts that row, the long one and the unclosed one as the 3 errors.
    QCOMPARE(run.err.trimmed(), QStringLiteral("standard input: byte 0xFF on line 3 is not UTF-8\n"
                                               "valves: 4, suitable: 1, none: 0, errors: 3"));
}

void TestOrvaneSelect::semicolonIndexFromStandardInput()
{
    QFile file(fixture("index-semicolon.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const ProgramRun run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-"),
                                         QStringLiteral("--format"), QStringLiteral("table")},
                                        file.readAll());
    // Nothing but the format was given: the separator is found from the index itself.
    QCOMPARE(run.status, 0);
    // Matched with its blanks, so the test also holds the table's columns in their places.
    QVERIFY2(run.outText().contains(QStringLiteral(
                 "XV-201           suitable         KV506C/2 KV528C/2 KV537C/2 KV537C/3")),
             qPrintable(run.outText()));
    // A configuration with a two-digit number must come out whole.
    QVERIFY(run.outText().contains(QStringLiteral("KV537C/10")));
}

void TestOrvaneSelect::headerWithoutAColumnStopsAtOnce()
{
    const ProgramRun run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")},
                                        "tag,ui,ii,pi,coil,min_current\nXV-1,30,200,1500,100,20\n");
    // The row of values is fine in itself, but without a cable column it cannot be judged. The run
    // ends before any output, and the message lists the names it read so that the user sees which
    // one is missing or misspelled.
    QCOMPARE(run.status, 2);
    QVERIFY(run.outText().isEmpty());
    QVERIFY2(run.err.contains(QStringLiteral("lacks cable (names as read: \"tag\", \"ui\", \"ii\", "
                                             "\"pi\", \"coil\", \"min_current\")")),
             qPrintable(run.err));
}

void TestOrvaneSelect::headerIsLookedForOnTheFirstLinesOnly()
{
    const QByteArray header = "tag,ui,ii,pi,coil,cable,min_current\n";
    const QByteArray valve = "XV-1,30,200,1500,100,20,20\n";
    const ProgramRun onTheLast = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")},
                                              QByteArray("title\n").repeated(999) + header + valve);
    QCOMPARE(onTheLast.status, 0);
    const ProgramRun pastIt = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")},
                                           QByteArray("title\n").repeated(1000) + header + valve);
    QCOMPARE(pastIt.status, 2);
    QVERIFY2(pastIt.err.endsWith(QStringLiteral(
                 "lacks tag, ui, ii, pi, coil, cable, min_current (names as read: \"title\"); the "
                 "header must be on one of the first 1000 lines\n")),
             qPrintable(pastIt.err));

    // A header line of garbage is quoted cut, its control characters shown.
    const ProgramRun garbage = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")},
                                            "\x01\x1b[2J" + QByteArray(2000, 'x') + "\n" + valve);
    // Each control character is shown by its picture, U+2400 plus its code: 0x01 as U+2401 and
    // 0x1B as U+241B. With "[2J" that makes 5 characters, and 75 of the "x" fill up the 80 after
    // which the quote is cut.
    QCOMPARE(garbage.err,
             QStringLiteral("orvane-select: standard input: no header: no row names every column; "
                            "the closest, line 1, lacks tag, ui, ii, pi, coil, cable, min_current "
                            "(names as read: \"\u2401\u241b[2J") +
                 QString(75, QLatin1Char('x')) + QStringLiteral("\u2026\")\n"));

    // Random bytes, and blank lines without end: refused within the bound, never read on.
    const ProgramRun random =
        orvaneSelect({QStringLiteral("batch"), QStringLiteral("/dev/urandom")});
    QCOMPARE(random.status, 2);
    QVERIFY2(
        random.err.contains(QStringLiteral("the header must be on one of the first 1000 lines")),
        qPrintable(random.err));
    // Started by hand, because the input has to go on for as long as the program reads it; a fixed
    // input would end and hide a reader that does not stop.
    QProcess endless;
    endless.start(QStringLiteral(ORVANE_SELECT), {QStringLiteral("batch"), QStringLiteral("-")});
    QVERIFY(endless.waitForStarted());
    const QByteArray blankLines(1 << 16, '\n');
    qint64 written = 0;
    // Blocks of 64 KiB, up to 16 MiB. The loop should end because the program has exited; reaching
    // the 16 MiB means it kept on reading, which the check below reports.
    while (endless.state() == QProcess::Running && written < (qint64{16} << 20)) {
        written += endless.write(blankLines);
        // Waiting also lets QProcess notice that the program has ended. Without it the state would
        // stay at Running, as no event loop turns here.
        endless.waitForBytesWritten(10000);
    }
    // Should the program still be reading, it now meets the end of its input and can finish.
    endless.closeWriteChannel();
    // The state is asked first, since waitForFinished() returns false for a process that has
    // already ended.
    QVERIFY(endless.state() == QProcess::NotRunning || endless.waitForFinished(60000));
    QVERIFY2(written < (qint64{16} << 20), "the blank lines were read on");
    QCOMPARE(endless.exitCode(), 2);
    // With nothing but blank lines there is no closest row to quote, so the message is a different
    // one from that of the title lines.
    QVERIFY(endless.readAllStandardError().contains("no header: the index holds no row naming"));
}

// clang-format off
void TestOrvaneSelect::explainsAtTheBoundary_data()
{
    // Each row gives Pi, the cable's resistance and the minimum current, and one line wanted in
    // the explanation. The explanation covers many configurations at once, so several rows share
    // the same values and look at different lines.
    QTest::addColumn<QString>("pi");
    QTest::addColumn<QString>("cable");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("says"); // a line of the explanation

    // KV537C/2 (227 ohm) into coil 0 and cable 183 drives a 410-ohm loop, which takes exactly
    // 50 mA by the rule's arithmetic: asking for 50 passes with no margin, 50.001 does not.
    QTest::newRow("delivers exactly the minimum") << "1500" << "183" << "50"
        << "KV537C/2   passed: delivers 50 mA (loop 410 \u03a9), margin 0 mA (0 %), cable up to 183 \u03a9";
    // One thousandth of a milliamp more than the loop delivers is enough to refuse the
    // configuration. The needed value is printed with all its digits, so the message does not say
    // "50 < 50".
    QTest::newRow("just below the minimum") << "1500" << "183" << "50.001"
        << "KV537C/2   delivers 50 mA < 50.001 mA needed (loop 410 \u03a9)";
    QTest::newRow("too little current") << "1500" << "183" << "50"
        << "KV506C/1   delivers 39.7 mA < 50 mA needed (loop 517 \u03a9)";
    // A configuration must keep below the valve's limits as well as deliver enough: 222.3 mA is
    // above an Ii of 200 mA.
    QTest::newRow("current above Ii") << "1500" << "183" << "50"
        << "KV506C/3   max current 222.3 mA > Ii 200 mA";
    // Equal is already too much for power: 898 against 898 is refused, and the message says so
    // with its sign. The next row has the same Pi and a configuration that passes.
    QTest::newRow("power equal to Pi") << "898" << "0" << "0"
        << "KV506C/2   max power 898 mW \u2265 Pi 898 mW";
    QTest::newRow("power below Pi") << "898" << "0" << "0" << "KV506C/1   passed";
    // The minimum of 22.5 is above the 22 mA up to which this configuration is offered, so it is
    // left out before its current matters.
    QTest::newRow("single output above 22 mA") << "1500" << "183" << "22.5"
        << "KV528C/1   single output not offered above 22 mA";
    // 50 mA is more than 10^308 % of 10^-305 mA: no share is given, as for a minimum of 0.
    QTest::newRow("a minimum too small for a share") << "1500" << "183"
        << QString(QStringLiteral("0,") + QString(304, QLatin1Char('0')) + QStringLiteral("1"))
        << "KV537C/2   passed: delivers 50 mA (loop 410 \u03a9), margin 50 mA, cable up to";
}
// clang-format on

void TestOrvaneSelect::explainsAtTheBoundary()
{
    QFETCH(QString, pi);
    QFETCH(QString, cable);
    QFETCH(QString, minimum);
    QFETCH(QString, says);
    // Calls the rule's own functions on the loop the table is built on: coil 0, cable 183 and 227
    // ohms make 410. If the rule changes, this fails first and shows that the table needs new
    // numbers. QCOMPARE lets doubles differ in their last digits, so the edge itself is held by
    // the rows at 50 and 50.001.
    QCOMPARE(selection::DeliveredCurrent(selection::LoopResistance(0, 183, 227)), 50.0);
    // Ui 30, Ii 200 and coil 0 are the same for all rows. The status is not checked, since a row
    // may look at a refused configuration while others pass.
    const ProgramRun run = orvaneSelect(
        {QStringLiteral("match"), QStringLiteral("--ui"), QStringLiteral("30"),
         QStringLiteral("--ii"), QStringLiteral("200"), QStringLiteral("--pi"), pi,
         QStringLiteral("--coil"), QStringLiteral("0"), QStringLiteral("--cable"), cable,
         QStringLiteral("--min-current"), minimum, QStringLiteral("--explain")});
    QVERIFY2(run.outText().contains(says), qPrintable(run.outText()));
}

// a table of cases, one row a line (kept as written):
// clang-format off
void TestOrvaneSelect::failedWritesAreSaid_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::newRow("list") << QStringList{QStringLiteral("list")} << 74;
    QTest::newRow("match") << QStringList{QStringLiteral("match"), QStringLiteral("--ui"), QStringLiteral("30"),
                                          QStringLiteral("--ii"), QStringLiteral("200"), QStringLiteral("--pi"),
                                          QStringLiteral("1500"), QStringLiteral("--coil"), QStringLiteral("100"),
                                          QStringLiteral("--cable"), QStringLiteral("20"),
                                          QStringLiteral("--min-current"), QStringLiteral("20")}
                           << 74;
    QTest::newRow("batch") << QStringList{QStringLiteral("batch"), fixture("index.csv")} << 74;
    // A second way of writing the batch results, which must notice the failure just as the CSV
    // does.
    QTest::newRow("batch, explained, as JSON")
        << QStringList{QStringLiteral("batch"), fixture("index.csv"), QStringLiteral("--explain"),
                       QStringLiteral("--format"), QStringLiteral("json")}
        << 74;
}
// clang-format on

void TestOrvaneSelect::failedWritesAreSaid()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QProcess process;
    // Linux's /dev/full fails each write with "no space left", which stands in for a full disk. It
    // has to be set before the start, and the program is run by hand because its standard output
    // must go there.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(ORVANE_SELECT), arguments);
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // The index of the batch rows holds errors that would give status 2 in an ordinary run; the
    // failed write takes precedence with 74.
    QCOMPARE(process.exitCode(), status);
    // The whole error text: the failure is said once, and no summary follows it that would read as
    // if the run had been completed.
    QCOMPARE(
        err.trimmed(),
        QStringLiteral(
            "orvane-select: cannot write the results to standard output: No space left on device"));
}

void TestOrvaneSelect::rowsAppearAsTheirLinesArrive()
{
    // A writer that sends its rows slowly, through a pipe: each row's result is out before
    // the next line comes, long before the writer closes.
    QProcess select;
    select.start(QStringLiteral(ORVANE_SELECT), {QStringLiteral("batch"), QStringLiteral("-")});
    QVERIFY(select.waitForStarted());
    QByteArray out;
    for (int valve = 1; valve <= 3; ++valve) {
        // The header goes out together with the first valve, and once only.
        select.write(valve == 1 ? Header : QByteArray());
        select.write("XV-" + QByteArray::number(valve) + GoodRow);
        QVERIFY(select.waitForBytesWritten(10000));
        const QByteArray row = QByteArray::number(valve + 1) + ",XV-" + QByteArray::number(valve) +
                               ",suitable,,KV506C/2 KV528C/2 KV537C/2 KV537C/3\n";
        // A row may arrive in pieces, so they are gathered until it is whole. If the program held
        // its results back until the end of the input, the wait would run out after 10 seconds and
        // the check below would fail.
        while (!out.endsWith(row) && select.waitForReadyRead(10000))
            out += select.readAllStandardOutput();
        QVERIFY2(out.endsWith(row), out.constData());
    }
    // Only now does the program see the end of its input, with all three results already received.
    select.closeWriteChannel();
    QVERIFY(select.waitForFinished(10000));
    QCOMPARE(select.exitCode(), 0);
}

void TestOrvaneSelect::closedPipeNeverSucceeds()
{
    // `orvane-select batch - | head -c 1`, with SIGPIPE ignored as some shells and services
    // leave it: the writes after head has gone fail, and the run must not claim success.
    QByteArray index = Header;
    // The results come to about 1 MB, far more than a pipe holds, so the program is still writing
    // when its reader has gone.
    for (int i = 0; i < 20000; ++i)
        index += "XV-" + QByteArray::number(i) + GoodRow;
    QProcess select;
    QProcess head;
    // Joins the two processes like a shell's pipe. It must be done before either is started.
    select.setStandardOutputProcess(&head);
    // Runs in the child just before the program takes over, and an ignored signal stays ignored
    // across that step. With the default action the signal would kill the program, and its own
    // handling of the failed write would not be tested.
    select.setChildProcessModifier([] { std::signal(SIGPIPE, SIG_IGN); });
    head.start(QStringLiteral("head"), {QStringLiteral("-c"), QStringLiteral("1")});
    select.start(QStringLiteral(ORVANE_SELECT), {QStringLiteral("batch"), QStringLiteral("-")});
    QVERIFY(select.waitForStarted());
    select.write(index);
    select.closeWriteChannel();
    QVERIFY(select.waitForFinished(60000));
    QVERIFY(head.waitForFinished(60000));
    // Ended by itself and not by a signal, which gives the exit code below its meaning.
    QCOMPARE(select.exitStatus(), QProcess::NormalExit);
    QCOMPARE(select.exitCode(), 74);
    const QByteArray err = select.readAllStandardError();
    QVERIFY2(!err.contains("valves:"), err.constData()); // no summary claims it completed
}

void TestOrvaneSelect::oversizeQuotedFieldInventsNoRows()
{
    // A quoted tag over the 1 MiB limit that holds what looks like a row: two records in, two
    // rows out, and no valve "V9".
    QByteArray index = Header;
    index += "\"XV-1 " + QByteArray(1100000, 'x') + "\nV9,30,200,1500,100,20,20\n\"" + GoodRow;
    index += "XV-2" + GoodRow;
    const ProgramRun run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")}, index);
    QCOMPARE(run.status, 2);
    const QStringList rows = run.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The output's header and two rows. A third row would mean that the reader gave up at the
    // limit and took the rest of the field for new records.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(1), QStringLiteral("2,,bad-row,line 2: the row is longer than 1 MiB,"));
    // The number 5 shows that the line breaks inside the refused field were counted while it was
    // passed over.
    QVERIFY2(rows.at(2).startsWith(QStringLiteral("5,XV-2,suitable")), qPrintable(rows.at(2)));
    QCOMPARE(run.err.trimmed(), QStringLiteral("valves: 2, suitable: 1, none: 0, errors: 1"));

    // Unterminated, it runs to the end of the input: one bad row.
    const ProgramRun open = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")},
                                         Header + "\"XV-1 " + QByteArray(1100000, 'x') +
                                             "\nV9,30,200,1500,100,20,20\n");
    // The header and one row: with no closing quote the supposed V9 belongs to the field, and no
    // valve is made of it.
    QCOMPARE(open.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);
    QCOMPARE(open.err.trimmed(), QStringLiteral("valves: 1, suitable: 0, none: 0, errors: 1"));
}

void TestOrvaneSelect::tableShowsControlCharactersEscaped()
{
    // A tag that would retitle the terminal, ring its bell and clear it.
    const QByteArray tag = "XV\x1b]0;owned\x07\x1b[2J\xc2\x9b\\";
    // The second valve has a control sequence in its Ii, a column that must be a number. Its error
    // message quotes the value, so messages are tested as well as tags.
    const QByteArray index = Header + tag + GoodRow + "XV-2,30,\x1b[2J,1500,100,20,25\n";
    const ProgramRun table = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-"),
                                           QStringLiteral("--format"), QStringLiteral("table")},
                                          index);
    // Not one of the three may reach the terminal raw: escape, bell, and U+009B, which some
    // terminals take for an escape and "[" in one character.
    QVERIFY2(!table.outText().contains(QLatin1Char('\x1b')) &&
                 !table.outText().contains(QLatin1Char('\x07')) &&
                 !table.outText().contains(QChar(0x9b)),
             qPrintable(table.outText()));
    QVERIFY2(table.outText().contains(QStringLiteral("XV\\x1b]0;owned\\x07\\x1b[2J\\u009b\\\\ ")),
             qPrintable(table.outText()));
    // In a message the escape character is already shown by its picture, U+241B, so the table has
    // nothing left to escape there.
    QVERIFY2(table.outText().contains(QStringLiteral("ii '\u241b[2J'")),
             qPrintable(table.outText()));

    // CSV and JSON carry the data exactly.
    const ProgramRun csv = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")}, index);
    QVERIFY2(csv.out.contains(QByteArray("2,\"" + tag + "\",suitable")),
             qPrintable(csv.outText())); // quoted for its ";"
    const ProgramRun json = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-"),
                                          QStringLiteral("--format"), QStringLiteral("json")},
                                         index);
    // JSON demands an escape for characters below U+0020 and for the backslash, but not for
    // U+009B, which stands as itself. A JSON reader gets back the exact tag.
    QVERIFY2(json.outText().contains(
                 QStringLiteral("\"tag\":\"XV\\u001b]0;owned\\u0007\\u001b[2J\u009b\\\\\"")),
             qPrintable(json.outText()));
}

// Makes the main function with a core application, which needs no display. The generated moc file
// follows because the test class is declared in this source file.
QTEST_GUILESS_MAIN(TestOrvaneSelect)
#include "tst_orvaneselect.moc"

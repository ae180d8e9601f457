/*
 * Checks a command-line valve and driver selector by two routes. One runs the built executable as
 * a child process and compares exit status, standard output and standard error; the other calls
 * the batch, reader, writer and rule functions in-process on strings held in memory, where record
 * limits, read errors and the clock can be set by the test. Several tests compare two ways to the
 * same result, such as the row mask with the plain rule, or the quick reader with the full one, so
 * a change to one side has to keep the other in step. Functions ending in _data supply the rows
 * that the test of the same name fetches by column name. The tests share constants and helpers but
 * keep no state between them.
 */
#include "Batch.h"
#include "CsvReader.h"
#include "EntryCheck.h"
#include "Explanation.h"
#include "MatchDrivers.h"
#include "NumberText.h"
#include "Progress.h"
#include "RowJudgement.h"
#include "RowMask.h"
#include "TextFormat.h"
#include "TypedNumber.h"
#include "ValveCheck.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <limits>

namespace {

// What one finished run of the executable left behind. The two streams are kept apart because
// results and the closing summary go to different ones, and some tests need one of them to be
// empty or exact.
struct Run {
    int status;
    QString out;
    QString err;
};

// Runs the executable to its end with the given arguments and standard input, and gives back its
// status and both streams decoded as UTF-8. With no input given, the child sees the end of its
// standard input at once.
Run orvaneSelect(const QStringList& arguments, const QByteArray& input = {})
{
    // The write is only queued here; the data goes out while waitForFinished runs, which also
    // drains the child's output so that neither side blocks on a full pipe. Closing the write
    // channel takes effect after the queued bytes, and without it a "batch -" run would wait for
    // more input until the 60 seconds ran out.
    QProcess process;
    process.start(QStringLiteral(ORVANE_SELECT), arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The index header, and a row that suits KV506C/2 and three more.
const QByteArray Header = "tag,ui,ii,pi,coil,cable,min_current\n";
// Starts with the comma after the tag, so a test puts its own tag in front: "XV-1" + GoodRow is a
// whole line. The minimum of 25 mA lies above the 22 mA up to which single outputs are offered,
// which is why configurations such as KV506C/1 are absent from its result.
const QByteArray GoodRow = ",30,200,1500,100,20,25\n";

// A source that serves the first `limit` bytes of an index, then fails as a disk does.
class FailingSource final : public cli::ByteSource {
public:
    // Takes over the bytes; limit is the offset at which reading starts to fail. With a limit
    // beyond the end of the bytes, the source ends normally and reports no error.
    FailingSource(std::string bytes, std::size_t limit)
        : m_bytes(std::move(bytes))
        , m_limit(limit)
    {
    }
    // A failed read returns 0 as the end of the input does, so m_error is what tells the two
    // apart. The bytes before the limit are delivered first, in as many calls as the caller's
    // buffer needs, and the error comes with the next call.
    std::size_t read(char* buffer, std::size_t size) override
    {
        if (m_position >= m_limit) {
            m_error = EIO;
            return 0;
        }
        // A request that would cross the limit is cut short: with 10 bytes left before it and a
        // buffer of 4096, 10 are copied. The copy stops at the end of the string too, so
        // m_position never passes its size, which std::string::copy would answer with an
        // exception.
        const std::size_t got =
            m_bytes.copy(buffer, std::min(size, m_limit - m_position), m_position);
        m_position += got;
        return got;
    }

private:
    std::string m_bytes;
    std::size_t m_limit;
    std::size_t m_position = 0;
};

// The result of an in-process batch. The outcome holds a summary even when reading broke off after
// some rows, and a failure when the batch could not begin, so tests check which one is held before
// they read its figures.
struct Batched {
    std::variant<cli::BatchSummary, cli::BatchFailure> outcome;
    QStringList rows; // the CSV output, header row first
};

// Runs a batch in-process from the given source into a string, in CSV form. The output is cut at
// line feeds, so a row whose quoted tag holds a line feed takes two entries in rows, and tests
// that compare counts must allow for that.
Batched runBatch(cli::ByteSource& source, std::size_t recordLimit = cli::DefaultRecordLimit)
{
    cli::StringSink sink;
    const auto output = cli::BatchOutput::create(cli::BatchOutput::Format::Csv, sink, false);
    cli::BatchOptions options;
    options.recordLimit = recordLimit;
    auto outcome = cli::runBatch(source, *output, options);
    return {std::move(outcome),
            QString::fromStdString(sink.text()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}

// FIXTURES is a string literal set by the build, joined with the slash at compile time, so name is
// relative to that directory.
QString fixture(const char* name)
{
    return QStringLiteral(FIXTURES "/") + QLatin1String(name);
}

} // namespace

// Qt Test calls the private slots in the order of their declaration and pairs each _data slot with
// its test by name. Renaming one of a pair alone leaves the test without its rows.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    void exitStatuses_data();
    void exitStatuses();
    void batchGivesOneRowPerValve();
    void batchReportsBadBytesAndLongLines();
    void semicolonIndexFromStandardInput();
    void headerWithoutAColumnStopsAtOnce();
    void explainsAtTheBoundary_data();
    void explainsAtTheBoundary();
    void failedWritesAreSaid_data();
    void failedWritesAreSaid();
    void closedPipeNeverSucceeds();
    void readErrorStopsWithTheRowsRead();
    void indexRecords_data();
    void indexRecords();
    void oversizeQuotedFieldInventsNoRows();
    void tableShowsControlCharactersEscaped();
    void progressOnlyAfterASecond();
    void typedNumberReadsAsTheWindowWould_data();
    void typedNumberReadsAsTheWindowWould();
    void textsAreWritten_data();
    void textsAreWritten();
    void explanationGivesTheRulesFigures_data();
    void explanationGivesTheRulesFigures();
    void rowMaskAgreesWithTheRule();
    void tagsAreQuotedWhereverTheyNeedIt();
    void lineNumbersFollowTheIndex();
    void csvAndTableSayTheSame();
    void columnsInAnyOrder();
    void readersRoadsAgreeAcrossBlocks_data();
    void readersRoadsAgreeAcrossBlocks();
};

// a table of cases, one row a line (kept as written):
// clang-format off
void TestCli::exitStatuses_data()
{
    // Column names and types must be the same as in the QFETCH lines of the test, which looks them
    // up at run time. The statuses expected are 0 for a result, 1 for no suitable model, 2 for
    // input that cannot be used, and 64 for a wrong command line, the EX_USAGE of sysexits.h.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");

    // Builds a full match command in which Pi 1500, coil 100 and cable 20 stay fixed. The order
    // matters to the empty-option row below, which edits the list by position: the option --ui is
    // at 1 and its value at 2.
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
    // The bound itself is refused: Ui has to be higher than 24.2, not equal to it. This counts as
    // no suitable model, status 1, and not as bad input.
    QTest::newRow("Ui at the bound") << match("24.2", "200", "20") << 1
                                     << "Safety Voltage Parameter (Ui) must be higher than 24,2V";
    QTest::newRow("refused value, never 0") << match("30", "2x", "20") << 2 << "ii '2x'";
    QTest::newRow("empty value") << match("30", "", "20") << 2 << "Please fill in all fields";
    QTest::newRow("hexadecimal") << match("30", "0x10", "20") << 2 << "'0x10' is not a valid floating point value";
    // 1E-324: it passes the entry check, and reads as 0.
    const QString tiny = QLatin1Char(',') + QString(323, QLatin1Char('0')) + QLatin1Char('1');
    // 1E-324 is less than half the smallest double above zero, about 4.9E-324, so it rounds to 0.
    // A minimum of 0 mA is then met, and the run succeeds instead of refusing the text as out of
    // range.
    QTest::newRow("below the smallest double") << match("30", "200", tiny.toLatin1().constData()) << 0 << "KV506C";
    // Turns the pair "--ui", "30" into the single argument "--ui=". The old value at 2 has to go
    // as well, or it would be left over as a stray argument and the run could fail for that reason
    // instead.
    QStringList emptyUi = match("30", "200", "20");
    emptyUi.replace(1, QStringLiteral("--ui="));
    emptyUi.removeAt(2);
    QTest::newRow("empty option value") << emptyUi << 64 << "--ui was given an empty value";
    QTest::newRow("option missing") << QStringList{QStringLiteral("match"), QStringLiteral("--ui"), QStringLiteral("30")}
                                    << 64 << "required";
    // An empty text is contained in every output, so this row and the unknown format check the
    // status alone.
    QTest::newRow("no command") << QStringList() << 64 << "";
    QTest::newRow("unknown format") << QStringList{QStringLiteral("batch"), QStringLiteral("-"),
                                                   QStringLiteral("--format"), QStringLiteral("xml")}
                                    << 64 << "";
    // Trouble with the index file gives 2, like bad values, and not the 64 of a wrong command
    // line: the arguments themselves were well formed.
    QTest::newRow("file missing") << QStringList{QStringLiteral("batch"), QStringLiteral("/nonexistent.csv")} << 2
                                  << "cannot open /nonexistent.csv: No such file or directory";
    QTest::newRow("directory") << QStringList{QStringLiteral("batch"), QStringLiteral(FIXTURES)} << 2
                               << "it is a directory";
}
// clang-format on

void TestCli::exitStatuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);
    // Both streams are joined before the search, so a row does not say which stream carries its
    // text. The whole output is printed on a mismatch.
    const Run run = orvaneSelect(arguments);
    QCOMPARE(run.status, status);
    const QString said = run.out + run.err;
    QVERIFY2(said.contains(says), qPrintable(said));
}

// Takes one fixture with a valve for each kind of row outcome through the executable and compares
// the CSV rows in full. The numbers in the messages count from 1, lines from the header and
// columns from the tag, so these texts depend on the layout of the fixture.
void TestCli::batchGivesOneRowPerValve()
{
    const Run run = orvaneSelect({QStringLiteral("batch"), fixture("index.csv")});
    // Rows with errors do not stop the batch: the remaining valves are still judged and printed,
    // and the status tells afterwards that some could not be.
    QCOMPARE(run.status, 2); // some rows had errors
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("line,tag,outcome,message,configurations"));
    QStringList rows = lines.mid(1);
    // The quoted tag with a line break makes one row, which the output quotes again.
    QCOMPARE(rows.size(), 11);
    QCOMPARE(
        rows.at(0),
        QStringLiteral(
            "2,XV-101,suitable,,KV506C/1 KV506C/2 KV528C/1 KV528C/2 KV537C/1 KV537C/2 KV537C/3"));
    QCOMPARE(rows.at(1), QStringLiteral("3,\"XV-102, north\",ui-too-low,\"Safety Voltage Parameter "
                                        "(Ui) must be higher than 24,2V\","));
    QCOMPARE(rows.at(2),
             QStringLiteral("4,XV-103,none,No model corresponding to your parameters was found,"));
    QCOMPARE(rows.at(3), QStringLiteral("5,XV-104,suitable,,KV506C/1 KV537C/1"));
    QCOMPARE(rows.at(4), QStringLiteral("6,XV-105,value-missing,\"line 6, column 8: Please fill in "
                                        "all fields (min_current is empty)\","));
    // An unreadable value is reported in one of two ways: text refused by the entry check is a
    // bad-value, while "$1F" in the next row passes that check and is refused by the number reader
    // as not-a-number.
    QCOMPARE(rows.at(5), QStringLiteral("7,XV-106,bad-value,\"line 7, column 4: ii 'abc': Please "
                                        "insert only numeric values.\","));
    QCOMPARE(rows.at(6), QStringLiteral("8,XV-107,not-a-number,\"line 8, column 5: '$1F' is not a "
                                        "valid floating point value\","));
    QCOMPARE(rows.at(7), QStringLiteral("9,,bad-row,line 9: 4 fields where the header has 8,"));
    QCOMPARE(
        rows.at(8),
        QStringLiteral("11,XV-109,division-by-zero,line 11: Floating point division by zero,"));
    QCOMPARE(rows.at(9), QStringLiteral("12,\"XV-110"));
    QCOMPARE(rows.at(10),
             QStringLiteral("second line\",suitable,,KV506C/2 KV528C/2 KV537C/2 KV537C/3"));
    QCOMPARE(run.err.trimmed(), QStringLiteral("valves: 10, suitable: 3, none: 2, errors: 5"));
}

// Sends one good row and three broken ones, and expects one JSON object for each. The unclosed
// quote has to come last, since it takes in whatever follows it up to the end of the input.
void TestCli::batchReportsBadBytesAndLongLines()
{
    QByteArray index = "tag,ui,ii,pi,coil,cable,min_current\n";
    index += "XV-1,30,200,1500,100,20,20\n";
    index += "XV-\xff\xfe,30,200,1500,100,20,20\n";                        // not UTF-8
    index += "XV-3," + QByteArray(1100000, '1') + ",200,1500,100,20,20\n"; // over 1 MiB
    index += "\"XV-4,30,200,1500,100,20,20\n";                             // never closed
    const Run run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-"),
                                  QStringLiteral("--format"), QStringLiteral("json")},
                                 index);
    QCOMPARE(run.status, 2);
    // Cutting at line feeds gives whole objects, because JSON escapes a line feed inside a string
    // and the output puts one object on a line.
    const QStringList rows = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
    QCOMPARE(run.err.trimmed(), QStringLiteral("valves: 4, suitable: 1, none: 0, errors: 3"));
}

// Feeds an index with semicolons through standard input, with no option that names the delimiter,
// so it has to be found from the index itself. The table form is checked here because its blanks
// are part of the expected text: a changed column width fails this test.
void TestCli::semicolonIndexFromStandardInput()
{
    QFile file(fixture("index-semicolon.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Run run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-"),
                                  QStringLiteral("--format"), QStringLiteral("table")},
                                 file.readAll());
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(QStringLiteral(
                 "XV-201           suitable         KV506C/2 KV528C/2 KV537C/2 KV537C/3")),
             qPrintable(run.out));
    // A configuration number of two digits has to come out whole.
    QVERIFY(run.out.contains(QStringLiteral("KV537C/10")));
}

// A missing column is found from the header, before a valve is judged. The row below it has as
// many fields as the header, so the header alone is at fault, and standard output stays empty,
// without even the CSV header row.
void TestCli::headerWithoutAColumnStopsAtOnce()
{
    const Run run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")},
                                 "tag,ui,ii,pi,coil,min_current\nXV-1,30,200,1500,100,20\n");
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(QStringLiteral("lacks the column(s) cable")), qPrintable(run.err));
}

// clang-format off
void TestCli::explainsAtTheBoundary_data()
{
    // Each row names one line expected in the explanation of a whole run, so several rows repeat
    // the same command and look for different drivers. Ui 30, Ii 200 and coil 0 are fixed in the
    // test.
    QTest::addColumn<QString>("pi");
    QTest::addColumn<QString>("cable");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("says"); // a line of the explanation

    // KV537C/2 (227 ohm) into coil 0 and cable 183 drives a 410-ohm loop, which takes exactly
    // 50 mA by the rule's arithmetic: asking for 50 passes with no margin, 50.001 does not.
    QTest::newRow("delivers exactly the minimum") << "1500" << "183" << "50"
        << "KV537C/2   passed: delivers 50 mA (loop 410 \u03a9), margin 0 mA (0 %), cable up to 183 \u03a9";
    QTest::newRow("just below the minimum") << "1500" << "183" << "50.001"
        << "KV537C/2   delivers 50 mA < 50.001 mA needed (loop 410 \u03a9)";
    // The driver's own share of this loop is 517 - 183 = 334 ohm. The same 20.5 V that gives 50 mA
    // through 410 ohm gives 20.5 / 517 = 39.7 mA here.
    QTest::newRow("too little current") << "1500" << "183" << "50"
        << "KV506C/1   delivers 39.7 mA < 50 mA needed (loop 517 \u03a9)";
    QTest::newRow("current above Ii") << "1500" << "183" << "50"
        << "KV506C/3   max current 222.3 mA > Ii 200 mA";
    // The limits differ at equality: a maximum power equal to Pi is refused, while a maximum
    // current is refused when it is above Ii. The row after this one runs the same command and
    // shows that KV506C/1 still passes.
    QTest::newRow("power equal to Pi") << "898" << "0" << "0"
        << "KV506C/2   max power 898 mW \u2265 Pi 898 mW";
    QTest::newRow("power below Pi") << "898" << "0" << "0" << "KV506C/1   passed";
    QTest::newRow("single output above 22 mA") << "1500" << "183" << "22.5"
        << "KV528C/1   single output not offered above 22 mA";
}
// clang-format on

void TestCli::explainsAtTheBoundary()
{
    QFETCH(QString, pi);
    QFETCH(QString, cable);
    QFETCH(QString, minimum);
    QFETCH(QString, says);
    // Pins the figure the boundary rows rest on, straight from the rule's own functions: 0 + 183 +
    // 227 = 410 ohm, and 50 mA. If the rule's arithmetic changes, the test stops here, before a
    // mismatch in the text that would be harder to read.
    QCOMPARE(selection::DeliveredCurrent(selection::LoopResistance(0, 183, 227)), 50.0);
    // The status is not compared, since the rows include both commands that find a model and ones
    // that may not. The explanation is looked for on standard output alone.
    const Run run = orvaneSelect(
        {QStringLiteral("match"), QStringLiteral("--ui"), QStringLiteral("30"),
         QStringLiteral("--ii"), QStringLiteral("200"), QStringLiteral("--pi"), pi,
         QStringLiteral("--coil"), QStringLiteral("0"), QStringLiteral("--cable"), cable,
         QStringLiteral("--min-current"), minimum, QStringLiteral("--explain")});
    QVERIFY2(run.out.contains(says), qPrintable(run.out));
}

// a table of cases, one row a line (kept as written):
// clang-format off
void TestCli::failedWritesAreSaid_data()
{
    // 74 is the EX_IOERR of sysexits.h. It takes precedence over the status of the results: the
    // same index gives 2 when its output can be written, and the match would give 0.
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
    QTest::newRow("batch, explained, as JSON")
        << QStringList{QStringLiteral("batch"), fixture("index.csv"), QStringLiteral("--explain"),
                       QStringLiteral("--format"), QStringLiteral("json")}
        << 74;
}
// clang-format on

void TestCli::failedWritesAreSaid()
{
    // Writes to /dev/full fail with ENOSPC, "No space left on device", on Linux. The text is
    // compared in full, so a failed batch must not add its summary after the message. Nothing is
    // written to standard input, since none of these commands reads it.
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QProcess process;
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(ORVANE_SELECT), arguments);
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), status);
    QCOMPARE(
        err.trimmed(),
        QStringLiteral(
            "orvane-select: cannot write the results to standard output: No space left on device"));
}

// Sends far more output than a pipe holds: 20000 rows of about 50 bytes are some 1 MB, against the
// usual 64 KiB on Linux. The run therefore cannot finish by leaving its results in the pipe, and
// has to meet the closed end.
void TestCli::closedPipeNeverSucceeds()
{
    // `orvane-select batch - | head -c 1`, with SIGPIPE ignored as some shells and services
    // leave it: the writes after head has gone fail, and the run must not claim success.
    QByteArray index = Header;
    for (int i = 0; i < 20000; ++i)
        index += "XV-" + QByteArray::number(i) + GoodRow;
    QProcess select;
    QProcess head;
    // Qt joins the two processes through a pipe that it sets up as they start, so this has to come
    // before both start calls.
    select.setStandardOutputProcess(&head);
    // Runs in the child between fork and exec, and an ignored signal stays ignored across exec.
    // With the default action the first failing write would kill the process, and the status of 74
    // below could not be tested. Only calls that are async-signal-safe belong in this function.
    select.setChildProcessModifier([] { std::signal(SIGPIPE, SIG_IGN); });
    head.start(QStringLiteral("head"), {QStringLiteral("-c"), QStringLiteral("1")});
    select.start(QStringLiteral(ORVANE_SELECT), {QStringLiteral("batch"), QStringLiteral("-")});
    QVERIFY(select.waitForStarted());
    select.write(index);
    select.closeWriteChannel();
    QVERIFY(select.waitForFinished(60000));
    QVERIFY(head.waitForFinished(60000));
    // Checked before the exit code, which has a meaning only after a normal exit.
    QCOMPARE(select.exitStatus(), QProcess::NormalExit);
    QCOMPARE(select.exitCode(), 74);
    const QByteArray err = select.readAllStandardError();
    QVERIFY2(!err.contains("valves:"), err.constData()); // no summary claims it completed
}

// Covers the two ways a read error can end a batch: after some rows, with a summary that holds the
// count and the error, and before the header, with a failure and no summary.
void TestCli::readErrorStopsWithTheRowsRead()
{
    std::string index = Header.toStdString();
    for (int i = 0; i < 100000; ++i)
        index += "XV-" + std::to_string(i) + GoodRow.toStdString();
    // The disk fails in the middle of a row: that row is not taken for a shorter one.
    const std::size_t failAt = index.find("XV-3071,") + 10;
    // The last bytes served are "XV-3071,30": 8 characters for the tag and its comma, then 2 of
    // the Ui. That partial row must neither be judged nor be counted as a bad row.
    FailingSource source(index, failAt);
    const Batched batched = runBatch(source);
    const auto* summary = std::get_if<cli::BatchSummary>(&batched.outcome);
    QVERIFY(summary);
    QCOMPARE(summary->readError, EIO);
    QCOMPARE(summary->valves, std::size_t{3071});
    QCOMPARE(summary->lastLine, std::size_t{3072});
    QCOMPARE(summary->errors, std::size_t{0});
    QCOMPARE(batched.rows.size(), 3072);
    QVERIFY2(batched.rows.last().startsWith(QStringLiteral("3072,XV-3070,suitable")),
             qPrintable(batched.rows.last()));

    // With a limit of 0 the first read fails, so there is no header to work from. The batch
    // reports the system's text for EIO instead of taking the index for an empty one.
    FailingSource failsAtOnce(index, 0);
    const Batched none = runBatch(failsAtOnce);
    const auto* failure = std::get_if<cli::BatchFailure>(&none.outcome);
    QVERIFY(failure);
    QCOMPARE(failure->kind, cli::BatchFailure::Kind::Read);
    QCOMPARE(failure->message, std::string("Input/output error"));
}

// a table of cases, one row a line (kept as written):
// clang-format off
void TestCli::indexRecords_data()
{
    // A recordLimit of 1 is a marker for the default limit and never reaches the reader as it is;
    // the rows that test the limit give 64. The expected texts are beginnings, so they leave out
    // the configurations unless a row needs them.
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<int>("recordLimit");
    QTest::addColumn<QStringList>("rows"); // the start of each output row

    const auto rows = [](std::initializer_list<const char*> starts) {
        QStringList list;
        for (const char* start : starts)
            list << QLatin1String(start);
        return list;
    };
    const QByteArray a = "XV-1" + GoodRow;
    const QByteArray b = "XV-2" + GoodRow;
    QTest::newRow("LF") << Header + a + b << 1 << rows({"2,XV-1,suitable", "3,XV-2,suitable"});
    // The replacement covers the header too, so its last column must be read as "min_current"
    // without a carriage return stuck to it.
    QByteArray crlf = Header + a + b;
    crlf.replace("\n", "\r\n");
    QTest::newRow("CRLF") << crlf << 1 << rows({"2,XV-1,suitable", "3,XV-2,suitable"});
    QByteArray cr = Header + a + b;
    cr.replace('\n', '\r');
    QTest::newRow("CR only, as old spreadsheets export") << cr << 1 << rows({"2,XV-1,suitable", "3,XV-2,suitable"});
    // The last row loses its line feed through chopped(1) and gets a carriage return instead. The
    // reader, which has to look for a line feed after each carriage return, meets the end of the
    // input there and must still finish the record, without adding an empty one.
    QByteArray loneCr = Header + a + "XV-2" + GoodRow.chopped(1) + "\r";
    QTest::newRow("a lone CR ends the last line") << loneCr << 1 << rows({"2,XV-1,suitable", "3,XV-2,suitable"});
    QTest::newRow("quoted line breaks count as lines")
        << Header + "\"XV\r\n1\r2\"" + GoodRow + b << 1 << rows({"2,\"XV\r", "1\r2\",suitable", "5,XV-2,suitable"});

    // Quoted fields: simple ones cut from the line as they are, others read byte by byte.
    QTest::newRow("quoted delimiter") << Header + "\"XV-1, north\"" + GoodRow << 1
                                      << rows({"2,\"XV-1, north\",suitable"});
    // In a comma-separated index a decimal comma has to stand in quotes. The value is read as
    // 30.5; taken as two fields, it would make the row too long for the header.
    QTest::newRow("quoted number with a comma") << Header + "XV-1,\"30,5\",200,1500,100,20,25\n" << 1
                                                << rows({"2,XV-1,suitable"});
    // The tag is XV "A" once the quotes are taken off and the doubled ones joined. The output puts
    // them back, so the text comes out as it went in.
    QTest::newRow("doubled quote") << Header + "\"XV \"\"A\"\"\"" + GoodRow << 1
                                   << rows({"2,\"XV \"\"A\"\"\",suitable"});
    // Short plain tags take the output's quick road, longer ones the full one: the same row.
    const QByteArray tag64(64, 'x');
    const QByteArray tag65(65, 'x');
    QTest::newRow("64-byte tag") << Header + tag64 + GoodRow << 1
        << QStringList{QStringLiteral("2,") + QLatin1String(tag64) + QStringLiteral(",suitable,,KV506C/2 KV528C/2 KV537C/2 KV537C/3")};
    QTest::newRow("65-byte tag") << Header + tag65 + GoodRow << 1
        << QStringList{QStringLiteral("2,") + QLatin1String(tag65) + QStringLiteral(",suitable,,KV506C/2 KV528C/2 KV537C/2 KV537C/3")};
    // A UTF-8 sequence cut in two by a delimiter is no character, even read byte by byte.
    QTest::newRow("UTF-8 cut by a delimiter") << Header + "\"X\"\"\xe7\",\xbb\x99,200,1500,100,20,25\n" << 1
                                              << rows({"2,,bad-row,\"line 2, column 1: bytes that are not UTF-8\""});

    // The record limit counts the record, not its line end.
    const QByteArray atLimit = "XV-" + QByteArray(64 - 3 - (GoodRow.size() - 1), 'x') + GoodRow;
    // Guards the arithmetic: GoodRow has 22 bytes before its line feed, so 3 + 39 + 22 makes a
    // record of 64, and the line feed is the 65th. A change to GoodRow keeps the length, as the
    // filler is computed from it.
    QCOMPARE(atLimit.size(), 65);
    // With CRLF the line takes 66 bytes while the record is still 64, so it must be accepted. A
    // limit that counted line ends would refuse it.
    QByteArray atLimitCrlf = Header + atLimit + b;
    atLimitCrlf.replace("\n", "\r\n");
    QTest::newRow("at the limit, CRLF") << atLimitCrlf << 64 << rows({"2,XV-xxx", "3,XV-2,suitable"});
    QTest::newRow("over the limit") << Header + "X" + atLimit + b << 64
                                    << rows({"2,,bad-row,line 2: the row is longer than 64 bytes", "3,XV-2,suitable"});
    // The rule reads the cable before the coil: with both unreadable, the cable column is named.
    QTest::newRow("the column the rule stopped on")
        << Header + "XV-1,30,200,1500,$1F,$1F,20\n" << 1
        << rows({"2,XV-1,not-a-number,\"line 2, column 6: '$1F' is not a valid floating point value\""});
}
// clang-format on

void TestCli::indexRecords()
{
    // The source is given a view of the bytes, so the fetched array has to stay alive and
    // unchanged while the batch runs.
    QFETCH(QByteArray, index);
    QFETCH(int, recordLimit);
    QFETCH(QStringList, rows);
    cli::StringSource source(std::string_view(index.constData(), index.size()));
    const Batched batched =
        runBatch(source, recordLimit == 1 ? cli::DefaultRecordLimit : recordLimit);
    QVERIFY(std::holds_alternative<cli::BatchSummary>(batched.outcome));
    // One more than expected, for the header row; the comparison below skips it. Checking the
    // count first keeps the loop within the list and also finds rows that should not be there.
    QCOMPARE(batched.rows.size(), rows.size() + 1);
    for (int r = 0; r < rows.size(); ++r)
        QVERIFY2(batched.rows.at(r + 1).startsWith(rows.at(r)), qPrintable(batched.rows.at(r + 1)));
}

// A reader that gave up on the long record and went on at the next line would take the text inside
// the quotes for a valve. It has to follow the quotes to their end although the bytes are no
// longer kept.
void TestCli::oversizeQuotedFieldInventsNoRows()
{
    // A quoted tag over the 1 MiB limit that holds what looks like a row: two records in, two
    // rows out, and no valve "V9".
    QByteArray index = Header;
    index += "\"XV-1 " + QByteArray(1100000, 'x') + "\nV9,30,200,1500,100,20,20\n\"" + GoodRow;
    index += "XV-2" + GoodRow;
    const Run run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")}, index);
    QCOMPARE(run.status, 2);
    const QStringList rows = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(1), QStringLiteral("2,,bad-row,line 2: the row is longer than 1 MiB,"));
    QVERIFY2(rows.at(2).startsWith(QStringLiteral("5,XV-2,suitable")), qPrintable(rows.at(2)));
    QCOMPARE(run.err.trimmed(), QStringLiteral("valves: 2, suitable: 1, none: 0, errors: 1"));

    // Unterminated, it runs to the end of the input: one bad row.
    const Run open = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")},
                                  Header + "\"XV-1 " + QByteArray(1100000, 'x') +
                                      "\nV9,30,200,1500,100,20,20\n");
    // The two lines are the output's header and the one bad row. The text that looks like valve V9
    // is within the open quote and gives nothing.
    QCOMPARE(open.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);
    QCOMPARE(open.err.trimmed(), QStringLiteral("valves: 1, suitable: 0, none: 0, errors: 1"));
}

void TestCli::tableShowsControlCharactersEscaped()
{
    // A tag that would retitle the terminal, ring its bell and clear it.
    const QByteArray tag = "XV\x1b]0;owned\x07\x1b[2J\xc2\x9b\\";
    // The second row puts an escape sequence into the Ii value. That value is repeated in the
    // error message, so messages need the same escaping as tags.
    const QByteArray index = Header + tag + GoodRow + "XV-2,30,\x1b[2J,1500,100,20,25\n";
    const Run table = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-"),
                                    QStringLiteral("--format"), QStringLiteral("table")},
                                   index);
    QVERIFY2(!table.out.contains(QLatin1Char('\x1b')) && !table.out.contains(QLatin1Char('\x07')) &&
                 !table.out.contains(QChar(0x9b)),
             qPrintable(table.out));
    QVERIFY2(table.out.contains(QStringLiteral("XV\\x1b]0;owned\\x07\\x1b[2J\\u009b\\\\ ")),
             qPrintable(table.out));
    QVERIFY2(table.out.contains(QStringLiteral("ii '\\x1b[2J'")), qPrintable(table.out));

    // CSV and JSON carry the data exactly.
    const Run csv = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")}, index);
    QVERIFY2(csv.out.toUtf8().contains(QByteArray("2,\"" + tag + "\",suitable")),
             qPrintable(csv.out)); // quoted for its ";"
    // JSON demands escapes for characters below 0x20, the quote and the backslash. U+009B is none
    // of these, so it is passed on as it is, unlike in the table.
    const Run json = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-"),
                                   QStringLiteral("--format"), QStringLiteral("json")},
                                  index);
    QVERIFY2(json.out.contains(
                 QStringLiteral("\"tag\":\"XV\\u001b]0;owned\\u0007\\u001b[2J\u009b\\\\\"")),
             qPrintable(json.out));
}

// The progress takes its time from a function, so the test moves a clock by hand and needs no
// waiting. The arguments of update are rows checked, bytes read and bytes in total.
void TestCli::progressOnlyAfterASecond()
{
    using namespace std::chrono_literals;
    // Captured by reference in the lambda below, so each addition to now is what the progress sees
    // at its next call.
    std::chrono::steady_clock::time_point now{};
    cli::StringSink terminal;
    cli::TerminalProgress progress(terminal, [&] { return now; });
    progress.update(4096, 100, 1000);
    now += 900ms;
    progress.update(8192, 200, 1000);
    QVERIFY(terminal.text().empty()); // a short run stays silent
    // The clock stands at 1.1 s, so the first line is drawn, with 300 of 1000 bytes as 30 %. The
    // carriage return goes back to the start of the line and the escape sequence clears it, so a
    // shorter text leaves nothing of a longer one behind.
    now += 200ms;
    progress.update(12288, 300, 1000);
    QCOMPARE(terminal.text(), std::string("\r\x1b[K12288 rows checked (30 %)"));
    // Just 100 ms after the last line drawn, this update is passed over: 16384 is absent from the
    // text below. The next comes 300 ms after that line and is drawn.
    now += 100ms;
    progress.update(16384, 400, 1000);
    now += 200ms;
    // A total of 0 means the size is unknown. The percentage is left out, and there is no division
    // by that 0.
    progress.update(20480, 500, 0); // from a pipe: no share
    QCOMPARE(terminal.text(),
             std::string("\r\x1b[K12288 rows checked (30 %)\r\x1b[K20480 rows checked"));
    // Clears the line without ending it, so that what is printed next starts on an empty line.
    progress.clear();
    QVERIFY(terminal.text().ends_with("rows checked\r\x1b[K"));
}

// clang-format off
void TestCli::typedNumberReadsAsTheWindowWould_data()
{
    // The rows give no expected value, because the test works it out from the rule's own
    // functions. A new form of number needs just a line here, whether it is to be accepted or
    // refused.
    QTest::addColumn<QString>("typed");
    QTest::newRow("integer") << "30";
    QTest::newRow("full stop") << "27.5";
    QTest::newRow("comma") << "27,5";
    QTest::newRow("no integer digits") << ".5";
    QTest::newRow("no fraction digits") << "5.";
    QTest::newRow("leading zeros") << "007";
    // The lengths go from eight digits to nine, with and without a separator, so that a change of
    // method with the length of the text cannot change the value.
    QTest::newRow("eight digits and a separator") << "1234567.8";
    QTest::newRow("nine digits and a separator") << "12345678.9";
    QTest::newRow("nine digits") << "123456789";
    QTest::newRow("too large a probe") << "99999999,9";
    QTest::newRow("lone separator") << ".";
    QTest::newRow("signed") << "-5";
    QTest::newRow("two separators") << "1.2.3";
    QTest::newRow("hexadecimal") << "$1F";
    QTest::newRow("C hexadecimal") << "0x1F";
    QTest::newRow("letters") << "abc";
    QTest::newRow("blank") << " 5";
    // These are the leading digits of the double nearest to 0.1, far more than a double can hold.
    // A road that built the number digit by digit could round differently from the rule's reader.
    QTest::newRow("many fraction digits") << ",1000000000000000055511151231257827";
}
// clang-format on

void TestCli::typedNumberReadsAsTheWindowWould()
{
    // The one-pass road ends where the entry check followed by the rule's reader does.
    QFETCH(QString, typed);
    const std::string text = typed.toStdString();
    // A warning from the entry check means no value. Otherwise the text that the check hands back
    // is read, not the one typed, and that reading can still fail, as it does for "$1F" in a
    // batch.
    const selection::EntryCheckResult check = selection::CheckEntry(text);
    const std::optional<double> expected =
        check.warn ? std::nullopt : selection::ReadNumber(check.text);
    const std::optional<double> read = cli::readTypedNumber(text);
    // Both must agree on refusing before the values are looked at, as there is nothing to compare
    // when both refuse. The values are then compared bit by bit, because QCOMPARE allows doubles a
    // small difference and takes 0 and -0 as equal.
    QCOMPARE(read.has_value(), expected.has_value());
    if (read)
        QCOMPARE(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(*expected));
}

// clang-format off
void TestCli::textsAreWritten_data()
{
    // The writer column chooses the function under test. For "column 6" the number after the blank
    // is the width, and a name that is not recognised also ends up at the column writer.
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("csv: plain") << "csv" << QByteArray("XV-101") << QByteArray("XV-101");
    QTest::newRow("csv: delimiter") << "csv" << QByteArray("a,b") << QByteArray("\"a,b\"");
    // Both delimiters are quoted whichever one is in use, so a written field does not depend on
    // it.
    QTest::newRow("csv: the other delimiter") << "csv" << QByteArray("a;b") << QByteArray("\"a;b\"");
    QTest::newRow("csv: quotes doubled") << "csv" << QByteArray("say \"hi\"") << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("csv: line break") << "csv" << QByteArray("a\r\nb") << QByteArray("\"a\r\nb\"");
    QTest::newRow("csv: empty") << "csv" << QByteArray() << QByteArray();
    QTest::newRow("json: plain") << "json" << QByteArray("XV-101") << QByteArray("\"XV-101\"");
    QTest::newRow("json: escapes") << "json" << QByteArray("\"\\\n\r\t") << QByteArray("\"\\\"\\\\\\n\\r\\t\"");
    // The literal is split before the b, because a \x escape takes in as many hexadecimal digits
    // as follow, and b is one. The split before "1m" in the C1 row below has the same reason.
    QTest::newRow("json: control characters") << "json" << QByteArray("a\x01\x1f" "b") << QByteArray("\"a\\u0001\\u001fb\"");
    QTest::newRow("json: beyond ASCII as it is") << "json" << QByteArray("\xce\xa9") << QByteArray("\"\xce\xa9\"");
    QTest::newRow("terminal: controls and backslash") << "terminal" << QByteArray("a\x1b[2J\x07\\b") << QByteArray("a\\x1b[2J\\x07\\\\b");
    QTest::newRow("terminal: C1 control") << "terminal" << QByteArray("\xc2\x9b" "1m") << QByteArray("\\u009b1m");
    // U+00A0 is the first character after the C1 controls, which end at U+009F, so this row holds
    // the upper edge of the range that is escaped.
    QTest::newRow("terminal: other characters as they are") << "terminal" << QByteArray("\xc2\xa0\xce\xa9") << QByteArray("\xc2\xa0\xce\xa9");
    // A table column counts characters, not bytes, and keeps one blank after a long text.
    QTest::newRow("column: padded") << "column 6" << QByteArray("ab") << QByteArray("ab    ");
    // The omega is two bytes and one character, so a width of 4 needs three blanks. Counted in
    // bytes it would get two, and the columns after it would shift.
    QTest::newRow("column: characters, not bytes") << "column 4" << QByteArray("\xce\xa9") << QByteArray("\xce\xa9   ");
    // A long text is never cut: the column grows, and the one blank keeps it apart from the next.
    QTest::newRow("column: too long") << "column 2" << QByteArray("abc") << QByteArray("abc ");
}
// clang-format on

void TestCli::textsAreWritten()
{
    QFETCH(QString, writer);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, written);
    const std::string_view input(text.constData(), static_cast<std::size_t>(text.size()));
    std::string out;
    if (writer == QLatin1String("csv"))
        cli::appendCsvField(out, input);
    else if (writer == QLatin1String("json"))
        cli::appendJsonString(out, input);
    else if (writer == QLatin1String("terminal"))
        cli::appendTerminalText(out, input);
    else
        out = cli::padded(std::string(input), writer.section(QLatin1Char(' '), 1).toUInt());
    QCOMPARE(QByteArray::fromStdString(out), written);
}

// clang-format off
void TestCli::explanationGivesTheRulesFigures_data()
{
    // The row is an index into selection::DriverTable, so reordering the table or inserting a
    // driver changes which texts belong here.
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<double>>("values"); // Ui, Ii, Pi, coil, cable, minimum current
    QTest::addColumn<QString>("says");

    const QList<double> valve{30, 200, 1500, 100, 20, 20};
    // The figures fit a loop of 1.2 times the coil, plus the cable, plus the driver's 334 ohm: 120
    // + 20 + 334 = 474. Then 20.5 V / 474 ohm is 43.2 mA, 23.2 above the minimum. For 20 mA the
    // loop may reach 1025 ohm, which leaves 1025 - 120 - 334 = 571 for the cable.
    QTest::newRow("passes, with margin and cable") << 0 << valve
        << "passed: delivers 43.2 mA (loop 474 \u03a9), margin 23.2 mA (116.2 %), cable up to 571 \u03a9";
    // The percentage is relative to the minimum, so with a minimum of 0 it is left out, and no
    // length of cable brings the current below it.
    QTest::newRow("no minimum: any cable") << 0 << QList<double>{30, 200, 1500, 100, 20, 0}
        << "passed: delivers 43.2 mA (loop 474 \u03a9), margin 43.2 mA, cable up to unlimited \u03a9";
    QTest::newRow("current above Ii") << 2 << valve << "max current 222.3 mA > Ii 200 mA";
    QTest::newRow("power not below Pi") << 1 << QList<double>{30, 200, 898, 100, 20, 20} << "max power 898 mW \u2265 Pi 898 mW";
    QTest::newRow("too little current") << 11 << QList<double>{30, 200, 1500, 100, 20, 40}
        << "delivers 34.5 mA < 40 mA needed (loop 595 \u03a9)";
    QTest::newRow("single output above 22 mA") << 0 << QList<double>{30, 200, 1500, 100, 20, 22.5}
        << "single output not offered above 22 mA";
    QTest::newRow("Ui at the bound") << 0 << QList<double>{24.2, 200, 1500, 100, 20, 20} << "Ui 24.2 V not above 24.2 V";
    // 1.2 x 10 - 346 + 334 = 0, so the current cannot be computed. The explanation says so in
    // words and must not print an infinite figure.
    QTest::newRow("zero loop") << 0 << QList<double>{30, 200, 1500, 10, -346, 0} << "loop resistance 0 \u03a9: division by zero";
    // -46 would empty the loop: the figure takes the places that still deliver.
    QTest::newRow("cable figure short of the zero loop") << 16 << QList<double>{30, 558, 3376, 0, -45.9795, 1000000}
        << "passed: delivers 1000000 mA (loop 0 \u03a9), margin 0 mA (0 %), cable up to -45.98 \u03a9";
}
// clang-format on

void TestCli::explanationGivesTheRulesFigures()
{
    QFETCH(int, row);
    QFETCH(QList<double>, values);
    QFETCH(QString, says);
    const selection::ValveValues valve{values[0], values[1], values[2],
                                       values[3], values[4], values[5]};
    QCOMPARE(QString::fromStdString(cli::explainRow(static_cast<std::size_t>(row), valve)), says);
    // 43.25 has an exact binary form, so it is a true tie, and it goes to the even digit, 43.2.
    // Small negative figures must not show as "-0", and 0.1 + 0.2, which is slightly above 0.3 as
    // a double, must not show its last digits.
    QCOMPARE(cli::formatFigure(43.25), std::string("43.2")); // to one decimal, as written
    QCOMPARE(cli::formatFigure(-0.01), std::string("0"));
    QCOMPARE(cli::formatNumber(0.1 + 0.2), std::string("0.3"));
}

void TestCli::rowMaskAgreesWithTheRule()
{
    // Around every boundary of the table, and beyond: the batch's rule gives the outcome of
    // the rule on values.
    const auto asOutcome = [](const cli::RowMaskOutcome& masked) -> selection::MatchOutcome {
        // There is no default case, so compilers that check switches can warn when a kind is added
        // without a translation here. RowsPass leaves the switch, as its list has to be built from
        // the mask.
        switch (masked.kind) {
        case cli::RowMaskOutcome::Kind::UiTooLow:
            return selection::outcome::UiTooLow{};
        case cli::RowMaskOutcome::Kind::DivisionByZero:
            return selection::outcome::DivisionByZero{};
        case cli::RowMaskOutcome::Kind::NoRowPasses:
            return selection::outcome::NoRowPasses{};
        case cli::RowMaskOutcome::Kind::RowsPass:
            break;
        }
        // Bit r of the mask stands for row r of the table, and the list comes out in ascending
        // order. The mask has 32 bits, so the table must not grow beyond 32 rows.
        selection::MatchList rows;
        for (std::size_t r = 0; r < selection::DriverTable.size(); ++r)
            if (masked.rows & (std::uint32_t{1} << r))
                rows.push_back(r);
        return selection::outcome::RowsPass{rows};
    };
    // Zero, a huge value and a negative one are added to the table's own limits, so that cases
    // where no row or nearly every row passes are covered too.
    std::vector<double> iis{0, 1e308, -5};
    std::vector<double> pis{0, 1e308, -5};
    for (const selection::TTableEntry& row : selection::DriverTable) {
        // The limit itself and the double just below it: a driver's maximum current may equal Ii,
        // so the first still admits the row and the second does not.
        for (double ii : {row.MaxCurrent, std::nextafter(row.MaxCurrent, 0.0)})
            iis.push_back(ii);
        // The limit itself and the double just above it: maximum power must be below Pi, so here
        // the first refuses the row and the second admits it.
        for (double pi : {double(row.MaxPower), std::nextafter(double(row.MaxPower), 1e9)})
            pis.push_back(pi);
    }
    int checked = 0;
    // Compares both rules on one valve. It returns the result instead of checking it itself,
    // because QVERIFY leaves just the function it stands in; used by the caller, it ends the test
    // at the first difference. The values are printed with 17 digits, enough to give the same
    // doubles back.
    const auto agree = [&](const selection::ValveValues& valve) {
        ++checked;
        if (asOutcome(cli::matchRowMask(valve)) == selection::MatchValues(valve))
            return true;
        qWarning("disagree at Ui %.17g Ii %.17g Pi %.17g coil %.17g cable %.17g min %.17g",
                 valve.Ui, valve.Ii, valve.Pi, valve.CoilResistance, valve.CableResistance,
                 valve.MinimumCurrent);
        return false;
    };
    // 24.2 is refused and the next double above it is not, so half of the cases go past the Ui
    // check. The negative cables empty the loop of some drivers: with coil 10, -346 does so for
    // the 334-ohm one, and with coil 0, -46 for the 46-ohm one. Those cases have to give
    // DivisionByZero by both rules.
    for (double ui : {24.2, std::nextafter(24.2, 30.0)})
        for (double ii : iis)
            for (double pi : pis)
                for (double coil : {0.0, 100.0, 10.0})
                    for (double cable : {20.0, -346.0, -46.0})
                        for (double minimum : {0.0, 20.0, 22.0, 22.5, 45.0})
                            QVERIFY(agree({ui, ii, pi, coil, cable, minimum}));
    // At and beside the current each row delivers, where the rounding decides; and minimums
    // and loops at the edges of what one division per valve decides.
    const double inf = std::numeric_limits<double>::infinity();
    // Ii and Pi are set to 1e308 below, so they refuse no driver and the outcome turns on the
    // current and the single-output limit. The very large coils give currents close to zero, where
    // the fixed minimums from 1e-12 upwards are the interesting ones.
    for (double coil : {0.0, 100.0, 333.3, 1e14, 8.4e14})
        for (double cable : {20.0, 0.0, 7.7, 0.1})
            for (const selection::TTableEntry& row : selection::DriverTable) {
                // The current is taken from the rule itself, so the minimums land on its rounded
                // result. Equal must pass and the next double above must not; the relative steps
                // of 1e-12 and 3e-12 test a shortcut that allows for rounding. With NaN as the
                // minimum, both rules must still agree.
                const double delivered = selection::DeliveredCurrent(
                    selection::LoopResistance(coil, cable, row.Resistance));
                for (double minimum :
                     {delivered, std::nextafter(delivered, 0.0), std::nextafter(delivered, inf),
                      delivered * (1 + 1e-12), delivered * (1 - 1e-12), delivered * (1 + 3e-12),
                      delivered * (1 - 3e-12), 1e-12, std::nextafter(1e-12, 0.0), 1e12,
                      std::nextafter(1e12, inf), inf, std::nan("")})
                    QVERIFY(agree({30, 1e308, 1e308, coil, cable, minimum}));
            }
    // Makes sure the loops did run: an empty table or list would otherwise let the test pass with
    // nothing compared.
    QVERIFY(checked > 20000);
}

void TestCli::tagsAreQuotedWhereverTheyNeedIt()
{
    // Short tags are tested sixteen bytes at a time: a byte that needs quoting anywhere in
    // them, at every length up to where the long road starts, is quoted as the field writer
    // quotes it.
    QByteArray index = Header;
    QStringList expected;
    // Lengths 1 to 66 cover whole blocks of sixteen, the remainders between them, and the step
    // from 64 to 65 bytes. The position moves by 7, but by 1 from 14, so it takes 0, 7, 14, 15, 22
    // and so on up to 64, with the last byte of the first block among them. The x is the
    // counterpart that needs no quoting.
    for (int length = 1; length <= 66; ++length)
        for (const char special : {',', ';', '"', '\r', '\n', 'x'})
            for (int at = 0; at < length; at += (at % 16 == 14 ? 1 : 7)) {
                std::string tag(static_cast<std::size_t>(length), 'T');
                tag[static_cast<std::size_t>(at)] = special;
                std::string quoted = "\"";
                for (char c : tag)
                    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                // In the index every tag is quoted, whether it needs it or not, so the reader
                // accepts it. Whether the output quotes it is then the writer's decision, and that
                // is what is compared.
                index += QByteArray::fromStdString(quoted + "\"") + GoodRow;
                std::string written;
                cli::appendCsvField(written, tag);
                expected << QString::fromStdString(written);
            }
    cli::StringSource source(std::string_view(index.constData(), index.size()));
    const Batched batched = runBatch(source);
    // Joining restores the line feeds at which runBatch cut the output, so a tag that contains one
    // can be found in one piece.
    const QString all = batched.rows.join(QLatin1Char('\n'));
    QVERIFY(std::holds_alternative<cli::BatchSummary>(batched.outcome));
    // The search goes on from the last match, so the rows have to come in the order of the index.
    // Many tags are alike, and a search from the start would find an earlier row again.
    qsizetype from = 0;
    for (const QString& tag : expected) {
        // Each row in order: its line number, then the tag as written.
        const qsizetype at =
            all.indexOf(QLatin1Char(',') + tag + QStringLiteral(",suitable"), from);
        QVERIFY2(at >= 0, qPrintable(tag));
        from = at + tag.size();
    }
}

void TestCli::csvAndTableSayTheSame()
{
    // The CSV rows copy tails prepared per outcome and row set; the table composes each row
    // afresh. Over valves of many row sets, every outcome and configuration list agrees.
    std::uint64_t state = 7;
    // A small generator with a fixed start, so each run tests the same sequence. The unsigned
    // arithmetic wraps around by definition, and the upper bits are used because the lowest bits
    // of such a generator repeat after a few steps.
    const auto next = [&state](int below) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(below));
    };
    std::string index = Header.toStdString();
    const int valves = 6000;
    // Ui runs from 23 to 27, so some valves fall below the 24.2 bound, while Ii, Pi and the
    // minimum spread over the table's limits. C++ does not fix the order of the calls within the
    // sum, so the values may differ between compilers; the index is built once and used for both
    // formats, so they still see the same valves.
    for (int v = 0; v < valves; ++v)
        index += "XV-" + std::to_string(v) + "," + std::to_string(23 + next(5)) + "," +
                 std::to_string(40 + next(600)) + "," + std::to_string(300 + next(3500)) + "," +
                 std::to_string(next(400)) + "," + std::to_string(next(60)) + "," +
                 std::to_string(5 + next(40)) + "." + std::to_string(next(10)) + "\n";
    // Gives an empty text when the batch does not complete, which the size check on the table and
    // the first read of the CSV then turn into a failure.
    const auto run = [&index](cli::BatchOutput::Format format) {
        cli::StringSource source(index);
        cli::StringSink sink;
        const auto output = cli::BatchOutput::create(format, sink, false);
        const bool ran =
            std::holds_alternative<cli::BatchSummary>(cli::runBatch(source, *output, {}));
        return ran ? sink.text() : std::string();
    };
    const std::string csv = run(cli::BatchOutput::Format::Csv);
    const QStringList table = QString::fromStdString(run(cli::BatchOutput::Format::Table))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(table.size(), valves + 1);
    // The CSV is read back with the program's own reader, since messages such as the Ui one hold a
    // comma and stand in quotes; cutting at commas would tear them apart.
    cli::StringSource csvSource(csv);
    cli::CsvReader csvRows(csvSource);
    cli::CsvRecord record;
    QVERIFY(csvRows.read(record)); // the header
    QSet<QString> rowSets;
    for (int v = 1; v <= valves; ++v) {
        // CSV: line,tag,outcome,message,configurations.
        QVERIFY(csvRows.read(record));
        QStringList fields;
        // The record's fields are views, so they are copied into strings here, before the next
        // read replaces the record.
        for (std::string_view field : record.fields)
            fields << QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
        QCOMPARE(fields.size(), 5);
        // Collapsing the blanks removes the padding of the table, after which entries 0 to 2 are
        // line, tag and outcome. This holds because the tags here have no blanks. The remaining
        // words, joined again, are the configurations of a suitable valve and the message of
        // another.
        const QStringList columns = table.at(v).simplified().split(QLatin1Char(' '));
        QCOMPARE(columns.at(2), fields.at(2));
        const bool suitable = fields.at(2) == QLatin1String("suitable");
        QCOMPARE(columns.mid(3).join(QLatin1Char(' ')), fields.at(suitable ? 4 : 3));
        if (suitable)
            rowSets.insert(fields.at(4));
    }
    QVERIFY(!csvRows.read(record));
    // Makes sure the valves are varied enough: with few different sets of rows, the prepared tails
    // would hardly be tested.
    QVERIFY(rowSets.size() > 60);
}

void TestCli::columnsInAnyOrder()
{
    // The values are read by their names wherever they stand; an error names the column the
    // value is in.
    const std::vector<std::array<const char*, 7>> valves{
        {"XV-1", "30", "200", "1500", "100", "20", "20"},
        {"XV-2", "30", "10", "1500", "100", "20", "20"},
        {"XV-3", "30", "abc", "1500", "100", "20", "20"},
        {"XV-4", "24", "200", "1500", "100", "20", "20"},
        {"XV-5", "30,5", "1000", "5000", "0", "0", "22.5"}};
    // Ui is quoted in both indexes because the last valve writes it with a decimal comma. The
    // second index also has a column called note, which the batch does not know and must pass over
    // while still counting it in the column numbers.
    std::string inOrder = "tag,ui,ii,pi,coil,cable,min_current\n";
    std::string shuffled = "cable,tag,min_current,note,ii,ui,pi,coil\n";
    for (const auto& v : valves) {
        inOrder += std::string(v[0]) + ",\"" + v[1] + "\"," + v[2] + "," + v[3] + "," + v[4] + "," +
                   v[5] + "," + v[6] + "\n";
        shuffled += std::string(v[5]) + "," + v[0] + "," + v[6] + ",-," + v[2] + ",\"" + v[1] +
                    "\"," + v[3] + "," + v[4] + "\n";
    }
    cli::StringSource inOrderSource(inOrder);
    cli::StringSource shuffledSource(shuffled);
    const Batched a = runBatch(inOrderSource);
    const Batched b = runBatch(shuffledSource);
    QCOMPARE(a.rows.size(), static_cast<qsizetype>(valves.size()) + 1);
    // The two outputs may differ in one place: Ii is the third column of the first header and the
    // fifth of the second. The check after it makes sure that the replaced text was there, in the
    // row of XV-3.
    QCOMPARE(b.rows, QStringList(a.rows).replaceInStrings(QStringLiteral("column 3: ii"),
                                                          QStringLiteral("column 5: ii")));
    QVERIFY(a.rows.at(3).contains(QStringLiteral("column 3: ii 'abc'")));
}

void TestCli::lineNumbersFollowTheIndex()
{
    // Row by row the line goes up by one, past 9, 99 and 999, except where blank lines or a
    // quoted line break come between: each output row names its record's first line.
    QByteArray index = Header;
    std::vector<std::size_t> lines;
    std::size_t line = 1;
    for (int valve = 0; valve < 1200; ++valve) {
        if (valve == 5 || valve == 97 || valve == 998) {
            index += "\n\n"; // blank lines: no records
            line += 2;
        }
        lines.push_back(++line);
        if (valve == 40 || valve == 99) {
            index += "\"XV\n" + QByteArray::number(valve) + "\"" + GoodRow; // two lines
            // Added after the line was stored, because the record is named by its first line while
            // the one after it starts two lines later.
            ++line;
        } else {
            index += "XV-" + QByteArray::number(valve) + GoodRow;
        }
    }
    // Both formats are run, as each writes the line number in its own way.
    for (const auto format : {cli::BatchOutput::Format::Csv, cli::BatchOutput::Format::Json}) {
        cli::StringSource source(std::string_view(index.constData(), index.size()));
        cli::StringSink sink;
        const auto output = cli::BatchOutput::create(format, sink, false);
        QVERIFY(std::holds_alternative<cli::BatchSummary>(
            cli::runBatch(source, *output, cli::BatchOptions())));
        const QString text = QString::fromStdString(sink.text());
        const QString start = format == cli::BatchOutput::Format::Csv
                                  ? QStringLiteral("\n")
                                  : QStringLiteral("{\"line\":");
        qsizetype from = 0;
        for (const std::size_t expected : lines) {
            // What stands before the number ties it to the start of a row, and the comma after it
            // keeps 12 from matching 120. The second half of a quoted tag is followed by a quote,
            // not a comma, so it cannot pass for a row.
            const QString key = start + QString::number(expected) + QLatin1Char(',');
            const qsizetype at = text.indexOf(key, from);
            QVERIFY2(at >= 0, qPrintable(key));
            from = at + 1;
        }
    }
}

// clang-format off
void TestCli::readersRoadsAgreeAcrossBlocks_data()
{
    // A row may hold several records or only part of one, as the test appends more text. The
    // expected records are not written down: the full reader supplies them.
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain fields") << QByteArray("a,bb,ccc,dddd,eeeee,ffffff,g\n");
    QTest::newRow("simple quoted fields") << QByteArray("\"x,1\",\"\",\"long quoted, field\",z\n");
    QTest::newRow("quoted field ends the line") << QByteArray("a,\"b,c\"\r\nq,r\n");
    QTest::newRow("doubled quote") << QByteArray("\"x\"\"y\",z\n");
    QTest::newRow("quote inside a field") << QByteArray("ab\"c,d\n");
    QTest::newRow("text after a closing quote") << QByteArray("\"ab\"c,d\n");
    QTest::newRow("quoted line break") << QByteArray("a,\"b\nc\",d\n");
    QTest::newRow("CR alone") << QByteArray("a,b\rc,d\r");
    QTest::newRow("UTF-8") << QByteArray("\xc3\xa9t\xc3\xa9,\"\xce\xa9\",x\n");
    QTest::newRow("not UTF-8") << QByteArray("ok,\xff,x\n");
    QTest::newRow("not UTF-8, quoted") << QByteArray("ok,\"\xc3\",x\n");
    QTest::newRow("not UTF-8 on the next line") << QByteArray("a,b\n\xff,c\n");
    QTest::newRow("no line end at the end") << QByteArray("a,\"b\"");
    QTest::newRow("unterminated quote") << QByteArray("a,\"b,c\n");
    QTest::newRow("semicolons") << QByteArray("a;b,c;\"d;e\"\n");
}
// clang-format on

void TestCli::readersRoadsAgreeAcrossBlocks()
{
    // The fast road takes a line sixteen bytes at a time: each line, moved byte by byte across
    // those blocks, gives the records the full reader gives, with and without a record limit.
    QFETCH(QByteArray, line);
    // Lines follow, so that the blocks reach past the line's end, or stop short of it.
    const std::string filler(70, 'f');
    // Shifts of 0 to 70 bytes move the line across more than four blocks of sixteen. The limit of
    // 24 bytes also makes records end as too long, at the latest the 70 bytes of filler, so both
    // roads must report the same problem and go on from the same place.
    for (int shift = 0; shift <= 70; ++shift)
        for (const std::size_t limit : {cli::DefaultRecordLimit, std::size_t{24}}) {
            // The record "h,i" comes first, so the line under test is not the start of the input.
            // The filler has no line end, so the last record is closed by the end of the input.
            const std::string input = "h,i\n" + std::string(static_cast<std::size_t>(shift), 'p') +
                                      line.toStdString() + "after,all\n" + filler;
            cli::StringSource fastInput(input);
            cli::StringSource fullInput(input);
            cli::CsvReader fast(fastInput, limit);
            cli::CsvReader full(fullInput, limit, cli::CsvReader::Road::FullReaderOnly);
            // Both readers need the same delimiter before their first read, or they would differ
            // for that reason alone. With a semicolon, the line "h,i" is a single field.
            for (cli::CsvReader* reader : {&fast, &full})
                reader->setDelimiter(line.contains(';') ? ';' : ',');
            cli::CsvRecord a;
            cli::CsvRecord b;
            int records = 0;
            while (true) {
                const bool readA = fast.read(a);
                // The two must end at the same read; one record more or fewer on either side fails
                // here. The records are reused from one read to the next, so a value left over
                // from the one before would show as a difference too.
                QCOMPARE(readA, full.read(b));
                if (!readA)
                    break;
                ++records;
                const QByteArray where = "shift " + QByteArray::number(shift) + ", record " +
                                         QByteArray::number(records);
                // Compares what was read as well as what was reported: fields, line, problem, the
                // field it is in, and the UTF-8 result. The message names the shift and the
                // record, enough to build the same input again.
                QVERIFY2(a.fields == b.fields && a.line == b.line && a.problem == b.problem &&
                             a.problemField == b.problemField && a.utf8 == b.utf8,
                         where.constData());
            }
            // The header record and at least one more must have been read, so two readers that
            // both stop too early do not count as agreeing.
            QVERIFY(records >= 2);
        }
}

// Creates a QCoreApplication without the GUI, so the test needs no display. The moc include has to
// follow the class, because a class with Q_OBJECT in a source file gets its generated code from
// there.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

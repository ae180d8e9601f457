// Reading an index: its records, their lines, the header's columns and a failing disk.
#include "CsvReader.h"
#include "FailingSource.h"
#include "InProcessBatch.h"
#include "IndexRows.h"

#include <QTest>

#include <cerrno>

namespace {

// An index, then bytes that never end (zeros, as from /dev/zero); it counts what it served and
// stops, as an end of the input, only far past any record limit of these tests.
class EndlessSource final : public instrumentindex::ByteSource {
public:
    explicit EndlessSource(std::string start)
        : m_start(std::move(start))
    {
    }
    std::size_t read(char* buffer, std::size_t size) override
    {
        if (served >= Far)
            return 0;
        size = std::min(size, Far - served);
        const std::size_t fromStart = m_start.copy(buffer, size, std::min(served, m_start.size()));
        std::fill(buffer + fromStart, buffer + size, '\0');
        served += size;
        return size;
    }

    static constexpr std::size_t Far = std::size_t{64} << 20;
    std::size_t served = 0;

private:
    std::string m_start;
};

} // namespace

class TestCsvReader : public QObject {
    Q_OBJECT

private slots:
    void readErrorStopsWithTheRowsRead();
    void indexRecords_data();
    void indexRecords();
    void lineNumbersFollowTheIndex();
    void columnsInAnyOrder();
    void headerProblems_data();
    void headerProblems();
    void readersRoadsAgreeAcrossBlocks_data();
    void readersRoadsAgreeAcrossBlocks();
};

void TestCsvReader::readErrorStopsWithTheRowsRead()
{
    std::string index = Header.toStdString();
    for (int i = 0; i < 100000; ++i)
        index += "XV-" + std::to_string(i) + GoodRow.toStdString();
    // The disk fails in the middle of a row: that row is not taken for a shorter one.
    const std::size_t failAt = index.find("XV-3071,") + 10;
    FailingSource source(index, failAt);
    const Batched batched = runBatch(source);
    const auto* summary = std::get_if<instrumentindex::BatchSummary>(&batched.outcome);
    QVERIFY(summary);
    QCOMPARE(summary->readError, EIO);
    QCOMPARE(summary->valves, std::size_t{3071});
    QCOMPARE(summary->lastLine, std::size_t{3072});
    QCOMPARE(summary->errors, std::size_t{0});
    QCOMPARE(batched.rows.size(), 3072);
    QVERIFY2(batched.rows.last().startsWith(QStringLiteral("3072,XV-3070,suitable")),
             qPrintable(batched.rows.last()));

    FailingSource failsAtOnce(index, 0);
    const Batched none = runBatch(failsAtOnce);
    const auto* failure = std::get_if<instrumentindex::BatchFailure>(&none.outcome);
    QVERIFY(failure);
    QCOMPARE(failure->kind, instrumentindex::BatchFailure::Kind::Read);
    QCOMPARE(failure->message, std::string("Input/output error"));
}

// a table of cases, one row a line (kept as written):
// clang-format off
void TestCsvReader::indexRecords_data()
{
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
    QByteArray crlf = Header + a + b;
    crlf.replace("\n", "\r\n");
    QTest::newRow("CRLF") << crlf << 1 << rows({"2,XV-1,suitable", "3,XV-2,suitable"});
    QByteArray cr = Header + a + b;
    cr.replace('\n', '\r');
    QTest::newRow("CR only, as old spreadsheets export") << cr << 1 << rows({"2,XV-1,suitable", "3,XV-2,suitable"});
    QByteArray loneCr = Header + a + "XV-2" + GoodRow.chopped(1) + "\r";
    QTest::newRow("a lone CR ends the last line") << loneCr << 1 << rows({"2,XV-1,suitable", "3,XV-2,suitable"});
    QTest::newRow("quoted line breaks count as lines")
        << Header + "\"XV\r\n1\r2\"" + GoodRow + b << 1 << rows({"2,\"XV\r", "1\r2\",suitable", "5,XV-2,suitable"});
    // A doubled quote between a CR and a LF: two line breaks, not one CRLF.
    QTest::newRow("CR, doubled quote, LF inside quotes")
        << Header + "\"a\r\"\"\nb\",30,200,1500,100,20,20\nx,30,200,1500,100,20,$1F\n" << 1
        << rows({"2,\"a\r\"\"", "b\",suitable", "5,x,not-a-number,\"line 5, column 7: '$1F'"});

    // Quoted fields: simple ones cut from the line as they are, others read byte by byte.
    QTest::newRow("quoted delimiter") << Header + "\"XV-1, north\"" + GoodRow << 1
                                      << rows({"2,\"XV-1, north\",suitable"});
    QTest::newRow("quoted number with a comma") << Header + "XV-1,\"30,5\",200,1500,100,20,25\n" << 1
                                                << rows({"2,XV-1,suitable"});
    QTest::newRow("doubled quote") << Header + "\"XV \"\"A\"\"\"" + GoodRow << 1
                                   << rows({"2,\"XV \"\"A\"\"\",suitable"});
    QTest::newRow("text after a closing quote") << Header + "\"XV\"-1" + GoodRow + b << 1
                                               << rows({"2,,bad-row,\"line 2, column 1: text after a closing quote\"", "3,XV-2,suitable"});
    // Short plain tags take the output's quick road, longer ones the full one: the same row.
    const QByteArray tag64(64, 'x');
    const QByteArray tag65(65, 'x');
    QTest::newRow("64-byte tag") << Header + tag64 + GoodRow << 1
        << QStringList{QStringLiteral("2,") + QLatin1String(tag64) + QStringLiteral(",suitable,,KV506C/2 KV528C/2 KV537C/2 KV537C/3")};
    QTest::newRow("65-byte tag") << Header + tag65 + GoodRow << 1
        << QStringList{QStringLiteral("2,") + QLatin1String(tag65) + QStringLiteral(",suitable,,KV506C/2 KV528C/2 KV537C/2 KV537C/3")};
    // A UTF-8 sequence cut in two by a delimiter is no character, even read byte by byte
    // (the byte order mark says UTF-8).
    QTest::newRow("UTF-8 cut by a delimiter") << "\xef\xbb\xbf" + Header + "\"X\"\"\xe7\",\xbb\x99,200,1500,100,20,25\n" << 1
                                              << rows({"2,,bad-row,\"line 2, column 1: bytes that are not UTF-8\""});

    // The record limit counts the record, not its line end.
    const QByteArray atLimit = "XV-" + QByteArray(64 - 3 - (GoodRow.size() - 1), 'x') + GoodRow;
    QCOMPARE(atLimit.size(), 65);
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

void TestCsvReader::indexRecords()
{
    QFETCH(QByteArray, index);
    QFETCH(int, recordLimit);
    QFETCH(QStringList, rows);
    instrumentindex::StringSource source(std::string_view(index.constData(), index.size()));
    const Batched batched =
        runBatch(source, recordLimit == 1 ? instrumentindex::DefaultRecordLimit : recordLimit);
    QVERIFY(std::holds_alternative<instrumentindex::BatchSummary>(batched.outcome));
    QCOMPARE(batched.rows.size(), rows.size() + 1);
    for (int r = 0; r < rows.size(); ++r)
        QVERIFY2(batched.rows.at(r + 1).startsWith(rows.at(r)), qPrintable(batched.rows.at(r + 1)));
}

void TestCsvReader::columnsInAnyOrder()
{
    // The values are read by their names wherever they stand; an error names the column the
    // value is in.
    const std::vector<std::array<const char*, 7>> valves{
        {"XV-1", "30", "200", "1500", "100", "20", "20"},
        {"XV-2", "30", "10", "1500", "100", "20", "20"},
        {"XV-3", "30", "abc", "1500", "100", "20", "20"},
        {"XV-4", "24", "200", "1500", "100", "20", "20"},
        {"XV-5", "30,5", "1000", "5000", "0", "0", "22.5"}};
    std::string inOrder = "tag,ui,ii,pi,coil,cable,min_current\n";
    std::string shuffled = "cable,tag,min_current,note,ii,ui,pi,coil\n";
    for (const auto& v : valves) {
        inOrder += std::string(v[0]) + ",\"" + v[1] + "\"," + v[2] + "," + v[3] + "," + v[4] + "," +
                   v[5] + "," + v[6] + "\n";
        shuffled += std::string(v[5]) + "," + v[0] + "," + v[6] + ",-," + v[2] + ",\"" + v[1] +
                    "\"," + v[3] + "," + v[4] + "\n";
    }
    instrumentindex::StringSource inOrderSource(inOrder);
    instrumentindex::StringSource shuffledSource(shuffled);
    const Batched a = runBatch(inOrderSource);
    const Batched b = runBatch(shuffledSource);
    QCOMPARE(a.rows.size(), static_cast<qsizetype>(valves.size()) + 1);
    QCOMPARE(b.rows, QStringList(a.rows).replaceInStrings(QStringLiteral("column 3: ii"),
                                                          QStringLiteral("column 5: ii")));
    QVERIFY(a.rows.at(3).contains(QStringLiteral("column 3: ii 'abc'")));
}

// a table of cases, one row a line (kept as written):
// clang-format off
void TestCsvReader::headerProblems_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<bool>("endless"); // zeros follow the index, without end
    QTest::addColumn<QString>("says"); // the failure, or the first output row

    // The header is the first row that names every column: its delimiter is the one its line
    // uses most, and a failure names the row that came closest, with its names as read.
    QTest::newRow("semicolons after a blank line")
        << QByteArray("\ntag;ui;ii;pi;coil;cable;min_current\nXV-1;30;200;1500;100;20;25\n") << false
        << "3,XV-1,suitable,,KV506C/2 KV528C/2 KV537C/2 KV537C/3";
    QTest::newRow("tabs, after title lines with commas")
        << QByteArray("Index, unit 300\nRev. C\nTag No.\tUi [V]\tIi\tPi\tCoil Resistance:\tCable\tMin. Exciting Current:\nXV-1\t30\t200\t1500\t100\t20\t25\n") << false
        << "4,XV-1,suitable,,KV506C/2 KV528C/2 KV537C/2 KV537C/3";
    QTest::newRow("a column lacking, after blank lines")
        << QByteArray("\r\n\ntag,ui,ii,pi,coil,min_current\nXV-1,30,200,1500,100,20\n") << false
        << "no header: no row names every column; the closest, line 3, lacks cable (names as read: \"tag\", \"ui\", \"ii\", \"pi\", \"coil\", \"min_current\")";
    QTest::newRow("a column twice, after a blank line")
        << "\n" + Header.chopped(1) + ",ui\n" << false
        << "line 2: two columns name ui (names as read: \"tag\", \"ui\", \"ii\", \"pi\", \"coil\", \"cable\", \"min_current\", \"ui\")";
    QTest::newRow("never closed, after a blank line")
        << "\n\"" + Header << false
        << "no header: no row names every column; the closest, line 2, lacks tag, ui, ii, pi, coil, cable, min_current (names as read: \"tag,ui,ii,pi,coil,cable,min_current\u240A\")";
    // The record limit holds for the header too: reading stops there.
    QTest::newRow("a header that never ends") << QByteArray() << true
        << "line 1: the header is longer than 1 MiB";
    QTest::newRow("a quoted header field that never ends") << QByteArray("tag,\"ui\n") << true
        << "line 1: the header is longer than 1 MiB";
}
// clang-format on

void TestCsvReader::headerProblems()
{
    QFETCH(QByteArray, index);
    QFETCH(bool, endless);
    QFETCH(QString, says);
    EndlessSource endlessSource(index.toStdString());
    instrumentindex::StringSource finiteSource(std::string_view(index.constData(), index.size()));
    instrumentindex::ByteSource& source =
        endless ? static_cast<instrumentindex::ByteSource&>(endlessSource) : finiteSource;
    const Batched batched = runBatch(source);
    if (const auto* failure = std::get_if<instrumentindex::BatchFailure>(&batched.outcome)) {
        QCOMPARE(failure->kind, instrumentindex::BatchFailure::Kind::Index);
        QCOMPARE(QString::fromStdString(failure->message), says);
    } else {
        QCOMPARE(batched.rows.value(1), says);
    }
    if (endless)
        QVERIFY2(endlessSource.served <
                     instrumentindex::DefaultRecordLimit + (std::size_t{1} << 18),
                 qPrintable(QString::number(endlessSource.served)));
}

void TestCsvReader::lineNumbersFollowTheIndex()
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
            ++line;
        } else {
            index += "XV-" + QByteArray::number(valve) + GoodRow;
        }
    }
    for (const auto format :
         {instrumentindex::BatchOutput::Format::Csv, instrumentindex::BatchOutput::Format::Json}) {
        instrumentindex::StringSource source(std::string_view(index.constData(), index.size()));
        instrumentindex::StringSink sink;
        const auto output = instrumentindex::BatchOutput::create(format, sink, false);
        QVERIFY(std::holds_alternative<instrumentindex::BatchSummary>(
            instrumentindex::runBatch(source, *output, instrumentindex::BatchOptions())));
        const QString text = QString::fromStdString(sink.text());
        const QString start = format == instrumentindex::BatchOutput::Format::Csv
                                  ? QStringLiteral("\n")
                                  : QStringLiteral("{\"line\":");
        qsizetype from = 0;
        for (const std::size_t expected : lines) {
            const QString key = start + QString::number(expected) + QLatin1Char(',');
            const qsizetype at = text.indexOf(key, from);
            QVERIFY2(at >= 0, qPrintable(key));
            from = at + 1;
        }
    }
}

// clang-format off
void TestCsvReader::readersRoadsAgreeAcrossBlocks_data()
{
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

void TestCsvReader::readersRoadsAgreeAcrossBlocks()
{
    // The fast road takes a line sixteen bytes at a time: each line, moved byte by byte across
    // those blocks, gives the records the full reader gives, with and without a record limit.
    QFETCH(QByteArray, line);
    // Lines follow, so that the blocks reach past the line's end, or stop short of it.
    const std::string filler(70, 'f');
    for (int shift = 0; shift <= 70; ++shift)
        for (const std::size_t limit : {instrumentindex::DefaultRecordLimit, std::size_t{24}}) {
            const std::string input = "h,i\n" + std::string(static_cast<std::size_t>(shift), 'p') +
                                      line.toStdString() + "after,all\n" + filler;
            instrumentindex::StringSource fastInput(input);
            instrumentindex::StringSource fullInput(input);
            instrumentindex::CsvReader fast(fastInput, limit);
            instrumentindex::CsvReader full(fullInput, limit,
                                            instrumentindex::CsvReader::Road::FullReaderOnly);
            for (instrumentindex::CsvReader* reader : {&fast, &full})
                reader->setDelimiter(line.contains(';') ? ';' : ',');
            instrumentindex::CsvRecord a;
            instrumentindex::CsvRecord b;
            int records = 0;
            while (true) {
                const bool readA = fast.read(a);
                QCOMPARE(readA, full.read(b));
                if (!readA)
                    break;
                ++records;
                const QByteArray where = "shift " + QByteArray::number(shift) + ", record " +
                                         QByteArray::number(records);
                QVERIFY2(a.fields == b.fields && a.line == b.line && a.problem == b.problem &&
                             a.problemField == b.problemField && a.utf8 == b.utf8,
                         where.constData());
            }
            QVERIFY(records >= 2);
        }
}

QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"

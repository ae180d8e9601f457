// What a batch writes: fields and strings in each format.
#include "BatchOutput.h"
#include "CsvReader.h"
#include "InProcessBatch.h"
#include "IndexRows.h"
#include "JsonText.h"
#include "TextFormat.h"

#include <QSet>
#include <QTest>

// Checks text writers first by themselves, against literal expected bytes, and then through whole
// batches run in memory. The field writer that the literal table pins down becomes the reference
// for tags quoted inside a batch. The last test has no stored expectation: it runs one generated
// index through two formats and compares them row by row. The tests share no state, so they can
// run in any order.
class TestBatchOutput : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with the next slot by the _data suffix, and runs that slot once for each
    // row added here.
    void textsAreWritten_data();
    void textsAreWritten();
    void tagsAreQuotedWhereverTheyNeedIt();
    void csvAndTableSayTheSame();
};

// clang-format off
void TestBatchOutput::textsAreWritten_data()
{
    // The names and types of these columns must match the QFETCH lines in textsAreWritten, which
    // look them up at run time.
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("csv: plain") << "csv" << QByteArray("XV-101") << QByteArray("XV-101");
    QTest::newRow("csv: delimiter") << "csv" << QByteArray("a,b") << QByteArray("\"a,b\"");
    QTest::newRow("csv: the other delimiter") << "csv" << QByteArray("a;b") << QByteArray("\"a;b\"");
    QTest::newRow("csv: quotes doubled") << "csv" << QByteArray("say \"hi\"") << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("csv: line break") << "csv" << QByteArray("a\r\nb") << QByteArray("\"a\r\nb\"");
    QTest::newRow("csv: empty") << "csv" << QByteArray() << QByteArray();
    QTest::newRow("json: plain") << "json" << QByteArray("XV-101") << QByteArray("\"XV-101\"");
    QTest::newRow("json: escapes") << "json" << QByteArray("\"\\\n\r\t") << QByteArray("\"\\\"\\\\\\n\\r\\t\"");
    // The literal is split before b because a hex escape takes every hex digit that follows, so
    // \x1fb would be read as one escape.
    QTest::newRow("json: control characters") << "json" << QByteArray("a\x01\x1f" "b") << QByteArray("\"a\\u0001\\u001fb\"");
    QTest::newRow("json: beyond ASCII as it is") << "json" << QByteArray("\xce\xa9") << QByteArray("\"\xce\xa9\"");
    // The backslash is doubled so that an escape the writer made can be told from the same
    // characters in the input.
    QTest::newRow("terminal: controls and backslash") << "terminal" << QByteArray("a\x1b[2J\x07\\b") << QByteArray("a\\x1b[2J\\x07\\\\b");
    QTest::newRow("terminal: C1 control") << "terminal" << QByteArray("\xc2\x9b" "1m") << QByteArray("\\u009b1m");
    // U+00A0 is the first character past the C1 range, which ends at U+009F, so it must come
    // through unchanged.
    QTest::newRow("terminal: other characters as they are") << "terminal" << QByteArray("\xc2\xa0\xce\xa9") << QByteArray("\xc2\xa0\xce\xa9");
    // A table column counts characters, not bytes, and keeps one blank after a long text.
    QTest::newRow("column: padded") << "column 6" << QByteArray("ab") << QByteArray("ab    ");
    QTest::newRow("column: characters, not bytes") << "column 4" << QByteArray("\xce\xa9") << QByteArray("\xce\xa9   ");
    QTest::newRow("column: too long") << "column 2" << QByteArray("abc") << QByteArray("abc ");
}
// clang-format on

void TestBatchOutput::textsAreWritten()
{
    QFETCH(QString, writer);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, written);
    const std::string_view input(text.constData(), static_cast<std::size_t>(text.size()));
    std::string out;
    // Any other writer name falls through to the column case, where the word after the blank is
    // the width: "column 6" pads to 6.
    if (writer == QLatin1String("csv"))
        instrumentindex::appendCsvField(out, input);
    else if (writer == QLatin1String("json"))
        selection::AppendJsonString(out, input);
    else if (writer == QLatin1String("terminal"))
        instrumentindex::appendTerminalText(out, input);
    else
        out = instrumentindex::padded(std::string(input),
                                      writer.section(QLatin1Char(' '), 1).toUInt());
    QCOMPARE(QByteArray::fromStdString(out), written);
}

void TestBatchOutput::tagsAreQuotedWhereverTheyNeedIt()
{
    // Short tags are tested sixteen bytes at a time: a byte that needs quoting anywhere in
    // them, at every length up to where the long road starts, is quoted as the field writer
    // quotes it.
    QByteArray index = Header;
    QStringList expected;
    // The positions step by 7, but by 1 after 14: 0, 7, 14, 15, 22 and so on to 64. That includes
    // the last byte of the first sixteen and, in the longest tags, bytes past 63. The x needs no
    // quoting, so its tags must come out bare.
    for (int length = 1; length <= 66; ++length)
        for (const char special : {',', ';', '"', '\r', '\n', 'x'})
            for (int at = 0; at < length; at += (at % 16 == 14 ? 1 : 7)) {
                std::string tag(static_cast<std::size_t>(length), 'T');
                tag[static_cast<std::size_t>(at)] = special;
                // The input tag is quoted by hand whatever it holds, so the reader recovers it
                // exactly; a tag of one quote goes in as four quotes.
                std::string quoted = "\"";
                for (char c : tag)
                    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                index += QByteArray::fromStdString(quoted + "\"") + GoodRow;
                std::string written;
                instrumentindex::appendCsvField(written, tag);
                expected << QString::fromStdString(written);
            }
    instrumentindex::StringSource source(std::string_view(index.constData(), index.size()));
    const Batched batched = runBatch(source);
    // A tag may itself hold a line break, so the search runs over the joined text and not row by
    // row.
    const QString all = batched.rows.join(QLatin1Char('\n'));
    QVERIFY(std::holds_alternative<instrumentindex::BatchSummary>(batched.outcome));
    qsizetype from = 0;
    for (const QString& tag : expected) {
        // Each row in order: its line number, then the tag as written.
        const qsizetype at =
            all.indexOf(QLatin1Char(',') + tag + QStringLiteral(",suitable"), from);
        QVERIFY2(at >= 0, qPrintable(tag));
        // at is the comma before the tag, so this lands on the tag's last character: past this
        // match, yet before the next row.
        from = at + tag.size();
    }
}

void TestBatchOutput::csvAndTableSayTheSame()
{
    // The CSV rows copy tails prepared per outcome and row set; the table composes each row
    // afresh. Over valves of many row sets, every outcome and configuration list agrees.
    std::uint64_t state = 7;
    // The 64-bit state wraps by design, and the result comes from its top 31 bits because the low
    // bits of such a generator repeat quickly. below must be above zero; next(5) gives 0 to 4.
    const auto next = [&state](int below) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(below));
    };
    std::string index = Header.toStdString();
    const int valves = 6000;
    // Tags run from XV-0 to XV-5999 and hold no blanks, which the splitting of table lines below
    // relies on.
    for (int v = 0; v < valves; ++v)
        index += "XV-" + std::to_string(v) + "," + std::to_string(23 + next(5)) + "," +
                 std::to_string(40 + next(600)) + "," + std::to_string(300 + next(3500)) + "," +
                 std::to_string(next(400)) + "," + std::to_string(next(60)) + "," +
                 std::to_string(5 + next(40)) + "." + std::to_string(next(10)) + "\n";
    // A failed run gives an empty text, which then fails the line count or the header read below.
    const auto run = [&index](instrumentindex::BatchOutput::Format format) {
        instrumentindex::StringSource source(index);
        instrumentindex::StringSink sink;
        const auto output = instrumentindex::BatchOutput::create(format, sink, false);
        const bool ran = std::holds_alternative<instrumentindex::BatchSummary>(
            instrumentindex::runBatch(source, *output, {}));
        return ran ? sink.text() : std::string();
    };
    const std::string csv = run(instrumentindex::BatchOutput::Format::Csv);
    const QStringList table =
        QString::fromStdString(run(instrumentindex::BatchOutput::Format::Table))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One heading line comes before the valves, so table line v pairs with the v-th CSV record
    // after its header.
    QCOMPARE(table.size(), valves + 1);
    instrumentindex::StringSource csvSource(csv);
    instrumentindex::CsvReader csvRows(csvSource);
    instrumentindex::CsvRecord record;
    QVERIFY(csvRows.read(record)); // the header
    QSet<QString> rowSets;
    for (int v = 1; v <= valves; ++v) {
        // CSV: line,tag,outcome,message,configurations.
        QVERIFY(csvRows.read(record));
        QStringList fields;
        for (std::string_view field : record.fields)
            fields << QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
        QCOMPARE(fields.size(), 5);
        // Collapsing the padding to single blanks makes the outcome the third word; what follows
        // it may be several words.
        const QStringList columns = table.at(v).simplified().split(QLatin1Char(' '));
        QCOMPARE(columns.at(2), fields.at(2));
        const bool suitable = fields.at(2) == QLatin1String("suitable");
        // The remaining words, rejoined, are the configurations for a suitable valve and the
        // message for any other.
        QCOMPARE(columns.mid(3).join(QLatin1Char(' ')), fields.at(suitable ? 4 : 3));
        if (suitable)
            rowSets.insert(fields.at(4));
    }
    QVERIFY(!csvRows.read(record));
    // Guards the test itself: with few distinct configuration lists, the agreement above would
    // prove little about the prepared tails.
    QVERIFY(rowSets.size() > 60);
}

QTEST_GUILESS_MAIN(TestBatchOutput)
#include "tst_batchoutput.moc"

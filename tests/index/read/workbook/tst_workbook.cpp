// The .xlsx reader on workbooks saved by LibreOffice and openpyxl, checked cell by cell
// against xlsx2csv; the workbooks it must refuse; and the writer, read back.
#include "Batch.h"
#include "BatchOutput.h"
#include "SheetRows.h"
#include "SheetXml.h"
#include "StringTable.h"
#include "WorkbookReadBack.h"
#include "WorkbookReader.h"
#include "WorkbookWriter.h"

#include <QtTest>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

using namespace instrumentindex;

namespace {

// Gives the path, not the content. FIXTURES has to be a string literal for the compiler to join it
// with the slash.
QString fixture(const char* name)
{
    return QStringLiteral(FIXTURES "/") + QLatin1String(name);
}

// For workbooks that must open: a refusal ends the whole test program through qFatal, so callers
// use the reader without a check. Tests that expect a refusal call openWorkbook() themselves.
std::unique_ptr<WorkbookReader> opened(const QString& path, std::string_view sheet = {})
{
    auto reader = openWorkbook(path, sheet);
    if (auto* problem = std::get_if<std::string>(&reader))
        qFatal("%s: %s", qPrintable(path), problem->c_str());
    return std::move(std::get<std::unique_ptr<WorkbookReader>>(reader));
}

// RFC 4180 records of xlsx2csv's output; blank lines are empty rows and left out.
QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // "any" records that the current record has begun, even if its field is still empty. So the
    // line "," is a record of two empty fields, and a line with nothing on it is no record.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes commas and line breaks belong to the field, so this case comes before the
        // ones that split. A doubled quote is one quote and skips its second half; a single one
        // ends the quoted part.
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = any = true;
        } else if (c == u',') {
            // The commas are comma operators: the field is appended to the row before it is
            // cleared.
            row << field, field.clear(), any = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (any || !field.isEmpty())
                rows << (row << field);
            row.clear(), field.clear(), any = false;
        } else {
            field += c, any = true;
        }
    }
    // The last record may end without a line break.
    if (any || !field.isEmpty())
        rows << (row << field);
    return rows;
}

// A date serial as xlsx2csv shows it with -f %Y-%m-%d (days since 1899-12-30).
QString serialDate(const std::string& serial)
{
    // Serial 45352 gives 2024-03-01. The cast drops a fraction, which is the time of day. Counting
    // from 1899-12-30 fits spreadsheet serials from 61 (1900-03-01) on; below that they count a 29
    // February 1900 that did not exist.
    return QDate(1899, 12, 30)
        .addDays(static_cast<qint64>(std::stod(serial)))
        .toString(Qt::ISODate);
}

// A cell as xlsx2csv writes it.
QString shownAsXlsx2csv(const Cell& cell)
{
    // The reader keeps a date's text as the stored serial, so only dates need converting; other
    // cells are compared by their text as it is.
    if (cell.type == Cell::Type::Date)
        return serialDate(cell.text);
    return QString::fromStdString(cell.text);
}

} // namespace

// Tests that write a workbook do so in a temporary folder of their own, so none depends on a file
// another has left. The fixtures are only read.
class TestWorkbook : public QObject {
    Q_OBJECT
private slots:
    void agreesWithXlsx2csv_data();
    void agreesWithXlsx2csv();
    void cellsTypedAsStored_data();
    void cellsTypedAsStored();
    void sheetByName();
    void escapesDecoded_data();
    void escapesDecoded();
    void escapesAtTheirEdges();
    void partsFoundByRelationships();
    void progressIsTheShareOfTheSheetRead();
    void refused_data();
    void refused();
    void messagesNameTheCell();
    void partLargerThanStatedIsSaid();
    void sharedStringsKeptWhole();
    void writtenWorkbookReadsBack();
    void failedWriteLeavesNoFile();
    void sheetsWrittenOneAfterAnother();
};

void TestWorkbook::agreesWithXlsx2csv_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("LibreOffice") << fixture("index-libreoffice.xlsx");
    QTest::newRow("openpyxl") << fixture("index-openpyxl.xlsx");
}

void TestWorkbook::agreesWithXlsx2csv()
{
    QFETCH(QString, file);
    for (const char* sheet : {"Index", "Notes"}) {
        QProcess xlsx2csv;
        // The program is looked up on the PATH. The date format must match what serialDate()
        // produces, or each date cell would differ.
        xlsx2csv.start(QStringLiteral("xlsx2csv"),
                       {QStringLiteral("-f"), QStringLiteral("%Y-%m-%d"), QStringLiteral("-n"),
                        QString::fromUtf8(sheet), file});
        // False as well when the program could not be started, so a machine without xlsx2csv fails
        // here rather than passing unchecked.
        QVERIFY(xlsx2csv.waitForFinished());
        QCOMPARE(xlsx2csv.exitCode(), 0);
        const QList<QStringList> expected =
            parseCsv(QString::fromUtf8(xlsx2csv.readAllStandardOutput()));
        // Without output the comparison would have nothing to hold the reader to; the message
        // shows the arguments that were used.
        QVERIFY2(!expected.isEmpty(), qPrintable(xlsx2csv.arguments().join(u' ')));

        std::unique_ptr<WorkbookReader> reader = opened(file, sheet);
        SheetRow row;
        // Counts the rows delivered, not the sheet's row numbers. The two sides stay in step
        // because the reader passes over empty rows and parseCsv() drops blank lines.
        qsizetype r = 0;
        while (reader->read(row)) {
            // Must come before expected[r] is read, which would otherwise be out of range.
            QVERIFY2(r < expected.size(), "more rows than xlsx2csv reads");
            QStringList cells;
            for (const Cell& cell : row.cells)
                cells << shownAsXlsx2csv(cell);
            // Both sides lose their trailing empty cells. Empty cells between others stay, so a
            // value in the wrong column still shows.
            QStringList wanted = expected[r];
            while (!wanted.isEmpty() && wanted.last().isEmpty())
                wanted.removeLast(); // xlsx2csv pads rows to the sheet's width
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            QCOMPARE(cells, wanted);
            ++r;
        }
        // read() returns false at the end and on a failure alike; error() tells them apart. The
        // count after it catches rows that are missing at the end.
        QVERIFY(reader->error().empty());
        QCOMPARE(r, expected.size());
    }
}

void TestWorkbook::cellsTypedAsStored_data()
{
    QTest::addColumn<QString>("file");
    // LibreOffice saves a formula's result beside the formula, while openpyxl writes the formula
    // alone. The same cell therefore reads back differently from the two files.
    QTest::addColumn<bool>("formulaValueSaved");
    QTest::newRow("LibreOffice") << fixture("index-libreoffice.xlsx") << true;
    QTest::newRow("openpyxl") << fixture("index-openpyxl.xlsx") << false;
}

void TestWorkbook::cellsTypedAsStored()
{
    QFETCH(QString, file);
    QFETCH(bool, formulaValueSaved);
    std::unique_ptr<WorkbookReader> reader = opened(file);
    // No sheet was asked for, and the reader took the first of the two.
    QCOMPARE(reader->sheetName(), std::string("Index"));
    QCOMPARE(reader->sheetNames(), (std::vector<std::string>{"Index", "Notes"}));
    std::vector<SheetRow> rows;
    for (SheetRow row; reader->read(row);)
        rows.push_back(row);
    QVERIFY(reader->error().empty());
    // Title rows 1 and 2, row 3 empty and not delivered, the header on row 4.
    QVERIFY(rows.size() >= 8);
    // A row keeps its number in the sheet: with row 3 left out, the third row delivered is number
    // 4, and the eighth, used below, is number 9.
    QCOMPARE(rows[0].number, std::size_t{1});
    QCOMPARE(rows[1].number, std::size_t{2});
    QCOMPARE(rows[2].number, std::size_t{4});
    QCOMPARE(rows[2].cells[0].text, std::string("Tag No."));
    const SheetRow& first = rows[3];
    QCOMPARE(first.cells[1].type, Cell::Type::Text);
    QCOMPARE(QString::fromStdString(first.cells[1].text),
             QString::fromUtf8("Kühlwasser Zulauf, 80 °C"));
    QCOMPARE(first.cells[2].type, Cell::Type::Number);
    QCOMPARE(first.cells[2].text, std::string("30"));
    QCOMPARE(rows[6].cells[2].text, std::string("24.2")); // the number as stored

    const SheetRow& special = rows[7];
    QCOMPARE(special.number, std::size_t{9});
    QCOMPARE(special.cells[2].type, Cell::Type::Text); // "27.5" typed as text
    QCOMPARE(special.cells[2].text, std::string("27.5"));
    // The formula flag is set whether or not a value was saved with it.
    QVERIFY(special.cells[4].formula);
    if (formulaValueSaved) {
        QCOMPARE(special.cells[4].type, Cell::Type::Number);
        QCOMPARE(special.cells[4].text, std::string("3000"));
    } else {
        // Without a saved value the cell is empty in type, so the flag is what lets cellKind()
        // name the real reason instead of calling the cell empty.
        QCOMPARE(special.cells[4].type, Cell::Type::Empty);
        QCOMPARE(cellKind(special.cells[4]), std::string("a formula without a saved value"));
    }
    // The type says date while the text stays the serial number; serialDate() turns it into the
    // day.
    QCOMPARE(special.cells[5].type, Cell::Type::Date);
    QCOMPARE(serialDate(special.cells[5].text), QStringLiteral("2024-03-01"));
    if (!formulaValueSaved) {
        QCOMPARE(rows[8].cells[3].type, Cell::Type::Boolean);
        QCOMPARE(rows[8].cells[3].text, std::string("TRUE"));
    }
}

void TestWorkbook::sheetByName()
{
    std::unique_ptr<WorkbookReader> notes = opened(fixture("index-libreoffice.xlsx"), "Notes");
    SheetRow row;
    QVERIFY(notes->read(row));
    QCOMPARE(QString::fromStdString(row.cells[1].text), QString::fromUtf8("K. Weiß"));
    QVERIFY(!notes->read(row));

    // Called directly, since opened() would end the program on the refusal expected here. The
    // message lists the sheets there are, so the user can correct the name.
    auto missing = openWorkbook(fixture("index-libreoffice.xlsx"), "Plant");
    QCOMPARE(
        QString::fromStdString(std::get<std::string>(missing)),
        QStringLiteral("the workbook has no sheet \"Plant\" (its sheets: \"Index\", \"Notes\")"));
}

// The first column's texts below the header.
QStringList firstColumn(const QString& file)
{
    std::unique_ptr<WorkbookReader> reader = opened(file);
    QStringList texts;
    SheetRow row;
    // The loop's step clears "header" after the first row, so that row alone is left out.
    for (bool header = true; reader->read(row); header = false)
        if (!header)
            texts << QString::fromStdString(row.cells.at(0).text);
    // An error becomes one more text in the list, so a reader that stops early cannot pass for one
    // that read everything, and the comparison shows the reason.
    if (!reader->error().empty())
        texts << QString::fromStdString("error: " + reader->error());
    return texts;
}

// The writers store the same texts in different ways, so one list of expected texts serves all
// three files.
void TestWorkbook::escapesDecoded_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("XlsxWriter, shared strings") << fixture("escapes-xlsxwriter.xlsx");
    QTest::newRow("XlsxWriter, inline strings") << fixture("escapes-xlsxwriter-inline.xlsx");
    QTest::newRow("LibreOffice, lower-case digits") << fixture("escapes-libreoffice.xlsx");
}

void TestWorkbook::escapesDecoded()
{
    QFETCH(QString, file);
    // The texts make-fixtures wrote (ESCAPED_TEXTS): control characters back, an underscore
    // escaped so that a text of the escapes' form stays as it was typed.
    const QStringList written = {
        QStringLiteral("Start\x01Stop"),       QStringLiteral("Zeile\x0bUmbruch\x1f"),
        QString::fromUtf8("_x0041_ wörtlich"), QStringLiteral("Tab\tund\nZeile"),
        QStringLiteral("_x00e9 halb"),         QStringLiteral("Ende_x005F_")};
    // Decoding must go over the text once. A typed "_x0041_" is stored with its first underscore
    // as "_x005F_"; decoding that result again would turn it into "A".
    QCOMPARE(firstColumn(file), written);
}

void TestWorkbook::escapesAtTheirEdges()
{
    // An escape is "_x", four hex digits and "_". Two escaped surrogates join into one character
    // and a lone one becomes U+FFFD. What falls short of the form, such as "_x41_" with two digits
    // or "_x004" cut off by the end, stays as it stands.
    QCOMPARE(firstColumn(fixture("escapes-edges.xlsx")),
             (QStringList{QString::fromUtf8("\xF0\x9F\x98\x80"),    // a surrogate pair: U+1F600
                          QString::fromUtf8("\xEF\xBF\xBD allein"), // a lone surrogate
                          QString::fromUtf8("\xC3\xA9t\xC3\xA9"), QStringLiteral("_x41_ _x004"),
                          QStringLiteral("_xA")}));
}

void TestWorkbook::partsFoundByRelationships()
{
    // openpyxl's workbook with its parts moved: the workbook under book/, its sheets and
    // styles by relative ("..", "./") and absolute targets. It reads as the original does.
    for (const char* sheet : {"Index", "Notes"}) {
        std::unique_ptr<WorkbookReader> moved = opened(fixture("index-relocated.xlsx"), sheet);
        std::unique_ptr<WorkbookReader> original = opened(fixture("index-openpyxl.xlsx"), sheet);
        QCOMPARE(moved->sheetNames(), original->sheetNames());
        SheetRow left, right;
        std::size_t rows = 0;
        // The original sets the pace: the moved workbook must deliver a row for each of its rows,
        // and after the loop it must have none left.
        while (original->read(right)) {
            QVERIFY(moved->read(left));
            QCOMPARE(left.number, right.number);
            // Checked before the loop, which indexes both rows by the left one's size.
            QCOMPARE(left.cells.size(), right.cells.size());
            for (std::size_t c = 0; c < left.cells.size(); ++c) {
                QCOMPARE(left.cells[c].type, right.cells[c].type); // the date style found too
                QCOMPARE(left.cells[c].text, right.cells[c].text);
            }
            ++rows;
        }
        QVERIFY(!moved->read(left));
        QVERIFY(moved->error().empty());
        // Two readers that deliver nothing would agree as well; this makes sure that something was
        // compared.
        QVERIFY(rows > 0);
    }
}

void TestWorkbook::progressIsTheShareOfTheSheetRead()
{
    // Declared before the writer and the reader, so it is destroyed after them and the folder is
    // still there while they close their files.
    QTemporaryDir folder;
    const std::string target = folder.filePath(QStringLiteral("index.xlsx")).toStdString();
    const std::vector<std::string_view> header = {"tag",  "ui",    "ii",         "pi",
                                                  "coil", "cable", "min_current"};
    auto created = WorkbookWriter::create(target, "Index", header);
    // A reference into the variant, which owns the writer: "created" must live as long as the
    // writer is used.
    WorkbookWriter& writer = *std::get<std::unique_ptr<WorkbookWriter>>(created);
    constexpr int Valves = 20000;
    for (int i = 0; i < Valves; ++i) {
        // The cell holds a view of this string, so it must live until addRow() returns.
        const std::string tag = "XV-" + std::to_string(i);
        const std::vector<CellValue> row = {
            std::string_view(tag), 28.0, 100.0, 1500.0, 224.0, 30.0, 20.0};
        QVERIFY(writer.addRow(row));
    }
    QVERIFY2(writer.finish(), writer.error().c_str());

    // Keeps each report of progress in the order it came. The first argument is left out, as only
    // the share read matters here.
    struct Recorder final : BatchProgress {
        std::vector<std::pair<std::size_t, std::size_t>> shares; // read, of size
        void update(std::size_t, std::size_t bytesRead, std::size_t inputSize) override
        {
            shares.emplace_back(bytesRead, inputSize);
        }
    } recorder;
    // The rows take over the reader; the batch then pulls from them as it would from any index.
    SheetRows rows(opened(QString::fromStdString(target)));
    StringSink out;
    const auto output = BatchOutput::create(BatchOutput::Format::Csv, out, false);
    BatchOptions options;
    // The options keep a pointer only, so the recorder has to outlive runBatch().
    options.progress = &recorder;
    const auto summary = runBatch(rows, *output, options);
    // The header row is not counted as a valve. Had the batch failed, std::get would throw and the
    // test would fail here.
    QCOMPARE(std::get<BatchSummary>(summary).valves, std::size_t{Valves});

    // Progress is measured in bytes of the sheet's XML as inflated, not in bytes of the zip file,
    // so the size is taken from the inflated XML.
    const std::size_t sheetSize = sheetXml(QString::fromStdString(target)).size();
    // With fewer reports the checks below would say little about growth.
    QVERIFY(recorder.shares.size() >= 4);
    std::size_t previous = 0;
    for (const auto& [read, size] : recorder.shares) {
        QCOMPARE(size, sheetSize);
        // "previous" starts at 0, so the first report must already show something read. A repeated
        // value fails too, since the share has to grow strictly.
        QVERIFY(read > previous && read < size); // a share that grows, short of all
        previous = read;
    }
    QCOMPARE(rows.bytesRead(), sheetSize); // all of it, once read to the end
}

// Each problem is the full message, compared byte for byte. Those about a sheet's content begin
// with the part they were found in, while a file that is no workbook at all is described as a
// whole.
void TestWorkbook::refused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("entities")
        << fixture("hostile-entities.xlsx")
        << QByteArray("xl/worksheets/sheet1.xml: holds a DTD, which no spreadsheet writes");
    QTest::newRow("zip bomb")
        << fixture("hostile-zip-bomb.xlsx")
        << QByteArray("xl/worksheets/sheet1.xml: inflates 1025 times its stored size (a "
                      "zip bomb, not a workbook)");
    QTest::newRow("long string")
        << fixture("hostile-long-string.xlsx")
        << QByteArray("xl/worksheets/sheet1.xml: cell A1 holds a string of more than "
                      "131068 bytes");
    QTest::newRow("OpenDocument")
        << fixture("index-libreoffice.ods")
        << QByteArray("a zip file, but not an .xlsx workbook (it has no xl/workbook.xml)");
    QTest::newRow("text, not zip")
        << fixture("index-utf8.csv") << QByteArray("not a readable workbook (Not a zip archive)");
}

void TestWorkbook::refused()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, problem);
    // A refusal may come from opening the file or from the first read(), because the sheet is read
    // only as rows are asked for. Either is accepted, as long as no row is delivered first and the
    // message is right.
    auto reader = openWorkbook(file);
    std::string error;
    if (auto* problemText = std::get_if<std::string>(&reader)) {
        error = *problemText;
    } else {
        WorkbookReader& opened = *std::get<std::unique_ptr<WorkbookReader>>(reader);
        SheetRow row;
        QVERIFY(!opened.read(row));
        error = opened.error();
    }
    QCOMPARE(QByteArray::fromStdString(error), problem);
}

void TestWorkbook::messagesNameTheCell()
{
    // Columns count from 0 and rows from 1: column 5 is F, while row 12 stays 12. A date's serial
    // is not quoted, since the user never sees that number; an error's text is.
    Cell date{Cell::Type::Date, "45352", false};
    QCOMPARE(notANumberText("Index", 5, 12, date),
             std::string("sheet Index, cell F12: a date, not a number"));
    Cell error{Cell::Type::Error, "#DIV/0!", true};
    QCOMPARE(notANumberText("Index", 26, 3, error),
             std::string("sheet Index, cell AA3: an error (#DIV/0!), not a number"));
    // The last cell a sheet can have: 16384 columns, so 16383 counted from 0, and 1048576 rows.
    QCOMPARE(cellReference(16383, 1048576), std::string("XFD1048576"));
    // 26 one-letter and 676 two-letter names make 702, numbered 0 to 701. So 701 is the last of
    // two letters, ZZ, and 702 the first of three.
    QCOMPARE(cellReference(701, 1), std::string("ZZ1"));
    QCOMPARE(cellReference(702, 1), std::string("AAA1"));
}

void TestWorkbook::partLargerThanStatedIsSaid()
{
    // openpyxl's workbook with its sheet stated as 2 KiB (local header and directory alike),
    // though it inflates to more: said in a size a reader takes in.
    QFile source(fixture("index-openpyxl.xlsx"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    const QByteArray name = "xl/worksheets/sheet1.xml";
    // "header" is where a zip header starts; nameAt and sizeAt are the distances from there to the
    // file name and to the uncompressed size. The name is checked first, so that a wrong header is
    // not overwritten unnoticed. The replacement has the same length, so later offsets stay valid.
    const auto setSize = [&](qsizetype header, int nameAt, int sizeAt) {
        QVERIFY(bytes.mid(header + nameAt, name.size()) == name);
        const char stated[4] = {0, 8, 0, 0}; // 2048, little-endian
        bytes.replace(header + sizeAt, 4, stated, 4);
    };
    // The part's name stands first in its local header and last in the central directory. From
    // each place the search goes backwards to the nearest signature. The local header has the name
    // at 30 and the size at 22, the directory entry at 46 and 24.
    setSize(bytes.lastIndexOf("PK\x03\x04", bytes.indexOf(name)), 30, 22);
    setSize(bytes.lastIndexOf("PK\x01\x02", bytes.lastIndexOf(name)), 46, 24);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stated.xlsx"));
    QFile damaged(path);
    QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write(bytes) == bytes.size());
    // Closed before it is opened again, so that the buffered bytes are in the file.
    damaged.close();
    auto reader = openWorkbook(path);
    // The stated sizes agree with each other, so opening succeeds; the excess shows only while the
    // sheet is inflated.
    QVERIFY(std::holds_alternative<std::unique_ptr<WorkbookReader>>(reader));
    WorkbookReader& opened = *std::get<std::unique_ptr<WorkbookReader>>(reader);
    SheetRow row;
    // Rows may come before the limit is met, so it reads on until read() gives up and looks at the
    // error then.
    while (opened.read(row)) {
    }
    QCOMPARE(QByteArray::fromStdString(opened.error()),
             QByteArray("xl/worksheets/sheet1.xml: inflates beyond its stated size of 2 KiB (a "
                        "zip bomb, not a workbook)"));
}

void TestWorkbook::sharedStringsKeptWhole()
{
    // Lengths around the one-byte length's end, one longer than a block of the table, and
    // enough tags to fill several blocks: each reads back as it was added.
    std::vector<std::string> added;
    // The letter changes with the length, so a string read from a neighbour's place would differ
    // in content too.
    for (std::size_t length = 0; length < 300; ++length)
        added.emplace_back(length, static_cast<char>('a' + length % 26));
    added.emplace_back((std::size_t{3} << 20) + 5, 'L');
    for (int tag = 0; tag < 300000; ++tag)
        added.push_back("XV-" + std::to_string(tag));
    // An empty string after all the others: it has no bytes of its own, but must still have its
    // place at the end.
    added.emplace_back();
    StringTable table;
    for (const std::string& text : added)
        table.add(text);
    QCOMPARE(table.size(), added.size());
    // Read back only after the last add(), so strings added early must have survived the growth
    // that followed. The message is built on a mismatch alone, not for each of the 300302 strings.
    for (std::size_t i = 0; i < added.size(); ++i)
        if (table[i] != added[i])
            QFAIL(qPrintable(QStringLiteral("string %1 reads back as %2 bytes, added as %3")
                                 .arg(i)
                                 .arg(table[i].size())
                                 .arg(added[i].size())));
}

void TestWorkbook::writtenWorkbookReadsBack()
{
    ::umask(022);
    QTemporaryDir folder;
    const std::string target = folder.filePath(QStringLiteral("drivers.xlsx")).toStdString();
    const std::vector<std::string_view> header = {"line", "tag", "outcome", "message"};
    auto created = WorkbookWriter::create(target, "Drivers", header);
    QVERIFY(std::holds_alternative<std::unique_ptr<WorkbookWriter>>(created));
    WorkbookWriter& writer = *std::get<std::unique_ptr<WorkbookWriter>>(created);
    const std::string longMessage(300, 'm');
    // std::monostate is a cell without a value. Rows may be shorter than the header. The texts are
    // views, so longMessage has to outlive the calls to addRow().
    const std::vector<std::vector<CellValue>> rows = {
        {5.0, std::string_view("=HYPERLINK(\"x\")"), std::string_view("suitable"),
         std::monostate{}},
        {6.0, std::string_view("K\xC3\xBChl 1"), std::string_view("bad-value"),
         std::string_view(longMessage)},
        // An undecodable byte's mark and a sequence cut off: U+FFFD for each byte; a control
        // character escaped, and the file stays XML.
        {7.0, std::string_view("K\xFFhl\x01"
                               "2\t\xE2\x82")},
        // What a reader would take for escapes, and characters XML cannot carry: each tag
        // reads back as it was.
        {8.0, std::string_view("XV_x0041_")},
        {9.0, std::string_view("_x005F_")},
        {10.0, std::string_view("\x1F_xd83d__xDE00_\xEF\xBF\xBE")},
    };
    for (const auto& row : rows)
        QVERIFY(writer.addRow(row));
    QVERIFY2(writer.finish(), writer.error().c_str());
    // After finish() only the workbook itself may be in the folder; hidden files are listed too,
    // so a leftover temporary file would show.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("drivers.xlsx")});

    std::unique_ptr<WorkbookReader> reader = opened(QString::fromStdString(target));
    QCOMPARE(reader->sheetName(), std::string("Drivers"));
    SheetRow row;
    // The first row read is the header the writer was created with.
    QVERIFY(reader->read(row));
    QCOMPARE(row.cells[3].text, std::string("message"));
    QVERIFY(reader->read(row));
    QCOMPARE(row.cells[0].type, Cell::Type::Number); // numbers as numbers
    QCOMPARE(std::stod(row.cells[0].text), 5.0);
    QCOMPARE(row.cells[1].type, Cell::Type::Text); // a tag starting "=" is text
    QCOMPARE(row.cells[1].text, std::string("=HYPERLINK(\"x\")"));
    QVERIFY(!row.cells[1].formula);
    QVERIFY(reader->read(row));
    QCOMPARE(row.cells[1].text, std::string("K\xC3\xBChl 1"));
    QVERIFY(reader->read(row));
    // The 0xFF becomes one U+FFFD, and the sequence cut off after E2 82 becomes two, one for each
    // byte. The control character 0x01 and the tab come back as they were.
    QCOMPARE(row.cells[1].text, std::string("K\xEF\xBF\xBDhl\x01"
                                            "2\t\xEF\xBF\xBD\xEF\xBF\xBD"));
    for (const char* tag : {"XV_x0041_", "_x005F_", "\x1F_xd83d__xDE00_\xEF\xBF\xBE"}) {
        QVERIFY(reader->read(row));
        // Compared as hex, so that a failure shows characters that cannot be printed.
        QCOMPARE(QByteArray::fromStdString(row.cells[1].text).toHex(), QByteArray(tag).toHex());
    }
    QVERIFY(!reader->read(row));
    QVERIFY(reader->error().empty());

    // The reader says nothing of frozen rows, filters or column widths, so these are looked up in
    // the sheet's XML.
    const QByteArray xml = sheetXml(QString::fromStdString(target));
    QVERIFY(xml.contains("ySplit=\"1\"") && xml.contains("state=\"frozen\""));
    // Four columns, and the header with six rows below it, give A1:D7. The range has to follow the
    // number of rows written.
    QVERIFY(xml.contains("<autoFilter ref=\"A1:D7\"/>"));
    QVERIFY(!xml.contains("<f>"));
    // The message column fits its 300 characters up to the widest a column gets (80).
    QVERIFY(xml.contains("<col min=\"4\" max=\"4\" width=\"80.7109375\""));
    // The longest text in this column is "bad-value" with 9 characters, so the width follows the
    // content and stays far below the limit.
    QVERIFY(xml.contains("<col min=\"3\" max=\"3\" width=\"11.7109375\""));
}

void TestWorkbook::failedWriteLeavesNoFile()
{
    QTemporaryDir folder;
    const std::vector<std::string_view> header = {"tag"};
    // A folder that is not there.
    auto missing = WorkbookWriter::create(
        folder.filePath(QStringLiteral("none/drivers.xlsx")).toStdString(), "Drivers", header);
    QVERIFY(std::holds_alternative<std::string>(missing));
    QCOMPARE(
        QString::fromStdString(std::get<std::string>(missing)),
        QStringLiteral("cannot write in %1/none/: No such file or directory").arg(folder.path()));

    // A target that is a folder: the rename fails, and the temporary file goes.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("taken.xlsx")));
    auto created = WorkbookWriter::create(
        folder.filePath(QStringLiteral("taken.xlsx")).toStdString(), "Drivers", header);
    // Creation and addRow() succeed, because the folder can be written to; the clash with the
    // target comes to light only in finish().
    WorkbookWriter& writer = *std::get<std::unique_ptr<WorkbookWriter>>(created);
    const std::vector<CellValue> row = {std::string_view("XV-1")};
    QVERIFY(writer.addRow(row));
    QVERIFY(!writer.finish());
    QVERIFY2(writer.error().ends_with("taken.xlsx: Is a directory"), writer.error().c_str());
    // Lists files only, so the folder "taken.xlsx" does not appear and an empty list means that no
    // temporary file is left.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});

    // A text longer than a cell may hold: said, and no file once abandoned.
    {
        // The inner block ends the writer's life before the folder is listed below; an abandoned
        // writer has to remove its file by then.
        auto tooLong = WorkbookWriter::create(
            folder.filePath(QStringLiteral("long.xlsx")).toStdString(), "Drivers", header);
        WorkbookWriter& w = *std::get<std::unique_ptr<WorkbookWriter>>(tooLong);
        const std::string text(40000, 'x');
        const std::vector<CellValue> cells = {std::string_view(text)};
        QVERIFY(!w.addRow(cells));
        // The header is row 1, so the first row added is row 2; columns count from 1 here.
        QVERIFY2(w.error().starts_with("row 2, column 1: "), w.error().c_str());
        // A failed row is not skipped: finish() refuses as well, so no workbook with a gap in it
        // can come about.
        QVERIFY(!w.finish());
    }
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

void TestWorkbook::sheetsWrittenOneAfterAnother()
{
    QTemporaryDir folder;
    const std::string target = folder.filePath(QStringLiteral("plan.xlsx")).toStdString();
    const std::vector<std::string_view> first = {"tag", "line"}, second = {"module"};
    auto created = WorkbookWriter::create(target, "Valves", first);
    WorkbookWriter& writer = *std::get<std::unique_ptr<WorkbookWriter>>(created);
    // Enough rows that the first sheet's rows are spilled in many deflated chunks, with
    // tags that go to the shared strings.
    constexpr int Valves = 20000;
    for (int line = 0; line < Valves; ++line) {
        const std::string tag = "XV_x" + std::to_string(1000 + line % 9000) + "_";
        const std::vector<CellValue> row = {std::string_view(tag), double(line)};
        QVERIFY(writer.addRow(row));
    }
    // Ends the first sheet and starts the next; rows added from here on go to "Modules" and follow
    // its own header.
    QVERIFY(writer.addSheet("Modules", second));
    const std::vector<CellValue> module = {std::string_view("KV506C")};
    QVERIFY(writer.addRow(module));
    QVERIFY2(writer.finish(), writer.error().c_str());

    std::unique_ptr<WorkbookReader> valves = opened(QString::fromStdString(target));
    QCOMPARE(valves->sheetNames(), (std::vector<std::string>{"Valves", "Modules"}));
    SheetRow row;
    // Takes the header, so the loop below starts at the first valve.
    QVERIFY(valves->read(row));
    for (int line = 0; line < Valves; ++line) {
        QVERIFY(valves->read(row));
        QCOMPARE(row.cells[0].text, "XV_x" + std::to_string(1000 + line % 9000) + "_");
    }
    QVERIFY(!valves->read(row));
    QVERIFY(valves->error().empty());
    std::unique_ptr<WorkbookReader> modules = opened(QString::fromStdString(target), "Modules");
    // The first read takes the header and the second the module, so "row" holds the module
    // afterwards.
    QVERIFY(modules->read(row) && modules->read(row));
    QCOMPARE(row.cells[0].text, std::string("KV506C"));
    QVERIFY(!modules->read(row));

    // Sheet names are told apart without case.
    auto other = WorkbookWriter::create(target, "Valves", first);
    // This writer is never finished, so it serves only to have the second name refused. The
    // message gives the sheet's name as it was first written, not as it was asked for the second
    // time.
    WorkbookWriter& twice = *std::get<std::unique_ptr<WorkbookWriter>>(other);
    QVERIFY(!twice.addSheet("VALVES", second));
    QCOMPARE(twice.error(), std::string("the workbook has a sheet \"Valves\" already"));
}

// Gives the tests a QCoreApplication but no GUI, so they run without a display.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"

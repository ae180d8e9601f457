// SheetPartsWriter's refusals: each says what went wrong, and the same words as the desktop's
// workbook writer where the two share a rule. (What they write is held to what openpyxl and
// LibreOffice read by sheet_parts_test.py.)
#include "SheetPartsWriter.h"
#include "WorkbookWriter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace instrumentindex;

namespace {

// Keeps the parts in memory; refuses the chunk that would take a part past `room` bytes.
class MemorySink final : public PartSink {
public:
    // With the default room of SIZE_MAX no chunk is refused, so tests that pass no limit see just
    // the writer's own refusals.
    explicit MemorySink(std::size_t room = SIZE_MAX)
        : m_room(room)
    {
    }
    // A std::map leaves its entries in place as others are added, so m_current stays valid while
    // parts() grows. The entry exists from here on, even if no byte follows. write relies on this
    // having been called first: until then m_current is null.
    bool begin(std::string_view name) override
    {
        m_current = &m_parts[std::string(name)];
        return true;
    }
    bool write(std::string_view bytes) override
    {
        // The limit holds for each part on its own, not for their sum, and a refused chunk leaves
        // nothing behind: with room for 100 bytes and 90 held, a chunk of 10 is taken and one of
        // 11 is dropped whole.
        if (m_current->size() + bytes.size() > m_room)
            return false;
        m_current->append(bytes);
        return true;
    }
    bool end() override { return true; }
    std::string problem() const override { return "No space left on device"; }
    const std::map<std::string, std::string>& parts() const { return m_parts; }

private:
    std::size_t m_room;
    std::map<std::string, std::string> m_parts;
    std::string* m_current = nullptr;
};

const std::vector<std::string_view> Header = {"tag", "message"};

} // namespace

class TestSheetParts : public QObject {
    Q_OBJECT

private slots:
    void sheetNamesRefusedAsTheDesktopRefusesThem_data();
    void sheetNamesRefusedAsTheDesktopRefusesThem();
    void cellTooLongNamesTheCell();
    void sinkFailureNamesThePart();
    void rowsBeyondTheSheetRefused();
    void sheetsAsManyAsBegunFor();
};

void TestSheetParts::sheetNamesRefusedAsTheDesktopRefusesThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "a sheet needs a name";
    QTest::newRow("32 characters")
        << QString(32, u'x')
        << QStringLiteral("the sheet name \"%1\" is longer than 31 characters")
               .arg(QString(32, u'x'));
    QTest::newRow("slash") << "a/b"
                           << "the sheet name \"a/b\" holds one of [ ] : * ? / \\";
    QTest::newRow("apostrophe") << "'a"
                                << "the sheet name \"'a\" starts or ends with an apostrophe";
}

void TestSheetParts::sheetNamesRefusedAsTheDesktopRefusesThem()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    // One std::string goes to both writers, so the two messages compared below answer the same
    // bytes.
    const std::string sheet = name.toStdString();
    MemorySink sink;
    auto parts = SheetPartsWriter::create(sink, sheet, Header, ColumnWidths(Header));
    // Checked before std::get, which would throw if a writer had been made instead of a message.
    // The sink has no limit here, so the refusal can come from the name alone.
    QVERIFY(std::holds_alternative<std::string>(parts));
    QCOMPARE(QString::fromStdString(std::get<std::string>(parts)), message);

    QTemporaryDir folder;
    auto native = WorkbookWriter::create(folder.filePath(QStringLiteral("a.xlsx")).toStdString(),
                                         sheet, Header);
    QVERIFY(std::holds_alternative<std::string>(native));
    QCOMPARE(QString::fromStdString(std::get<std::string>(native)), message);
    // A refusal must leave no file behind, not even a hidden temporary one, hence QDir::Hidden.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

void TestSheetParts::cellTooLongNamesTheCell()
{
    const std::string longest(MaxCellCharacters, 'x');
    // The limit counts characters, not bytes: 32767 of one byte each plus this one make 32768
    // characters in 32769 bytes. The row that fits has exactly 32767, so the two rows stand on
    // either side of the limit.
    const std::string tooLong = longest + "\xC3\xBC"; // one character more, two bytes
    ColumnWidths widths(Header);
    MemorySink sink;
    auto created = SheetPartsWriter::create(sink, "Results", Header, widths);
    // The reference points into the unique_ptr held by `created`, which must stay alive and
    // unmoved while the writer is used. The sink is declared earlier and so outlives both.
    SheetPartsWriter& writer = *std::get<std::unique_ptr<SheetPartsWriter>>(created);
    const std::vector<CellValue> fits = {std::string_view("XV-1"), std::string_view(longest)};
    QVERIFY(writer.addRow(fits));
    const std::vector<CellValue> row = {std::string_view("XV-2"), std::string_view(tooLong)};
    QVERIFY(!writer.addRow(row));
    // Rows and columns count from 1 and the header is row 1: the row that fits is row 2, the
    // refused one row 3, and its long text stands in column 2.
    const QString expected =
        QStringLiteral("row 3, column 2: a cell holds at most 32767 characters");
    QCOMPARE(QString::fromStdString(writer.error()), expected);
    // A refused row is final: finish fails too. MemorySink makes a part's entry in begin, so its
    // absence shows that the workbook part was not even started.
    QVERIFY(!writer.finish());
    QVERIFY(!sink.parts().contains("xl/workbook.xml"));

    QTemporaryDir folder;
    auto native = WorkbookWriter::create(folder.filePath(QStringLiteral("a.xlsx")).toStdString(),
                                         "Results", Header);
    WorkbookWriter& desktop = *std::get<std::unique_ptr<WorkbookWriter>>(native);
    QVERIFY(desktop.addRow(fits));
    QVERIFY(!desktop.addRow(row));
    QCOMPARE(QString::fromStdString(desktop.error()), expected);
}

void TestSheetParts::sinkFailureNamesThePart()
{
    // Room for the small parts, not for the sheet's rows: the sheet is named once its chunk
    // is handed over, at the latest when it ends.
    MemorySink sink(2000);
    auto created = SheetPartsWriter::create(sink, "Results", Header, ColumnWidths(Header));
    SheetPartsWriter& writer = *std::get<std::unique_ptr<SheetPartsWriter>>(created);
    // Ten rows with 500 bytes of message each come to at least 5000 bytes of sheet, well past the
    // sink's 2000, while the parts written before the sheet must fit.
    const std::string message(500, 'm');
    const std::vector<CellValue> row = {std::string_view("XV-1"), std::string_view(message)};
    // Each addRow must still succeed, as the rows are gathered before they reach the sink; the
    // refusal then shows in finish. A writer that handed over much smaller chunks would fail
    // inside this loop instead.
    for (int i = 0; i < 10; ++i)
        QVERIFY(writer.addRow(row));
    QVERIFY(!writer.finish());
    QCOMPARE(writer.error(),
             std::string("cannot write xl/worksheets/sheet1.xml: No space left on device"));

    MemorySink full(100); // not even the content types
    // The content types are written while the writer is being created, so a sink this small yields
    // the message in place of a writer.
    auto refused = SheetPartsWriter::create(full, "Results", Header, ColumnWidths(Header));
    QCOMPARE(std::get<std::string>(refused),
             std::string("cannot write [Content_Types].xml: No space left on device"));
}

void TestSheetParts::rowsBeyondTheSheetRefused()
{
    const std::vector<std::string_view> header = {"tag"};
    MemorySink sink;
    auto created = SheetPartsWriter::create(sink, "Results", header, ColumnWidths(header));
    SheetPartsWriter& writer = *std::get<std::unique_ptr<SheetPartsWriter>>(created);
    const std::vector<CellValue> row = {1.0};
    // Starts at 1 because the header takes the first row: 1048575 rows are added here and fill the
    // sheet to 1048576, and the next one is refused.
    for (std::size_t r = 1; r < MaxSheetRows; ++r)
        QVERIFY(writer.addRow(row));
    QVERIFY(!writer.addRow(row));
    QCOMPARE(writer.error(), std::string("a sheet holds at most 1048576 rows"));
}

// A workbook of two sheets: each its own part, both in the workbook part; a sheet more than
// it was begun for, or fewer, is refused.
void TestSheetParts::sheetsAsManyAsBegunFor()
{
    const std::vector<CellValue> row = {std::string_view("XV-1"), 2.0};
    {
        MemorySink sink;
        auto created =
            SheetPartsWriter::create(sink, "Bill of materials", Header, ColumnWidths(Header), 2);
        // The last argument to create is the number of sheets the workbook is begun for; the first
        // of them is opened by create itself, so a single addSheet completes the two.
        SheetPartsWriter& writer = *std::get<std::unique_ptr<SheetPartsWriter>>(created);
        QVERIFY(writer.addRow(row));
        QVERIFY(writer.addSheet("Valves", Header, ColumnWidths(Header)));
        QVERIFY(writer.addRow(row));
        QVERIFY(!writer.addSheet("More", Header, ColumnWidths(Header)));
        QCOMPARE(writer.error(), std::string("the workbook was begun for 2 sheets"));
    }
    MemorySink sink;
    auto created =
        SheetPartsWriter::create(sink, "Bill of materials", Header, ColumnWidths(Header), 2);
    SheetPartsWriter& writer = *std::get<std::unique_ptr<SheetPartsWriter>>(created);
    // The first sheet is left with its header alone, so the one row, added after this call, shows
    // which sheet addRow writes to: XV-1 must be found in sheet2.xml and not in sheet1.xml.
    QVERIFY(writer.addSheet("Valves", Header, ColumnWidths(Header)));
    QVERIFY(writer.addRow(row));
    QVERIFY(writer.finish());
    const auto& parts = sink.parts();
    // Checked first because at() below throws for a part that is missing.
    QVERIFY(parts.count("xl/worksheets/sheet1.xml") && parts.count("xl/worksheets/sheet2.xml"));
    QVERIFY(parts.at("xl/worksheets/sheet2.xml").find("XV-1") != std::string::npos);
    QVERIFY(parts.at("xl/worksheets/sheet1.xml").find("XV-1") == std::string::npos);
    const std::string& book = parts.at("xl/workbook.xml");
    QVERIFY(book.find("Bill of materials") != std::string::npos);
    QVERIFY(book.find("Valves") != std::string::npos);

    MemorySink fewer;
    auto short_ =
        SheetPartsWriter::create(fewer, "Bill of materials", Header, ColumnWidths(Header), 2);
    SheetPartsWriter& one = *std::get<std::unique_ptr<SheetPartsWriter>>(short_);
    // Too few sheets can be told only at the end, so it is finish that refuses, and its message
    // gives both the number begun for and the number written.
    QVERIFY(!one.finish());
    QCOMPARE(one.error(), std::string("the workbook was begun for 2 sheets, 1 written"));
}

QTEST_GUILESS_MAIN(TestSheetParts)
#include "tst_sheetparts.moc"

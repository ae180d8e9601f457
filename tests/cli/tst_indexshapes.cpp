// The shapes an instrument index comes in, through the program: Excel's CSV in Windows-1252,
// Unicode Text, workbooks saved by LibreOffice and openpyxl, each judged valve by valve as
// the UTF-8 CSV road judges the same valves; the encodings, header rows, columns and sheets
// as the user names them; and results written as a workbook.
#include "ProgramRun.h"
#include "SheetRows.h"
#include "SheetXml.h"
#include "WorkbookReadBack.h"
#include "WorkbookReader.h"
#include "WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each call is one fresh run of the program: the arguments go in as given, the input becomes its
// standard input, and status, output and error text come back for the tests to judge. Nothing
// carries over from one run to the next.
ProgramRun orvaneSelect(const QStringList& arguments, const QByteArray& input = {})
{
    return runProgram(QStringLiteral(ORVANE_SELECT), arguments, input);
}

// INDEX_FIXTURES is joined to "/" by the compiler, so the build must define it as a quoted string.
// The name is taken as Latin-1, which is enough for the plain ASCII names used here.
QString fixture(const char* name)
{
    return QStringLiteral(INDEX_FIXTURES "/") + QLatin1String(name);
}

// QVERIFY cannot be used here, as it returns without a value; an unreadable fixture therefore ends
// the whole test program through qFatal, and no test goes on with an empty input.
QByteArray contents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// The output rows of a CSV run by line: line, tag, outcome, message, configurations.
QMap<int, QStringList> rowsByLine(const QByteArray& csv)
{
    // Keyed by the number in the first field, so two runs compare equal when the same lines gave
    // the same fields, and a row on another line shows as a difference.
    QMap<int, QStringList> rows;
    // The split heeds no quotes: a quoted field with a line break in it would be torn in two. Use
    // this helper on outputs whose fields hold none.
    const QList<QByteArray> lines = csv.split('\n');
    // Piece 0 is the output's header line. The line break that ends the output leaves an empty
    // last piece, which the check below drops.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        // The fixtures' rows hold no quoted delimiter but in the message.
        QString line = QString::fromUtf8(lines[i]);
        // A small quote-aware split. For 3,"XV-102, north",none the first comma ends "3", the one
        // between the quotes is kept as text, and the fields are 3 / XV-102, north / none.
        QStringList fields;
        QString field;
        bool quoted = false;
        for (const QChar c : line) {
            // Quote characters are dropped, not copied, and a doubled quote flips the flag twice
            // and vanishes. Both sides of a comparison pass through here, so they lose the same
            // characters.
            if (c == u'"')
                quoted = !quoted;
            else if (c == u',' && !quoted)
                fields << field, field.clear();
            else
                field += c;
        }
        // No comma follows the last field, so it is added here, even when empty: a row without
        // configurations still has five fields.
        fields << field;
        // A first field that is no number becomes key 0, and a second row with the same number
        // replaces the first.
        rows.insert(fields.value(0).toInt(), fields);
    }
    return rows;
}

// The four valves every fixture holds, as the UTF-8 CSV road judges them.
const QMap<int, QStringList>& utf8Road()
{
    // The lambda runs on the first call and its result is kept for the life of the test program,
    // so the UTF-8 index is judged once however many data rows compare with it.
    static const QMap<int, QStringList> rows = [] {
        const ProgramRun run = orvaneSelect({QStringLiteral("batch"), fixture("index-utf8.csv")});
        // Any status but 0 makes the reference worthless, so the test program stops here. Status 0
        // also means that the UTF-8 index may hold no row in error.
        if (run.status != 0)
            qFatal("the UTF-8 index: %s", qPrintable(run.err));
        return rowsByLine(run.out);
    }();
    return rows;
}

} // namespace

// Most tests here judge the same valves twice, once in the shape under test and once as plain CSV,
// and compare the two row maps, so few verdicts are spelled out. A slot ending in _data fills a
// table, and Qt Test calls the slot of the same name once for each of its rows. The slots share
// nothing but the cached rows of utf8Road(), and those that write files use a temporary folder of
// their own, so each can be run alone.
class TestIndexShapes : public QObject {
    Q_OBJECT

private slots:
    void textShapesJudgedAsUtf8_data();
    void textShapesJudgedAsUtf8();
    void workbooksJudgedAsTheirCsv_data();
    void workbooksJudgedAsTheirCsv();
    void numberCellsAreTheirValues();
    void undecodableBytesMatterOnlyWhereRead();
    void emptySheetRowsAreNoRows();
    void columnsNamedByTheUser();
    void sheetsByName();
    void workbookWritten();
    void longValueKeepsTheWorkbook();
    void workbookRefusedOrFailed_data();
    void workbookRefusedOrFailed();
    void filesThatAreNoIndexNamed_data();
    void filesThatAreNoIndexNamed();
};

// Each row gives a file, extra arguments and the middle part of the message expected on standard
// error; the test puts the input's name before it and the summary after it.
void TestIndexShapes::textShapesJudgedAsUtf8_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    // The fixtures have three lines above their header, so the four valves keep the same line
    // numbers in each shape. The row comparison depends on that, as the line is its key.
    const QString header = QStringLiteral("header on line 4; 3 lines above it skipped");
    QTest::newRow("Windows-1252, guessed") << fixture("index-windows-1252.csv") << QStringList()
                                           << QStringLiteral("read as Windows-1252; ") + header;
    // The encoding named by the user gives the same message as the guess above: the program says
    // what it read the file as either way.
    QTest::newRow("Windows-1252, forced")
        << fixture("index-windows-1252.csv")
        << QStringList{QStringLiteral("--encoding"), QStringLiteral("windows-1252")}
        << QStringLiteral("read as Windows-1252; ") + header;
    QTest::newRow("Unicode Text (UTF-16LE, tabs)")
        << fixture("index-unicode-text.txt") << QStringList()
        << QStringLiteral("read as UTF-16LE; ") + header;
    // iconv's UTF-16LE and UTF-16BE carry no byte order mark: told by their NUL bytes.
    QTest::newRow("UTF-16LE without a mark")
        << fixture("index-utf16le-no-mark.txt") << QStringList()
        << QStringLiteral("read as UTF-16LE; ") + header;
    QTest::newRow("UTF-16BE without a mark")
        << fixture("index-utf16be-no-mark.txt") << QStringList()
        << QStringLiteral("read as UTF-16BE; ") + header;
    // Here the header remark stands alone: for a UTF-8 index no encoding is mentioned, and the
    // tabs as separators are not remarked on either.
    QTest::newRow("UTF-8, tabs") << fixture("index-utf8.txt") << QStringList() << header;
    // The file "-" stands for standard input. The test feeds the Windows-1252 fixture there, so
    // the guess must work without a file name to go by.
    QTest::newRow("from standard input") << QStringLiteral("-") << QStringList()
                                         << QStringLiteral("read as Windows-1252; ") + header;
}

void TestIndexShapes::textShapesJudgedAsUtf8()
{
    QFETCH(QString, file);
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    // True just for the one-character name "-". For a named file the standard input is empty, so
    // its rows can come from nowhere but the file.
    const QByteArray input = file == u'-' ? contents(fixture("index-windows-1252.csv")) : "";
    const ProgramRun run =
        orvaneSelect(QStringList{QStringLiteral("batch"), file} + arguments, input);
    QCOMPARE(run.status, 0);
    QCOMPARE(rowsByLine(run.out), utf8Road()); // tags, outcomes, messages, configurations
    // Without this count, two empty maps would compare equal above and the test would pass on no
    // valves at all.
    QCOMPARE(utf8Road().size(), 4);
    const QString name = file == u'-' ? QStringLiteral("standard input") : file;
    // The error text is compared whole, so an extra warning fails the test. The counts add up, 3
    // suitable and 1 none making 4, and a valve without a model leaves the status at 0.
    QCOMPARE(run.err, name + QStringLiteral(": ") + says +
                          QStringLiteral("\nvalves: 4, suitable: 3, none: 1, errors: 0\n"));
}

void TestIndexShapes::workbooksJudgedAsTheirCsv_data()
{
    QTest::addColumn<QString>("file");
    // Each entry is the sheet's row number, a colon, then the exact message. "9:sheet Index, cell
    // F9: a date, not a number" expects that message on row 9; rows without an entry must equal
    // their CSV counterpart in every field.
    QTest::addColumn<QStringList>("cellErrors"); // line: the error the workbook's cell gives
    QTest::newRow("LibreOffice") << fixture("index-libreoffice.xlsx")
                                 << QStringList{QStringLiteral(
                                        "9:sheet Index, cell F9: a date, not a number")};
    QTest::newRow("openpyxl") << fixture("index-openpyxl.xlsx")
                              << QStringList{QStringLiteral("9:sheet Index, cell E9: a formula "
                                                            "without a saved value, not a number"),
                                             QStringLiteral("10:sheet Index, cell D10: a "
                                                            "boolean, not a number")};
}

void TestIndexShapes::workbooksJudgedAsTheirCsv()
{
    QFETCH(QString, file);
    QFETCH(QStringList, cellErrors);
    // The workbook read back independently, by xlsx2csv, then judged on the CSV road.
    QProcess xlsx2csv;
    // The tool must be on the PATH. It takes the sheet by its name and writes dates as
    // year-month-day, so a date cell arrives in the CSV as a text that is no number.
    xlsx2csv.start(QStringLiteral("xlsx2csv"),
                   {QStringLiteral("-f"), QStringLiteral("%Y-%m-%d"), QStringLiteral("-n"),
                    QStringLiteral("Index"), file});
    // False also when the tool could not be started, so a machine without it fails here and not
    // later on an empty CSV.
    QVERIFY(xlsx2csv.waitForFinished());
    QCOMPARE(xlsx2csv.exitCode(), 0);
    const ProgramRun csvRoad = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")},
                                            xlsx2csv.readAllStandardOutput());
    // This run's status is not looked at, since some of its rows are expected to be in error; what
    // counts is the rows it gave.
    const QMap<int, QStringList> expected = rowsByLine(csvRoad.out);

    // By content: a workbook under a text's name is still read as a workbook.
    QTemporaryDir dir;
    const QString misnamed = dir.filePath(QStringLiteral("index.csv"));
    QVERIFY(QFile::copy(file, misnamed));
    // Three ways to the same workbook: under its own name, under a .csv name, and through standard
    // input, where there is no name at all. All three must give the same rows.
    for (const QString& input : {file, misnamed, QStringLiteral("-")}) {
        const ProgramRun run = orvaneSelect({QStringLiteral("batch"), input},
                                            input == u'-' ? contents(file) : QByteArray());
        // Status 2 comes from the rows whose cells are listed as errors; the other rows of the
        // same run are still judged and compared below.
        QCOMPARE(run.status, 2);
        const QMap<int, QStringList> rows = rowsByLine(run.out);
        // Equal keys are what makes the lookup by row number below meaningful: each row of the
        // workbook run has its partner in the CSV run.
        QCOMPARE(rows.keys(), expected.keys()); // the sheet's row numbers as lines
        // A floor on the number of rows, so that two empty runs cannot pass through the loop
        // unchecked.
        QVERIFY(rows.size() >= 5);
        for (auto row = rows.begin(); row != rows.end(); ++row) {
            // On a const map the lookup inserts nothing and returns a value, whose life the
            // reference extends to the end of the loop body.
            const QStringList& csv = expected[row.key()];
            QCOMPARE(row->value(1), csv.value(1)); // the tag
            // The filter finds the number and colon anywhere in an entry, and the first hit is
            // taken. Rows 9 and 10 stay apart this way; an entry for row 19 would also match "9:",
            // so choose listed rows with that in mind.
            const QString cellError = cellErrors.filter(QString::number(row.key()) + u':').value(0);
            if (cellError.isEmpty()) {
                QCOMPARE(*row, csv);
            } else {
                // A typed cell is an error naming it; in the CSV it is a text, or nothing.
                QCOMPARE(row->value(2), QStringLiteral("bad-value"));
                // Cuts the row number and its colon and keeps the rest, later colons included:
                // "9:sheet Index, cell F9: a date, not a number" becomes "sheet Index, cell F9: a
                // date, not a number".
                QCOMPARE(row->value(3), cellError.section(u':', 1));
                QVERIFY(csv.value(2) == QStringLiteral("bad-value") ||
                        csv.value(2) == QStringLiteral("value-missing"));
            }
        }
        QVERIFY2(run.err.contains(
                     QStringLiteral(": sheet Index; header on row 4; 3 rows above it skipped\n")),
                 qPrintable(run.err));
    }
    // The text cell holding a number ("27.5") and the formula's saved value are read.
    QVERIFY(expected.contains(9));
}

// Writes a one-valve workbook with the project's own writer, looks at the number as stored in the
// sheet's XML, then has the program judge the workbook and a CSV of the same values.
void TestIndexShapes::numberCellsAreTheirValues()
{
    // The writer stores 8.3 as its shortest form "8.3" (a spreadsheet may store 17 digits,
    // "8.300000000000001"): the cell is the double 8.3, judged as the CSV's "8.3" is.
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("written.xlsx"));
    const std::array<std::string_view, 7> names = {"tag",  "ui",    "ii",         "pi",
                                                   "coil", "cable", "min_current"};
    auto created = instrumentindex::WorkbookWriter::create(book.toStdString(), "Index", names);
    // Creation gives either a writer or something else; this check must come first, as std::get
    // below throws when the variant holds the other alternative.
    QVERIFY(std::holds_alternative<std::unique_ptr<instrumentindex::WorkbookWriter>>(created));
    // The writer stays owned by "created", which has to outlive this reference.
    auto& writer = *std::get<std::unique_ptr<instrumentindex::WorkbookWriter>>(created);
    // The cells are matched to the names above by position, seven of each: 8.3 stands under
    // "cable" and 22.1 under "min_current".
    const std::array<instrumentindex::CellValue, 7> valve = {
        std::string_view("XV-1"), 30.0, 200.0, 1500.0, 100.0, 8.3, 22.1};
    QVERIFY(writer.addRow(valve));
    // The workbook must be finished before anything opens it: both the XML check and the program
    // read it from the disk.
    QVERIFY(writer.finish());
    QVERIFY(QString::fromUtf8(sheetXml(book)).contains(QStringLiteral("<v>8.3</v>")));

    const ProgramRun sheet = orvaneSelect({QStringLiteral("batch"), book});
    const ProgramRun csv =
        orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")},
                     "tag,ui,ii,pi,coil,cable,min_current\nXV-1,30,200,1500,100,8.3,22.1\n");
    QCOMPARE(sheet.status, 0);
    QCOMPARE(rowsByLine(sheet.out), rowsByLine(csv.out));
}

void TestIndexShapes::undecodableBytesMatterOnlyWhereRead()
{
    const QByteArray header = "tag;description;ui;ii;pi;coil;cable;min_current\r\n";
    const QByteArray valve = ";30;200;1500;100;20;25\r\n";
    // Windows-1252 from its first block on; 0x81 is no character there.
    QByteArray windows = header + "XV-1;K\xfchlwasser" + valve;
    windows += "XV-2;Ventil \x81" + valve; // in a column nobody reads: said, no error
    windows += "XV-\x81;Ventil" + valve;   // in the tag: the row's error
    ProgramRun run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")}, windows);
    QCOMPARE(run.status, 2);
    QMap<int, QStringList> rows = rowsByLine(run.out);
    QCOMPARE(rows[2].value(2), QStringLiteral("suitable"));
    QCOMPARE(rows[3].value(2), QStringLiteral("suitable"));
    // Tag, outcome and message of the last valve. Its tag could not be decoded, so the field is
    // left empty and the message tells the place by line and column.
    QCOMPARE(rows[4].mid(1, 3), (QStringList{QString(), QStringLiteral("bad-row"),
                                             QStringLiteral("line 4, column 1: bytes that are "
                                                            "not Windows-1252")}));
    // One message for both bad bytes: it gives the place of the first and the count of all,
    // including the one in a column that is not read.
    QVERIFY2(run.err.startsWith(QStringLiteral(
                 "standard input: read as Windows-1252; byte 0x81 at offset 100 (line 3) is not "
                 "Windows-1252 (2 such in all)\n")),
             qPrintable(run.err));

    // UTF-8 over a first block, then a byte that is not: the first block decided.
    QByteArray utf8 = header;
    // The rows before the bad bytes must outgrow the program's first block. Should that block ever
    // become larger than these 70000 bytes, the late bytes would fall inside it and this case
    // would no longer be tested. The loop ends after a whole row.
    for (int i = 0; utf8.size() < 70000; ++i)
        utf8 += "XV-" + QByteArray::number(i) + ";K\xc3\xbchlwasser" + valve;
    const int line = static_cast<int>(utf8.count('\n')) + 1;
    utf8 += "XV-late;K\xfchlwasser" + valve; // Windows-1252 in the description: no error
    utf8 += "XV-\xfc;x" + valve;             // in the tag: the row's error
    run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")}, utf8);
    QCOMPARE(run.status, 2);
    rows = rowsByLine(run.out);
    QCOMPARE(rows[line].value(1), QStringLiteral("XV-late"));
    QCOMPARE(rows[line].value(2), QStringLiteral("suitable"));
    // The tag is the first column, so the row's error points at column 1. The row before has its
    // bad byte in the description and is judged as usual.
    QCOMPARE(rows[line + 1].value(3),
             QStringLiteral("line %1, column 1: bytes that are not UTF-8").arg(line + 1));
    // Here the message places the byte by its line and ends there, with no encoding named as a
    // guess. The line is that of the first bad byte, in the description.
    QVERIFY2(run.err.startsWith(
                 QStringLiteral("standard input: byte 0xFC on line %1 is not UTF-8\n").arg(line)),
             qPrintable(run.err));
}

void TestIndexShapes::emptySheetRowsAreNoRows()
{
    // LibreOffice's CSV of a sheet with empty rows between the valves: each is a line of
    // separators only, no valve, as a blank line is none.
    const ProgramRun run =
        orvaneSelect({QStringLiteral("batch"), fixture("index-libreoffice-empty-rows.csv")});
    // The empty lines give no rows but are still counted: the valves keep the line numbers they
    // have in the file, so a user can find them there.
    QCOMPARE(rowsByLine(run.out).keys(), (QList<int>{3, 5, 7, 9, 11}));
    QVERIFY2(run.err.contains(QStringLiteral("valves: 5, suitable: 4, none: 1, errors: 0")),
             qPrintable(run.err));
    // Blanks between the separators, or empty quoted fields, are no valve either; a line
    // with anything else in it is one.
    const ProgramRun blanks =
        orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")},
                     "tag;ui;ii;pi;coil;cable;min_current\r\n ; ;\t;;;  ;\r\n\"\";\"\";;;;;\r\n"
                     "XV-1;30;200;1500;100;20;20\r\n;;;;;;-\r\n");
    QCOMPARE(rowsByLine(blanks.out).keys(), (QList<int>{4, 5}));
    QVERIFY2(blanks.err.contains(QStringLiteral("valves: 2, suitable: 1, none: 0, errors: 1")),
             qPrintable(blanks.err));
}

void TestIndexShapes::columnsNamedByTheUser()
{
    // "Ii", "Pi" and "Min current" are recognised although they are not spelled like ii, pi and
    // min_current. "U max" and "R coil [Ohm]" are not, so these two columns need the user's help.
    const QByteArray index =
        "Tag;U max;Ii;Pi;R coil [Ohm];Cable;Min current\nXV-1;30;200;1500;100;20;25\n";
    ProgramRun run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")}, index);
    QCOMPARE(run.status, 2);
    // Without a header nothing is judged, so not even the output's own header line is written.
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err, QStringLiteral(
                          "orvane-select: standard input: no header: no row names every column; "
                          "the closest, line 1, lacks ui, coil (names as read: \"Tag\", \"U max\", "
                          "\"Ii\", \"Pi\", \"R coil [Ohm]\", \"Cable\", \"Min current\")\n"));
    // Both ways of giving the option are used, as two arguments and joined by "=". In
    // --column=ui=U max the second "=" parts the role from the name. "R coil" finds "R coil [Ohm]"
    // without its unit.
    run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-"), QStringLiteral("--column"),
                        QStringLiteral("coil=R coil"), QStringLiteral("--column=ui=U max")},
                       index);
    QCOMPARE(run.status, 0);
    QCOMPARE(rowsByLine(run.out)[2].value(4),
             QStringLiteral("KV506C/2 KV528C/2 KV537C/2 KV537C/3"));
    // A role that does not exist is a mistake on the command line, so the status is 64, not the 2
    // given for an index that cannot be read.
    run = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-"), QStringLiteral("--column"),
                        QStringLiteral("volts=U max")},
                       index);
    QCOMPARE(run.status, 64);
    QVERIFY2(run.err.contains(QStringLiteral("\"volts\" is not a column role")),
             qPrintable(run.err));
}

void TestIndexShapes::sheetsByName()
{
    const QString book = fixture("index-libreoffice.xlsx");
    ProgramRun run = orvaneSelect(
        {QStringLiteral("batch"), book, QStringLiteral("--sheet"), QStringLiteral("Index")});
    // All three runs of this test end with status 2 for different reasons: here for rows in error,
    // below for a sheet without a header and for a sheet that does not exist. The row count and
    // the messages tell them apart.
    QCOMPARE(run.status, 2);
    QCOMPARE(rowsByLine(run.out).size(), 5);
    run = orvaneSelect(
        {QStringLiteral("batch"), book, QStringLiteral("--sheet"), QStringLiteral("Notes")});
    QCOMPARE(run.status, 2);
    // With the sheet named, no other is tried: the header is missing on "Notes", although "Index"
    // in the same workbook has one.
    QVERIFY2(
        run.err.contains(QStringLiteral("the closest, sheet Notes, row 1, lacks tag, ui, ii, pi, "
                                        "coil, cable, min_current (names as read: \"Checked "
                                        "by\", \"K. Weiß\")")),
        qPrintable(run.err));
    run = orvaneSelect(
        {QStringLiteral("batch"), book, QStringLiteral("--sheet"), QStringLiteral("Plant")});
    QCOMPARE(run.status, 2);
    // The message lists the sheets there are, so the user can correct the name without opening the
    // workbook.
    QVERIFY2(
        run.err.contains(QStringLiteral("no sheet \"Plant\" (its sheets: \"Index\", \"Notes\")")),
        qPrintable(run.err));
}

void TestIndexShapes::longValueKeepsTheWorkbook()
{
    // A value of 32,709 characters fits a cell; its message quotes it cut, so the row's
    // message fits one too and the workbook is written.
    QTemporaryDir dir;
    // With the "x" put before it in the index the field has 32,710 characters, just under the
    // 32,767 a workbook cell can hold. Quoted whole, it would push the message past that limit.
    const QByteArray value(32709, '7');
    const QByteArray index = "tag,ui,ii,pi,coil,cable,min_current\n"
                             "XV-1,30,200,1500,100,20,x" +
                             value + "\n";
    const QString target = dir.filePath(QStringLiteral("results.xlsx"));
    const ProgramRun run =
        orvaneSelect({QStringLiteral("batch"), QStringLiteral("-"), QStringLiteral("--format"),
                      QStringLiteral("xlsx"), QStringLiteral("-o"), target},
                     index);
    QCOMPARE(run.status, 2); // the row's error, not a failed write
    QVERIFY2(QFile::exists(target), qPrintable(run.err));
    // The quote is cut after 80 characters, the "x" and 79 sevens, and closed with an ellipsis;
    // the rest of the message follows uncut.
    const QByteArray message = "line 2, column 7: min_current 'x" + QByteArray(79, '7') +
                               "\u2026': Please insert only numeric values.";
    QVERIFY2(sheetXml(target).contains(message), sheetXml(target).left(2000).constData());
    // The same index written as CSV gives the same message, so the cut belongs to the message
    // itself and not to the workbook output.
    const ProgramRun csv = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")}, index);
    QVERIFY2(csv.out.contains(message), csv.out.left(2000).constData());
}

void TestIndexShapes::workbookWritten()
{
    QTemporaryDir dir;
    // The tag "=1+2" is the point of this index: a spreadsheet would compute it if it were stored
    // as a formula.
    const QByteArray index = "tag,ui,ii,pi,coil,cable,min_current\n"
                             "=1+2,30,200,1500,100,20,25\n"
                             "XV-2,24,200,1500,100,20,25\n";
    const QString target = dir.filePath(QStringLiteral("results.xlsx"));
    const ProgramRun run =
        orvaneSelect({QStringLiteral("batch"), QStringLiteral("-"), QStringLiteral("--format"),
                      QStringLiteral("xlsx"), QStringLiteral("-o"), target},
                     index);
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.isEmpty());
    // Hidden files are listed too, so a leftover whose name starts with a dot would be found as
    // well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("results.xlsx")}); // no temporary file left
    // Read back through the index's own reader: the CSV output's cells, the line a number.
    const ProgramRun csv = orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")}, index);
    // Trimmed first, as the line break at the end would otherwise give an empty last piece. Line r
    // here belongs to row r of the sheet, both counted from the header at 0.
    const QList<QByteArray> csvLines = csv.out.trimmed().split('\n');
    const SheetReadBack book = readBackSheet(target);
    // Checked before the loop, so a workbook that could not be opened is told by its own message.
    QCOMPARE(book.failure, std::string());
    for (qsizetype r = 0; r < book.texts.size(); ++r) {
        QStringList cells = book.texts[r];
        // A row may come back shorter where its last cells are empty; it is filled up to the five
        // columns to compare with the CSV's fields.
        while (cells.size() < 5)
            cells << QString();
        // rowsByLine() skips the first line it is given, so the header is put before the single
        // line wanted. The map then holds one entry, which first() takes below.
        const QMap<int, QStringList> expected =
            rowsByLine(csvLines.mid(0, 1).join('\n') + '\n' + csvLines.value(r));
        if (r == 0) {
            QCOMPARE(cells.join(u','), QString::fromUtf8(csvLines[0]));
        } else {
            // The line number must be a real number, so that a spreadsheet sorts 10 after 9; the
            // tag beside it must stay text.
            QCOMPARE(book.types[r][0], instrumentindex::Cell::Type::Number);
            QCOMPARE(book.types[r][1], instrumentindex::Cell::Type::Text); // never a formula
            QCOMPARE(cells, expected.first());
        }
    }
    QCOMPARE(book.error, std::string());
    // Header and two valves. Without this count a sheet read as empty would skip the loop and
    // pass.
    QCOMPARE(book.texts.size(), 3);
}

// DIR stands for the temporary folder, which does not exist yet when this table is built; the test
// puts its path in. Status 64 is for a target that is refused, 74 for one that was accepted but
// could not be written.
void TestIndexShapes::workbookRefusedOrFailed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    QTest::newRow("no file named")
        << QStringList{} << 64 << QStringLiteral("--format xlsx needs -o FILE");
    QTest::newRow("standard output") << QStringList{QStringLiteral("-o"), QStringLiteral("-")} << 64
                                     << QStringLiteral("not written to standard output");
    QTest::newRow("a device") << QStringList{QStringLiteral("-o"), QStringLiteral("/dev/null")}
                              << 64 << QStringLiteral("/dev/null: it is not a regular file");
    QTest::newRow("a folder that is not there")
        << QStringList{QStringLiteral("-o"), QStringLiteral("DIR/missing/results.xlsx")} << 74
        << QStringLiteral("cannot write DIR/missing/results.xlsx: cannot write in DIR/missing/");
    QTest::newRow("a folder that may not be written")
        << QStringList{QStringLiteral("-o"), QStringLiteral("DIR/locked/results.xlsx")} << 74
        << QStringLiteral("cannot write DIR/locked/results.xlsx: cannot write in DIR/locked/");
}

void TestIndexShapes::workbookRefusedOrFailed()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);
    // Permission bits do not stop root, so the write would succeed and the row would fail for no
    // fault of the program.
    if (::geteuid() == 0 &&
        QLatin1String(QTest::currentDataTag()) == QLatin1String("a folder that may not be written"))
        QSKIP("root writes in any folder");
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    // Read and enter, but no write. Reading stays allowed so that the check at the end can list
    // the folder.
    QVERIFY(::chmod(qPrintable(dir.filePath(QStringLiteral("locked"))), 0555) == 0);
    // Both the arguments and the expected message carry the placeholder, and both must get the
    // same path.
    arguments.replaceInStrings(QStringLiteral("DIR"), dir.path());
    says.replace(QStringLiteral("DIR"), dir.path());
    // The index itself is a good one, so a status other than 0 can come just from the target.
    const ProgramRun run =
        orvaneSelect(QStringList{QStringLiteral("batch"), fixture("index-utf8.csv"),
                                 QStringLiteral("--format"), QStringLiteral("xlsx")} +
                     arguments);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QVERIFY(QDir(dir.filePath(QStringLiteral("locked"))).isEmpty());
    // Nothing may be left behind, neither a result nor a temporary file. The folder "locked" is
    // not counted, as files alone are listed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Each row is a file and the full message after its name. The picture shows the rule for anything
// unrecognised: it is read as text. A PNG starts with the byte 0x89, which is the per mille sign
// in Windows-1252, then "PNG" and a line break, so the quoted name is those four characters.
void TestIndexShapes::filesThatAreNoIndexNamed_data()
{
    // Saved by LibreOffice (the .xls, both with a password, the picture), or put together as
    // Excel lays them out where no software at hand writes them (make-fixtures says how).
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("says");
    const QString withPassword = QStringLiteral(
        "a password-protected workbook: save it without its password, as .xlsx or CSV");
    QTest::newRow("legacy .xls") << "not-index-legacy.xls"
                                 << "a legacy Excel .xls workbook: save it as .xlsx or CSV";
    QTest::newRow(".xls with a password") << "not-index-password.xls" << withPassword;
    QTest::newRow(".xlsx with a password") << "not-index-password.xlsx" << withPassword;
    QTest::newRow(".xlsb") << "not-index-binary.xlsb"
                           << "a binary .xlsb workbook: save it as .xlsx or CSV";
    QTest::newRow("two parts of one name")
        << "hostile-duplicate-part.xlsx"
        << "a malformed workbook: two of its parts are named xl/worksheets/sheet1.xml";
    // Its first line is what is quoted: its bytes, a control character shown, no more.
    QTest::newRow("a picture")
        << "not-index-picture.png"
        << "no header: no row names every column; the closest, line 1, lacks tag, ui, ii, pi, "
           "coil, cable, min_current (names as read: \"\u2030PNG\")";
}

void TestIndexShapes::filesThatAreNoIndexNamed()
{
    QFETCH(QString, file);
    QFETCH(QString, says);
    const QString path = fixture(file.toUtf8().constData());
    const ProgramRun named = orvaneSelect({QStringLiteral("batch"), path});
    QCOMPARE(named.status, 2);
    // Compared whole: one line with the program's name, the file and the reason, and no summary of
    // valves after it.
    QCOMPARE(named.err, QStringLiteral("orvane-select: ") + path + QStringLiteral(": ") + says +
                            QLatin1Char('\n'));
    // From a pipe, and from standard input redirected from the file.
    const ProgramRun piped =
        orvaneSelect({QStringLiteral("batch"), QStringLiteral("-")}, contents(path));
    QCOMPARE(piped.err,
             QStringLiteral("orvane-select: standard input: ") + says + QLatin1Char('\n'));
    // A redirected file differs from a pipe in that a program can seek in it and ask for its size.
    // The message must be the same both ways, so the run is made by hand here with the file as
    // standard input.
    QProcess redirected;
    redirected.setStandardInputFile(path);
    redirected.start(QStringLiteral(ORVANE_SELECT), {QStringLiteral("batch"), QStringLiteral("-")});
    QVERIFY(redirected.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(redirected.readAllStandardError()),
             QStringLiteral("orvane-select: standard input: ") + says + QLatin1Char('\n'));
}

// Without a GUI application, so the tests run on a machine with no display. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestIndexShapes)
#include "tst_indexshapes.moc"

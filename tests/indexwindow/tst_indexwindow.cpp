// The Instrument Index window: an index read and judged a slice at a time, its counts,
// filter and tag search, its copies, its failures, its keyboard and screen reader.

#include "FailingSource.h"
#include "IndexReading.h"
#include "IndexTableModel.h"
#include "IndexWindowFixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

using namespace indexwindowtest;
using indexview::IndexReading;

// Drives a live index window through its own widgets and checks what a user would meet: table
// cells, summary text, messages, clipboard and exported files. The usual path is to open an index
// through m_windows, act on a control found by its object name, then compare the table model's
// columns and the recorded messages. Tests of slicing work on long generated indexes and let the
// event loop run between checks, because reading and exporting go forward there. Valve positions
// and line numbers in the expected values belong to the shared fixture, so changing that file
// means changing the expectations in several tests.
class TestIndexWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Orvane Isolator Selector"));
    }
    // Qt Test calls init and cleanup around each test function and again around each data row. The
    // exact message counts compared below depend on that, since a message left from an earlier row
    // would be counted too.
    void init() { m_windows.start(); }
    void cleanup() { m_windows.stop(); }

    // Qt Test runs the slots in the order declared here. A slot ending in _data is not a test: it
    // fills the rows that the slot of the same name without the ending is run with.
    void openShowsEveryValveWithItsCounts();
    void errorsNameLineAndColumn();
    void everyShapeOfAnIndex_data();
    void everyShapeOfAnIndex();
    void filterAndTagSearch();
    void copiesSelectedRowsWithTheHeader();
    void failedExportIsSaidAndLeavesNoFile_data();
    void failedExportIsSaidAndLeavesNoFile();
    void longFileShowsFirstRowsAndCancels();
    void closingTheWindowStopsReading();
    void readErrorKeepsWhatWasRead();
    void unusableFileIsSaid();
    void keyboardAndScreenReader();
    void valuesShownAsTheEntryCheckLeavesThem();
    void failedOpenKeepsTheIndexShown_data();
    void failedOpenKeepsTheIndexShown();
    void exportRunsASliceAtATimeAndCancels_data();
    void exportRunsASliceAtATimeAndCancels();

private:
    // Holds the main form, the recorded messages and the way to the window and its table. One test
    // also stops and starts it halfway, so start and stop must work as a pair more than once in a
    // process.
    Windows m_windows;
};

// Fixes the baseline that other tests build on: eight valves in the order of the file, their
// outcomes and the order of the filter's entries.
void TestIndexWindow::openShowsEveryValveWithItsCounts()
{
    IndexWindow* window = m_windows.open();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QCOMPARE(window->parentWidget(), m_windows.form.get());
    QCOMPARE(window->windowTitle(), QStringLiteral("Instrument Index"));
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn),
             texts({"XV-3001", "XV-3002", "XV-3003", "XV-3004", "Kühler-7", "XV-3006", "=SUM(A1)",
                    "XV-3008"}));
    // The counts follow from this column: "Suitable" stands four times, "Ui too low" and "None
    // suitable" make the two none found, "Bad value" and "Value missing" the two errors, and 4 + 2
    // + 2 gives the 8 valves.
    QCOMPARE(m_windows.column(IndexTableModel::OutcomeColumn),
             texts({"Suitable", "Suitable", "Ui too low", "Bad value", "Suitable", "None suitable",
                    "Suitable", "Value missing"}));
    // Position 1 is XV-3002, the second valve; its configurations stand in one cell, separated by
    // spaces.
    QCOMPARE(m_windows.column(IndexTableModel::ConfigurationsColumn).at(1),
             QStringLiteral("KV506C/2 KV528C/2 KV537C/2 KV537C/3"));
    QVERIFY2(m_windows.summary().startsWith(
                 QStringLiteral("8 valves: 4 suitable, 2 none found, 2 errors. Header on line 1.")),
             qPrintable(m_windows.summary()));
    auto* filter = window->findChild<QComboBox*>(QStringLiteral("IndexFilter"));
    QStringList entries;
    for (int i = 0; i < filter->count(); ++i)
        entries << filter->itemText(i);
    // The position of each entry matters as well as its text: filterAndTagSearch picks entries by
    // number, 0 for all up to 3 for errors.
    QCOMPARE(entries, texts({"All (8)", "Suitable (4)", "None found (2)", "Errors (2)"}));
    QCOMPARE(m_windows.messages->shown, QStringList());
}

void TestIndexWindow::errorsNameLineAndColumn()
{
    QVERIFY(m_windows.open());
    const QStringList messages = m_windows.column(IndexTableModel::MessageColumn);
    QCOMPARE(messages.at(3), QStringLiteral("line 5, column 3: ii 'abc': Please insert only "
                                            "numeric values."));
    QCOMPARE(messages.at(7),
             QStringLiteral("line 9, column 6: Please fill in all fields (cable is empty)"));
    QCOMPARE(m_windows.column(IndexTableModel::LineColumn).at(7), QStringLiteral("9"));
}

// Each row gives a file, the text its summary must end with, and the message of its last valve.
void TestIndexWindow::everyShapeOfAnIndex_data()
{
    // The index library's fixtures, written by LibreOffice, openpyxl and iconv.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("lastMessage");
    // Starts in lower case because it is appended after "Read as ...; ". The UTF-8 row has no such
    // start, so it spells the sentence out with a capital.
    const QString lines = QStringLiteral("header on line 4; 3 lines above it skipped.");
    const QString uiTooLow =
        QStringLiteral("Safety Voltage Parameter (Ui) must be higher than 24,2V");
    QTest::newRow("UTF-8 with title rows")
        << "index-utf8.csv"
        << "Header on line 4; 3 lines above it skipped." << uiTooLow;
    QTest::newRow("Excel CSV, Windows-1252")
        << "index-windows-1252.csv" << QStringLiteral("Read as Windows-1252; ") + lines << uiTooLow;
    QTest::newRow("Excel Unicode Text")
        << "index-unicode-text.txt" << QStringLiteral("Read as UTF-16LE; ") + lines << uiTooLow;
    // A workbook has no lines to name, so the expected texts speak of a sheet, rows and cells. The
    // last valve's message also shows that a cell's type counts: a date or a boolean is refused as
    // a number.
    QTest::newRow("LibreOffice workbook")
        << "index-libreoffice.xlsx"
        << "Sheet Index; header on row 4; 3 rows above it skipped."
        << "sheet Index, cell F9: a date, not a number";
    QTest::newRow("openpyxl workbook") << "index-openpyxl.xlsx"
                                       << "Sheet Index; header on row 4; 3 rows above it skipped."
                                       << "sheet Index, cell D10: a boolean, not a number";
}

// Takes one file through reading, display and export, and holds the result against the command
// line's output for the same file.
void TestIndexWindow::everyShapeOfAnIndex()
{
    QFETCH(QString, file);
    QFETCH(QString, reading);
    QFETCH(QString, lastMessage);
    const QString path = QStringLiteral(INDEX_FIXTURES "/") + file;
    IndexWindow* window = m_windows.open(path);
    QVERIFY(window);
    // Matching the end of the summary, from " errors. " on, leaves the counts open, which differ
    // from file to file, yet allows nothing to follow the reading.
    QVERIFY2(m_windows.summary().endsWith(QStringLiteral(" errors. ") + reading),
             qPrintable(m_windows.summary()));
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn).first(), QStringLiteral("XV-3001"));
    QCOMPARE(m_windows.column(IndexTableModel::MessageColumn).last(), lastMessage);
    // Valve by valve what the command line says of the same file.
    QTemporaryDir folder;
    const QString exported = folder.filePath(QStringLiteral("drivers.csv"));
    // exportTo has finished with the file when it returns, so the bytes can be compared at once;
    // startExport, used further down, only begins the work.
    QVERIFY(window->exportTo(IndexWindow::ExportKind::Csv, exported));
    const QByteArray expected = commandLineCsvOf(path);
    // Guards the comparison after it: two empty outputs, or two with just a header, would be equal
    // without proving anything.
    QVERIFY(expected.count('\n') >= 5);
    QCOMPARE(fileBytes(exported), expected);
    QCOMPARE(m_windows.messages->shown, QStringList());
}

// The filter and the tag search narrow the same rows together, and taking both back brings the
// whole index back.
void TestIndexWindow::filterAndTagSearch()
{
    IndexWindow* window = m_windows.open();
    QVERIFY(window);
    auto* filter = window->findChild<QComboBox*>(QStringLiteral("IndexFilter"));
    auto* search = window->findChild<QLineEdit*>(QStringLiteral("IndexTagSearch"));
    // Entry 3 is "Errors", by the order checked in openShowsEveryValveWithItsCounts.
    filter->setCurrentIndex(3);
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn), texts({"XV-3004", "XV-3008"}));
    // Entry 2 takes in two different outcomes: XV-3003, whose Ui is too low, and XV-3006, for
    // which no model was found.
    filter->setCurrentIndex(2);
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn), texts({"XV-3003", "XV-3006"}));
    filter->setCurrentIndex(1);
    // The filter still stands on "Suitable", which holds four valves. The typed text drops
    // Kühler-7 and =SUM(A1) and leaves two; XV-3003 matches the text but not the filter.
    QTest::keyClicks(search, QStringLiteral("xv-300")); // case does not matter
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn), texts({"XV-3001", "XV-3002"}));
    filter->setCurrentIndex(0);
    // A lower-case k must find the capital one, with a letter outside ASCII in the same search.
    search->setText(QStringLiteral("kühl"));
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn), texts({"Kühler-7"}));
    search->clear();
    // All eight return because the filter was set back to entry 0 before; clearing the search
    // alone would still leave a filter in force.
    QCOMPARE(m_windows.table()->model()->rowCount(), 8);
}

// Copies two rows that do not touch, to show that the rows between them stay out and that the
// header is put in front once.
void TestIndexWindow::copiesSelectedRowsWithTheHeader()
{
    IndexWindow* window = m_windows.open();
    QVERIFY(window);
    window->activateWindow();
    // Activation is asynchronous, so the test waits for it before giving the table the focus.
    QVERIFY(QTest::qWaitForWindowActive(window));
    m_windows.table()->setFocus();
    m_windows.table()->selectRow(0);
    // selectRow replaces the selection, so the second row is added through the selection model.
    // Select without Clear keeps row 0, and Rows widens the one index to its whole row.
    m_windows.table()->selectionModel()->select(m_windows.table()->model()->index(5, 0),
                                                QItemSelectionModel::Select |
                                                    QItemSelectionModel::Rows);
    // Emptied first, so that text left by something else cannot pass for the copy.
    QApplication::clipboard()->clear();
    // The menu's Copy (its key, Ctrl+C, under X11 in tst_indexwindow_x11).
    window->findChild<QAction*>(QStringLiteral("IndexCopy"))->trigger();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Line\tTag\tUi [V]\tIi [mA]\tPi [mW]\tCoil [Ohm]\tCable [Ohm]\t"
                            "Min. current [mA]\tOutcome\tMessage\tSuitable configurations\n"
                            "2\tXV-3001\t30\t200\t1500\t100\t20\t20\tSuitable\t\tKV506C/1 "
                            "KV506C/2 KV528C/1 KV528C/2 KV537C/1 KV537C/2 KV537C/3\n"
                            "7\tXV-3006\t30\t50\t400\t100\t20\t20\tNone suitable\tNo model "
                            "corresponding to your parameters was found\t\n"));
}

void TestIndexWindow::failedExportIsSaidAndLeavesNoFile_data()
{
    QTest::addColumn<IndexWindow::ExportKind>("kind");
    QTest::newRow("csv") << IndexWindow::ExportKind::Csv;
    QTest::newRow("xlsx") << IndexWindow::ExportKind::Xlsx;
    QTest::newRow("pdf") << IndexWindow::ExportKind::Pdf;
}

// A failed export must do three things for each kind: return false, give one message with the path
// and a reason, and leave the folder as it was.
void TestIndexWindow::failedExportIsSaidAndLeavesNoFile()
{
    QFETCH(IndexWindow::ExportKind, kind);
    IndexWindow* window = m_windows.open();
    QVERIFY(window);
    QTemporaryDir folder;
    // A folder the program may not write to (as root, a file standing where a folder must).
    QFile blocker(folder.filePath(QStringLiteral("not-a-folder")));
    // The file is created empty and closed; the export path then goes through it as though it were
    // a folder, which fails whatever the user's rights are.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = folder.filePath(QStringLiteral("not-a-folder/drivers"));
    QVERIFY(!window->exportTo(kind, path));
    QCOMPARE(m_windows.messages->shown.size(), 1);
    QVERIFY2(m_windows.messages->shown.first().startsWith(
                 QStringLiteral("error: The valves could not be exported to ") + path +
                 QStringLiteral(": ")),
             qPrintable(m_windows.messages->shown.first()));
    const QString start = QStringLiteral("error: The valves could not be exported to ") + path;
    // After the path come the colon and the space, two characters. More than four in all means
    // that at least three characters of reason stand behind them.
    QVERIFY(m_windows.messages->shown.first().size() > start.size() + 4); // the reason follows
    // The blocker is the one entry left, so neither a partial export nor a temporary file stayed
    // beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             texts({"not-a-folder"}));
}

// Follows one long reading from its first rows to a cancel, checking that what was read stays and
// that the summary tells where it stopped.
void TestIndexWindow::longFileShowsFirstRowsAndCancels()
{
    QTemporaryDir folder;
    // Long enough that the reading is still under way when the checks below run. On a much faster
    // machine this number is the one to raise.
    const QString index = writeLongIndex(folder, 400000);
    QVERIFY(!index.isEmpty());
    // The form is called directly, and the state is looked at before the event loop is given any
    // time.
    m_windows.form->checkIndex(index);
    IndexWindow* window = m_windows.window();
    // The first rows are there before the event loop runs again; the rest is still to come.
    QVERIFY(window->isReading());
    QVERIFY(m_windows.table()->model()->rowCount() > 0);
    auto* cancel = window->findChild<QPushButton*>(QStringLiteral("IndexCancel"));
    QVERIFY(cancel->isVisible());
    // The window answers between slices: a few run, then Cancel is pressed.
    QTRY_VERIFY(window->valves().size() > 20000);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!window->isReading());
    // Taken right after the click, as the mark that the later counts are held against.
    const std::size_t kept = window->valves().size();
    QVERIFY(kept < 400000);
    // Gives the event loop time, so that a slice still waiting in it would run and change the
    // count.
    QTest::qWait(50);
    QCOMPARE(window->valves().size(), kept); // nothing more is read
    QCOMPARE(std::size_t(m_windows.table()->model()->rowCount()), kept);
    // The line's number in the locale's form, as the counts are ("60,917").
    QVERIFY(kept + 1 >= 1000);
    QVERIFY2(m_windows.summary().contains(QStringLiteral("Cancelled after line ") +
                                          QLocale().toString(qulonglong(kept + 1)) +
                                          QStringLiteral(": the rest of the file was not read.")),
             qPrintable(m_windows.summary()));
    QVERIFY(!cancel->isVisible());
}

// Closing must end the reading as Cancel does. The window object outlives its closing here, since
// its valves are still counted afterwards.
void TestIndexWindow::closingTheWindowStopsReading()
{
    QTemporaryDir folder;
    const QString index = writeLongIndex(folder, 400000);
    QVERIFY(!index.isEmpty());
    m_windows.form->checkIndex(index);
    IndexWindow* window = m_windows.window();
    QTRY_VERIFY(window->valves().size() > 20000);
    // Makes sure the close comes in the middle of a reading; closing after the end would prove
    // nothing.
    QVERIFY(window->isReading());
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("IndexClose")),
                      Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QVERIFY(!window->isReading());
    const std::size_t kept = window->valves().size();
    QTest::qWait(50);
    QCOMPARE(window->valves().size(), kept); // nothing more is read
    QVERIFY(kept < 400000);
}

// Uses a source that fails partway to check that valves read before the error stay in the table
// and that the summary gives both the error and the fact that they were kept.
void TestIndexWindow::readErrorKeepsWhatWasRead()
{
    // Longer than the block the reader decides the encoding from: the disk fails after it.
    QTemporaryDir folder;
    const QByteArray bytes = fileBytes(writeLongIndex(folder, 8000));
    // The search begins at byte 150000 and finds the line break before a tag; adding one moves the
    // cut past the break, so the bytes before it are whole lines and no half valve is expected.
    const auto cut = std::size_t(bytes.indexOf("\nXV-3004", 150000)) + 1; // on a line's start
    // The ordinary fixture is opened first just to have a window; openReading then replaces that
    // index with the failing one.
    m_windows.form->checkIndex(Fixture);
    IndexWindow* window = m_windows.window();
    // Ownership passes along: the reading takes the source, and the window takes the reading. The
    // test keeps no pointer to either.
    window->openReading(
        QStringLiteral("failing.csv"),
        std::make_unique<IndexReading>(std::make_unique<FailingSource>(bytes.toStdString(), cut)));
    QTRY_VERIFY(!window->isReading());
    const QStringList lines = m_windows.column(IndexTableModel::LineColumn);
    QVERIFY(!lines.isEmpty());
    // Each line break before the cut ends one whole line, the header's included. With 3000 breaks
    // the last line is 3000 and the table holds 2999 valves, hence the minus one below.
    const int lastLine = int(bytes.left(qsizetype(cut)).count('\n')); // the last whole line
    QCOMPARE(lines.last().toInt(), lastLine);
    QCOMPARE(lines.size(), lastLine - 1);
    QVERIFY2(m_windows.summary().contains(QStringLiteral("Reading stopped: ")),
             qPrintable(m_windows.summary()));
    QVERIFY2(m_windows.summary().contains(QStringLiteral("Input/output error")),
             qPrintable(m_windows.summary()));
    QVERIFY2(m_windows.summary().contains(QStringLiteral(". The valves above were read.")),
             qPrintable(m_windows.summary()));
}

// A first index whose header lacks needed columns: a window still comes up, with an empty table,
// and both the message and the summary give the failure.
void TestIndexWindow::unusableFileIsSaid()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("wrong.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Of the seven columns needed only ui and ii are found here. "name" does not count as the tag,
    // so five are reported as lacking, with the names as they were read.
    file.write("name,ui,ii\nXV-1,30,200\n");
    file.close();
    IndexWindow* window = m_windows.open(path);
    QVERIFY(window);
    QCOMPARE(m_windows.messages->shown.size(), 1);
    QVERIFY2(
        m_windows.messages->shown.first().contains(QStringLiteral(
            "cannot be checked: no header: no row names every column; the closest, line 1, lacks "
            "tag, pi, coil, cable, min_current (names as read: \"name\", \"ui\", \"ii\")")),
        qPrintable(m_windows.messages->shown.first()));
    QCOMPARE(m_windows.table()->model()->rowCount(), 0);
    QVERIFY(m_windows.summary().contains(QStringLiteral("This file cannot be checked")));
}

// Checks that the window can be worked without a mouse and that its controls tell a screen reader
// what they are.
void TestIndexWindow::keyboardAndScreenReader()
{
    IndexWindow* window = m_windows.open();
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Every control is reached by Tab, the filter first.
    QStringList reached;
    auto* filter = window->findChild<QComboBox*>(QStringLiteral("IndexFilter"));
    filter->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), filter);
    // Nine steps for eight names leave one to spare. The name is noted before Tab is pressed, so
    // the filter itself is the first. What is checked is that each control is reached, not the
    // order after the filter.
    for (int i = 0; i < 9; ++i) {
        reached << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (const char* name : {"IndexFilter", "IndexTagSearch", "IndexTable", "IndexOpen",
                             "IndexExportCsv", "IndexExportXlsx", "IndexExportPdf", "IndexClose"})
        QVERIFY2(reached.contains(QLatin1String(name)), qPrintable(reached.join(QLatin1Char(' '))));
    // Names a screen reader says.
    for (const char* name : {"IndexFilter", "IndexTagSearch", "IndexTable", "IndexCancel"}) {
        auto* widget = window->findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(!QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty(),
                 name);
    }
    // The filter is named by its label, not by the entry it shows; the clear button has a
    // name; the hidden Cancel is never the default button Enter would press.
    QCOMPARE(QAccessible::queryAccessibleInterface(filter)->text(QAccessible::Name),
             QStringLiteral("Show"));
    QCOMPARE(QAccessible::queryAccessibleInterface(filter)->text(QAccessible::Value),
             QStringLiteral("All (8)"));
    auto* search = window->findChild<QLineEdit*>(QStringLiteral("IndexTagSearch"));
    // The clear button has a use only while there is text, so some is put in before the button is
    // looked up.
    search->setText(QStringLiteral("XV"));
    // The button is a child made inside the line edit and is looked up by type; the count of one
    // makes sure that first() is that button.
    const QList<QToolButton*> clear = search->findChildren<QToolButton*>();
    QCOMPARE(clear.size(), 1);
    QCOMPARE(QAccessible::queryAccessibleInterface(clear.first())->text(QAccessible::Name),
             QStringLiteral("Clear the tag search"));
    auto* cancel = window->findChild<QPushButton*>(QStringLiteral("IndexCancel"));
    // Checked both on the widget and through its accessible state, as a screen reader learns of a
    // default button from the latter.
    QVERIFY(!cancel->isDefault());
    QVERIFY(!QAccessible::queryAccessibleInterface(cancel)->state().defaultButton);
    cancel->setFocus(); // focus makes an auto-default button the default
    QVERIFY(!cancel->isDefault());
    // The counts are read out as shown.
    auto* counts = window->findChild<QLabel*>(QStringLiteral("IndexSummary"));
    // The label's accessible name must follow its text, or the counts heard would differ from the
    // counts seen.
    QCOMPARE(QAccessible::queryAccessibleInterface(counts)->text(QAccessible::Name),
             counts->text());
}

// Checks the values under two locales, then how captions and tool tips name the columns of the
// index itself.
void TestIndexWindow::valuesShownAsTheEntryCheckLeavesThem()
{
    // "24.5" is read as 24,5: shown with the locale's decimal separator; "abc" as it stands.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        // The default locale is changed before the fixture is restarted, so that the form and the
        // window are made anew under it.
        QLocale::setDefault(locale);
        m_windows.stop();
        m_windows.start();
        QVERIFY(m_windows.open());
        const QString point = locale.decimalPoint();
        // The expected values are written with a point and then given the locale's own separator:
        // 24.5 stays so in English and becomes 24,5 in German. Whole numbers are untouched.
        QCOMPARE(m_windows.column(IndexTableModel::FirstValueColumn),
                 texts({"30", "30", "24.2", "30", "30", "30", "24.5", "30"})
                     .replaceInStrings(QStringLiteral("."), point));
        // The values run ui, ii, pi, coil, cable, min_current from FirstValueColumn on, so + 1 is
        // ii and + 4 further down is cable.
        QCOMPARE(m_windows.column(IndexTableModel::FirstValueColumn + 1).at(3),
                 QStringLiteral("abc"));
        QCOMPARE(m_windows.column(IndexTableModel::FirstValueColumn + 4).at(7),
                 QString()); // missing
    }
    // The default locale holds for the whole process, so it is set to a fixed one before the rest
    // of this test and the tests after it.
    QLocale::setDefault(QLocale::c());
    // Each value's header names the index's column it was read from.
    QTemporaryDir folder;
    // The comma in "35,5" is a decimal comma; the quotes keep it from being taken as a separator
    // between fields.
    const QString path = writeFile(folder.filePath(QStringLiteral("captions.csv")),
                                   "Tag No.,Ui [V],Ii [mA],Pi [mW],Coil Resistance [Ohm],"
                                   "Cable Resistance [Ohm],Min. Exciting Current [mA]\n"
                                   "XV-1,\"35,5\",200,1500,100,20,20\n");
    QVERIFY(m_windows.open(path));
    const QAbstractItemModel* model = m_windows.table()->model();
    QCOMPARE(model->headerData(IndexTableModel::FirstValueColumn, Qt::Horizontal).toString(),
             QStringLiteral("Ui [V]"));
    // The tool tip gives the index's own words, the header cell a shorter caption: "Coil
    // Resistance [Ohm]" is read into the column that the copied header calls "Coil [Ohm]".
    QCOMPARE(
        model->headerData(IndexTableModel::FirstValueColumn + 3, Qt::Horizontal, Qt::ToolTipRole)
            .toString(),
        QStringLiteral("Read from the index's column \u201cCoil Resistance [Ohm]\u201d"));
    QCOMPARE(
        model->headerData(IndexTableModel::TagColumn, Qt::Horizontal, Qt::ToolTipRole).toString(),
        QStringLiteral("Read from the index's column \u201cTag No.\u201d"));
    // The decimal comma of the file comes out as a point, as the C locale set above writes it.
    QCOMPARE(m_windows.column(IndexTableModel::FirstValueColumn), texts({"35.5"}));
}

void TestIndexWindow::failedOpenKeepsTheIndexShown_data()
{
    QTest::addColumn<QString>("name");
    // Serves as a switch as much as content: "png" has a picture saved, "folder" has a folder
    // made, and empty has an empty file written. "gone" matches no branch, so nothing is made at
    // that path.
    QTest::addColumn<QByteArray>("bytes"); // empty: made below
    QTest::newRow("an empty file") << "empty.csv" << QByteArray();
    QTest::newRow("a picture named .csv") << "picture.csv" << QByteArray("png");
    QTest::newRow("a folder") << "folder.csv" << QByteArray("folder");
    QTest::newRow("a file gone since") << "gone.csv" << QByteArray("gone");
}

// With an index already shown, opening something unusable must give one warning and change nothing
// else. Compare unusableFileIsSaid, where there was no earlier index to keep.
void TestIndexWindow::failedOpenKeepsTheIndexShown()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    IndexWindow* window = m_windows.open();
    QVERIFY(window);
    auto* file = window->findChild<QLabel*>(QStringLiteral("IndexFile"));
    // The texts are noted before the failed opening and compared after it, so the test does not
    // depend on their wording.
    const QString fileLine = file->text();
    const QString summary = m_windows.summary();
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (bytes == "png") {
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path, "PNG"));
    } else if (bytes == "folder") {
        QVERIFY(QDir(folder.path()).mkdir(name));
    } else if (bytes.isEmpty()) {
        QVERIFY(!writeFile(path, {}).isEmpty());
    }
    // The message is expected as soon as openIndex returns; the test gives the event loop no time
    // in between.
    window->openIndex(path);
    QCOMPARE(m_windows.messages->shown.size(), 1);
    QVERIFY2(m_windows.messages->shown.first().startsWith(
                 QStringLiteral("warning: The instrument index ") + path +
                 QStringLiteral(" cannot be checked: ")),
             qPrintable(m_windows.messages->shown.first()));
    // The index shown stays, whole, with its file line and its counts.
    QCOMPARE(m_windows.table()->model()->rowCount(), 8);
    QCOMPARE(window->valves().size(), std::size_t(8));
    QCOMPARE(file->text(), fileLine);
    QCOMPARE(m_windows.summary(), summary);
    QVERIFY(QFile::exists(Fixture));
    // And it exports as before.
    const QString exported = folder.filePath(QStringLiteral("drivers.csv"));
    QVERIFY(window->exportTo(IndexWindow::ExportKind::Csv, exported));
    // The expected bytes are worked out from the fixture, not from the file that failed, which
    // shows that the export still works on the earlier index.
    QCOMPARE(fileBytes(exported), commandLineCsv(fileBytes(Fixture)));
}

void TestIndexWindow::exportRunsASliceAtATimeAndCancels_data()
{
    QTest::addColumn<IndexWindow::ExportKind>("kind");
    QTest::newRow("csv") << IndexWindow::ExportKind::Csv;
    QTest::newRow("xlsx") << IndexWindow::ExportKind::Xlsx;
    QTest::newRow("pdf") << IndexWindow::ExportKind::Pdf;
}

// Starts an export, checks that the rest of the window is shut off while it runs, then cancels it
// and checks that all is as before.
void TestIndexWindow::exportRunsASliceAtATimeAndCancels()
{
    QFETCH(IndexWindow::ExportKind, kind);
    QTemporaryDir folder;
    // The index must be long enough for the export to be still running when Cancel is pressed. The
    // PDF gets a much shorter one than the other two kinds.
    IndexWindow* window = m_windows.open(
        writeLongIndex(folder, kind == IndexWindow::ExportKind::Pdf ? 20000 : 300000));
    QVERIFY(window);
    const QString path = folder.filePath(QStringLiteral("drivers.out"));
    window->startExport(kind, path);
    // Started, not written: the window goes on answering while the export's bar and Cancel
    // take the input.
    QVERIFY(window->isExporting());
    auto* cancel = window->findChild<QPushButton*>(QStringLiteral("IndexCancel"));
    auto* progress = window->findChild<QProgressBar*>(QStringLiteral("IndexProgress"));
    QVERIFY(cancel->isVisible());
    QVERIFY(progress->isVisible());
    // The same button cancels a reading and an export, so its accessible name has to say which of
    // the two it would stop.
    QCOMPARE(QAccessible::queryAccessibleInterface(cancel)->text(QAccessible::Name),
             QStringLiteral("Cancel the export"));
    QVERIFY(!m_windows.table()->isEnabled());
    QVERIFY(!window->findChild<QComboBox*>(QStringLiteral("IndexFilter"))->isEnabled());
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("IndexExportCsv"))->isEnabled());
    // A value above zero shows that part of the work has run in the event loop; the check after it
    // shows that the work is not yet done, so the cancel falls in the middle.
    QTRY_VERIFY(progress->value() > 0);
    QVERIFY(window->isExporting());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!window->isExporting());
    QVERIFY(!cancel->isVisible());
    QVERIFY(m_windows.table()->isEnabled());
    // A cancelled export leaves no file, not even its temporary one.
    QTest::qWait(20);
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             texts({"long.csv"}));
    // Cancelling is the user's choice and not a failure, so no message may come of it.
    QCOMPARE(m_windows.messages->shown, QStringList());
}

// Makes the application and runs the slots. The class has Q_OBJECT in a .cpp file, so the
// meta-object code must be included after it, in the line below.
QTEST_MAIN(TestIndexWindow)
#include "tst_indexwindow.moc"

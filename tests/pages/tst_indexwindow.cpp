// The Instrument Index window: an index file read and judged in the window, reached from the
// main window, handed valve by valve to the Digital Output page, and exported.

#include "Batch.h"
#include "BatchOutput.h"
#include "DigitalOutputPage.h"
#include "ExplanationWindow.h"
#include "FailingSource.h"
#include "IndexFile.h"
#include "IndexReading.h"
#include "IndexTableModel.h"
#include "IndexWindow.h"
#include "IndexWindowPlugin.h"
#include "RecordingMessages.h"
#include "SelectGrid.h"
#include "Unit1.h"
#include "WorkbookReader.h"
#include "ZipContainer.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using indexview::IndexReading;

namespace {

const QString Fixture = QStringLiteral(FIXTURES "/index-window.csv");

// Decodes the literals as UTF-8, so a tag such as "Kühler-7" compares equal to what the window
// shows whatever the system's locale.
QStringList texts(std::initializer_list<const char*> utf8)
{
    QStringList list;
    for (const char* text : utf8)
        list << QString::fromUtf8(text);
    return list;
}

// A file that cannot be opened gives the same empty result as an empty file. A test comparing two
// such results has to make sure that one of them holds something.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What orvane-select batch writes as CSV for these bytes.
QByteArray commandLineCsv(const QByteArray& index)
{
    // The source gets a view of the bytes, not a string of its own, so `index` must stay alive and
    // unchanged until runBatch has returned. The size is passed along, so the view does not depend
    // on a terminating null.
    instrumentindex::StringSource source(
        std::string_view(index.constData(), std::size_t(index.size())));
    instrumentindex::StringSink sink;
    const auto output = instrumentindex::BatchOutput::create(
        instrumentindex::BatchOutput::Format::Csv, sink, false);
    (void)instrumentindex::runBatch(source, *output);
    return QByteArray::fromStdString(sink.text());
}

// What orvane-select batch writes as CSV for the index file at `path`, whatever its shape.
QByteArray commandLineCsvOf(const QString& path)
{
    // Declared before the source and left open to the end of the function, because the source is
    // given nothing but this file's descriptor.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    instrumentindex::FileSource source(file.handle());
    // The result is a variant, and anything other than an opened index ends in empty bytes here.
    // The caller therefore checks for a minimum number of lines before it compares.
    auto opened = instrumentindex::openIndex(source, path.toStdString(), {}, {});
    if (!std::holds_alternative<instrumentindex::OpenedIndex>(opened))
        return {};
    instrumentindex::StringSink sink;
    const auto output = instrumentindex::BatchOutput::create(
        instrumentindex::BatchOutput::Format::Csv, sink, false);
    (void)instrumentindex::runBatch(*std::get<instrumentindex::OpenedIndex>(opened).rows, *output);
    return QByteArray::fromStdString(sink.text());
}

// An index of `valves` rows, the fixture's valves over and over.
QString writeLongIndex(const QTemporaryDir& folder, int valves)
{
    const QList<QByteArray> lines = fileBytes(Fixture).split('\n');
    QByteArray text = lines.first() + '\n';
    for (int v = 0; v < valves; ++v)
        text += lines.at(1 + v % 8) + '\n';
    const QString path = folder.filePath(QStringLiteral("long.csv"));
    QFile file(path);
    // An empty path tells the caller that the file could not be opened or took fewer bytes than it
    // was given. On success the file is closed, and its buffer written out, when `file` goes out
    // of scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

} // namespace

// Qt Test runs each test slot between init() and cleanup(), so a test starts with a new main
// window, no index window and an empty message list. The helpers below look the window's parts up
// by object name at each call and keep no pointers between tests.
class TestIndexWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test. The PDF test looks for this name in the text of the
    // report.
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Orvane Isolator Selector"));
    }
    void init();
    void cleanup();

    void startUpBuildsNoIndexWindow();
    void openShowsEveryValveWithItsCounts();
    void errorsNameLineAndColumn();
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills the
    // table, and the test then runs once for each row of it.
    void everyShapeOfAnIndex_data();
    void everyShapeOfAnIndex();
    void filterAndTagSearch();
    void sortsByEachColumn();
    void sortTellsLongTagsApart();
    void doubleClickPutsTheValveOnThePage();
    void enterOnARowDoesTheSame();
    void dropOnAnyControlOpensTheIndex();
    void ctrlOFromAnyPageOpensTheChooser();
    void gridMenuOffersTheIndex();
    void csvExportIsTheCommandLinesBytes();
    void workbookExportReadsBack();
    void pdfReportHasEveryValveOnRepeatedHeaders();
    void failedExportIsSaidAndLeavesNoFile_data();
    void failedExportIsSaidAndLeavesNoFile();
    void copiesSelectedRowsWithTheHeader();
    void longFileShowsFirstRowsAndCancels();
    void closingTheWindowStopsReading();
    void readErrorKeepsWhatWasRead();
    void unusableFileIsSaid();
    void keyboardAndScreenReader();

private:
    IndexWindow* openFixture(const QString& path = Fixture);
    // Needs an index window to exist: shownWindow() is null until an index has been opened, and
    // the result is used unchecked.
    [[nodiscard]] QTableView* table() const
    {
        return shownWindow()->findChild<QTableView*>(QStringLiteral("IndexTable"));
    }
    [[nodiscard]] QString summary() const
    {
        return shownWindow()->findChild<QLabel*>(QStringLiteral("IndexSummary"))->text();
    }
    // Reads the model the view shows, so the texts come in the order on screen and leave out rows
    // that the filter or the tag search hides. Row numbers in the tests are therefore positions on
    // screen, not in the file.
    [[nodiscard]] QStringList column(int c) const
    {
        QStringList texts;
        const QAbstractItemModel* model = table()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, c).data().toString();
        return texts;
    }
    // Accepts the file dialog that opens next with `path`.
    void acceptNextFileDialog(const QString& path);

    // The index window the main window built, if it did.
    [[nodiscard]] IndexWindow* shownWindow() const
    {
        // Null when the main window has built no index window yet, which is what the start-up test
        // relies on.
        return qobject_cast<IndexWindow*>(m_form->indexWindow());
    }

    // Each main window gets the address of this one object. As a member it outlives them, since
    // cleanup() deletes the window after each test.
    IndexWindowPlugin m_indexWindows; // the window's code linked in, as the plugin has it
    RecordingMessages* m_messages = nullptr;
    TForm1* m_form = nullptr;
};

void TestIndexWindow::init()
{
    // The main window reports through this object, which keeps the texts in a list, so a test can
    // check what would have been said to the user. It is made first because the constructor below
    // takes it.
    m_messages = new RecordingMessages;
    m_form = new TForm1(m_messages, nullptr, &m_indexWindows);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestIndexWindow::cleanup()
{
    // The main window goes first, as it was given the pointer to the messages. The index window is
    // its child and is deleted with it.
    delete m_form;
    delete m_messages;
}

// Opens the index by the main window's own route and runs the event loop until reading has ended.
// Null means that no window came up or that reading was still going on when the wait ran out. A
// file that turns out to be unusable still gives a window, so callers check its contents
// separately.
IndexWindow* TestIndexWindow::openFixture(const QString& path)
{
    m_form->checkIndex(path);
    IndexWindow* window = shownWindow();
    if (window == nullptr || !QTest::qWaitFor([&] { return !window->isReading(); }))
        return nullptr;
    return window;
}

void TestIndexWindow::acceptNextFileDialog(const QString& path)
{
    // Has to be called before the step that opens the dialog, because that step does not return
    // until the dialog is closed. The timer's function then runs inside the dialog's own event
    // loop.
    QTimer::singleShot(0, this, [path] {
        // Polled, since the timer may fire before the dialog has become the active modal window.
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QCOMPARE(dialog->objectName(), QStringLiteral("IndexOpenDialog"));
        QVERIFY(dialog->nameFilters().first().contains(QStringLiteral("*.xlsx")));
        dialog->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
        // compile, and as the function is virtual, QFileDialog's version still runs.
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own, which checks the file
    });
}

void TestIndexWindow::startUpBuildsNoIndexWindow()
{
    // The window's code runs on first use only: start-up is as it was.
    QVERIFY(shownWindow() == nullptr);
    // Looks among the main window's children as well, so that a window built early but not
    // reported by indexWindow() would be noticed.
    QVERIFY(m_form->findChild<IndexWindow*>() == nullptr);
}

void TestIndexWindow::openShowsEveryValveWithItsCounts()
{
    IndexWindow* window = openFixture();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // Not modal, so the main window stays usable beside the index; the tests that hand a valve to
    // the page depend on that.
    QVERIFY(!window->isModal());
    QCOMPARE(window->parentWidget(), m_form);
    QCOMPARE(window->windowTitle(), QStringLiteral("Instrument Index"));
    QCOMPARE(column(IndexTableModel::TagColumn),
             texts({"XV-3001", "XV-3002", "XV-3003", "XV-3004", "Kühler-7", "XV-3006", "=SUM(A1)",
                    "XV-3008"}));
    // Six outcomes fall into three groups in the counts below: "ui-too-low" counts as none found
    // together with "none", while "bad-value" and "value-missing" are errors. That makes 4 + 2 + 2
    // = 8.
    QCOMPARE(column(IndexTableModel::OutcomeColumn),
             texts({"suitable", "suitable", "ui-too-low", "bad-value", "suitable", "none",
                    "suitable", "value-missing"}));
    QCOMPARE(column(IndexTableModel::ConfigurationsColumn).at(1),
             QStringLiteral("KV506C/2 KV528C/2 KV537C/2 KV537C/3"));
    QVERIFY2(summary().startsWith(
                 QStringLiteral("8 valves: 4 suitable, 2 none found, 2 errors. Header on line 1.")),
             qPrintable(summary()));
    auto* filter = window->findChild<QComboBox*>(QStringLiteral("IndexFilter"));
    QStringList entries;
    for (int i = 0; i < filter->count(); ++i)
        entries << filter->itemText(i);
    // The order of these entries matters to other tests, which pick them by number: 0 is all, 1
    // suitable, 2 none found, 3 errors.
    QCOMPARE(entries, texts({"All (8)", "Suitable (4)", "None found (2)", "Errors (2)"}));
    // Errors in single valves are shown in their rows and raise no message.
    QCOMPARE(m_messages->shown, QStringList());
}

void TestIndexWindow::errorsNameLineAndColumn()
{
    QVERIFY(openFixture());
    const QStringList messages = column(IndexTableModel::MessageColumn);
    QCOMPARE(messages.at(3), QStringLiteral("line 5, column 3: ii 'abc': Please insert only "
                                            "numeric values."));
    QCOMPARE(messages.at(7),
             QStringLiteral("line 9, column 6: Please fill in all fields (cable is empty)"));
    QCOMPARE(column(IndexTableModel::LineColumn).at(7), QStringLiteral("9"));
}

void TestIndexWindow::everyShapeOfAnIndex_data()
{
    // The index library's fixtures, written by LibreOffice, openpyxl and iconv.
    QTest::addColumn<QString>("file");
    // `reading` is how the summary must end, after the counts; `lastMessage` is the message of the
    // last valve in the file.
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("lastMessage");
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
    // Workbooks speak of sheets, rows and cells instead of lines and columns. Their last valve has
    // a cell of the wrong type, so its message names that cell, such as F9.
    QTest::newRow("LibreOffice workbook")
        << "index-libreoffice.xlsx"
        << "Sheet Index; header on row 4; 3 rows above it skipped."
        << "sheet Index, cell F9: a date, not a number";
    QTest::newRow("openpyxl workbook") << "index-openpyxl.xlsx"
                                       << "Sheet Index; header on row 4; 3 rows above it skipped."
                                       << "sheet Index, cell D10: a boolean, not a number";
}

void TestIndexWindow::everyShapeOfAnIndex()
{
    QFETCH(QString, file);
    QFETCH(QString, reading);
    QFETCH(QString, lastMessage);
    const QString path = QStringLiteral(INDEX_FIXTURES "/") + file;
    IndexWindow* window = openFixture(path);
    QVERIFY(window);
    // Anchored at the end and joined to the last word of the counts, so extra text between or
    // after the two parts fails the test.
    QVERIFY2(summary().endsWith(QStringLiteral(" errors. ") + reading), qPrintable(summary()));
    QCOMPARE(column(IndexTableModel::TagColumn).first(), QStringLiteral("XV-3001"));
    QCOMPARE(column(IndexTableModel::MessageColumn).last(), lastMessage);
    // Valve by valve what the command line says of the same file.
    QTemporaryDir folder;
    const QString exported = folder.filePath(QStringLiteral("drivers.csv"));
    QVERIFY(window->exportTo(IndexWindow::ExportKind::Csv, exported));
    const QByteArray expected = commandLineCsvOf(path);
    // A failed read gives empty bytes on either side, and two empty results would compare equal.
    // Five line ends mean the header and at least four valves were written.
    QVERIFY(expected.count('\n') >= 5);
    QCOMPARE(fileBytes(exported), expected);
    QCOMPARE(m_messages->shown, QStringList());
}

void TestIndexWindow::filterAndTagSearch()
{
    IndexWindow* window = openFixture();
    QVERIFY(window);
    auto* filter = window->findChild<QComboBox*>(QStringLiteral("IndexFilter"));
    auto* search = window->findChild<QLineEdit*>(QStringLiteral("IndexTagSearch"));
    // Entry 3 is the errors, entry 2 those with none found. The search field is still empty, so
    // the filter works alone here.
    filter->setCurrentIndex(3);
    QCOMPARE(column(IndexTableModel::TagColumn), texts({"XV-3004", "XV-3008"}));
    filter->setCurrentIndex(2);
    QCOMPARE(column(IndexTableModel::TagColumn), texts({"XV-3003", "XV-3006"}));
    filter->setCurrentIndex(1);
    // Typed while the filter still stands at suitable, so both conditions apply. Six tags begin
    // with "XV-300", but just two of those valves are suitable; "Kühler-7" and "=SUM(A1)" are
    // suitable but do not match.
    QTest::keyClicks(search, QStringLiteral("xv-300")); // case does not matter
    QCOMPARE(column(IndexTableModel::TagColumn), texts({"XV-3001", "XV-3002"}));
    filter->setCurrentIndex(0);
    // Replaces the text typed before. The letter "ü" checks that matching ignores case around
    // characters outside ASCII too.
    search->setText(QStringLiteral("kühl"));
    QCOMPARE(column(IndexTableModel::TagColumn), texts({"Kühler-7"}));
    search->clear();
    QCOMPARE(table()->model()->rowCount(), 8);
}

void TestIndexWindow::sortsByEachColumn()
{
    QVERIFY(openFixture());
    QHeaderView* header = table()->horizontalHeader();
    // Clicks 5 pixels inside the section's left and top edges. The position is taken in the
    // viewport's coordinates, where the click is sent, so it holds if the header is scrolled.
    const auto clickHeader = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, 5));
    };
    clickHeader(IndexTableModel::TagColumn);
    // Compared by character code: "=" comes before "K", and "K" before "X".
    QCOMPARE(column(IndexTableModel::TagColumn),
             texts({"=SUM(A1)", "Kühler-7", "XV-3001", "XV-3002", "XV-3003", "XV-3004", "XV-3006",
                    "XV-3008"}));
    clickHeader(IndexTableModel::TagColumn); // again: descending
    QCOMPARE(column(IndexTableModel::TagColumn).first(), QStringLiteral("XV-3008"));
    clickHeader(IndexTableModel::OutcomeColumn);
    // Equal outcomes keep the index's order.
    QCOMPARE(column(IndexTableModel::LineColumn), texts({"5", "7", "2", "3", "6", "8", "4", "9"}));
    clickHeader(IndexTableModel::LineColumn);
    QCOMPARE(column(IndexTableModel::LineColumn), texts({"2", "3", "4", "5", "6", "7", "8", "9"}));
    // The selection follows its valve through a sort.
    table()->selectRow(1); // XV-3002
    // The rows change places while XV-3002 is selected. The selection is then read back by tag,
    // because its row number may have changed.
    table()->sortByColumn(IndexTableModel::ConfigurationsColumn, Qt::DescendingOrder);
    const QModelIndexList selected = table()->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().siblingAtColumn(IndexTableModel::TagColumn).data().toString(),
             QStringLiteral("XV-3002"));
}

void TestIndexWindow::sortTellsLongTagsApart()
{
    // Tags alike in their first sixteen bytes: the rest of each decides.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long-tags.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The shared part "PLANT-300-UNIT-A" is exactly sixteen bytes, and one tag is that part alone.
    // A comparison that stopped there would find the four equal and leave them in file order, with
    // "-XV-2" first.
    file.write("tag,ui,ii,pi,coil,cable,min_current\n"
               "PLANT-300-UNIT-A-XV-2,30,200,1500,100,20,20\n"
               "PLANT-300-UNIT-A-XV-10,30,200,1500,100,20,20\n"
               "PLANT-300-UNIT-A,30,200,1500,100,20,20\n"
               "PLANT-300-UNIT-A-XV-1,30,200,1500,100,20,20\n");
    // Closing writes out what is still buffered, so the window reads the whole file.
    file.close();
    QVERIFY(openFixture(path));
    table()->sortByColumn(IndexTableModel::TagColumn, Qt::AscendingOrder);
    // The shortest tag comes first. "-XV-10" stands before "-XV-2" because the digits are compared
    // as characters, "1" before "2", and not as numbers.
    const QStringList ascending = texts({"PLANT-300-UNIT-A", "PLANT-300-UNIT-A-XV-1",
                                         "PLANT-300-UNIT-A-XV-10", "PLANT-300-UNIT-A-XV-2"});
    QCOMPARE(column(IndexTableModel::TagColumn), ascending);
    table()->sortByColumn(IndexTableModel::TagColumn, Qt::DescendingOrder);
    // No two tags are equal, so descending order must be the exact reverse.
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(column(IndexTableModel::TagColumn), descending);
}

void TestIndexWindow::doubleClickPutsTheValveOnThePage()
{
    // The explanation, once open, follows the valve the user picks.
    auto* page = m_form->findChild<DigitalOutputPage*>(QStringLiteral("TabSheet3"));
    // Opened before a valve is picked, so that the record checked at the end shows the explanation
    // being brought up to date by the double click.
    page->showExplanation();
    IndexWindow* window = openFixture();
    QVERIFY(window);
    const QPoint at =
        table()->visualRect(table()->model()->index(6, IndexTableModel::TagColumn)).center();
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, at);

    // "24.5" as the entry check leaves it.
    QStringList values;
    // The fields are read in the order of the expected values below: Ui, Ii, Pi, solenoid
    // resistance, cable resistance, minimum current.
    for (const char* name :
         {"DO_Ui", "DO_Ii", "DO_Pi", "DO_Solenoid_Res", "DO_Cable_Res", "DO_Minimum_Current"})
        values << page->findChild<QLineEdit*>(QLatin1String(name))->text();
    QCOMPARE(values, texts({"24,5", "200", "1500", "100", "20", "20"}));
    QVERIFY(page->isVisible()); // the Digital Output page in front
    auto* grid = page->findChild<SelectGrid*>(QStringLiteral("StringGrid1"));
    // The rows show that the search ran and was not left for the user to start; filling in the
    // fields alone would not bring up KV506C.
    QCOMPARE(grid->rowCount(), 7);
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("KV506C"));
    QCOMPARE(page->explanationWindow()->record().typed.front(), QStringLiteral("24,5"));
    QCOMPARE(m_messages->shown, QStringList());
}

void TestIndexWindow::enterOnARowDoesTheSame()
{
    IndexWindow* window = openFixture();
    QVERIFY(window);
    // Keyboard focus is given only within the active window, so the test waits for activation
    // before setFocus().
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    table()->setFocus();
    table()->setCurrentIndex(table()->model()->index(1, 0)); // XV-3002
    QTest::keyClick(table(), Qt::Key_Return);
    auto* page = m_form->findChild<DigitalOutputPage*>(QStringLiteral("TabSheet3"));
    QCOMPARE(page->findChild<QLineEdit*>(QStringLiteral("DO_Minimum_Current"))->text(),
             QStringLiteral("25"));
    // Four rows, as many as the configurations the index window lists for XV-3002: KV506C/2,
    // KV528C/2, KV537C/2 and KV537C/3.
    QCOMPARE(page->findChild<SelectGrid*>(QStringLiteral("StringGrid1"))->rowCount(), 4);
    // A value the entry check refuses gets its warning and no search, as typed by hand.
    table()->setCurrentIndex(table()->model()->index(3, 0)); // ii "abc"
    QTest::keyClick(table(), Qt::Key_Return);
    // Polled, because the warning need not have been given by the time the key click returns.
    QTRY_COMPARE(m_messages->shown, texts({"warning: Please insert only numeric values."}));
    QCOMPARE(page->findChild<QLineEdit*>(QStringLiteral("DO_Ii"))->text(), QStringLiteral("0"));
    // Still the four rows of XV-3002, which shows that the refused value started no new search and
    // left the earlier result standing.
    QCOMPARE(page->findChild<SelectGrid*>(QStringLiteral("StringGrid1"))->rowCount(), 4);
}

void TestIndexWindow::dropOnAnyControlOpensTheIndex()
{
    auto* page = m_form->findChild<DigitalOutputPage*>(QStringLiteral("TabSheet3"));
    // The page's fields are looked up by name next, so they have to be built first.
    page->ensureBuilt();
    QLineEdit* field = page->findChild<QLineEdit*>(QStringLiteral("DO_Ui"));
    QWidget* start = m_form->findChild<QWidget*>(QStringLiteral("TabSheet1"));
    // A line edit takes dropped text by itself, so it is the harder target; the start page stands
    // for a widget that does not. The cast gives both entries of the list the same type.
    for (QWidget* target : {static_cast<QWidget*>(field), start}) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Fixture)});
        data.setText(Fixture); // file managers offer the path as text too
        // The events are made by hand and sent straight to the widget, with no real drag. The
        // enter event comes first, as in a real drag, and must be accepted, or no drop would
        // follow.
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(shownWindow());
        // The drop may return while the file is still being read, so the valves are counted once
        // reading has ended.
        QTRY_VERIFY(!shownWindow()->isReading());
        QCOMPARE(shownWindow()->valves().size(), std::size_t(8));
    }
    QCOMPARE(field->text(), QString()); // the field took nothing of the drop
}

void TestIndexWindow::ctrlOFromAnyPageOpensTheChooser()
{
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    auto* page = m_form->findChild<DigitalOutputPage*>(QStringLiteral("TabSheet3"));
    page->ensureBuilt();
    // Set up before the key is pressed, since the chooser holds up the key click until it is
    // closed.
    acceptNextFileDialog(Fixture);
    QTest::keyClick(m_form, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(shownWindow());
    // Waits for the count itself: the chooser has closed by now, but the rows may still be
    // arriving.
    QTRY_COMPARE(shownWindow()->valves().size(), std::size_t(8));
}

void TestIndexWindow::gridMenuOffersTheIndex()
{
    auto* page = m_form->findChild<DigitalOutputPage*>(QStringLiteral("TabSheet3"));
    page->ensureBuilt();
    auto* grid = page->findChild<SelectGrid*>(QStringLiteral("StringGrid1"));
    QStringList names;
    QAction* check = nullptr;
    // The grid's menu entries are its actions, so their order in this list is what the check on
    // neighbours below works with.
    for (QAction* action : grid->actions()) {
        names << action->objectName();
        if (action->objectName() == QLatin1String("CheckIndex"))
            check = action;
    }
    QVERIFY(check);
    QCOMPARE(check->text(), QStringLiteral("Check an instrument index\u2026"));
    // Beside the explanation, after it.
    QCOMPARE(names.indexOf(QStringLiteral("CheckIndex")),
             names.indexOf(QStringLiteral("ExplainResults")) + 1);
    acceptNextFileDialog(Fixture);
    check->trigger();
    QVERIFY(shownWindow());
    QTRY_COMPARE(shownWindow()->valves().size(), std::size_t(8));
}

void TestIndexWindow::csvExportIsTheCommandLinesBytes()
{
    IndexWindow* window = openFixture();
    QVERIFY(window);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("drivers.csv"));
    QVERIFY(window->exportTo(IndexWindow::ExportKind::Csv, path));
    // Compared byte for byte with what the batch code writes for the same input, so separators,
    // quoting and line ends have to agree as well as the values.
    QCOMPARE(fileBytes(path), commandLineCsv(fileBytes(Fixture)));
    // What is shown is what is exported.
    window->findChild<QComboBox*>(QStringLiteral("IndexFilter"))->setCurrentIndex(3);
    QVERIFY(window->exportTo(IndexWindow::ExportKind::Csv, path));
    // trimmed() takes off the last line end, which split() would otherwise turn into an extra
    // empty entry. Three lines remain: the header and the two errors.
    const QList<QByteArray> lines = fileBytes(path).trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    // The line numbers are still those of the index file, 5 and 9, and do not start again for the
    // filtered list.
    QVERIFY(lines.at(1).startsWith("5,XV-3004,bad-value,"));
    QVERIFY(lines.at(2).startsWith("9,XV-3008,value-missing,"));
    QCOMPARE(m_messages->shown, QStringList());
}

void TestIndexWindow::workbookExportReadsBack()
{
    IndexWindow* window = openFixture();
    QVERIFY(window);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("drivers.xlsx"));
    QVERIFY(window->exportTo(IndexWindow::ExportKind::Xlsx, path));
    // The export is read back with the index library's own zip and workbook readers. Each step
    // returns a variant, so the kind of result is checked before std::get, which throws on the
    // wrong one.
    auto container = instrumentindex::openZipFile(path.toStdString());
    QVERIFY(std::holds_alternative<std::unique_ptr<instrumentindex::Container>>(container));
    auto opened = instrumentindex::WorkbookReader::open(
        std::move(std::get<std::unique_ptr<instrumentindex::Container>>(container)));
    QVERIFY(std::holds_alternative<std::unique_ptr<instrumentindex::WorkbookReader>>(opened));
    // A reference into `opened`, which owns the reader and so has to stay in scope while rows are
    // read.
    auto& reader = *std::get<std::unique_ptr<instrumentindex::WorkbookReader>>(opened);
    QList<QStringList> rows;
    QList<instrumentindex::Cell::Type> lineTypes;
    instrumentindex::SheetRow row;
    // read() also returns false when it fails, so the error text is checked after the loop;
    // without that, a workbook cut short would look like one that had ended.
    while (reader.read(row)) {
        QStringList cells;
        for (const instrumentindex::Cell& cell : row.cells)
            cells << QString::fromStdString(cell.text);
        rows << cells;
        lineTypes << row.cells.at(0).type;
    }
    QCOMPARE(reader.error(), std::string());
    QCOMPARE(rows.size(), 9);
    QCOMPARE(rows.at(0), texts({"line", "tag", "outcome", "message", "configurations"}));
    // Row 0 is the header, so valve r is at row r + 1. The empty message keeps its cell; otherwise
    // the configurations would move one place to the left.
    QCOMPARE(rows.at(2),
             texts({"3", "XV-3002", "suitable", "", "KV506C/2 KV528C/2 KV537C/2 KV537C/3"}));
    QCOMPARE(rows.at(7).at(1), QStringLiteral("=SUM(A1)")); // a text, never a formula
    // The line number is stored as a number, so a spreadsheet can sort and calculate with it.
    QCOMPARE(lineTypes.at(1), instrumentindex::Cell::Type::Number);
    QCOMPARE(m_messages->shown, QStringList());
}

void TestIndexWindow::pdfReportHasEveryValveOnRepeatedHeaders()
{
    QTemporaryDir folder;
    // 240 valves are thirty rounds of the fixture's eight, which gives the counts looked for
    // below: 30 × 4 = 120 suitable, 30 × 2 = 60 none found and 60 errors.
    const QString index = writeLongIndex(folder, 240); // several pages
    IndexWindow* window = openFixture(index);
    QVERIFY(window);
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    QVERIFY(window->exportTo(IndexWindow::ExportKind::Pdf, path));
    QProcess reader;
    // Needs pdftotext on the path. "-layout" keeps the columns side by side, so a valve's cells
    // come out on one line, and "-" sends the text to standard output.
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY(reader.waitForFinished());
    QCOMPARE(reader.exitCode(), 0);
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    // pdftotext ends a page with a form feed, so splitting there gives the pages; the empty piece
    // after the last one is dropped.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    QVERIFY(text.contains(QRegularExpression(
        QStringLiteral("Orvane Isolator Selector version [0-9.]+, \\d{4}-\\d\\d-\\d\\dT"))));
    QVERIFY(text.contains(QStringLiteral("long.csv")));
    QVERIFY(text.contains(QStringLiteral("240 valves: 120 suitable, 60 none found, 60 errors.")));
    for (const QString& page : pages)
        QVERIFY(page.contains(QRegularExpression(QStringLiteral("Line +Tag +Outcome +Message"))));
    // One line per valve: the first and the last.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\n *2 +XV-3001 +suitable"))));
    // The last valve is number 239 counted from 0: 239 % 8 = 7 picks XV-3008, and its line is 239
    // + 2 = 241.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\n *241 +XV-3008 +value-missing"))));
    QCOMPARE(m_messages->shown, QStringList());
}

void TestIndexWindow::failedExportIsSaidAndLeavesNoFile_data()
{
    QTest::addColumn<IndexWindow::ExportKind>("kind");
    QTest::newRow("csv") << IndexWindow::ExportKind::Csv;
    QTest::newRow("xlsx") << IndexWindow::ExportKind::Xlsx;
    QTest::newRow("pdf") << IndexWindow::ExportKind::Pdf;
}

void TestIndexWindow::failedExportIsSaidAndLeavesNoFile()
{
    QFETCH(IndexWindow::ExportKind, kind);
    IndexWindow* window = openFixture();
    QVERIFY(window);
    QTemporaryDir folder;
    // A folder the program may not write to (as root, a file standing where a folder must).
    QFile blocker(folder.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path goes through a plain file as if it were a folder, so it cannot be created whatever
    // rights the test runs with.
    const QString path = folder.filePath(QStringLiteral("not-a-folder/drivers"));
    QVERIFY(!window->exportTo(kind, path));
    QCOMPARE(m_messages->shown.size(), 1);
    QVERIFY2(m_messages->shown.first().startsWith(
                 QStringLiteral("error: The valves could not be exported to ") + path +
                 QStringLiteral(": ")),
             qPrintable(m_messages->shown.first()));
    // More than four characters beyond the path: two are the colon and the space, so at least
    // three belong to the reason. Its wording is left open, as it may differ by kind of export.
    const QString start = QStringLiteral("error: The valves could not be exported to ") + path;
    QVERIFY(m_messages->shown.first().size() > start.size() + 4); // the reason follows
    // The blocking file must be the one entry left, so neither a partial export nor a temporary
    // file may remain.
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             texts({"not-a-folder"}));
}

void TestIndexWindow::copiesSelectedRowsWithTheHeader()
{
    IndexWindow* window = openFixture();
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    table()->setFocus();
    table()->selectRow(0);
    // Select without Clear adds row 5 to row 0, so the copied rows are not next to each other.
    // Rows widens the one index to its whole row.
    table()->selectionModel()->select(table()->model()->index(5, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::clipboard()->clear();
    // The menu's Copy (its key, Ctrl+C, under X11 in tst_indexwindow_x11).
    window->findChild<QAction*>(QStringLiteral("IndexCopy"))->trigger();
    // Tabs part the cells and empty ones keep their place: XV-3001 has two tabs in a row where its
    // message is empty, and XV-3006 ends in a tab because it has no configurations.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Line\tTag\tOutcome\tMessage\tSuitable configurations\n"
                            "2\tXV-3001\tsuitable\t\tKV506C/1 KV506C/2 KV528C/1 KV528C/2 "
                            "KV537C/1 KV537C/2 KV537C/3\n"
                            "7\tXV-3006\tnone\tNo model corresponding to your parameters was "
                            "found\t\n"));
}

void TestIndexWindow::longFileShowsFirstRowsAndCancels()
{
    QTemporaryDir folder;
    const QString index = writeLongIndex(folder, 400000);
    QVERIFY(!index.isEmpty());
    // Calls checkIndex() directly, since openFixture() would wait until reading had ended and
    // leave nothing to cancel.
    m_form->checkIndex(index);
    IndexWindow* window = shownWindow();
    // The first rows are there before the event loop runs again; the rest is still to come.
    QVERIFY(window->isReading());
    QVERIFY(table()->model()->rowCount() > 0);
    auto* cancel = window->findChild<QPushButton*>(QStringLiteral("IndexCancel"));
    QVERIFY(cancel->isVisible());
    // The window answers between slices: a few run, then Cancel is pressed.
    QTRY_VERIFY(window->valves().size() > 20000);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!window->isReading());
    const std::size_t kept = window->valves().size();
    QVERIFY(kept < 400000);
    // Gives a slice that was already queued the time to run; the count must not move even then.
    QTest::qWait(50);
    QCOMPARE(window->valves().size(), kept); // nothing more is read
    QCOMPARE(std::size_t(table()->model()->rowCount()), kept);
    QVERIFY2(summary().contains(QStringLiteral("Cancelled after line ") +
                                QString::number(window->valves().size() + 1) +
                                QStringLiteral(": the rest of the file was not read.")),
             qPrintable(summary()));
    QVERIFY(!cancel->isVisible());
}

void TestIndexWindow::closingTheWindowStopsReading()
{
    QTemporaryDir folder;
    const QString index = writeLongIndex(folder, 400000);
    QVERIFY(!index.isEmpty());
    m_form->checkIndex(index);
    IndexWindow* window = shownWindow();
    QTRY_VERIFY(window->valves().size() > 20000);
    QVERIFY(window->isReading());
    // Closing hides the window but does not delete it, so the pointer stays good for the checks
    // below.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("IndexClose")),
                      Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QVERIFY(!window->isReading());
    const std::size_t kept = window->valves().size();
    QTest::qWait(50);
    QCOMPARE(window->valves().size(), kept); // nothing more is read
    QVERIFY(kept < 400000);
}

void TestIndexWindow::readErrorKeepsWhatWasRead()
{
    // Longer than the block the reader decides the encoding from: the disk fails after it.
    QTemporaryDir folder;
    const QByteArray bytes = fileBytes(writeLongIndex(folder, 8000));
    // The search starts at byte 150000 and finds the line end before an XV-3004 row. Adding 1 puts
    // the cut just after it, so the source fails between two lines and no half line is left to
    // judge.
    const auto cut = std::size_t(bytes.indexOf("\nXV-3004", 150000)) + 1; // on a line's start
    // Opens the fixture just to have a window built. openReading() below then puts the failing
    // source in its place, which no path on disk could provide.
    m_form->checkIndex(Fixture);
    IndexWindow* window = shownWindow();
    window->openReading(
        QStringLiteral("failing.csv"),
        std::make_unique<IndexReading>(std::make_unique<FailingSource>(bytes.toStdString(), cut)));
    QTRY_VERIFY(!window->isReading());
    const QStringList lines = column(IndexTableModel::LineColumn);
    QVERIFY(!lines.isEmpty());
    const int lastLine = int(bytes.left(qsizetype(cut)).count('\n')); // the last whole line
    QCOMPARE(lines.last().toInt(), lastLine);
    QCOMPARE(lines.size(), lastLine - 1);
    QVERIFY2(summary().contains(QStringLiteral("Reading stopped: ")), qPrintable(summary()));
    QVERIFY2(summary().contains(QStringLiteral("Input/output error")), qPrintable(summary()));
    QVERIFY2(summary().contains(QStringLiteral(". The valves above were read.")),
             qPrintable(summary()));
}

void TestIndexWindow::unusableFileIsSaid()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("wrong.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // "name" is not taken for "tag", and four more columns are missing, so no row can serve as the
    // header. The message is expected to list both what is lacking and what was read.
    file.write("name,ui,ii\nXV-1,30,200\n");
    file.close();
    IndexWindow* window = openFixture(path);
    QVERIFY(window);
    QCOMPARE(m_messages->shown.size(), 1);
    QVERIFY2(
        m_messages->shown.first().contains(QStringLiteral(
            "cannot be checked: no header: no row names every column; the closest, line 1, lacks "
            "tag, pi, coil, cable, min_current (names as read: \"name\", \"ui\", \"ii\")")),
        qPrintable(m_messages->shown.first()));
    // The file's second line looks like a valve, but without a header it must not appear as one.
    QCOMPARE(table()->model()->rowCount(), 0);
    QVERIFY(summary().contains(QStringLiteral("This file cannot be checked")));
}

void TestIndexWindow::keyboardAndScreenReader()
{
    IndexWindow* window = openFixture();
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Every control is reached by Tab, the filter first.
    QStringList reached;
    auto* filter = window->findChild<QComboBox*>(QStringLiteral("IndexFilter"));
    filter->setFocus();
    // Waits for the focus to arrive, because the loop below sends its first Tab to whichever
    // widget has it.
    QTRY_COMPARE(QApplication::focusWidget(), filter);
    // Nine stops are noted, one more than the names looked for, so one further stop in the Tab
    // order does no harm. Cancel is not among the names, as it is hidden when nothing is being
    // read.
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
    // The counts are read out as shown.
    auto* counts = window->findChild<QLabel*>(QStringLiteral("IndexSummary"));
    // The label's accessible name must be its present text, not a fixed description, or a screen
    // reader would not say the counts.
    QCOMPARE(QAccessible::queryAccessibleInterface(counts)->text(QAccessible::Name),
             counts->text());
}

// Makes the QApplication the widgets need and runs the slots. The moc output is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestIndexWindow)
#include "tst_indexwindow.moc"

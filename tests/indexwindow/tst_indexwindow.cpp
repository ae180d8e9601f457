// The Instrument Index window: an index read and judged a slice at a time, its counts,
// filter and tag search, its copies, its failures, its keyboard and screen reader.

#include "FailingSource.h"
#include "IndexReading.h"
#include "IndexTableModel.h"
#include "IndexWindowFixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace indexwindowtest;
using indexview::IndexReading;

class TestIndexWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Orvane Isolator Selector"));
    }
    void init() { m_windows.start(); }
    void cleanup() { m_windows.stop(); }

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

private:
    Windows m_windows;
};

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
    QCOMPARE(m_windows.column(IndexTableModel::OutcomeColumn),
             texts({"suitable", "suitable", "ui-too-low", "bad-value", "suitable", "none",
                    "suitable", "value-missing"}));
    QCOMPARE(m_windows.column(IndexTableModel::ConfigurationsColumn).at(1),
             QStringLiteral("KV506C/2 KV528C/2 KV537C/2 KV537C/3"));
    QVERIFY2(m_windows.summary().startsWith(
                 QStringLiteral("8 valves: 4 suitable, 2 none found, 2 errors. Header on line 1.")),
             qPrintable(m_windows.summary()));
    auto* filter = window->findChild<QComboBox*>(QStringLiteral("IndexFilter"));
    QStringList entries;
    for (int i = 0; i < filter->count(); ++i)
        entries << filter->itemText(i);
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

void TestIndexWindow::everyShapeOfAnIndex_data()
{
    // The index library's fixtures, written by LibreOffice, openpyxl and iconv.
    QTest::addColumn<QString>("file");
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
    IndexWindow* window = m_windows.open(path);
    QVERIFY(window);
    QVERIFY2(m_windows.summary().endsWith(QStringLiteral(" errors. ") + reading),
             qPrintable(m_windows.summary()));
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn).first(), QStringLiteral("XV-3001"));
    QCOMPARE(m_windows.column(IndexTableModel::MessageColumn).last(), lastMessage);
    // Valve by valve what the command line says of the same file.
    QTemporaryDir folder;
    const QString exported = folder.filePath(QStringLiteral("drivers.csv"));
    QVERIFY(window->exportTo(IndexWindow::ExportKind::Csv, exported));
    const QByteArray expected = commandLineCsvOf(path);
    QVERIFY(expected.count('\n') >= 5);
    QCOMPARE(fileBytes(exported), expected);
    QCOMPARE(m_windows.messages->shown, QStringList());
}

void TestIndexWindow::filterAndTagSearch()
{
    IndexWindow* window = m_windows.open();
    QVERIFY(window);
    auto* filter = window->findChild<QComboBox*>(QStringLiteral("IndexFilter"));
    auto* search = window->findChild<QLineEdit*>(QStringLiteral("IndexTagSearch"));
    filter->setCurrentIndex(3);
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn), texts({"XV-3004", "XV-3008"}));
    filter->setCurrentIndex(2);
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn), texts({"XV-3003", "XV-3006"}));
    filter->setCurrentIndex(1);
    QTest::keyClicks(search, QStringLiteral("xv-300")); // case does not matter
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn), texts({"XV-3001", "XV-3002"}));
    filter->setCurrentIndex(0);
    search->setText(QStringLiteral("kühl"));
    QCOMPARE(m_windows.column(IndexTableModel::TagColumn), texts({"Kühler-7"}));
    search->clear();
    QCOMPARE(m_windows.table()->model()->rowCount(), 8);
}

void TestIndexWindow::copiesSelectedRowsWithTheHeader()
{
    IndexWindow* window = m_windows.open();
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    m_windows.table()->setFocus();
    m_windows.table()->selectRow(0);
    m_windows.table()->selectionModel()->select(m_windows.table()->model()->index(5, 0),
                                                QItemSelectionModel::Select |
                                                    QItemSelectionModel::Rows);
    QApplication::clipboard()->clear();
    // The menu's Copy (its key, Ctrl+C, under X11 in tst_indexwindow_x11).
    window->findChild<QAction*>(QStringLiteral("IndexCopy"))->trigger();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Line\tTag\tOutcome\tMessage\tSuitable configurations\n"
                            "2\tXV-3001\tsuitable\t\tKV506C/1 KV506C/2 KV528C/1 KV528C/2 "
                            "KV537C/1 KV537C/2 KV537C/3\n"
                            "7\tXV-3006\tnone\tNo model corresponding to your parameters was "
                            "found\t\n"));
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
    IndexWindow* window = m_windows.open();
    QVERIFY(window);
    QTemporaryDir folder;
    // A folder the program may not write to (as root, a file standing where a folder must).
    QFile blocker(folder.filePath(QStringLiteral("not-a-folder")));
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
    QVERIFY(m_windows.messages->shown.first().size() > start.size() + 4); // the reason follows
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             texts({"not-a-folder"}));
}

void TestIndexWindow::longFileShowsFirstRowsAndCancels()
{
    QTemporaryDir folder;
    const QString index = writeLongIndex(folder, 400000);
    QVERIFY(!index.isEmpty());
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
    const std::size_t kept = window->valves().size();
    QVERIFY(kept < 400000);
    QTest::qWait(50);
    QCOMPARE(window->valves().size(), kept); // nothing more is read
    QCOMPARE(std::size_t(m_windows.table()->model()->rowCount()), kept);
    QVERIFY2(m_windows.summary().contains(QStringLiteral("Cancelled after line ") +
                                          QString::number(window->valves().size() + 1) +
                                          QStringLiteral(": the rest of the file was not read.")),
             qPrintable(m_windows.summary()));
    QVERIFY(!cancel->isVisible());
}

void TestIndexWindow::closingTheWindowStopsReading()
{
    QTemporaryDir folder;
    const QString index = writeLongIndex(folder, 400000);
    QVERIFY(!index.isEmpty());
    m_windows.form->checkIndex(index);
    IndexWindow* window = m_windows.window();
    QTRY_VERIFY(window->valves().size() > 20000);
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

void TestIndexWindow::readErrorKeepsWhatWasRead()
{
    // Longer than the block the reader decides the encoding from: the disk fails after it.
    QTemporaryDir folder;
    const QByteArray bytes = fileBytes(writeLongIndex(folder, 8000));
    const auto cut = std::size_t(bytes.indexOf("\nXV-3004", 150000)) + 1; // on a line's start
    m_windows.form->checkIndex(Fixture);
    IndexWindow* window = m_windows.window();
    window->openReading(
        QStringLiteral("failing.csv"),
        std::make_unique<IndexReading>(std::make_unique<FailingSource>(bytes.toStdString(), cut)));
    QTRY_VERIFY(!window->isReading());
    const QStringList lines = m_windows.column(IndexTableModel::LineColumn);
    QVERIFY(!lines.isEmpty());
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

void TestIndexWindow::unusableFileIsSaid()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("wrong.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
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
    QCOMPARE(QAccessible::queryAccessibleInterface(counts)->text(QAccessible::Name),
             counts->text());
}

QTEST_MAIN(TestIndexWindow)
#include "tst_indexwindow.moc"

// The index window's exports: the command line's CSV byte for byte, and a workbook that
// reads back.

#include "IndexWindowFixture.h"
#include "WorkbookReadBack.h"

#include <QComboBox>

using namespace indexwindowtest;

class TestIndexExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Orvane Isolator Selector"));
    }
    // Runs before each test function, as cleanup runs after each, so every test gets a new main
    // window and an empty list of recorded messages.
    void init() { m_windows.start(); }
    void cleanup() { m_windows.stop(); }

    void csvExportIsTheCommandLinesBytes();
    void workbookExportReadsBack();

private:
    Windows m_windows;
};

void TestIndexExport::csvExportIsTheCommandLinesBytes()
{
    IndexWindow* window = m_windows.open();
    QVERIFY(window);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("drivers.csv"));
    QVERIFY(window->exportTo(IndexWindow::ExportKind::Csv, path));
    // The expected bytes come from running the batch code over the same fixture, not from a stored
    // file, so the two stay comparable when the CSV's format changes.
    QCOMPARE(fileBytes(path), commandLineCsv(fileBytes(Fixture)));
    // What is shown is what is exported.
    window->findChild<QComboBox*>(QStringLiteral("IndexFilter"))->setCurrentIndex(3);
    // Written to the same path as before: the three lines expected below also show that the
    // earlier, longer export was replaced.
    QVERIFY(window->exportTo(IndexWindow::ExportKind::Csv, path));
    const QList<QByteArray> lines = fileBytes(path).trimmed().split('\n');
    // The header and the two valves the filter leaves. Their numbers, 5 and 9, are still those of
    // the lines in the index: filtering does not renumber.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(1).startsWith("5,XV-3004,bad-value,"));
    QVERIFY(lines.at(2).startsWith("9,XV-3008,value-missing,"));
    QCOMPARE(m_windows.messages->shown, QStringList());
}

void TestIndexExport::workbookExportReadsBack()
{
    IndexWindow* window = m_windows.open();
    QVERIFY(window);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("drivers.xlsx"));
    QVERIFY(window->exportTo(IndexWindow::ExportKind::Xlsx, path));
    const SheetReadBack book = readBackSheet(path);
    QCOMPARE(book.failure, std::string());
    QCOMPARE(book.error, std::string());
    const QList<QStringList>& rows = book.texts;
    QCOMPARE(rows.size(), 9);
    QCOMPARE(rows.at(0), texts({"line", "tag", "outcome", "message", "configurations"}));
    QCOMPARE(rows.at(2),
             texts({"3", "XV-3002", "suitable", "", "KV506C/2 KV528C/2 KV537C/2 KV537C/3"}));
    QCOMPARE(rows.at(7).at(1), QStringLiteral("=SUM(A1)")); // a text, never a formula
    // The texts read back look the same for a number and for a text, so the type of the first
    // valve's line cell is checked separately.
    QCOMPARE(book.types.at(1).at(0), instrumentindex::Cell::Type::Number);
    QCOMPARE(m_windows.messages->shown, QStringList());
}

QTEST_MAIN(TestIndexExport)
#include "tst_indexexport.moc"

// The cabinet plan in the index window: asked from the index shown, the bill of materials and
// every valve as the command line plans them, exported as it writes the plan, a valve handed
// to the Digital Output page.

#include "IndexWindowFixture.h"
#include "PlanWindow.h"
#include "ProgramRun.h"
#include "WorkbookReadBack.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

using namespace indexwindowtest;

namespace {

// INDEX_FIXTURES is a string literal supplied by the build, and the compiler joins the file name
// to it. This index has gas groups and pins, which Fixture does not cover.
const QString PlanFixture = QStringLiteral(INDEX_FIXTURES "/plan-openpyxl.xlsx");

// Runs the command line's "plan" on the index, with the extra options after --quiet. The tests
// take its output as the reference, so a difference means that the window and the command line
// disagree about the same index.
ProgramRun commandLinePlan(const QString& index, const QStringList& more)
{
    return runProgram(QStringLiteral(ORVANE_SELECT),
                      QStringList{QStringLiteral("plan"), index, QStringLiteral("--quiet")} + more);
}

} // namespace

// Each test starts from fresh windows through init(). Most reach the plan through openPlan(),
// which presses the same button as a user; planWaitsForTheReading() goes its own way because it
// has to look before the button can be pressed.
class TestPlanWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Orvane Isolator Selector"));
    }
    void init() { m_windows.start(); }
    void cleanup() { m_windows.stop(); }

    void planShowsTheBillAndEveryValve();
    void exportsAreTheCommandLines_data();
    void exportsAreTheCommandLines();
    void cancelledExportLeavesNoFile();
    void valveGoesToTheDigitalOutputPage();
    void planWaitsForTheReading();

private:
    PlanWindow* openPlan(const QString& index = PlanFixture);
    Windows m_windows;
};

// Opens the index, presses its plan button and finds the plan window among the index window's
// children, so callers must not delete it. QVERIFY expands to a plain return and cannot stand in a
// function with a result, so a failed step gives null, which each caller checks.
PlanWindow* TestPlanWindow::openPlan(const QString& index)
{
    IndexWindow* window = m_windows.open(index);
    if (!window)
        return nullptr;
    auto* plan = window->findChild<QPushButton*>(QStringLiteral("IndexPlan"));
    // click() does nothing on a disabled button, so a button not yet ready is reported here and
    // not as a missing plan window.
    if (!plan || !plan->isEnabled())
        return nullptr;
    plan->click();
    return window->findChild<PlanWindow*>(QStringLiteral("PlanWindow"));
}

void TestPlanWindow::planShowsTheBillAndEveryValve()
{
    PlanWindow* plan = openPlan();
    QVERIFY(plan);
    QVERIFY(QTest::qWaitForWindowExposed(plan));
    const ProgramRun csv =
        commandLinePlan(PlanFixture, {QStringLiteral("--format"), QStringLiteral("csv")});
    QVERIFY(!csv.out.isEmpty());
    // The output ends in a newline, so split() leaves an empty last piece, which the count of
    // valves below has to allow for.
    const QList<QByteArray> lines = csv.out.split('\n');
    // The bill: each model's line and the total, as the command line's first lines.
    auto* bill = plan->findChild<QTableWidget*>(QStringLiteral("PlanBill"));
    QVERIFY(bill);
    const int billRows = bill->rowCount();
    // At least one model's line and the total; an empty bill would let the loop below pass without
    // comparing much.
    QVERIFY(billRows >= 2);
    QCOMPARE(QByteArray(lines.at(billRows + 1)), QByteArray()); // the blank line after the bill
    for (int r = 0; r < billRows; ++r) {
        QStringList cells;
        for (int c = 0; c < bill->columnCount(); ++c)
            cells << bill->item(r, c)->text();
        QCOMPARE(cells.at(0) + QLatin1Char(',') + cells.at(1),
                 QString::fromUtf8(lines.at(1 + r)).section(QLatin1Char(','), 0, 1));
    }
    // Every valve of the index, in its order.
    auto* table = plan->findChild<QTableView*>(QStringLiteral("PlanTable"));
    QVERIFY(table);
    const int valves = table->model()->rowCount();
    // With 3 bill rows and 10 valves the output splits into 17 pieces: header 0, bill 1 to 3,
    // blank 4, second header 5, valves 6 to 15 and the empty piece 16. 17 - 3 - 4 gives 10, and
    // the first valve is at 3 + 3 = 6.
    QCOMPARE(valves, lines.size() - billRows - 4); // header, bill, blank, header, final newline
    for (int r = 0; r < valves; ++r)
        QVERIFY(QString::fromUtf8(lines.at(billRows + 3 + r))
                    .startsWith(table->model()->index(r, 0).data().toString() + QLatin1Char(',') +
                                table->model()->index(r, 1).data().toString()));
    // The outcome in words, as the index's table has it.
    const QStringList outcomes = [&] {
        QStringList cells;
        for (int r = 0; r < valves; ++r)
            cells << table->model()->index(r, 2).data().toString();
        return cells;
    }();
    // contains() compares whole cells and minds the case, so these two checks tell the capitalised
    // wording from the lower-case one.
    QVERIFY(outcomes.contains(QStringLiteral("Suitable")));
    QVERIFY(!outcomes.contains(QStringLiteral("suitable")));
    // The summary counts what the bill says.
    const QString summary = plan->findChild<QLabel*>(QStringLiteral("PlanSummary"))->text();
    // The bill's last row is the total, with the count in its second cell. The text searched for
    // stops at " module", so the plural matches as well.
    QVERIFY2(summary.contains(bill->item(billRows - 1, 1)->text() + QStringLiteral(" module")),
             qPrintable(summary));
    QCOMPARE(m_windows.messages->shown, QStringList());
}

void TestPlanWindow::exportsAreTheCommandLines_data()
{
    QTest::addColumn<QString>("index");
    QTest::newRow("gas groups and pins") << PlanFixture;
    QTest::newRow("no gas groups") << Fixture;
}

// Each export is awaited through the same spy, and takeFirst() empties it again, so the first
// entry is always that of the export just made. The signal's first argument tells whether the
// export succeeded.
void TestPlanWindow::exportsAreTheCommandLines()
{
    QFETCH(QString, index);
    PlanWindow* plan = openPlan(index);
    QVERIFY(plan);
    QTemporaryDir folder;
    // wait() answers only to a signal emitted while it waits, so these checks also need
    // exportFinished to come from the event loop and not from within startExport().
    QSignalSpy finished(plan, &PlanWindow::exportFinished);

    const QString csvPath = folder.filePath(QStringLiteral("plan.csv"));
    plan->startExport(PlanWindow::ExportKind::Csv, csvPath);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    const ProgramRun csv =
        commandLinePlan(index, {QStringLiteral("--format"), QStringLiteral("csv")});
    // Compared byte for byte, so separators, quoting and line ends must agree too.
    QCOMPARE(fileBytes(csvPath), csv.out);

    const QString xlsxPath = folder.filePath(QStringLiteral("plan.xlsx"));
    plan->startExport(PlanWindow::ExportKind::Xlsx, xlsxPath);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    const QString theirs = folder.filePath(QStringLiteral("command-line.xlsx"));
    const ProgramRun xlsx = commandLinePlan(
        index, {QStringLiteral("--format"), QStringLiteral("xlsx"), QStringLiteral("-o"), theirs});
    // Both 0 and 2 are accepted as exit status, and the workbook is read back in either case. Any
    // other status fails here with the program's own error text.
    QVERIFY2(xlsx.status == 0 || xlsx.status == 2, qPrintable(xlsx.err));
    // A workbook is a zip package whose bytes may differ though its cells are the same, so the
    // sheets are compared by the texts and types of their cells.
    for (const char* sheet : {"Bill of materials", "Valves"}) {
        const SheetReadBack ours = readBackSheet(xlsxPath, sheet);
        const SheetReadBack cli = readBackSheet(theirs, sheet);
        // Two readings that both failed or found nothing would also compare equal, so ours must
        // first be free of errors and hold at least two entries.
        QCOMPARE(ours.failure, std::string());
        QCOMPARE(ours.error, std::string());
        QVERIFY(ours.texts.size() >= 2);
        QCOMPARE(ours.texts, cli.texts);
        QCOMPARE(ours.types, cli.types);
    }

    const QString pdfPath = folder.filePath(QStringLiteral("plan.pdf"));
    plan->startExport(PlanWindow::ExportKind::Pdf, pdfPath);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    // The command line is not asked for a PDF here; only the signature that opens every PDF file
    // is checked.
    QVERIFY(fileBytes(pdfPath).startsWith("%PDF-"));
    QCOMPARE(m_windows.messages->shown, QStringList());
}

void TestPlanWindow::cancelledExportLeavesNoFile()
{
    QTemporaryDir folder;
    // The index is this long so that an export is still running when the test reaches the cancel
    // button.
    PlanWindow* plan = openPlan(writeLongIndex(folder, 300000));
    QVERIFY(plan);
    auto* progress = plan->findChild<QProgressBar*>(QStringLiteral("PlanExportProgress"));
    // Both kinds write to the same path, so whatever the first export left behind would be
    // noticed.
    for (const auto kind : {PlanWindow::ExportKind::Csv, PlanWindow::ExportKind::Pdf}) {
        const QString path = folder.filePath(QStringLiteral("cancelled"));
        plan->startExport(kind, path);
        QVERIFY(plan->isExporting());
        // qWaitFor() runs the event loop, in which the export moves on. Cancelling only after some
        // progress tests the removal of a file already begun, not merely an export that never
        // started.
        QVERIFY(QTest::qWaitFor([&] { return progress->value() > 0; })); // a slice written
        // Had the export already finished, the cancel below would prove nothing.
        QVERIFY(plan->isExporting());
        plan->findChild<QPushButton*>(QStringLiteral("PlanExportCancel"))->click();
        // No events are processed after the click, so the cancel must have taken full effect by
        // the time click() returns.
        QVERIFY(!plan->isExporting());
        QVERIFY(!QFile::exists(path));
        // Hidden files are counted too, so a temporary file left beside the target would also fail
        // the test.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // long.csv
    }
    // A failure is said, and leaves nothing either.
    const QString unwritable = folder.filePath(QStringLiteral("no/such/folder/plan.csv"));
    // Made only now, so that nothing the cancelled exports emitted can be taken for the result of
    // this one.
    QSignalSpy finished(plan, &PlanWindow::exportFinished);
    plan->startExport(PlanWindow::ExportKind::Csv, unwritable);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), false);
    QCOMPARE(m_windows.messages->shown.size(), 1);
    QVERIFY(m_windows.messages->shown.first().contains(
        QStringLiteral("The plan could not be exported to ")));
}

void TestPlanWindow::valveGoesToTheDigitalOutputPage()
{
    PlanWindow* plan = openPlan(Fixture);
    QVERIFY(plan);
    auto* table = plan->findChild<QTableView*>(QStringLiteral("PlanTable"));
    QSignalSpy chosen(plan, &PlanWindow::valveChosen);
    table->setFocus();
    // Row 1 is the second valve, XV-3002. Return acts on the current row, so it has to be set
    // before the key.
    table->setCurrentIndex(table->model()->index(1, 1));
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(chosen.size(), 1);
    // value() gives an array of six empty strings if the signal carried another type, so the
    // comparisons below would catch that as well.
    const auto values = chosen.first().at(0).value<std::array<QString, 6>>();
    QCOMPARE(values[0], QStringLiteral("30"));
    QCOMPARE(values[5], QStringLiteral("25")); // XV-3002's minimum current
}

void TestPlanWindow::planWaitsForTheReading()
{
    QTemporaryDir folder;
    // Started through the form because the test must look while the reading is under way;
    // openPlan() would give null for the disabled button.
    m_windows.form->checkIndex(writeLongIndex(folder, 300000));
    IndexWindow* window = m_windows.window();
    QVERIFY(window);
    auto* plan = window->findChild<QPushButton*>(QStringLiteral("IndexPlan"));
    QVERIFY(plan);
    // Confirms that the reading has not ended yet, without which the next check would say nothing
    // about waiting.
    QVERIFY(window->isReading());
    QVERIFY(!plan->isEnabled()); // a plan of part of the index would be wrong
    // The long index may need more than the five seconds that QTRY_VERIFY allows by default, so
    // the limit here is a minute.
    QVERIFY(QTest::qWaitFor([&] { return !window->isReading(); }, 60000));
    QVERIFY(plan->isEnabled());
}

QTEST_MAIN(TestPlanWindow)
#include "tst_planwindow.moc"

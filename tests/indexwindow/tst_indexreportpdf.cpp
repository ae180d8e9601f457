// The index window's PDF report, as pdftotext reads it.

#include "IndexWindowFixture.h"

#include <QProcess>
#include <QRegularExpression>

using namespace indexwindowtest;

class TestIndexReportPdf : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The report prints the application's name, which the first pattern in the test of the
        // headers looks for.
        QCoreApplication::setApplicationName(QStringLiteral("Orvane Isolator Selector"));
    }
    void init() { m_windows.start(); }
    void cleanup() { m_windows.stop(); }

    void pdfReportHasEveryValveOnRepeatedHeaders();
    void everyConfigurationIsInTheRecord();

private:
    Windows m_windows;
};

void TestIndexReportPdf::pdfReportHasEveryValveOnRepeatedHeaders()
{
    QTemporaryDir folder;
    // 240 is thirty times the fixture's eight valves, so each kind appears thirty times: the four
    // suitable ones give the 120 of the summary, and two none found and two errors give 60 each.
    const QString index = writeLongIndex(folder, 240); // several pages
    IndexWindow* window = m_windows.open(index);
    QVERIFY(window);
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    QVERIFY(window->exportTo(IndexWindow::ExportKind::Pdf, path));
    QProcess reader;
    // Needs pdftotext on the PATH. -layout keeps a row's cells side by side on one line, which the
    // patterns below depend on, and the final "-" sends the text to standard output.
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY(reader.waitForFinished());
    QCOMPARE(reader.exitCode(), 0);
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    // pdftotext ends each page with a form feed; skipping empty parts drops the piece after the
    // last one, which would otherwise fail the check for a header on every page.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    QVERIFY(text.contains(QRegularExpression(
        QStringLiteral("Orvane Isolator Selector version [0-9.]+, \\d{4}-\\d\\d-\\d\\dT"))));
    QVERIFY(text.contains(QStringLiteral("long.csv")));
    QVERIFY(text.contains(QStringLiteral("240 valves: 120 suitable, 60 none found, 60 errors.")));
    for (const QString& page : pages)
        QVERIFY(page.contains(QRegularExpression(QStringLiteral("Line +Tag +Outcome +Message"))));
    // One line per valve: the first and the last.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\n *2 +XV-3001 +Suitable"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\n *241 +XV-3008 +Value missing"))));
    QCOMPARE(m_windows.messages->shown, QStringList());
}

void TestIndexReportPdf::everyConfigurationIsInTheRecord()
{
    // Kühler-7 suits all seventeen: its row wraps, and holds every one of them.
    IndexWindow* window = m_windows.open();
    QVERIFY(window);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    QVERIFY(window->exportTo(IndexWindow::ExportKind::Pdf, path));
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    QVERIFY(reader.waitForFinished());
    QCOMPARE(reader.exitCode(), 0);
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    const QString csv = QString::fromUtf8(commandLineCsv(fileBytes(Fixture)));
    // Matches names such as KV506C/2: the letters after the digits may be missing, and the \b at
    // both ends keep a match from being cut out of a longer word.
    const QRegularExpression configuration(QStringLiteral("\\bKV\\d+[A-Z]*/\\d+\\b"));
    QMap<QString, int> inCsv;
    QMap<QString, int> inReport;
    for (const auto& match : configuration.globalMatch(csv))
        ++inCsv[match.captured()];
    // Counted wherever they stand in the text, so it does not matter on which line of a wrapped
    // row a name falls.
    for (const auto& match : configuration.globalMatch(text))
        ++inReport[match.captured()];
    // Keeps the comparison below from passing on two empty maps.
    QCOMPARE(inCsv.size(), 17);
    // Compares how often each name occurs, not just which names do, so one lost or repeated where
    // a row wraps is noticed even if other valves have it too.
    QCOMPARE(inReport, inCsv);
}

QTEST_MAIN(TestIndexReportPdf)
#include "tst_indexreportpdf.moc"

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
        QCoreApplication::setApplicationName(QStringLiteral("Orvane Isolator Selector"));
    }
    void init() { m_windows.start(); }
    void cleanup() { m_windows.stop(); }

    void pdfReportHasEveryValveOnRepeatedHeaders();

private:
    Windows m_windows;
};

void TestIndexReportPdf::pdfReportHasEveryValveOnRepeatedHeaders()
{
    QTemporaryDir folder;
    const QString index = writeLongIndex(folder, 240); // several pages
    IndexWindow* window = m_windows.open(index);
    QVERIFY(window);
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    QVERIFY(window->exportTo(IndexWindow::ExportKind::Pdf, path));
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY(reader.waitForFinished());
    QCOMPARE(reader.exitCode(), 0);
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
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
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\n *241 +XV-3008 +value-missing"))));
    QCOMPARE(m_windows.messages->shown, QStringList());
}

QTEST_MAIN(TestIndexReportPdf)
#include "tst_indexreportpdf.moc"

// The progress line of a long batch on a terminal.
#include "Progress.h"

#include <QTest>

class TestProgress : public QObject {
    Q_OBJECT

private slots:
    void progressOnlyAfterASecond();
};

void TestProgress::progressOnlyAfterASecond()
{
    using namespace std::chrono_literals;
    // The progress object reads this variable through the lambda, so the test moves time by hand
    // and never sleeps.
    std::chrono::steady_clock::time_point now{};
    instrumentindex::StringSink terminal;
    cli::TerminalProgress progress(terminal, [&] { return now; });
    progress.update(4096, 100, 1000);
    now += 900ms;
    progress.update(8192, 200, 1000);
    QVERIFY(terminal.text().empty()); // a short run stays silent
    now += 200ms;
    progress.update(12288, 300, 1000);
    QCOMPARE(terminal.text(), std::string("\r\x1b[K12288 rows checked (30 %)"));
    now += 100ms;
    // Only 100 ms after the last drawing nothing is written; at 300 ms the line is drawn again.
    progress.update(16384, 400, 1000);
    now += 200ms;
    progress.update(20480, 500, 0); // from a pipe: no share
    QCOMPARE(terminal.text(),
             std::string("\r\x1b[K12288 rows checked (30 %)\r\x1b[K20480 rows checked"));
    // Clearing returns to the line's start and erases to its end, leaving the terminal's line
    // empty.
    progress.clear();
    QVERIFY(terminal.text().ends_with("rows checked\r\x1b[K"));
}

QTEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"

// How quickly the index window shows and judges a long index, what it keeps in memory and how
// long an export holds the window: a benchmark program, not a test (timings depend on the
// machine). Measured as a user meets it: under X11, with accessibility on (a screen reader's
// bus listening), from the end of the drop to the final counts painted, and the peak resident
// size. Run it as the README says (one command line):
//     xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session --
//         env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
//         build/bench/bench_indexwindow
// It writes its indexes to a temporary folder, drops each on the main window as a user would,
// and prints the time to the first painted rows and to the final counts painted, the peak
// resident memory above the program's own, the time of a filter and a sort over a million
// valves, for each export of 100,000 valves its time and the longest the window waited, and
// from the click on "Plan modules..." to the plan's window painted, for both indexes.

#include "IndexTableModel.h"
#include "IndexWindow.h"
#include "IndexWindowPlugin.h"
#include "PlanWindow.h"
#include "RecordingMessages.h"
#include "Unit1.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// A seeded index of `valves` typical valves with a few errors among them.
QString writeIndex(const QTemporaryDir& folder, int valves)
{
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> ii(50, 400);
    std::uniform_int_distribution<int> pi(400, 3000);
    std::uniform_int_distribution<int> coil(0, 400);
    std::uniform_int_distribution<int> minimum(5, 40);
    QByteArray text = "tag,ui,ii,pi,coil,cable,min_current\n";
    for (int v = 0; v < valves; ++v) {
        text += "XV-" + QByteArray::number(100000 + v) + ",30," + QByteArray::number(ii(random)) +
                ',' + (v % 997 == 0 ? QByteArray("abc") : QByteArray::number(pi(random))) + ',' +
                QByteArray::number(coil(random)) + ",20," + QByteArray::number(minimum(random)) +
                '\n';
    }
    const QString path = folder.filePath(QStringLiteral("index-%1.csv").arg(valves));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush())
        return {};
    return path;
}

// A figure of /proc/self/status in MiB: "VmRSS" now, "VmHWM" the peak.
double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').first().toDouble() /
                   1024.0;
    return 0;
}

// The peak resident size starts again from the size now (Linux 4.0 on).
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        std::fprintf(stderr, "bench_indexwindow: the peak resident size cannot be reset\n");
}

// Marks the paints of a widget.
class PaintWatch : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

void drop(TForm1& form, const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&form, &enter);
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&form, &dropped);
}

struct Reading {
    double firstPaint = 0;
    double countsPainted = 0;
};

// Drops `path` and waits for the final counts on the screen: the reading over, the summary
// painted since, and the X server through with what was sent (a round trip).
Reading readAll(TForm1& form, const QString& path)
{
    IndexWindow* window = qobject_cast<IndexWindow*>(form.indexWindow());
    PaintWatch rows;
    PaintWatch counts;
    QElapsedTimer clock;
    clock.start();
    drop(form, path);
    window = qobject_cast<IndexWindow*>(form.indexWindow());
    auto* table = window->findChild<QTableView*>();
    auto* summary = window->findChild<QLabel*>(QStringLiteral("IndexSummary"));
    table->viewport()->installEventFilter(&rows);
    summary->installEventFilter(&counts);
    Reading reading;
    int paintsAtEnd = -1;
    for (;;) {
        if (paintsAtEnd < 0 && !window->isReading())
            paintsAtEnd = counts.paints; // the counts are final: their paint is to come
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (rows.paints > 0 && reading.firstPaint == 0 && table->model()->rowCount() > 0)
            reading.firstPaint = double(clock.nsecsElapsed()) / 1e9;
        if (clock.elapsed() > 60000) {
            std::fprintf(stderr,
                         "bench_indexwindow: no final counts painted after a minute "
                         "(reading %d, paints %d, at end %d)\n",
                         int(window->isReading()), counts.paints, paintsAtEnd);
            break;
        }
        if (paintsAtEnd >= 0 && counts.paints > paintsAtEnd) {
            QGuiApplication::sync();
            break;
        }
    }
    reading.countsPainted = double(clock.nsecsElapsed()) / 1e9;
    table->viewport()->removeEventFilter(&rows);
    summary->removeEventFilter(&counts);
    return reading;
}

struct ExportRun {
    double seconds = 0;
    double longestWait = 0; // between two turns of the event loop
    bool written = false;
};

// An export as the button starts it, the event loop turning meanwhile.
ExportRun exportAll(IndexWindow& window, IndexWindow::ExportKind kind, const QString& path)
{
    ExportRun run;
    QElapsedTimer clock;
    QElapsedTimer sinceTurn;
    QTimer turns; // a turn of the event loop, as often as it comes round
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        run.longestWait = std::max(run.longestWait, double(sinceTurn.nsecsElapsed()) / 1e6);
        sinceTurn.restart();
    });
    bool ended = false;
    const auto connection = QObject::connect(&window, &IndexWindow::exportEnded, [&](bool written) {
        run.written = written;
        ended = true;
    });
    clock.start();
    sinceTurn.start();
    turns.start();
    window.startExport(kind, path);
    while (!ended)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    QObject::disconnect(connection);
    return run;
}

} // namespace

// From the click on "Plan modules..." to the plan's window painted with its first valves.
double planShown(IndexWindow& window)
{
    QElapsedTimer clock;
    clock.start();
    window.findChild<QPushButton*>(QStringLiteral("IndexPlan"))->click();
    auto* plan = window.findChild<PlanWindow*>(QStringLiteral("PlanWindow"));
    if (plan == nullptr || !QTest::qWaitForWindowExposed(plan))
        return -1;
    plan->findChild<QTableView*>(QStringLiteral("PlanTable"))->viewport()->repaint();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    plan->close();
    QApplication::processEvents();
    return seconds;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes
    QTemporaryDir folder;
    const QString small = writeIndex(folder, 100000);
    const QString large = writeIndex(folder, 1000000);
    const QString none = writeIndex(folder, 0);
    if (small.isEmpty() || large.isEmpty() || none.isEmpty()) {
        std::fprintf(stderr, "bench_indexwindow: the indexes could not be written\n");
        return 1;
    }
    RecordingMessages messages;
    IndexWindowPlugin indexWindows; // the window's code linked in, as the plugin has it
    TForm1 form(&messages, nullptr, &indexWindows);
    form.show();
    QApplication::processEvents();
    std::printf(
        "platform %s, accessibility bridge %s\n", qPrintable(QGuiApplication::platformName()),
        qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") ? "always on"
                                                                      : "as the desktop says");

    const Reading first = readAll(form, small);
    std::printf("100,000 valves: first rows painted %.3f s after the drop, final counts painted "
                "%.3f s\n",
                first.firstPaint, first.countsPainted);

    auto* window = qobject_cast<IndexWindow*>(form.indexWindow());
    const struct {
        IndexWindow::ExportKind kind;
        const char* name;
    } kinds[] = {{IndexWindow::ExportKind::Csv, "CSV"},
                 {IndexWindow::ExportKind::Xlsx, ".xlsx"},
                 {IndexWindow::ExportKind::Pdf, "PDF"}};
    for (const auto& kind : kinds) {
        const ExportRun run =
            exportAll(*window, kind.kind, folder.filePath(QStringLiteral("export.out")));
        std::printf("100,000 valves: export %s %.2f s, the window waited at most %.0f ms%s\n",
                    kind.name, run.seconds, run.longestWait, run.written ? "" : " (FAILED)");
    }

    std::printf("100,000 valves: plan shown %.3f s after the click\n", planShown(*window));

    // The window's own memory with an empty index, against its peak over a million valves.
    readAll(form, none);
    messages.shown.clear();
    const double before = statusMiB("VmRSS:");
    resetPeak();
    const Reading second = readAll(form, large);
    const double peak = statusMiB("VmHWM:");
    std::printf("1,000,000 valves: final counts painted %.3f s after the drop, peak resident "
                "memory %.1f MiB above the program's own (%.1f MiB)\n",
                second.countsPainted, peak - before, before);

    std::printf("1,000,000 valves: plan shown %.3f s after the click\n", planShown(*window));

    auto* filter = window->findChild<QComboBox*>(QStringLiteral("IndexFilter"));
    auto* table = window->findChild<QTableView*>();
    QElapsedTimer clock;
    clock.start();
    filter->setCurrentIndex(1); // suitable
    QApplication::processEvents();
    const double filtered = double(clock.nsecsElapsed()) / 1e9;
    filter->setCurrentIndex(0);
    clock.restart();
    table->sortByColumn(IndexTableModel::TagColumn, Qt::DescendingOrder);
    QApplication::processEvents();
    const double sortedByTag = double(clock.nsecsElapsed()) / 1e9;
    clock.restart();
    table->sortByColumn(IndexTableModel::ConfigurationsColumn, Qt::AscendingOrder);
    QApplication::processEvents();
    const double sortedByConfigurations = double(clock.nsecsElapsed()) / 1e9;
    clock.restart();
    table->sortByColumn(IndexTableModel::FirstValueColumn + 1, Qt::AscendingOrder); // by Ii
    QApplication::processEvents();
    const double sortedByValue = double(clock.nsecsElapsed()) / 1e9;
    std::printf("1,000,000 valves: filter %.3f s, sort by tag %.3f s, by configurations %.3f s, "
                "by Ii %.3f s\n",
                filtered, sortedByTag, sortedByConfigurations, sortedByValue);
    return 0;
}

// How quickly the index window shows and judges a long index, and what it keeps in memory:
// a benchmark program, not a test (timings depend on the machine). Run it under X11 or
// offscreen:
//     QT_QPA_PLATFORM=offscreen build/bench/bench_indexwindow
// It writes its indexes to a temporary folder, drops each on the main window as a user would,
// and prints the time to the first painted rows, to the last valve judged, the resident memory
// the valves take, and the time of a filter and a sort over a million valves.

#include "IndexTableModel.h"
#include "IndexWindow.h"
#include "IndexWindowPlugin.h"
#include "RecordingMessages.h"
#include "Unit1.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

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

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Marks the first paint of the table's rows.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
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
    double allJudged = 0;
};

Reading readAll(TForm1& form, const QString& path)
{
    PaintWatch watch;
    if (IndexWindow* window = qobject_cast<IndexWindow*>(form.indexWindow()))
        window->findChild<QTableView*>()->viewport()->installEventFilter(&watch);
    QElapsedTimer clock;
    clock.start();
    drop(form, path);
    IndexWindow* window = qobject_cast<IndexWindow*>(form.indexWindow());
    auto* table = window->findChild<QTableView*>();
    table->viewport()->installEventFilter(&watch);
    Reading reading;
    while (window->isReading() || !watch.painted) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (watch.painted && reading.firstPaint == 0 && table->model()->rowCount() > 0)
            reading.firstPaint = double(clock.nsecsElapsed()) / 1e9;
    }
    reading.allJudged = double(clock.nsecsElapsed()) / 1e9;
    table->viewport()->removeEventFilter(&watch);
    return reading;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString small = writeIndex(folder, 100000);
    const QString large = writeIndex(folder, 1000000);
    if (small.isEmpty() || large.isEmpty()) {
        std::fprintf(stderr, "bench_indexwindow: the indexes could not be written\n");
        return 1;
    }
    RecordingMessages messages;
    IndexWindowPlugin indexWindows; // the window's code linked in, as the plugin has it
    TForm1 form(&messages, nullptr, &indexWindows);
    form.show();
    QApplication::processEvents();

    const Reading first = readAll(form, small);
    std::printf("100,000 valves: first rows painted %.3f s after the drop, all judged %.3f s\n",
                first.firstPaint, first.allJudged);

    // The window's own memory, with an empty index, against the same after a million valves.
    qobject_cast<IndexWindow*>(form.indexWindow())
        ->openIndex(folder.filePath(QStringLiteral("none.csv")));
    messages.shown.clear();
    QApplication::processEvents();
    const double before = residentMiB();
    const Reading second = readAll(form, large);
    const double after = residentMiB();
    std::printf("1,000,000 valves: all judged %.3f s, resident memory %.1f MiB above the "
                "program's own (%.1f MiB)\n",
                second.allJudged, after - before, before);

    IndexWindow* window = qobject_cast<IndexWindow*>(form.indexWindow());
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
    std::printf("1,000,000 valves: filter %.3f s, sort by tag %.3f s, by configurations %.3f s\n",
                filtered, sortedByTag, sortedByConfigurations);
    return 0;
}

#pragma once

// What the index window's tests share: the main window with the window's code linked in (as
// the plugin has it), the fixture index, and ways to read what the window shows.

#include "Batch.h"
#include "BatchOutput.h"
#include "IndexFile.h"
#include "IndexWindow.h"
#include "IndexWindowPlugin.h"
#include "RecordingMessages.h"
#include "Unit1.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <initializer_list>
#include <memory>

namespace indexwindowtest {

// Eight valves, one of each kind (tests/indexwindow/make-fixtures).
inline const QString Fixture = QStringLiteral(FIXTURES "/index-window.csv");

inline QStringList texts(std::initializer_list<const char*> utf8)
{
    QStringList list;
    for (const char* text : utf8)
        list << QString::fromUtf8(text);
    return list;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return {};
    return path;
}

// What orvane-select batch writes as CSV for these bytes.
inline QByteArray commandLineCsv(const QByteArray& index)
{
    instrumentindex::StringSource source(
        std::string_view(index.constData(), std::size_t(index.size())));
    instrumentindex::StringSink sink;
    const auto output = instrumentindex::BatchOutput::create(
        instrumentindex::BatchOutput::Format::Csv, sink, false);
    (void)instrumentindex::runBatch(source, *output);
    return QByteArray::fromStdString(sink.text());
}

// What orvane-select batch writes as CSV for the index file at `path`, whatever its shape.
inline QByteArray commandLineCsvOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    instrumentindex::FileSource source(file.handle());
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
inline QString writeLongIndex(const QTemporaryDir& folder, int valves)
{
    const QList<QByteArray> lines = fileBytes(Fixture).split('\n');
    QByteArray text = lines.first() + '\n';
    for (int v = 0; v < valves; ++v)
        text += lines.at(1 + v % 8) + '\n';
    return writeFile(folder.filePath(QStringLiteral("long.csv")), text);
}

// The main window and the index window it opens.
class Windows {
public:
    void start()
    {
        messages = std::make_unique<RecordingMessages>();
        form = std::make_unique<TForm1>(messages.get(), nullptr, &m_indexWindows);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void stop()
    {
        form.reset();
        messages.reset();
    }

    // Opens `path` from the main window and waits for the reading to end.
    IndexWindow* open(const QString& path = Fixture)
    {
        form->checkIndex(path);
        IndexWindow* shown = window();
        if (shown == nullptr || !QTest::qWaitFor([&] { return !shown->isReading(); }))
            return nullptr;
        return shown;
    }
    // The index window the main window built, if it did.
    [[nodiscard]] IndexWindow* window() const
    {
        return qobject_cast<IndexWindow*>(form->indexWindow());
    }
    [[nodiscard]] QTableView* table() const
    {
        return window()->findChild<QTableView*>(QStringLiteral("IndexTable"));
    }
    [[nodiscard]] QString summary() const
    {
        return window()->findChild<QLabel*>(QStringLiteral("IndexSummary"))->text();
    }
    // The texts of a column of the table, top to bottom.
    [[nodiscard]] QStringList column(int c) const
    {
        QStringList cells;
        const QAbstractItemModel* model = table()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            cells << model->index(r, c).data().toString();
        return cells;
    }

    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<TForm1> form;

private:
    IndexWindowPlugin m_indexWindows; // the window's code linked in, as the plugin has it
};

// Accepts the file dialog that opens next (the index chooser) with `path`.
inline void acceptNextIndexDialog(const QString& path)
{
    QTimer::singleShot(0, qApp, [path] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QCOMPARE(dialog->objectName(), QStringLiteral("IndexOpenDialog"));
        QVERIFY(dialog->nameFilters().first().contains(QStringLiteral("*.xlsx")));
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own, which checks the file
    });
}

} // namespace indexwindowtest

#pragma once

#include "Streams.h"

#include <QSaveFile>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// What the window's exports share (the index's and the plan's): the file a user keeps, written
// beside its place and put there once complete, and the slow last step run away from the
// window.
namespace ExportFiles {

// The command line's outputs write to a device through this.
class DeviceSink final : public instrumentindex::ByteSink {
public:
    explicit DeviceSink(QIODevice& device);

private:
    int writeAll(std::string_view bytes) override;
    QIODevice& m_device;
};

// Work that may take its time at the end of an export (compressing, syncing to disk) runs on a
// thread of its own, so that the window goes on answering; it touches nothing the window
// uses. An export that goes (cancelled) before the work has ended removes the file it put in
// place.
class Completion {
public:
    explicit Completion(QString path);
    ~Completion();
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    // Starts `work` the first time; true once it has ended, with its result in `done`.
    bool ended(const std::function<bool()>& work, bool& done);

private:
    QString m_path;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_ended = false;
    bool m_result = false;
};

// A file written beside its place and put there once complete; unless committed, it goes with
// what was written. Each step returns false on a failure, with `error` saying why.
class SavedFile {
public:
    explicit SavedFile(const QString& path);

    [[nodiscard]] QIODevice& device() { return m_file; }
    [[nodiscard]] bool failed() const { return m_file.error() != QFileDevice::NoError; }
    bool open(QString& error);
    // Puts the file in place (the bytes synced to disk first); false while that goes on, then
    // true, with `error` set if it failed.
    bool commit(QString& error);
    // A write failed: what was written goes.
    bool failedWrite(QString& error);

private:
    QSaveFile m_file;
    Completion m_completion; // goes before the file it commits
};

} // namespace ExportFiles

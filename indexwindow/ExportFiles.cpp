/*
 * Hands export bytes to a Qt device and runs an export's slow last step on its own thread, polled
 * through Completion::ended() until that returns true.
 */
#include "ExportFiles.h"

#include <QFile>

#include <cerrno>

namespace ExportFiles {

DeviceSink::DeviceSink(QIODevice& device)
    : m_device(device)
{
}

int DeviceSink::writeAll(std::string_view bytes)
{
    const auto size = static_cast<qint64>(bytes.size());
    return m_device.write(bytes.data(), size) == size ? 0 : EIO;
}

Completion::Completion(QString path)
    : m_path(std::move(path))
{
}

Completion::~Completion()
{
    // The thread is still held only if ended() has not yet returned true, so a file whose
    // completion was reported is kept.
    if (m_thread) {
        m_thread->wait();
        if (m_result)
            QFile::remove(m_path);
    }
}

bool Completion::ended(const std::function<bool()>& work, bool& done)
{
    if (!m_thread) {
        m_thread.reset(QThread::create([this, work] {
            // Set before m_ended: whoever sees that true can read the result.
            m_result = work();
            m_ended = true;
        }));
        m_thread->start();
    }
    if (!m_ended)
        return false;
    m_thread->wait();
    m_thread.reset();
    done = m_result;
    return true;
}

SavedFile::SavedFile(const QString& path)
    : m_file(path)
    , m_completion(path)
{
}

bool SavedFile::open(QString& error)
{
    if (m_file.open(QIODevice::WriteOnly))
        return true;
    error = m_file.errorString();
    return false;
}

bool SavedFile::commit(QString& error)
{
    bool committed = false;
    if (!m_completion.ended([this] { return m_file.commit(); }, committed))
        return false;
    if (!committed)
        error = m_file.errorString();
    return true;
}

bool SavedFile::failedWrite(QString& error)
{
    // Read first, because cancelWriting() sets an error of its own.
    error = m_file.errorString();
    m_file.cancelWriting();
    return false;
}

} // namespace ExportFiles

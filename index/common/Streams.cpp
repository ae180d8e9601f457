/*
 * Moves bytes between callers and descriptors or memory, keeping a failure as its errno. A read
 * may return fewer bytes than asked, so callers repeat it until 0, then check error() to tell the
 * end from a failure. ByteSink::write hands the bytes to the subclass's writeAll until one fails.
 */
#include "Streams.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace instrumentindex {

bool ByteSink::write(std::string_view bytes)
{
    if (m_error == 0 && !bytes.empty())
        m_error = writeAll(bytes);
    return m_error == 0;
}

FileSource::FileSource(int fd)
    : m_fd(fd)
{
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        m_size = static_cast<std::size_t>(status.st_size);
        m_mayWait = false;
    }
}

bool FileSource::nothingReady() const
{
    pollfd ready{m_fd, POLLIN, 0};
    // With a zero timeout poll returns at once; a closed writer counts as ready, since read then
    // won't block.
    return ::poll(&ready, 1, 0) == 0; // an error here is the read's to report
}

std::size_t FileSource::read(char* buffer, std::size_t size)
{
    if (m_error != 0)
        return 0;
    if (m_mayWait && tellsBeforeWaiting() && nothingReady())
        beforeWaiting();
    while (true) {
        const ssize_t got = ::read(m_fd, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR) {
            m_error = errno;
            return 0;
        }
    }
}

int FileSink::writeAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write may be partial: if 4 of 10 bytes go out, the loop continues with the other 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::size_t StringSource::read(char* buffer, std::size_t size)
{
    const std::size_t got = m_bytes.copy(buffer, size, m_position);
    m_position += got;
    return got;
}

std::size_t PrefixedSource::read(char* buffer, std::size_t size)
{
    // A used-up or empty prefix must fall through, as returning 0 would signal the end.
    if (m_served < m_prefix.size()) {
        const std::size_t got = m_prefix.copy(buffer, size, m_served);
        m_served += got;
        return got;
    }
    const std::size_t got = m_rest.read(buffer, size);
    // error() isn't virtual and reads this object's own field, so the inner source's error is
    // copied.
    m_error = m_rest.error();
    return got;
}

int StringSink::writeAll(std::string_view bytes)
{
    m_text += bytes;
    return 0;
}

std::string errorText(int error)
{
    return std::strerror(error);
}

} // namespace instrumentindex

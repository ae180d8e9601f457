#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace instrumentindex {

// Where an index is read from. A read error is kept, never taken for the end of the input.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `size` bytes into `buffer`; 0 at the end of the input or on an error.
    [[nodiscard]] virtual std::size_t read(char* buffer, std::size_t size) = 0;
    // The errno of the read that failed, or 0.
    [[nodiscard]] int error() const { return m_error; }
    // The size of the whole input in bytes, or 0 when it is not known (a pipe).
    [[nodiscard]] virtual std::size_t size() const { return 0; }
    // The next read would wait for the input's writer (a pipe with nothing ready).
    [[nodiscard]] virtual bool wouldWait() const { return false; }
    // Called before a read that has to wait for its writer (a pipe or FIFO with nothing ready):
    // the moment to write out what has been judged, so that results follow a slow writer.
    virtual void setBeforeWaiting(std::function<void()> beforeWaiting)
    {
        m_beforeWaiting = std::move(beforeWaiting);
    }

protected:
    void beforeWaiting() const
    {
        if (m_beforeWaiting)
            m_beforeWaiting();
    }
    [[nodiscard]] bool tellsBeforeWaiting() const { return bool(m_beforeWaiting); }

    int m_error = 0;

private:
    std::function<void()> m_beforeWaiting;
};

// Where results go. After the first failed write nothing more is written.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all of `bytes`; false when this or an earlier write failed.
    bool write(std::string_view bytes);
    [[nodiscard]] bool failed() const { return m_error != 0; }
    // The errno of the write that failed, or 0.
    [[nodiscard]] int error() const { return m_error; }

protected:
    // Writes all of `bytes`, or returns the errno of the failure.
    [[nodiscard]] virtual int writeAll(std::string_view bytes) = 0;

private:
    int m_error = 0;
};

// An open file descriptor, read with read(2), retried when a signal interrupts it.
class FileSource final : public ByteSource {
public:
    explicit FileSource(int fd);
    std::size_t read(char* buffer, std::size_t size) override;
    std::size_t size() const override { return m_size; }
    bool wouldWait() const override { return m_mayWait && nothingReady(); }

private:
    [[nodiscard]] bool nothingReady() const; // the next read would wait for the writer

    int m_fd;
    std::size_t m_size = 0;
    bool m_mayWait = true; // not a regular file, which never keeps a read waiting
};

// An open file descriptor, written with write(2) until every byte is out.
class FileSink final : public ByteSink {
public:
    explicit FileSink(int fd)
        : m_fd(fd)
    {
    }

private:
    int writeAll(std::string_view bytes) override;
    int m_fd;
};

// Bytes held in memory (for tests and the fuzzer).
class StringSource : public ByteSource {
public:
    explicit StringSource(std::string_view bytes)
        : m_bytes(bytes)
    {
    }
    std::size_t read(char* buffer, std::size_t size) override;
    std::size_t size() const override { return m_bytes.size(); }

private:
    std::string_view m_bytes;
    std::size_t m_position = 0;
};

// Bytes already read from a source (to tell what it holds), then the rest of that source.
class PrefixedSource final : public ByteSource {
public:
    PrefixedSource(std::string prefix, ByteSource& rest)
        : m_prefix(std::move(prefix))
        , m_rest(rest)
    {
    }
    std::size_t read(char* buffer, std::size_t size) override;
    std::size_t size() const override { return m_rest.size(); }
    bool wouldWait() const override { return m_served == m_prefix.size() && m_rest.wouldWait(); }
    void setBeforeWaiting(std::function<void()> beforeWaiting) override
    {
        m_rest.setBeforeWaiting(std::move(beforeWaiting));
    }

private:
    std::string m_prefix;
    std::size_t m_served = 0;
    ByteSource& m_rest;
};

class StringSink final : public ByteSink {
public:
    [[nodiscard]] const std::string& text() const { return m_text; }

private:
    int writeAll(std::string_view bytes) override;
    std::string m_text;
};

// The system's text for an errno value.
[[nodiscard]] std::string errorText(int error);

} // namespace instrumentindex

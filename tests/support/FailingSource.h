#pragma once

#include "Streams.h"

#include <algorithm>
#include <cerrno>
#include <string>

// A source that serves the first `limit` bytes of an index, then fails as a disk does.
class FailingSource final : public instrumentindex::ByteSource {
public:
    FailingSource(std::string bytes, std::size_t limit)
        : m_bytes(std::move(bytes))
        , m_limit(limit)
    {
    }
    std::size_t read(char* buffer, std::size_t size) override
    {
        if (m_position >= m_limit) {
            m_error = EIO;
            return 0;
        }
        const std::size_t got =
            m_bytes.copy(buffer, std::min(size, m_limit - m_position), m_position);
        m_position += got;
        return got;
    }

private:
    std::string m_bytes;
    std::size_t m_limit;
    std::size_t m_position = 0;
};

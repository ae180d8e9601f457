/*
 * Packs strings into heap blocks and gives them back by number: add writes each one's length and
 * bytes where room points and notes the place, from which operator[] decodes the length and
 * returns a view into the block.
 */
#include "StringTable.h"

#include <algorithm>
#include <cstring>

namespace instrumentindex {

namespace {

// The length before each string: seven bits a byte, the last byte's high bit clear.
constexpr std::size_t MaxLengthBytes = 10;

// 300 becomes 0xAC 0x02: the low seven bits first, marked as continued, then the rest.
std::size_t writeLength(char* at, std::size_t length)
{
    std::size_t used = 0;
    while (length >= 0x80) {
        at[used++] = static_cast<char>(0x80 | (length & 0x7F));
        length >>= 7;
    }
    at[used++] = static_cast<char>(length);
    return used;
}

} // namespace

char* StringTable::room(std::size_t bytes)
{
    if (m_blocks.empty() || m_lastSize - m_used < bytes) {
        m_lastSize = std::max(bytes, BlockBytes);
        m_blocks.emplace_back(new char[m_lastSize]); // left uninitialised: written before read
        m_used = 0;
    }
    return m_blocks.back().get() + m_used;
}

void StringTable::add(std::string_view text)
{
    char* at = room(MaxLengthBytes + text.size());
    // Taken after room, which may have begun a new block. The offset stays below 1 MiB: a longer
    // string's own block has at most 9 bytes left, and add asks for 10 or more.
    m_starts.push_back((static_cast<std::uint64_t>(m_blocks.size() - 1) << 32) | m_used);
    const std::size_t lengthBytes = writeLength(at, text.size());
    std::memcpy(at + lengthBytes, text.data(), text.size());
    m_used += lengthBytes + text.size();
}

std::string_view StringTable::operator[](std::size_t index) const
{
    // The index is not checked here: it must be below size().
    const std::uint64_t start = m_starts[index];
    const char* at = m_blocks[start >> 32].get() + (start & 0xFFFFFFFFu);
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80)
            break;
    }
    return {at, length};
}

} // namespace instrumentindex

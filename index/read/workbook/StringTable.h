#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace instrumentindex {

// Many short strings, numbered as they are added, in few allocations that are never moved:
// each string's length and bytes follow one another in blocks of 1 MiB (a longer string gets
// a block of its own), and where each starts is kept in a deque, which grows by fixed nodes.
// Nothing is copied or doubled as the table grows, so it holds little more than its strings.
class StringTable {
public:
    void add(std::string_view text);
    [[nodiscard]] std::size_t size() const { return m_starts.size(); }
    [[nodiscard]] std::string_view operator[](std::size_t index) const;

private:
    static constexpr std::size_t BlockBytes = std::size_t{1} << 20;
    char* room(std::size_t bytes); // in the last block, or a new one

    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_used = 0; // of the last block
    std::size_t m_lastSize = 0;
    std::deque<std::uint64_t> m_starts; // a block's number in the high 32 bits, the offset in it
};

} // namespace instrumentindex

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace instrumentindex {

// How large a workbook's parts may grow when inflated: beyond these an entry is a zip bomb,
// not a spreadsheet.
struct InflateLimits {
    std::uint64_t maxEntryBytes = std::uint64_t{4} << 30; // any one part, inflated
    std::uint64_t maxRatio = 250;                         // inflated to stored, once large
    std::uint64_t ratioFrom = std::uint64_t{16} << 20;    // the size from which the ratio counts
};

// One part of a container, read in order.
class EntryStream {
public:
    virtual ~EntryStream() = default;
    // Up to `size` bytes into `buffer`: their count, 0 at the end, or -1 on an error (error()).
    virtual std::ptrdiff_t read(char* buffer, std::size_t size) = 0;
    [[nodiscard]] virtual const std::string& error() const = 0;
    // Progress: the bytes read so far, of the part's size as the container states it (0: a
    // container that does not count them).
    [[nodiscard]] virtual std::uint64_t bytesRead() const { return 0; }
    [[nodiscard]] virtual std::uint64_t size() const { return 0; }
};

// The parts of a workbook by name. Behind this seam the container's format and its
// decompression: libzip here; a browser may fill it with its own.
class Container {
public:
    virtual ~Container() = default;
    [[nodiscard]] virtual bool has(std::string_view name) const = 0;
    // The part, or why it cannot be read.
    [[nodiscard]] virtual std::variant<std::unique_ptr<EntryStream>, std::string>
    open(std::string_view name) = 0;
};

// True when the bytes start as a zip file does ("PK\3\4"): how a workbook is told from text.
[[nodiscard]] bool looksLikeZip(std::string_view start);

} // namespace instrumentindex

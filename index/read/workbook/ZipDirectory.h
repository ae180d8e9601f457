#pragma once

#include "Container.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace instrumentindex {

// One part of a zip file as its central directory states it.
struct ZipPart {
    std::string name;
    std::uint16_t method = 0;     // 0 stored, 8 deflated
    std::uint32_t crc = 0;        // the CRC-32 of its inflated bytes
    std::uint64_t storedSize = 0; // as kept in the file
    std::uint64_t size = 0;       // inflated
    std::uint64_t headerAt = 0;   // its local header's offset in the file
};

// Reads `size` bytes at `offset` into `buffer`: how many it read (fewer at the end of the
// file), or -1 when the read failed.
using ReadAt = std::function<std::ptrdiff_t(std::uint64_t offset, char* buffer, std::size_t size)>;

// The central directory of a zip file of `fileSize` bytes, for a container that inflates its
// parts by other means than libzip (a browser's DecompressionStream); or why it is no readable
// workbook, in the words the desktop's reader uses.
[[nodiscard]] std::variant<std::vector<ZipPart>, std::string>
readZipDirectory(const ReadAt& read, std::uint64_t fileSize);

// What is said of a zip file that breaks the format's rules (two parts of one name): "a
// malformed workbook: " and why.
[[nodiscard]] std::string malformedText(std::string_view why);

// Where a part's stored bytes start (after its local header), or why they cannot be found.
[[nodiscard]] std::variant<std::uint64_t, std::string> zipPartData(const ReadAt& read,
                                                                   const ZipPart& part);

// Why a part stated this large may not be inflated at all (a zip bomb), or empty: the rule of
// every container.
[[nodiscard]] std::string inflateRefusal(const ZipPart& part, const InflateLimits& limits);
// What is said when a part inflates to more than `allowed` bytes, its stated size.
[[nodiscard]] std::string overgrownText(std::string_view name, std::uint64_t allowed);

} // namespace instrumentindex

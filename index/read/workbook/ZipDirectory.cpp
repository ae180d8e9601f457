/*
 * Reads a zip's central directory without libzip, and holds the size rules and message texts that
 * the libzip container shares. readZipDirectory() finds the end record from the back of the file,
 * loads the directory it points to and walks its entries into ZipPart values, checking each length
 * before using it. zipPartData() then takes one of those parts and finds where its stored bytes
 * begin. File access goes through the ReadAt callback, so the same code serves a file and a buffer
 * in memory.
 */
#include "ZipDirectory.h"

#include "MessageText.h"

#include <algorithm>

namespace instrumentindex {

namespace {

constexpr std::uint32_t EndSignature = 0x06054b50;
constexpr std::uint32_t EntrySignature = 0x02014b50;
constexpr std::uint32_t LocalSignature = 0x04034b50;
constexpr std::size_t EndSize = 22;
constexpr std::size_t EntrySize = 46;
constexpr std::size_t LocalSize = 30;
constexpr std::size_t MaxCommentSize = 0xffff;

// Reads a little-endian number of up to 4 bytes, highest byte first: 34 12 gives 0x12, then
// 0x1234. There is no bounds check, so the caller makes sure that `at + width` lies within the
// bytes.
std::uint32_t le(std::string_view bytes, std::size_t at, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string unreadable(std::string_view why)
{
    return "not a readable workbook (" + std::string(why) + ")";
}

// A short read counts as a failure, so the callers can index up to `size` after a true result.
bool readExactly(const ReadAt& read, std::uint64_t offset, std::string& bytes, std::size_t size)
{
    bytes.assign(size, '\0');
    return read(offset, bytes.data(), size) == static_cast<std::ptrdiff_t>(size);
}

// Two parts of one name: which of them a reader takes is anybody's guess.
std::string duplicatePartText(const std::vector<ZipPart>& parts)
{
    // Views are sorted instead of the parts, which keep the directory's order. Equal names end up
    // side by side; they are compared byte by byte, so names differing in case are different.
    std::vector<std::string_view> names;
    names.reserve(parts.size());
    for (const ZipPart& part : parts)
        names.push_back(part.name);
    std::sort(names.begin(), names.end());
    const auto twice = std::adjacent_find(names.begin(), names.end());
    if (twice == names.end())
        return {};
    return malformedText("two of its parts are named " + excerpt(*twice));
}

} // namespace

std::string malformedText(std::string_view why)
{
    return "a malformed workbook: " + std::string(why);
}

bool looksLikeZip(std::string_view start)
{
    // These are the bytes of LocalSignature in file order. A start shorter than 4 bytes compares
    // unequal.
    return start.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

std::variant<std::vector<ZipPart>, std::string> readZipDirectory(const ReadAt& read,
                                                                 std::uint64_t fileSize)
{
    // The end record is the last thing in the file, before a comment of up to 64 KiB.
    const std::uint64_t tail = std::min<std::uint64_t>(fileSize, EndSize + MaxCommentSize);
    std::string end;
    if (!readExactly(read, fileSize - tail, end, static_cast<std::size_t>(tail)))
        return unreadable("Read error");
    std::size_t at = std::string_view::npos;
    // Searches backwards from the last place a whole end record fits: with 100 bytes read, the
    // first `i` is 78. Fewer than 22 bytes give no round at all.
    for (std::size_t i = end.size() >= EndSize ? end.size() - EndSize + 1 : 0; i-- > 0;)
        if (le(end, i, 4) == EndSignature) {
            at = i;
            break;
        }
    if (at == std::string_view::npos)
        return unreadable("Not a zip archive");
    const std::size_t count = le(end, at + 10, 2);
    const std::uint64_t directorySize = le(end, at + 12, 4);
    const std::uint64_t directoryAt = le(end, at + 16, 4);
    // A zip64 file puts these all-ones values here and keeps the real numbers in another record,
    // which is not read.
    if (count == 0xffff || directoryAt == 0xffffffff)
        return unreadable("a zip64 file, larger than any workbook");
    // `fileSize - tail + at` is the end record's offset in the file, and the directory has to end
    // by there. For 70000 bytes without a comment that is 70000 - 65557 + 65535 = 69978. This also
    // keeps the allocation below within the file's size.
    if (directoryAt + directorySize > fileSize - tail + at)
        return unreadable("Not a zip archive");
    std::string directory;
    if (!readExactly(read, directoryAt, directory, static_cast<std::size_t>(directorySize)))
        return unreadable("Read error");

    std::vector<ZipPart> parts;
    std::size_t p = 0;
    for (std::size_t e = 0; e < count; ++e) {
        // The fixed 46 bytes must be there before any field is read. This also catches a previous
        // entry whose extra field or comment ran past the end.
        if (p + EntrySize > directory.size() || le(directory, p, 4) != EntrySignature)
            return unreadable("Zip archive inconsistent");
        ZipPart part;
        part.method = static_cast<std::uint16_t>(le(directory, p + 10, 2));
        part.crc = le(directory, p + 16, 4);
        part.storedSize = le(directory, p + 20, 4);
        part.size = le(directory, p + 24, 4);
        const std::size_t nameSize = le(directory, p + 28, 2);
        const std::size_t extraSize = le(directory, p + 30, 2);
        const std::size_t commentSize = le(directory, p + 32, 2);
        part.headerAt = le(directory, p + 42, 4);
        if (p + EntrySize + nameSize > directory.size())
            return unreadable("Zip archive inconsistent");
        part.name = directory.substr(p + EntrySize, nameSize);
        // The parts lie before the directory, so a local header and its stored bytes must fit
        // there. The sum is in 64 bits and cannot wrap.
        if (part.headerAt + LocalSize + part.storedSize > directoryAt)
            return unreadable("Zip archive inconsistent");
        parts.push_back(std::move(part));
        p += EntrySize + nameSize + extraSize + commentSize;
    }
    if (std::string twice = duplicatePartText(parts); !twice.empty())
        return twice;
    return parts;
}

std::variant<std::uint64_t, std::string> zipPartData(const ReadAt& read, const ZipPart& part)
{
    std::string local;
    if (!readExactly(read, part.headerAt, local, LocalSize) || le(local, 0, 4) != LocalSignature)
        return part.name + ": Zip archive inconsistent";
    // The lengths of the name and the extra field come from the local header, as its extra field
    // may differ from the directory's. A header at 1000 with a name of 19 and an extra field of 28
    // gives 1000 + 30 + 19 + 28 = 1077.
    return part.headerAt + LocalSize + le(local, 26, 2) + le(local, 28, 2);
}

std::string inflateRefusal(const ZipPart& part, const InflateLimits& limits)
{
    if (part.size > limits.maxEntryBytes)
        return part.name + ": inflates to " + sizeText(part.size) + ", over the " +
               sizeText(limits.maxEntryBytes) + " a workbook's part may have";
    // At least 1 is divided by, so a stored size of 0 gives the full size as the ratio. The
    // division drops the fraction: 1000 bytes stored as 3 count as 333 times.
    const std::uint64_t ratio = part.size / std::max<std::uint64_t>(part.storedSize, 1);
    // Parts smaller than `ratioFrom` pass whatever their ratio, and a ratio equal to the limit
    // passes too.
    if (part.size >= limits.ratioFrom && ratio > limits.maxRatio)
        return part.name + ": inflates " + std::to_string(ratio) +
               " times its stored size (a zip bomb, not a workbook)";
    return {};
}

std::string overgrownText(std::string_view name, std::uint64_t allowed)
{
    return std::string(name) + ": inflates beyond its stated size of " + sizeText(allowed) +
           " (a zip bomb, not a workbook)";
}

} // namespace instrumentindex

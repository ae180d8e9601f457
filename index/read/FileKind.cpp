#include "FileKind.h"

#include <cstdint>

namespace instrumentindex {

namespace {

std::uint32_t le(std::string_view bytes, std::size_t at, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A compound file's directory entries are 128 bytes each, in sectors of 512 or 4096 bytes
// after a header of one sector: every entry starts at a multiple of 128. An entry holds its
// name in UTF-16LE (64 bytes), the name's length in bytes with its end (2 bytes) and its
// kind (1 a storage, 2 a stream, 5 the root).
constexpr std::size_t EntrySize = 128;
constexpr std::size_t HeaderSize = 512;

bool namesStream(std::string_view bytes, std::size_t entry, std::string_view name)
{
    if (le(bytes, entry + 64, 2) != (name.size() + 1) * 2 || bytes[entry + 66] != 2)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (le(bytes, entry + 2 * i, 2) != static_cast<unsigned char>(name[i]))
            return false;
    return true;
}

// An encrypted workbook stream of a legacy .xls: its globals start with a BOF record (0x0809,
// of the kind 5) followed at once by a FILEPASS record (0x002F). A stream starts on a sector
// of 64 bytes (the small streams') or more, so a BOF is looked for on those only.
bool holdsEncryptedWorkbookStream(std::string_view bytes)
{
    for (std::size_t at = HeaderSize; at + 24 <= bytes.size(); at += 64) {
        if (le(bytes, at, 2) != 0x0809 || le(bytes, at + 6, 2) != 0x0005)
            continue;
        const std::size_t next = at + 4 + le(bytes, at + 2, 2);
        if (next + 2 <= bytes.size() && le(bytes, next, 2) == 0x002F)
            return true;
    }
    return false;
}

} // namespace

bool looksLikeCompoundFile(std::string_view start)
{
    return start.substr(0, CompoundSignatureSize) ==
           std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", CompoundSignatureSize);
}

std::string compoundFileRefusal(std::string_view bytes)
{
    bool workbook = false;
    for (std::size_t entry = HeaderSize; entry + EntrySize <= bytes.size(); entry += EntrySize) {
        // Excel's and LibreOffice's password-protected .xlsx: the package, encrypted.
        if (namesStream(bytes, entry, "EncryptedPackage") ||
            namesStream(bytes, entry, "EncryptionInfo"))
            return std::string(ProtectedWorkbookText);
        workbook =
            workbook || namesStream(bytes, entry, "Workbook") || namesStream(bytes, entry, "Book");
    }
    if (!workbook)
        return std::string(CompoundFileText);
    return std::string(holdsEncryptedWorkbookStream(bytes) ? ProtectedWorkbookText
                                                           : LegacyWorkbookText);
}

} // namespace instrumentindex

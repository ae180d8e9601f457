#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Files an engineer may pick that are no index either road reads, told apart by their bytes
// so that each is named: what the command line, the window and the page say of it.
namespace instrumentindex {

inline constexpr std::string_view LegacyWorkbookText =
    "a legacy Excel .xls workbook: save it as .xlsx or CSV";
inline constexpr std::string_view ProtectedWorkbookText =
    "a password-protected workbook: save it without its password, as .xlsx or CSV";
inline constexpr std::string_view BinaryWorkbookText =
    "a binary .xlsb workbook: save it as .xlsx or CSV";
inline constexpr std::string_view CompoundFileText =
    "an OLE compound file (an older Office document), not an index: save the index as .xlsx "
    "or CSV";

// The first bytes of an OLE compound file (D0 CF 11 E0 A1 B1 1A E1): how a legacy .xls and a
// workbook saved with a password (.xlsx or .xls) begin.
inline constexpr std::size_t CompoundSignatureSize = 8;
[[nodiscard]] bool looksLikeCompoundFile(std::string_view start);
// What to say of a compound file from its bytes (the whole file, or as much of it as was
// read): by the streams its directory names, a workbook with a password (EncryptedPackage, or
// a workbook stream that is encrypted), a legacy .xls (Workbook or Book), or another document.
[[nodiscard]] std::string compoundFileRefusal(std::string_view bytes);
// As much of a compound file as is read to say what it is.
inline constexpr std::size_t CompoundFileReadLimit = std::size_t{64} << 20;

} // namespace instrumentindex

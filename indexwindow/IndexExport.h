#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace indexview {
class IndexValves;
}
class QIODevice;

// Writes judged valves of an index to a file a user keeps: the command line's CSV, byte for
// byte. Each returns false with the reason in `error`; the caller's QSaveFile then leaves no
// file behind.
namespace IndexExport {

// The rows in the order given (the window's shown order), under the command line's header.
[[nodiscard]] bool writeCsv(QIODevice& device, const indexview::IndexValves& valves,
                            const std::vector<std::size_t>& rows, QString& error);

// The same rows as an .xlsx workbook at `path`, numbers as numbers and texts as texts, put in
// place only once complete.
[[nodiscard]] bool writeWorkbook(const std::string& path, const indexview::IndexValves& valves,
                                 const std::vector<std::size_t>& rows, QString& error);

} // namespace IndexExport

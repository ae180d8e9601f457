/*
 * Takes two passes over the valves because the column widths go into the writer before its first
 * row.
 */
#include "ResultsParts.h"

#include "ResultsSheet.h"
#include "SheetPartsWriter.h"

namespace instrumentindex {

std::optional<std::string> writeResultsParts(PartSink& sink, bool explain, const EachValve& each)
{
    const auto header = resultsHeader(explain);
    ColumnWidths widths(header);
    each([&](const ValveRow& row) {
        widths.measure(ResultsRow(row, explain).cells());
        return true;
    });
    auto created = SheetPartsWriter::create(sink, ResultsSheetName, header, widths);
    if (auto* problem = std::get_if<std::string>(&created))
        return *problem;
    SheetPartsWriter& writer = *std::get<std::unique_ptr<SheetPartsWriter>>(created);
    bool written = true;
    each([&](const ValveRow& row) {
        // The result is both kept and returned, so the first failed row ends the pass.
        return written = writer.addRow(ResultsRow(row, explain).cells());
    });
    // After a failed row, finish() is not called.
    if (!written || !writer.finish())
        return writer.error();
    return std::nullopt;
}

} // namespace instrumentindex

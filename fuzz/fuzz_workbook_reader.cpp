// Any bytes given as a workbook: either refused with a message, or read row by row with rows
// in ascending order, each holding a value, within the sheet's bounds; nothing crashes and
// nothing grows past the limits.
#include "WorkbookReader.h"
#include "ZipContainer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool property)
{
    if (!property)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace instrumentindex;
    WorkbookLimits limits;
    limits.inflate.maxEntryBytes = std::uint64_t{64} << 20;
    limits.maxSharedStringBytes = std::size_t{64} << 20;
    auto container =
        openZipBytes(std::string(reinterpret_cast<const char*>(data), size), limits.inflate);
    if (auto* problem = std::get_if<std::string>(&container)) {
        check(!problem->empty());
        return 0;
    }
    auto opened = WorkbookReader::open(std::move(std::get<std::unique_ptr<Container>>(container)),
                                       {}, limits);
    if (auto* problem = std::get_if<std::string>(&opened)) {
        check(!problem->empty());
        return 0;
    }
    WorkbookReader& reader = *std::get<std::unique_ptr<WorkbookReader>>(opened);
    check(!reader.sheetNames().empty());
    SheetRow row;
    std::size_t previous = 0;
    while (reader.read(row)) {
        check(row.number > previous && row.number <= 1048576);
        previous = row.number;
        check(!row.cells.empty() && row.cells.size() <= 16384);
        bool holdsValue = false;
        for (const Cell& cell : row.cells) {
            check(cell.text.size() <= limits.maxStringBytes);
            holdsValue = holdsValue || cell.type != Cell::Type::Empty;
            if (cell.type == Cell::Type::Boolean)
                check(cell.text == "TRUE" || cell.text == "FALSE");
        }
        check(holdsValue);
    }
    return 0;
}

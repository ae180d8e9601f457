// A workbook's sheet read a slice at a time, from parts a Container holds (libzip's on the
// desktop, the browser's own in a page).
#include "IndexReading.h"

#include "SheetRows.h"
#include "WorkbookReader.h"

using namespace instrumentindex;

namespace indexview {

IndexReading::IndexReading(std::unique_ptr<Container> workbook, const std::string& sheet)
{
    auto reader = WorkbookReader::open(std::move(workbook), sheet);
    if (auto* problem = std::get_if<std::string>(&reader)) {
        fail(*problem);
        return;
    }
    m_rows =
        std::make_unique<SheetRows>(std::move(std::get<std::unique_ptr<WorkbookReader>>(reader)));
    start();
}

} // namespace indexview

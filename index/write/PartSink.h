#pragma once

#include <string>
#include <string_view>

namespace instrumentindex {

// Where a workbook's parts go, one after another, each in chunks of its bytes: a zip writer,
// a folder, the browser's zip (web/xlsx-zip.js's XlsxZip has the same begin, write and end). Each
// call returns false once the part cannot be kept, and problem() then says why.
class PartSink {
public:
    virtual ~PartSink() = default;
    // A new part named by its path in the package ("xl/workbook.xml").
    virtual bool begin(std::string_view name) = 0;
    // The next chunk of the part begun last.
    virtual bool write(std::string_view bytes) = 0;
    // The part begun last is complete.
    virtual bool end() = 0;
    [[nodiscard]] virtual std::string problem() const = 0;
};

} // namespace instrumentindex

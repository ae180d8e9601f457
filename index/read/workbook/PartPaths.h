#pragma once

#include <string>
#include <string_view>

// The part names of a package: where a relationship's target is, and where a part's own
// relationships are.
namespace instrumentindex {

// A relationship's target as a part name: absolute from the package's root ("/xl/sheet.xml"),
// or relative to the folder of the part that names it ("worksheets/sheet1.xml" from xl/,
// "../sheet.xml").
[[nodiscard]] std::string resolvePart(std::string_view folder, std::string_view target);
// "xl/" for "xl/workbook.xml"; "" for a part at the root.
[[nodiscard]] std::string_view folderOf(std::string_view part);
// Where a part's relationships are: xl/_rels/workbook.xml.rels for xl/workbook.xml.
[[nodiscard]] std::string relationshipsOf(std::string_view part);

} // namespace instrumentindex

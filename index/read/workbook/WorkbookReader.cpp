/*
 * Opens one sheet of a workbook, gives its rows one at a time and words the messages that name a
 * cell. open follows the relationships to the chosen sheet, parses the styles and shared strings
 * whole, and leaves the sheet's stream and parser ready. read then takes turns with that parser,
 * which fills m_rows up to m_rowCount while m_nextRow counts those handed out. A problem in open
 * comes back as text in place of a reader; one during read ends the rows and is kept in m_error.
 */
#include "WorkbookReader.h"

#include "FileKind.h"
#include "MessageText.h"
#include "PartPaths.h"
#include "WorkbookParts.h"
#include "XmlPart.h"

#include <algorithm>

namespace instrumentindex {

std::string cellKind(const Cell& cell)
{
    switch (cell.type) {
    case Cell::Type::Empty:
        // SheetParser leaves a cell Empty when it has a formula but no value; the flag tells it
        // from a blank one.
        return cell.formula ? "a formula without a saved value" : "empty";
    case Cell::Type::Number:
        return "a number";
    case Cell::Type::Text:
        return "text";
    case Cell::Type::Date:
        return "a date";
    case Cell::Type::Boolean:
        return "a boolean";
    case Cell::Type::Error:
        return "an error (" + excerpt(cell.text) + ")";
    }
    return {};
}

std::string cellReference(std::size_t column, std::size_t row)
{
    std::string letters;
    // Letters have no zero digit, hence the c - 1: column 27 gives c = 28, so B, then c = 27 / 26
    // = 1, so A, together AB.
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

std::string notANumberText(std::string_view sheet, std::size_t column, std::size_t row,
                           const Cell& cell)
{
    return "sheet " + excerpt(sheet) + ", cell " + cellReference(column, row) + ": " +
           cellKind(cell) + ", not a number";
}

namespace {

// The workbook's main part, as the package's relationships name it (the officeDocument
// relationship, in the transitional or the strict form); xl/workbook.xml, where most
// spreadsheets put it, when they do not.
bool findWorkbookPart(Container& container, std::string& part, std::string& error)
{
    // Set first, as a missing relationships part is no failure and leaves this name standing.
    part = "xl/workbook.xml";
    Relationships package("_rels/.rels");
    if (!parseOptional(container, package, "_rels/.rels", error))
        return false;
    for (const auto& [type, target] : package.typed) {
        const std::string_view suffix = "/officeDocument";
        if (type.size() > suffix.size() && type.ends_with(suffix)) {
            part = resolvePart({}, target);
            break;
        }
    }
    return true;
}

} // namespace

std::variant<std::unique_ptr<WorkbookReader>, std::string>
WorkbookReader::open(std::unique_ptr<Container> container, std::string_view sheet,
                     const WorkbookLimits& limits)
{
    std::unique_ptr<WorkbookReader> reader(new WorkbookReader);
    reader->m_limits = limits;
    std::string error;
    std::string workbookPart;
    if (!findWorkbookPart(*container, workbookPart, error))
        return error;
    // Excel's binary workbook has the same zip and relationships, but binary parts.
    if (workbookPart.ends_with(".bin") ||
        (!container->has(workbookPart) && container->has("xl/workbook.bin")))
        return std::string(BinaryWorkbookText);
    // Checked before the parse, because parseOptional takes a missing part as a success.
    if (!container->has(workbookPart))
        return "a zip file, but not an .xlsx workbook (it has no " + workbookPart + ")";
    SheetList sheets(workbookPart);
    Relationships relationships(relationshipsOf(workbookPart));
    if (!parseOptional(*container, sheets, workbookPart, error) ||
        !parseOptional(*container, relationships, relationships.partName(), error))
        return error;
    if (!sheets.isWorkbook)
        return "a zip file, but not an .xlsx workbook (its main part " + workbookPart +
               " is no workbook)";
    if (sheets.sheets.empty())
        return std::string("the workbook has no sheet");
    for (const auto& s : sheets.sheets)
        reader->m_sheetNames.push_back(s.first);
    // An empty name picks the first sheet; otherwise the name must match exactly, and the first
    // match counts.
    const auto chosen =
        std::find_if(sheets.sheets.begin(), sheets.sheets.end(),
                     [&](const auto& s) { return sheet.empty() || s.first == sheet; });
    if (chosen == sheets.sheets.end()) {
        std::string names;
        for (const auto& s : sheets.sheets)
            names += (names.empty() ? "\"" : ", \"") + excerpt(s.first) + "\"";
        return "the workbook has no sheet \"" + excerpt(sheet) + "\" (its sheets: " + names + ")";
    }
    const auto target = relationships.targets.find(chosen->second);
    if (target == relationships.targets.end())
        return "sheet " + excerpt(chosen->first) + ": no part is given for it";
    reader->m_sheetName = chosen->first;

    // The styles and the shared strings by their relationships, where most spreadsheets put
    // them when not given.
    const std::string_view folder = folderOf(workbookPart);
    std::string stylesPart = std::string(folder) + "styles.xml";
    std::string stringsPart = std::string(folder) + "sharedStrings.xml";
    for (const auto& [type, partTarget] : relationships.typed) {
        if (type.ends_with("/styles"))
            stylesPart = resolvePart(folder, partTarget);
        else if (type.ends_with("/sharedStrings"))
            stringsPart = resolvePart(folder, partTarget);
    }
    Styles styles(stylesPart);
    // The handler fills the reader's own table and refers to its limits, so m_limits must be set
    // before this.
    SharedStrings strings(stringsPart, reader->m_sharedStrings, reader->m_limits);
    // Both come before the sheet, since SheetParser looks up styles and shared strings as it goes
    // through the cells. Without a styles part no number counts as a date.
    if (!parseOptional(*container, styles, stylesPart, error) ||
        !parseOptional(*container, strings, stringsPart, error))
        return error;
    reader->m_dateStyles = std::move(styles.dateStyles);

    const std::string sheetPart = resolvePart(folder, target->second);
    auto opened = container->open(sheetPart);
    if (auto* problem = std::get_if<std::string>(&opened))
        return *problem;
    reader->m_sheet = std::move(std::get<std::unique_ptr<EntryStream>>(opened));
    reader->m_parser = reader->makeSheetParser(sheetPart);
    // Moved only now, as has and open are called on it up to here.
    reader->m_container = std::move(container);
    return reader;
}

WorkbookReader::~WorkbookReader() = default;

// The loop goes round again when a block completes no row that holds a value.
bool WorkbookReader::read(SheetRow& row)
{
    // A block at a time (or as much of it as MaxPendingBytes allows): the rows it completes are
    // read before the parse goes on.
    while (m_nextRow == m_rowCount && !m_end) {
        // SheetParser adds rows at m_rowCount, so both counts return to zero before it runs;
        // m_rows keeps its elements, whose memory is used again.
        m_nextRow = m_rowCount = 0;
        // The rows counted here have all been read; a sum left over the limit would suspend the
        // parser after each further row.
        m_pendingBytes = 0;
        if (!m_parser->parseBlock(*m_sheet)) {
            // Only the parsing ends: rows completed before the failure are still handed out, and
            // false comes after them.
            m_error = m_parser->error();
            m_end = true;
        } else if (m_parser->finished()) {
            m_end = true;
        }
    }
    if (m_nextRow == m_rowCount)
        return false;
    std::swap(row, m_rows[m_nextRow++]); // the caller's last row is kept for its memory
    return true;
}

std::uint64_t WorkbookReader::sheetBytesRead() const
{
    return m_sheet->bytesRead();
}

std::uint64_t WorkbookReader::sheetSize() const
{
    return m_sheet->size();
}

} // namespace instrumentindex

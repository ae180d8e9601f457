#include "SheetPartsWriter.h"

#include "DoubleText.h"

#include <cctype>
#include <cmath>
#include <vector>

namespace instrumentindex {

namespace {

constexpr std::size_t ChunkBytes = 64 * 1024;
constexpr std::string_view SheetPart = "xl/worksheets/sheet1.xml";
constexpr std::string_view Declaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view MainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view RelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// The style of text cells: the "@" number format, so that a spreadsheet keeps an edited cell
// text instead of reading it anew as a number or a formula.
constexpr std::string_view TextStyle = "1";

std::string contentTypes()
{
    return std::string(Declaration) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
           "</Types>";
}

std::string packageRelationships()
{
    return std::string(Declaration) +
           "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" +
           std::string(RelationshipsNamespace) +
           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}

std::string workbookRelationships()
{
    const std::string type = std::string(RelationshipsNamespace) + "/";
    return std::string(Declaration) +
           "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" +
           type +
           "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
           type + "styles\" Target=\"styles.xml\"/></Relationships>";
}

std::string styles()
{
    return std::string(Declaration) + "<styleSheet xmlns=\"" + std::string(MainNamespace) +
           "\">"
           "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/>"
           "<family val=\"2\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
           "</borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
           "xfId=\"0\"/><xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
           "xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
           "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
           "</cellStyles></styleSheet>";
}

// Appends the text escaped for XML: element content, or an attribute's value.
void appendEscaped(std::string& out, std::string_view text, bool attribute)
{
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // A reader turns a bare carriage return into a line feed, and whitespace in an
        // attribute into spaces: written as references, they read back as they were.
        case '\r':
            out += "&#13;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\n':
            out += attribute ? "&#10;" : "\n";
            break;
        case '\t':
            out += attribute ? "&#9;" : "\t";
            break;
        default:
            out += c;
        }
    }
}

std::string escaped(std::string_view text, bool attribute)
{
    std::string out;
    appendEscaped(out, text, attribute);
    return out;
}

// The fewest significant digits that read back as the same double.
std::string shortestNumber(double value)
{
    for (int digits = 1; digits < 17; ++digits) {
        std::string text = significantText(value, digits);
        if (parseDouble(text) == value)
            return text;
    }
    return significantText(value, 17);
}

// A column's width as the sheet stores it: the characters of the widest digit (7 pixels in
// the default font) with 5 pixels of margin, in 256ths of a character.
std::string storedWidth(std::size_t characters)
{
    const double pixels = std::floor(static_cast<double>(characters) * 7 + 0.5) + 5;
    return shortestNumber(std::floor(pixels / 7 * 256) / 256);
}

std::string rangeName(const CellRange& range)
{
    return cellName(range.firstRow, range.firstColumn) + ":" +
           cellName(range.lastRow, range.lastColumn);
}

// "$A$1:$E$3", the absolute form a defined name holds.
std::string absoluteRange(const CellRange& range)
{
    std::string out;
    for (const std::string& name :
         {cellName(range.firstRow, range.firstColumn), cellName(range.lastRow, range.lastColumn)}) {
        const std::size_t digits = name.find_first_of("0123456789");
        out += (out.empty() ? "$" : ":$") + name.substr(0, digits) + "$" + name.substr(digits);
    }
    return out;
}

} // namespace

SheetPartsWriter::SheetPartsWriter(PartSink& sink, std::string_view sheetName, std::size_t columns)
    : m_sink(sink)
    , m_sheetName(sheetName)
    , m_columns(columns)
{
}

std::variant<std::unique_ptr<SheetPartsWriter>, std::string>
SheetPartsWriter::create(PartSink& sink, std::string_view sheetName,
                         std::span<const std::string_view> header, const ColumnWidths& widths)
{
    if (auto problem = sheetNameProblem(sheetName))
        return *problem;
    if (widths.columns() != header.size())
        return "the widths measured are for " + std::to_string(widths.columns()) +
               " columns, the header has " + std::to_string(header.size());
    std::unique_ptr<SheetPartsWriter> writer(new SheetPartsWriter(sink, sheetName, header.size()));
    if (!writer->writePart("[Content_Types].xml", contentTypes()) ||
        !writer->writePart("_rels/.rels", packageRelationships()) ||
        !writer->writePart("xl/_rels/workbook.xml.rels", workbookRelationships()) ||
        !writer->writePart("xl/styles.xml", styles()))
        return writer->m_error;

    if (!sink.begin(SheetPart)) {
        writer->sinkFailed(SheetPart);
        return writer->m_error;
    }
    std::string& xml = writer->m_chunk;
    xml = std::string(Declaration) + "<worksheet xmlns=\"" + std::string(MainNamespace) +
          "\" xmlns:r=\"" + std::string(RelationshipsNamespace) + "\">";
    xml += "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"><pane ySplit=\"" +
           std::to_string(FrozenRows) + "\" topLeftCell=\"" + cellName(FrozenRows, 0) +
           "\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\"/>"
           "</sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    if (!header.empty()) {
        xml += "<cols>";
        for (std::size_t c = 0; c < header.size(); ++c)
            xml += "<col min=\"" + std::to_string(c + 1) + "\" max=\"" + std::to_string(c + 1) +
                   "\" width=\"" + storedWidth(widths.characters(c)) + "\" customWidth=\"1\"/>";
        xml += "</cols>";
    }
    xml += "<sheetData>";
    std::vector<CellValue> cells(header.begin(), header.end());
    if (!writer->addRow(cells))
        return writer->m_error;
    return writer;
}

bool SheetPartsWriter::sinkFailed(std::string_view what)
{
    m_error = "cannot write " + std::string(what);
    if (const std::string why = m_sink.problem(); !why.empty())
        m_error += ": " + why;
    return false;
}

bool SheetPartsWriter::writePart(std::string_view name, std::string_view xml)
{
    if (!m_sink.begin(name) || !m_sink.write(xml) || !m_sink.end())
        return sinkFailed(name);
    return true;
}

bool SheetPartsWriter::flushChunk(bool always)
{
    if (m_chunk.empty() || (!always && m_chunk.size() < ChunkBytes))
        return true;
    if (!m_sink.write(m_chunk))
        return sinkFailed(SheetPart);
    m_chunk.clear();
    return true;
}

bool SheetPartsWriter::writeCell(std::size_t column, const CellValue& value)
{
    if (std::holds_alternative<std::monostate>(value))
        return true;
    const std::string name = cellName(m_row, column);
    if (const double* number = std::get_if<double>(&value)) {
        if (std::isfinite(*number)) {
            m_chunk += "<c r=\"" + name + "\"><v>" + shortestNumber(*number) + "</v></c>";
            return true;
        }
        // A sheet's numbers are finite; infinity and NaN are kept as the words they print as.
        const std::string word = significantText(*number, 1);
        return writeCell(column, CellValue(std::string_view(word)));
    }
    const std::string text = xmlSafeText(std::get<std::string_view>(value));
    if (auto problem = cellProblem(m_row, column, text)) {
        m_error = *problem;
        return false;
    }
    if (text.empty()) {
        // An empty text is a blank cell, styled as text for what is typed into it.
        m_chunk += "<c r=\"" + name + "\" s=\"" + std::string(TextStyle) + "\"/>";
        return true;
    }
    m_chunk += "<c r=\"" + name + "\" s=\"" + std::string(TextStyle) + "\" t=\"inlineStr\"><is>";
    const bool edgeSpace =
        !text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) ||
                          std::isspace(static_cast<unsigned char>(text.back())));
    m_chunk += edgeSpace ? "<t xml:space=\"preserve\">" : "<t>";
    appendEscaped(m_chunk, text, false);
    m_chunk += "</t></is></c>";
    return true;
}

bool SheetPartsWriter::addRow(std::span<const CellValue> cells)
{
    if (!m_error.empty() || m_finished)
        return false;
    if (m_row >= MaxSheetRows) {
        m_error = "a sheet holds at most " + std::to_string(MaxSheetRows) + " rows";
        return false;
    }
    m_chunk += "<row r=\"" + std::to_string(m_row + 1) + "\">";
    for (std::size_t c = 0; c < cells.size() && c < m_columns; ++c)
        if (!writeCell(c, cells[c]))
            return false;
    m_chunk += "</row>";
    ++m_row;
    return flushChunk(false);
}

bool SheetPartsWriter::finish()
{
    if (!m_error.empty() || m_finished)
        return false;
    m_finished = true;
    const CellRange filter = filterRange(m_row, m_columns);
    m_chunk += "</sheetData>";
    if (m_columns > 0)
        m_chunk += "<autoFilter ref=\"" + rangeName(filter) + "\"/>";
    m_chunk += "</worksheet>";
    if (!flushChunk(true))
        return false;
    if (!m_sink.end())
        return sinkFailed(SheetPart);

    std::string workbook = std::string(Declaration) + "<workbook xmlns=\"" +
                           std::string(MainNamespace) + "\" xmlns:r=\"" +
                           std::string(RelationshipsNamespace) + "\">" +
                           "<bookViews><workbookView/></bookViews><sheets><sheet name=\"" +
                           escaped(m_sheetName, true) + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets>";
    if (m_columns > 0) {
        // The filter's range under the name spreadsheets look for it by; a quote in the
        // sheet's name is doubled inside the quotes around it.
        std::string quotedName;
        for (const char c : m_sheetName)
            quotedName += c == '\'' ? std::string("''") : std::string(1, c);
        workbook += "<definedNames><definedName name=\"_xlnm._FilterDatabase\" "
                    "localSheetId=\"0\" hidden=\"1\">" +
                    escaped("'" + quotedName + "'!" + absoluteRange(filter), false) +
                    "</definedName></definedNames>";
    }
    workbook += "</workbook>";
    return writePart("xl/workbook.xml", workbook);
}

} // namespace instrumentindex

/*
 * Builds the XML text of a workbook's parts from cell values, column widths and sheet names,
 * handing back strings or appending to the caller's. A sheet is sheetStart's text, then rows from
 * RowsXml::append, then sheetEnd, which closes the element that sheetStart left open. fixedParts
 * and workbookPart must be given the same number of sheets, because each counts out the
 * relationship ids for itself. RowsXml alone keeps state: texts that need escapes gather in it and
 * their cells refer to them by position, so one object must serve all sheets and sharedStrings()
 * comes after the last row.
 */
#include "SheetParts.h"

#include "DoubleText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace instrumentindex::sheetparts {

using namespace std::string_view_literals;

namespace {

constexpr std::string_view Declaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view MainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view RelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view PackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view ContentTypePrefix = "application/vnd.openxmlformats-officedocument.";
// The style of text cells: the "@" number format, so that a spreadsheet keeps an edited cell
// text instead of reading it anew as a number or a formula.
constexpr std::string_view TextStyle = "1";

// The sheets, the workbook, the styles and the shared strings all end in .xml, so the Default
// entry cannot tell them apart and each gets an Override with its own type.
std::string contentTypes(std::size_t sheets)
{
    std::string xml = std::string(Declaration) +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "content-types\"><Default Extension=\"rels\" "
                      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    // `part` comes without a leading slash, as it does in the part's name elsewhere; a PartName is
    // absolute, so the slash is added here.
    const auto override = [&](std::string_view part, std::string_view type) {
        xml += "<Override PartName=\"/" + std::string(part) + "\" ContentType=\"" +
               std::string(ContentTypePrefix) + std::string(type) + "\"/>";
    };
    override(WorkbookPart, "spreadsheetml.sheet.main+xml");
    for (std::size_t s = 0; s < sheets; ++s)
        override(sheetPartName(s), "spreadsheetml.worksheet+xml");
    override("xl/styles.xml", "spreadsheetml.styles+xml");
    override(SharedStringsPart, "spreadsheetml.sharedStrings+xml");
    return xml + "</Types>";
}

// `type` is only the last piece of the type's URI, such as "styles" after RelationshipsNamespace
// and a slash. The target is read relative to the folder of the part the relationships belong to.
std::string relationship(std::string_view id, std::string_view type, std::string_view target)
{
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" +
           std::string(RelationshipsNamespace) + "/" + std::string(type) + "\" Target=\"" +
           std::string(target) + "\"/>";
}

// This rId1 is in the package's own list of ids and does not clash with the rId1 of the first
// sheet in the workbook's list.
std::string packageRelationships()
{
    return std::string(Declaration) + "<Relationships xmlns=\"" +
           std::string(PackageRelationshipsNamespace) + "\">" +
           relationship("rId1", "officeDocument", WorkbookPart) + "</Relationships>";
}

// The sheets are rId1 to rIdN, the styles and the shared strings follow.
std::string workbookRelationships(std::size_t sheets)
{
    std::string xml = std::string(Declaration) + "<Relationships xmlns=\"" +
                      std::string(PackageRelationshipsNamespace) + "\">";
    // workbookPart refers to sheet `s` by the same "rId" and s + 1, so the two must change
    // together. Dropping three characters turns "xl/worksheets/sheet1.xml" into
    // "worksheets/sheet1.xml".
    for (std::size_t s = 0; s < sheets; ++s)
        xml += relationship("rId" + std::to_string(s + 1), "worksheet",
                            sheetPartName(s).substr(3)); // relative to xl/
    // With two sheets, the sheets are rId1 and rId2, the styles rId3 and the shared strings rId4.
    xml += relationship("rId" + std::to_string(sheets + 1), "styles", "styles.xml");
    xml += relationship("rId" + std::to_string(sheets + 2), "sharedStrings", "sharedStrings.xml");
    return xml + "</Relationships>";
}

// Cells name their style by its position in cellXfs: 0 is the default, 1 is the one with number
// format 49, the built-in "@". TextStyle is that position 1, so an entry put before it would
// change the look of every text cell. The counts are written by hand and must follow the entries.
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
    // The characters that may need a reference, found a table look-up at a time.
    static constexpr auto Special = [] {
        // Holds the characters special in either mode; the quote, line feed and tab are sorted out
        // in the switch, where they get an empty reference in element content.
        std::array<bool, 256> special{};
        for (const unsigned char c : {'&', '<', '>', '\r', '"', '\n', '\t'})
            special[c] = true;
        return special;
    }();
    std::size_t plain = 0; // the start of the run not yet appended
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!Special[static_cast<unsigned char>(text[i])])
            continue;
        std::string_view reference;
        switch (text[i]) {
        case '&':
            reference = "&amp;";
            break;
        case '<':
            reference = "&lt;";
            break;
        case '>':
            reference = "&gt;";
            break;
        // A reader turns a bare carriage return into a line feed, and whitespace in an
        // attribute into spaces: written as references, they read back as they were.
        case '\r':
            reference = "&#13;";
            break;
        case '"':
            reference = attribute ? "&quot;" : "";
            break;
        case '\n':
            reference = attribute ? "&#10;" : "";
            break;
        default: // tab
            reference = attribute ? "&#9;" : "";
            break;
        }
        // An empty reference leaves the character in the current run, to be copied with its
        // neighbours.
        if (reference.empty())
            continue;
        // For "a&b" this appends "a" and then "&amp;", and the next run starts at 2; the "b" is
        // appended after the loop.
        out.append(text.data() + plain, i - plain);
        out += reference;
        plain = i + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
}

std::string escaped(std::string_view text, bool attribute)
{
    std::string out;
    appendEscaped(out, text, attribute);
    return out;
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// "_x0041_" at `at`: what a spreadsheet reads as an escape.
bool escapeAt(std::string_view text, std::size_t at)
{
    // The length is tested first, so that none of the seven positions is read past the end.
    return at + 7 <= text.size() && text[at] == '_' && text[at + 1] == 'x' && isHex(text[at + 2]) &&
           isHex(text[at + 3]) && isHex(text[at + 4]) && isHex(text[at + 5]) && text[at + 6] == '_';
}

// Takes an unsigned char on purpose: as a signed char, the bytes of a multi-byte character would
// be negative and pass for controls below 0x20.
bool forbiddenControl(unsigned char c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// U+FFFE or U+FFFF (EF BF BE, EF BF BF) at `at`.
bool forbiddenNonCharacterAt(std::string_view text, std::size_t at)
{
    return at + 3 <= text.size() && text[at] == '\xEF' && text[at + 1] == '\xBF' &&
           (text[at + 2] == '\xBE' || text[at + 2] == '\xBF');
}

// The text holds what must be escaped to read back as it is (well-formed UTF-8 is given).
bool needsEscapes(std::string_view text)
{
    // Going byte by byte is enough, since in UTF-8 the bytes of a multi-byte character are all
    // 0x80 or above and never look like an underscore or a control.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (forbiddenControl(c) || (c == '_' && escapeAt(text, i)) ||
            (c == 0xEF && forbiddenNonCharacterAt(text, i)))
            return true;
    }
    return false;
}

// The text with its escapes written: _x005F_ before an escape, _xHHHH_ for a character XML
// cannot carry.
std::string withEscapes(std::string_view text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    // Shifts of 12, 8, 4 and 0 give exactly four upper-case digits, so code 0x1F becomes
    // "_x001F_".
    const auto escape = [](std::string& out, unsigned code) {
        out += "_x";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += Hex[(code >> shift) & 0xF];
        out += '_';
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '_' && escapeAt(text, i)) {
            // "_x0041_" becomes "_x005F_x0041_": only the underscore is replaced, and the
            // characters after it pass through the loop as usual. A reader decodes the first
            // escape to an underscore and takes the rest as plain text.
            escape(out, '_'); // the underscore itself, so that no escape starts here
            continue;
        }
        if (forbiddenControl(c)) {
            escape(out, c);
            continue;
        }
        if (c == 0xEF && forbiddenNonCharacterAt(text, i)) {
            escape(out, text[i + 2] == '\xBE' ? 0xFFFE : 0xFFFF);
            // With the loop's own step this passes all three bytes of the character.
            i += 2;
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

// Says whether the text needs xml:space="preserve", without which a spreadsheet may drop white
// space at its ends. An empty text has no ends to look at, hence the first test.
bool edgeSpace(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return !text.empty() && (space(text.front()) || space(text.back()));
}

// The fewest significant digits that read back as the same double; a whole number below
// 2^53 as its digits.
void appendNumber(std::string& out, double value)
{
    // Below 2^53 the conversion to long long is exact and the digits need no search. Infinity
    // fails the second test and NaN the first, so neither reaches the cast.
    if (std::trunc(value) == value && std::fabs(value) < 9007199254740992.0) {
        char digits[24];
        const auto end =
            std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value)).ptr;
        // The cast turns negative zero into plain 0, so its sign is put back here, ahead of the
        // digits.
        if (value == 0 && std::signbit(value))
            out += '-';
        out.append(digits, static_cast<std::size_t>(end - digits));
        return;
    }
    // Tries ever more digits until the text parses back to the same value: 0.25 fails with one
    // digit and is settled with two. Seventeen digits identify any double, so the last try needs
    // no check.
    for (int digits = 1; digits < 17; ++digits) {
        std::string text = significantText(value, digits);
        if (parseDouble(text) == value) {
            out += text;
            return;
        }
    }
    out += significantText(value, 17);
}

std::string shortestNumber(double value)
{
    std::string out;
    appendNumber(out, value);
    return out;
}

// A column's width as the sheet stores it: the characters of the widest digit (7 pixels in
// the default font) with 5 pixels of margin, in 256ths of a character.
std::string storedWidth(std::size_t characters)
{
    // For 10 characters: 70 pixels and 5 of margin make 75; 75 / 7 * 256 is 2742.86, cut to 2742,
    // and 2742 / 256 is stored as 10.7109375.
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
        // The first digit is where the row number begins, so "AB12" splits into "AB" and "12" and
        // becomes "$AB$12". The second corner finds `out` filled and gets the colon in front.
        const std::size_t digits = name.find_first_of("0123456789");
        out += (out.empty() ? "$" : ":$") + name.substr(0, digits) + "$" + name.substr(digits);
    }
    return out;
}

// Appends ` r="B12"` for the cell at `column` of the row whose number (from 1) is `rowText`.
void appendReference(std::string& out, std::size_t column, std::string_view rowText)
{
    char letters[4];
    std::size_t count = 0;
    // Column letters have no zero digit, hence the n - 1 in each step. Column 27 starts as n = 28,
    // gives 'B', then n = 1 gives 'A'; the letters come out last first and are appended backwards
    // as "AB". The count keeps the loop inside the buffer.
    for (std::size_t n = column + 1; n > 0 && count < sizeof letters; n = (n - 1) / 26)
        letters[count++] = static_cast<char>('A' + (n - 1) % 26);
    out += " r=\""sv;
    while (count > 0)
        out += letters[--count];
    out += rowText;
    out += '"';
}

} // namespace

std::string sheetPartName(std::size_t sheet)
{
    return "xl/worksheets/sheet" + std::to_string(sheet + 1) + ".xml";
}

// The content types and relationships already name the sheets, the workbook and the shared
// strings, so a package holding these parts needs all of those written too.
std::vector<std::pair<std::string, std::string>> fixedParts(std::size_t sheets)
{
    return {{"[Content_Types].xml", contentTypes(sheets)},
            {"_rels/.rels", packageRelationships()},
            {"xl/_rels/workbook.xml.rels", workbookRelationships(sheets)},
            {"xl/styles.xml", styles()}};
}

std::string sheetStart(const ColumnWidths& widths)
{
    std::string xml = std::string(Declaration) + "<worksheet xmlns=\"" +
                      std::string(MainNamespace) + "\" xmlns:r=\"" +
                      std::string(RelationshipsNamespace) + "\">";
    // The top left cell of the scrolling pane is the first one below the frozen rows: with
    // FrozenRows at 1, cellName(1, 0) is "A2".
    xml += "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"><pane ySplit=\"" +
           std::to_string(FrozenRows) + "\" topLeftCell=\"" + cellName(FrozenRows, 0) +
           "\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\"/>"
           "</sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    // A <cols> element must hold at least one <col>, so it is left out when there are no columns.
    if (widths.columns() > 0) {
        xml += "<cols>";
        for (std::size_t c = 0; c < widths.columns(); ++c)
            xml += "<col min=\"" + std::to_string(c + 1) + "\" max=\"" + std::to_string(c + 1) +
                   "\" width=\"" + storedWidth(widths.characters(c)) + "\" customWidth=\"1\"/>";
        xml += "</cols>";
    }
    return xml + "<sheetData>";
}

std::string sheetEnd(std::size_t rows, std::size_t columns)
{
    std::string xml = "</sheetData>";
    // The filter has to follow the rows in the sheet's XML. `rows` must be the final count, header
    // included, or the filter would stop short of the last row.
    if (columns > 0)
        xml += "<autoFilter ref=\"" + rangeName(filterRange(rows, columns)) + "\"/>";
    return xml + "</worksheet>";
}

std::string workbookPart(std::span<const SheetSummary> sheets)
{
    std::string xml = std::string(Declaration) + "<workbook xmlns=\"" + std::string(MainNamespace) +
                      "\" xmlns:r=\"" + std::string(RelationshipsNamespace) + "\">" +
                      "<bookViews><workbookView/></bookViews><sheets>";
    // The name goes into an attribute, so quotes, tabs and line feeds in it are escaped as well.
    // sheetId and the relationship id count from 1, while localSheetId below counts from 0.
    for (std::size_t s = 0; s < sheets.size(); ++s)
        xml += "<sheet name=\"" + escaped(sheets[s].name, true) + "\" sheetId=\"" +
               std::to_string(s + 1) + "\" r:id=\"rId" + std::to_string(s + 1) + "\"/>";
    xml += "</sheets>";
    // Gathered apart from `xml`, so that the surrounding element is written only if some sheet has
    // columns.
    std::string names;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        if (sheets[s].columns == 0)
            continue;
        // The filter's range under the name spreadsheets look for it by; a quote in the
        // sheet's name is doubled inside the quotes around it.
        std::string quotedName;
        for (const char c : sheets[s].name)
            quotedName += c == '\'' ? std::string("''") : std::string(1, c);
        // A sheet "Player's" with 3 rows and 5 columns gives 'Player''s'!$A$1:$E$3. The quotes are
        // doubled for the formula first; the whole is then escaped for XML.
        names += "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"" + std::to_string(s) +
                 "\" hidden=\"1\">" +
                 escaped("'" + quotedName + "'!" +
                             absoluteRange(filterRange(sheets[s].rows, sheets[s].columns)),
                         false) +
                 "</definedName>";
    }
    if (!names.empty())
        xml += "<definedNames>" + names + "</definedNames>";
    return xml + "</workbook>";
}

// When a problem is returned, `out` may already hold the start of the row with no </row>, so the
// caller must not go on using that text.
std::optional<std::string> RowsXml::append(std::string& out, std::size_t row,
                                           std::span<const CellValue> cells, std::size_t columns)
{
    if (row >= MaxSheetRows)
        return "a sheet holds at most " + std::to_string(MaxSheetRows) + " rows";
    char number[24];
    const auto end = std::to_chars(number, number + sizeof number, row + 1).ptr;
    const std::string_view rowText(number, static_cast<std::size_t>(end - number));
    out += "<row r=\""sv;
    out += rowText;
    out += "\">"sv;
    // Cells past `columns` are dropped, and a shorter row just ends early.
    for (std::size_t c = 0; c < cells.size() && c < columns; ++c) {
        // A skipped cell does not shift the ones after it, as each cell written carries its own
        // reference.
        if (std::holds_alternative<std::monostate>(cells[c]))
            continue;
        // Finite numbers are written here; texts, infinities and NaN go on to appendCell.
        if (const double* value = std::get_if<double>(&cells[c]); value && std::isfinite(*value)) {
            out += "<c"sv;
            appendReference(out, c, rowText);
            out += "><v>"sv;
            appendNumber(out, *value);
            out += "</v></c>"sv;
            continue;
        }
        if (auto problem = appendCell(out, row, c, cells[c]))
            return problem;
    }
    out += "</row>"sv;
    return std::nullopt;
}

std::optional<std::string> RowsXml::appendCell(std::string& out, std::size_t row,
                                               std::size_t column, const CellValue& value)
{
    if (const double* number = std::get_if<double>(&value)) {
        // A sheet's numbers are finite; infinity and NaN are kept as the words they print as.
        const std::string word = significantText(*number, 1);
        // The view points into `word`, which lives until the inner call returns. That call gets a
        // text and so goes no deeper.
        return appendCell(out, row, column, CellValue(std::string_view(word)));
    }
    // An empty CellValue would make std::get throw; append has skipped those before calling.
    const std::string_view given = std::get<std::string_view>(value);
    // `safe` stays empty for well-formed text, which is then used without a copy. `text` may view
    // `safe`, so `safe` has to stay in scope to the end.
    const std::string safe = wellFormed(given) ? std::string() : xmlSafeText(given);
    const std::string_view text = safe.empty() ? given : std::string_view(safe);
    // The text is checked as it will be written, after any replacement of bad bytes, and before
    // anything of this cell is appended.
    if (auto problem = cellProblem(row, column, text))
        return problem;
    char number[24];
    const auto end = std::to_chars(number, number + sizeof number, row + 1).ptr;
    const std::string_view rowText(number, static_cast<std::size_t>(end - number));
    out += "<c"sv;
    appendReference(out, column, rowText);
    if (text.empty()) {
        // An empty text is a blank cell, styled as text for what is typed into it.
        out += " s=\""sv;
        out += TextStyle;
        out += "\"/>"sv;
        return std::nullopt;
    }
    out += " s=\""sv;
    out += TextStyle;
    if (needsEscapes(text)) {
        // The number is the item's position in the shared strings, from 0, so each increment must
        // be matched by exactly one <si> appended to m_shared, in the same order.
        out += "\" t=\"s\"><v>" + std::to_string(m_sharedCount++) + "</v></c>";
        const std::string written = withEscapes(text);
        m_shared += edgeSpace(written) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        appendEscaped(m_shared, written, false);
        m_shared += "</t></si>";
        return std::nullopt;
    }
    out += edgeSpace(text) ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                           : "\" t=\"inlineStr\"><is><t>";
    // As element content, tabs and line feeds stay as they are, but a carriage return still
    // becomes a reference.
    appendEscaped(out, text, false);
    out += "</t></is></c>"sv;
    return std::nullopt;
}

// Both counts are the same because equal texts are not merged: each cell that needs escapes adds
// its own item. Nothing is cleared, so the result covers the rows appended up to this call.
std::string RowsXml::sharedStrings() const
{
    const std::string count = std::to_string(m_sharedCount);
    return std::string(Declaration) + "<sst xmlns=\"" + std::string(MainNamespace) + "\" count=\"" +
           count + "\" uniqueCount=\"" + count + "\">" + m_shared + "</sst>";
}

} // namespace instrumentindex::sheetparts

/*
 * Reads one sheet of an .xlsx workbook row by row, without holding the whole sheet in memory.
 * WorkbookReader::open follows the package's relationships to the workbook part, parses the styles
 * and shared strings whole, and only opens the sheet. read then drives SheetParser a block at a
 * time; the parser puts finished rows into the reader's m_rows, from where read hands them out.
 * Styles and strings must be complete before the first block, as cells refer to them by index.
 * Rows and texts change places by swapping to reuse their memory, so a row taken back may still
 * hold old cells.
 */
#include "WorkbookReader.h"

#include "TextFormat.h"
#include "XmlPart.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace instrumentindex {

namespace {

constexpr std::size_t MaxColumns = 16384; // A to XFD
// Rows count from 1, so this is itself the last valid row; columns count from 0, so the last one
// is MaxColumns - 1.
constexpr std::size_t MaxRows = 1048576;
// The most that the rows parsed and not yet read may hold: a block of XML rarely makes a
// tenth of it, but cells far to the right or large shared strings named again and again can
// make much more of a few bytes; then the parse waits until the rows are read.
constexpr std::size_t MaxPendingBytes = std::size_t{4} << 20;
// A row's or a cell's memory kept for the next one up to this much; larger is given back.
constexpr std::size_t KeptCells = 1024;
constexpr std::size_t KeptTextBytes = 4096;

// The workbook's sheets in their order: name and relationship id.
class SheetList final : public XmlPart {
public:
    explicit SheetList(std::string partName)
        : XmlPart(std::move(partName))
    {
    }
    std::vector<std::pair<std::string, std::string>> sheets;
    bool isWorkbook = false; // its root element is a workbook

protected:
    void start(std::string_view element, const char** attributes) override
    {
        // Only the element that starts at depth 0 is the root; the count goes down again in end.
        if (m_depth++ == 0)
            isWorkbook = element == "workbook";
        if (element != "sheet")
            return;
        const char* name = attribute(attributes, "name");
        const char* id = attribute(attributes, "id");
        // Both are needed: the name to choose the sheet by, the id to find its part through the
        // relationships.
        if (!name || !id)
            return fail("a sheet without a name or relationship");
        sheets.emplace_back(name, id);
    }
    void end(std::string_view) override { --m_depth; }

private:
    std::size_t m_depth = 0;
};

// A part's relationships to parts within the package: id to target, and type to target.
class Relationships final : public XmlPart {
public:
    explicit Relationships(std::string partName)
        : XmlPart(std::move(partName))
    {
    }
    // The chosen sheet is looked up here by its id; the styles, the shared strings and the
    // workbook part are found by type in `typed`, which keeps the order of the file and repeated
    // types.
    std::map<std::string, std::string, std::less<>> targets;
    std::vector<std::pair<std::string, std::string>> typed; // type, target

protected:
    void start(std::string_view element, const char** attributes) override
    {
        if (element != "Relationship")
            return;
        const char* mode = attribute(attributes, "TargetMode");
        if (mode && std::string_view(mode) == "External")
            return; // a file or address outside the workbook
        const char* id = attribute(attributes, "Id");
        const char* target = attribute(attributes, "Target");
        const char* type = attribute(attributes, "Type");
        // emplace keeps the first target when an id is repeated.
        if (id && target)
            targets.emplace(id, target);
        if (type && target)
            typed.emplace_back(type, target);
    }
    void end(std::string_view) override {}
};

// A number format's code shows a date or time: d, m, y, h or s outside quotes, brackets and
// escapes.
bool isDateCode(std::string_view code)
{
    // At most one of the two is set, and then only its own closing character counts. "yyyy-mm-dd"
    // is a date at its first letter; "[Red]0.00" is none, as the d is within brackets; "[h]:mm" is
    // one by its m.
    bool quoted = false, bracket = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (bracket) {
            bracket = c != ']';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[') {
            bracket = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            // So the d in "0\d" makes no date. After an escape at the very end, i passes the size
            // and the loop ends.
            ++i; // the next character stands for itself
        } else if (std::string_view("dmyhsDMYHS").find(c) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// Built-in formats are known by their id alone, without a numFmt element that gives a code, so
// they are told by range.
bool isBuiltInDate(unsigned id)
{
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

// Reads a whole attribute or value as an unsigned number. Null, empty text, a sign, a blank,
// anything after the digits ("12 ") or an overflow gives nothing, so callers need no checks of
// their own.
std::optional<unsigned> number(const char* text)
{
    if (!text)
        return std::nullopt;
    unsigned value = 0;
    const std::string_view view(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size())
        return std::nullopt;
    return value;
}

// Which cell styles are dates.
class Styles final : public XmlPart {
public:
    explicit Styles(std::string partName)
        : XmlPart(std::move(partName))
    {
    }
    // By position in cellXfs, which is the number a cell's s attribute gives.
    std::vector<bool> dateStyles;

protected:
    // The numFmt elements must come before the cellXfs that use them, since each xf is judged as
    // it starts.
    void start(std::string_view element, const char** attributes) override
    {
        if (element == "numFmt") {
            const std::optional<unsigned> id = number(attribute(attributes, "numFmtId"));
            const char* code = attribute(attributes, "formatCode");
            if (id && code)
                m_dateFormats[*id] = isDateCode(code);
        } else if (element == "cellXfs") {
            // xf elements also stand in other lists, such as cellStyleXfs; counting those would
            // shift the positions that cells refer to.
            m_inCellFormats = true;
        } else if (element == "xf" && m_inCellFormats) {
            const unsigned id = number(attribute(attributes, "numFmtId")).value_or(0);
            // A code given in the file goes before the built-in meaning of the same id. Each xf
            // adds one entry, date or not, to keep the positions right; a missing numFmtId counts
            // as 0.
            const auto custom = m_dateFormats.find(id);
            dateStyles.push_back(custom != m_dateFormats.end() ? custom->second
                                                               : isBuiltInDate(id));
        }
    }
    void end(std::string_view element) override
    {
        if (element == "cellXfs")
            m_inCellFormats = false;
    }

private:
    std::map<unsigned, bool> m_dateFormats;
    bool m_inCellFormats = false;
};

// Decodes the _xHHHH_ escapes of a string item's text from `from` on, in place: the UTF-16
// code unit HHHH, as spreadsheets write characters XML cannot hold (control characters), and
// _x005F_ for an underscore that would otherwise start one. A surrogate pair is two escapes;
// a lone surrogate becomes U+FFFD. The text only shrinks: an escape is 7 bytes, its
// character at most 3 (4 for a pair of 14).
void decodeEscapes(std::string& text, std::size_t from)
{
    // The code unit of the escape that starts at i, or -1 when there is no complete one. The
    // length is tested first, so i may be at the end of the text, as it can be when a low
    // surrogate is looked for.
    const auto unitAt = [&](std::size_t i) -> int {
        if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_')
            return -1;
        int unit = 0;
        for (std::size_t k = i + 2; k < i + 6; ++k) {
            const char c = text[k];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return -1;
            unit = unit * 16 + digit;
        }
        return unit;
    };
    // Most of the work is saved here for a text without "_x", which is left untouched.
    std::size_t in = text.find("_x", from);
    if (in == std::string::npos)
        return;
    // Reading and writing share the string: `out` never passes `in`, so no unread byte is
    // overwritten. In "a_x000D_b" the escape at 1 becomes one byte, `in` goes to 8, and the b
    // lands at 2.
    std::size_t out = in;
    while (in < text.size()) {
        int unit = text[in] == '_' ? unitAt(in) : -1;
        if (unit < 0) {
            // An underscore that starts no escape is copied like any other byte. What was written
            // is not read again: "_x005F_x000D_" gives the literal text "_x000D_".
            text[out++] = text[in++];
            continue;
        }
        in += 7;
        char32_t code = static_cast<char32_t>(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const int low = unitAt(in);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D and DE00 make 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + static_cast<char32_t>(low - 0xDC00);
                in += 7;
            } else {
                // Only the high half's own 7 bytes are used up; an escape after it is decoded by
                // itself in the next round.
                code = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            code = 0xFFFD;
        }
        // Written as UTF-8 in one to four bytes. Surrogates were paired or replaced above, so none
        // is encoded here.
        if (code < 0x80) {
            text[out++] = static_cast<char>(code);
        } else if (code < 0x800) {
            text[out++] = static_cast<char>(0xC0 | (code >> 6));
            text[out++] = static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text[out++] = static_cast<char>(0xE0 | (code >> 12));
            text[out++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text[out++] = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text[out++] = static_cast<char>(0xF0 | (code >> 18));
            text[out++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text[out++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text[out++] = static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    text.resize(out);
}

// Collects the text of <t> elements within a string item, leaving out phonetic runs, with
// their escapes decoded.
class StringText {
public:
    void start(std::string_view element, const std::string& text)
    {
        // While a phonetic run is open, its <t> elements do not start text, so the reading aid
        // does not mix with the string.
        if (element == "rPh") {
            m_phonetic = true;
        } else if (element == "t" && !m_phonetic) {
            m_inText = true;
            // An item can hold several runs in one string. Decoding starts at this run, as an
            // earlier one may have yielded a literal "_x000D_" that must not be decoded again.
            m_textStart = text.size();
        }
    }
    void end(std::string_view element, std::string& text)
    {
        if (element == "rPh") {
            m_phonetic = false;
        } else if (element == "t" && m_inText) {
            m_inText = false;
            decodeEscapes(text, m_textStart); // each run on its own, as it was escaped
        }
    }
    // False when the text grows over the limit.
    bool add(std::string_view data, std::string& text, std::size_t limit) const
    {
        // Text outside <t>, such as the blanks between elements, is no part of the string and
        // cannot break the limit.
        if (!m_inText)
            return true;
        // Counted before the escapes are decoded, which only makes the text shorter.
        if (text.size() + data.size() > limit)
            return false;
        // The text may come in pieces that split an escape, so decoding waits for the element's
        // end.
        text.append(data);
        return true;
    }
    void reset() { m_phonetic = m_inText = false; }

private:
    bool m_phonetic = false;
    bool m_inText = false;
    std::size_t m_textStart = 0;
};

std::string overLimit(std::size_t limit)
{
    return "a string of more than " + std::to_string(limit) + " bytes";
}

// Fills the caller's list with the shared strings. A cell names a string by its position, so each
// item adds exactly one, even when it is empty.
class SharedStrings final : public XmlPart {
public:
    SharedStrings(std::string partName, std::vector<std::string>& strings,
                  const WorkbookLimits& limits)
        : XmlPart(std::move(partName))
        , m_strings(strings)
        , m_limits(limits)
    {
    }

protected:
    void start(std::string_view element, const char**) override
    {
        if (element == "si") {
            m_inItem = true;
            // Rich text has several <t> elements in an item; they all go into this one string, so
            // it is cleared only here.
            m_current.clear();
            m_text.reset();
        } else if (m_inItem) {
            m_text.start(element, m_current);
        }
    }
    void end(std::string_view element) override
    {
        if (element == "si") {
            m_inItem = false;
            m_total += m_current.size();
            // Tested as each item ends, with its text decoded. The string being read is bounded by
            // maxStringBytes meanwhile, so the memory stays bounded between two tests.
            if (m_total > m_limits.maxSharedStringBytes)
                return fail("its strings exceed " + sizeText(m_limits.maxSharedStringBytes) +
                            " in all");
            m_strings.push_back(std::move(m_current));
            // A moved-from string has no specified content; this gives the next item an empty one.
            m_current = {};
        } else if (m_inItem) {
            m_text.end(element, m_current);
        }
    }
    void text(std::string_view data) override
    {
        if (m_inItem && !m_text.add(data, m_current, m_limits.maxStringBytes))
            fail("string " + std::to_string(m_strings.size()) + " is " +
                 overLimit(m_limits.maxStringBytes));
    }

private:
    // Both references are to members of the reader in open, so the strings need no copy
    // afterwards; the reader must outlive the parse.
    std::vector<std::string>& m_strings;
    const WorkbookLimits& m_limits;
    StringText m_text;
    bool m_inItem = false;
    std::string m_current;
    std::size_t m_total = 0;
};

// "F12" → column 5, row 12; nothing for another text.
std::optional<std::pair<std::size_t, std::size_t>> parseReference(std::string_view reference)
{
    // The letters are digits 1 to 26 in base 26: "AB3" gives 1 * 26 + 2 = 28, so column 27 counted
    // from 0. A fourth letter is left to from_chars, which refuses it, as it does a lower-case
    // letter or "$".
    std::size_t column = 0, i = 0;
    while (i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z' && i < 3)
        column = column * 26 + static_cast<std::size_t>(reference[i++] - 'A' + 1);
    std::size_t row = 0;
    const auto [end, error] =
        std::from_chars(reference.data() + i, reference.data() + reference.size(), row);
    if (column == 0 || column > MaxColumns || error != std::errc() ||
        end != reference.data() + reference.size() || row == 0 || row > MaxRows)
        return std::nullopt;
    // The column counts from 0, to index the cells; the row keeps its number in the sheet.
    return std::make_pair(column - 1, row);
}

// Any other text counts as false.
bool parseBool(std::string_view text)
{
    return text == "1" || text == "true";
}

} // namespace

// The cells of the sheet, built in place in rows whose memory is used again: each row that
// holds a value is handed to the reader's rows as it ends.
class WorkbookReader::SheetParser final : public XmlPart {
public:
    SheetParser(std::string partName, WorkbookReader& reader)
        : XmlPart(std::move(partName))
        , m_reader(reader)
    {
    }

protected:
    void start(std::string_view element, const char** attributes) override
    {
        if (element == "c") {
            startCell(attributes);
        } else if (element == "v") {
            m_inValue = true;
        } else if (element == "row") {
            startRow(attributes);
        } else if (element == "f") {
            // Only the presence of a formula is noted. Its text is dropped, since neither
            // m_inValue nor m_inInline is set for it.
            m_formula = true;
        } else if (element == "is") {
            m_inInline = true;
            m_inlineText.reset();
        } else if (m_inInline) {
            // Within <is> the elements are those of a shared string's item, so StringText serves
            // both.
            m_inlineText.start(element, m_value);
        }
    }
    void end(std::string_view element) override
    {
        if (element == "v") {
            m_inValue = false;
        } else if (element == "c") {
            endCell();
        } else if (element == "row") {
            endRow();
        } else if (element == "is") {
            m_inInline = false;
        } else if (m_inInline) {
            m_inlineText.end(element, m_value);
        }
    }
    void text(std::string_view data) override
    {
        // The limit is tested before appending, so an overlong value is refused without first
        // being stored.
        const std::size_t limit = m_reader.m_limits.maxStringBytes;
        bool fits = true;
        if (m_inValue) {
            fits = m_value.size() + data.size() <= limit;
            if (fits)
                m_value.append(data);
        } else if (m_inInline) {
            fits = m_inlineText.add(data, m_value, limit);
        }
        if (!fits)
            fail("cell " + cellReference(m_column, m_rowNumber) + " holds " + overLimit(limit));
    }

private:
    // A cell's type as its t attribute names it.
    enum class Stored { Number, Shared, Inline, FormulaString, Boolean, Error, Date, Unknown };

    static Stored storedType(std::string_view t)
    {
        static constexpr std::pair<std::string_view, Stored> Names[] = {
            {"n", Stored::Number},
            {"s", Stored::Shared},
            {"inlineStr", Stored::Inline},
            {"str", Stored::FormulaString},
            {"b", Stored::Boolean},
            {"e", Stored::Error},
            {"d", Stored::Date}};
        for (const auto& [name, stored] : Names)
            if (name == t)
                return stored;
        // Not a failure yet: endCell reports it only when the cell holds a value.
        return Stored::Unknown;
    }

    void startRow(const char** attributes)
    {
        // A row without a number follows the one before it.
        std::size_t rowNumber = m_rowNumber + 1;
        if (const char* r = attribute(attributes, "r")) {
            const std::optional<unsigned> given = number(r);
            // Row numbers must rise: after row 5, another 5 or a 3 is refused, while an 8 is taken
            // and rows 6 and 7 are simply not handed out.
            if (!given || *given <= m_rowNumber || *given > MaxRows)
                return fail("row \"" + excerpt(r) + "\" out of order or out of range");
            rowNumber = *given;
        }
        m_rowNumber = rowNumber;
        m_row.number = rowNumber;
        // The cells of an earlier row stay in m_row for their memory; from here on they count as
        // not placed until cellAt resets them.
        m_cells = 0;
        m_column = 0;
    }

    void endRow()
    {
        // Drops the cells an earlier, longer row left behind; without this they would be handed
        // out as part of this one.
        m_row.cells.resize(m_cells);
        const bool holdsValue =
            std::any_of(m_row.cells.begin(), m_row.cells.end(),
                        [](const Cell& c) { return c.type != Cell::Type::Empty; });
        // A row of empty cells, with or without formulas, is not handed out.
        if (!holdsValue)
            return; // its memory serves the next row
        // The cells count as well as their texts: one value in column XFD makes a row of 16384
        // cells.
        std::size_t bytes = m_row.cells.size() * sizeof(Cell);
        for (const Cell& cell : m_row.cells)
            bytes += cell.text.size();
        std::vector<SheetRow>& rows = m_reader.m_rows;
        // m_rowCount counts the rows in use, and those after it are spare. The list grows only
        // when none is left, to the largest number that ever waited.
        if (m_reader.m_rowCount == rows.size())
            rows.emplace_back();
        // The finished row goes to the reader, and m_row takes a spare one with whatever cells it
        // last held.
        std::swap(rows[m_reader.m_rowCount++], m_row);
        m_cells = 0; // a row handed back holds any number of cells
        if (m_row.cells.capacity() > KeptCells)
            m_row.cells = {};
        m_reader.m_pendingBytes += bytes;
        // The row that crosses the limit is already queued, so nothing is lost. The parse goes on
        // at the next parseBlock, after read has handed out these rows.
        if (m_reader.m_pendingBytes > MaxPendingBytes)
            suspend();
    }

    // The cell in this column; those not placed yet up to it, empty.
    Cell& cellAt(std::size_t column)
    {
        std::vector<Cell>& cells = m_row.cells;
        // With 2 cells placed, column 5 resets or adds cells 2 to 5. A column already placed skips
        // the loop, so a second cell with the same reference overwrites the first.
        for (; m_cells <= column; ++m_cells) {
            if (m_cells == cells.size()) {
                cells.emplace_back();
            } else {
                Cell& cell = cells[m_cells];
                cell.type = Cell::Type::Empty;
                if (cell.text.capacity() > KeptTextBytes)
                    cell.text = {};
                // clear keeps the memory for the next text, up to KeptTextBytes.
                cell.text.clear();
                cell.formula = false;
            }
        }
        return cells[column];
    }

    void startCell(const char** attributes)
    {
        // After the swap in endCell, this holds the old text of a reused cell.
        m_value.clear();
        m_formula = false;
        const char* reference = nullptr;
        const char* type = nullptr;
        const char* style = nullptr;
        // One pass over the attributes for the three a cell has.
        for (const char** a = attributes; *a; a += 2) {
            const std::string_view name = attributeName(a[0]);
            if (name == "r")
                reference = a[1];
            else if (name == "t")
                type = a[1];
            else if (name == "s")
                style = a[1];
        }
        // Where the last cell left off, for a cell that gives no reference.
        std::size_t column = m_column;
        if (reference) {
            const auto place = parseReference(reference);
            // The reference repeats the row number, and the two must agree: "F12" is refused in
            // row 13.
            if (!place || place->second != m_rowNumber)
                return fail("cell reference \"" + excerpt(reference) +
                            "\" out of place in row " + std::to_string(m_rowNumber));
            column = place->first;
        }
        // parseReference has already bounded a named column; this catches a cell without a
        // reference after XFD.
        if (column >= MaxColumns)
            return fail("a cell beyond column XFD in row " + std::to_string(m_rowNumber));
        m_column = column;
        // A cell without a type is a number.
        m_type = type ? storedType(type) : Stored::Number;
        if (m_type == Stored::Unknown)
            m_unknownType = type;
        // A missing or unreadable style, or one beyond the list, means no date; so does a workbook
        // without styles.
        const std::optional<unsigned> styleIndex = number(style);
        m_dateStyle = styleIndex && *styleIndex < m_reader.m_dateStyles.size() &&
                      m_reader.m_dateStyles[*styleIndex];
    }

    void endCell()
    {
        Cell::Type type = Cell::Type::Empty;
        // No value makes the cell empty, whatever its type says, even an unknown one. Inline text
        // is the exception: it stays text when it is empty.
        if (m_value.empty() && m_type != Stored::Inline) {
            type = Cell::Type::Empty;
        } else {
            switch (m_type) {
            case Stored::Shared: {
                const std::vector<std::string>& strings = m_reader.m_sharedStrings;
                const std::optional<unsigned> index = number(m_value.c_str());
                // Without a shared strings part the list is empty, so each index fails here, with
                // the cell named in the message.
                if (!index || *index >= strings.size())
                    return fail("cell " + cellReference(m_column, m_rowNumber) +
                                " names shared string " + m_value + " of " +
                                std::to_string(strings.size()));
                // A copy, since other cells may name the same string.
                m_value = strings[*index];
                type = Cell::Type::Text;
                break;
            }
            case Stored::Inline:
            case Stored::FormulaString:
                type = Cell::Type::Text;
                break;
            case Stored::Boolean:
                type = Cell::Type::Boolean;
                m_value = parseBool(m_value) ? "TRUE" : "FALSE";
                break;
            case Stored::Error:
                type = Cell::Type::Error;
                break;
            case Stored::Date:
                type = Cell::Type::Date;
                break;
            case Stored::Number:
                // Dates are stored as plain numbers; only the style tells them apart.
                type = m_dateStyle ? Cell::Type::Date : Cell::Type::Number;
                break;
            case Stored::Unknown:
                return fail("cell " + cellReference(m_column, m_rowNumber) +
                            " has the unknown type \"" + excerpt(m_unknownType) + "\"");
            }
        }
        // The cell is placed only now, when its type and text are settled; columns skipped before
        // it become empty cells.
        Cell& cell = cellAt(m_column);
        cell.type = type;
        cell.formula = m_formula;
        cell.text.swap(m_value); // the value's memory goes on to the next cell
        m_formula = false;
        // The next cell goes here if it gives no reference.
        ++m_column;
    }

    WorkbookReader& m_reader;
    std::size_t m_rowNumber = 0;
    std::size_t m_column = 0;
    SheetRow m_row;          // the row being read
    // Not the same as m_row.cells.size(), which also counts cells left from an earlier row.
    std::size_t m_cells = 0; // of m_row's cells, those placed so far
    Stored m_type = Stored::Number;
    std::string m_unknownType;
    bool m_formula = false;
    bool m_dateStyle = false;
    bool m_inValue = false;
    bool m_inInline = false;
    StringText m_inlineText;
    std::string m_value;
};

std::string cellKind(const Cell& cell)
{
    switch (cell.type) {
    case Cell::Type::Empty:
        // An empty cell with a formula is named apart, as the sheet may show a result there that
        // the file does not hold.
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
        // The error's own text is quoted through excerpt.
        return "an error (" + excerpt(cell.text) + ")";
    }
    return {};
}

std::string cellReference(std::size_t column, std::size_t row)
{
    std::string letters;
    // The reverse of parseReference. There is no digit zero, hence the - 1: column 27 gives c =
    // 28, then "B" from 27 % 26 = 1, then c = 1 and "A", so "AB".
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

std::string notANumberText(std::string_view sheet, std::size_t column, std::size_t row,
                           const Cell& cell)
{
    // Column 5 and row 12 are reported as cell F12, the way the spreadsheet shows them.
    return "sheet " + excerpt(sheet) + ", cell " + cellReference(column, row) + ": " +
           cellKind(cell) + ", not a number";
}

namespace {

// Parses a whole part, if the workbook has it; false with `error` on a failure.
bool parseOptional(Container& container, XmlPart& part, std::string_view name, std::string& error)
{
    // A missing part is no failure: `part` stays as constructed, and the caller sees from its
    // contents that nothing was read.
    if (!container.has(name))
        return true;
    auto opened = container.open(name);
    if (auto* problem = std::get_if<std::string>(&opened)) {
        error = *problem;
        return false;
    }
    if (!part.parseAll(*std::get<std::unique_ptr<EntryStream>>(opened))) {
        error = part.error();
        return false;
    }
    return true;
}

// A relationship's target as a part name: absolute from the package's root ("/xl/sheet.xml"),
// or relative to the folder of the part that names it ("worksheets/sheet1.xml" from xl/,
// "../sheet.xml").
std::string resolvePart(std::string_view folder, std::string_view target)
{
    // From "xl/" the target "../sheet.xml" gives xl, drops it at "..", and ends as "sheet.xml".
    std::vector<std::string_view> segments;
    const auto addSegments = [&](std::string_view path) {
        while (!path.empty()) {
            const std::size_t slash = path.find('/');
            const std::string_view segment = path.substr(0, slash);
            if (segment == "..") {
                // A ".." at the root is ignored, so the name never begins above the package.
                if (!segments.empty())
                    segments.pop_back();
            } else if (!segment.empty() && segment != ".") {
                segments.push_back(segment);
            }
            path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        }
    };
    // An absolute target starts from the root, so the folder is left out.
    if (target.empty() || target.front() != '/')
        addSegments(folder);
    addSegments(target);
    std::string name;
    for (const std::string_view segment : segments)
        name.append(name.empty() ? "" : "/").append(segment);
    return name;
}

// "xl/" for "xl/workbook.xml"; "" for a part at the root.
std::string_view folderOf(std::string_view part)
{
    // The slash stays on, so that a file name can be appended directly.
    const std::size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
}

// Where a part's relationships are: xl/_rels/workbook.xml.rels for xl/workbook.xml.
std::string relationshipsOf(std::string_view part)
{
    const std::string_view folder = folderOf(part);
    return std::string(folder) + "_rels/" + std::string(part.substr(folder.size())) + ".rels";
}

// The workbook's main part, as the package's relationships name it (the officeDocument
// relationship, in the transitional or the strict form); xl/workbook.xml, where most
// spreadsheets put it, when they do not.
bool findWorkbookPart(Container& container, std::string& part, std::string& error)
{
    // Set first, so that it holds when the package has no relationships part or no relationship of
    // this type.
    part = "xl/workbook.xml";
    Relationships package("_rels/.rels");
    if (!parseOptional(container, package, "_rels/.rels", error))
        return false;
    for (const auto& [type, target] : package.typed) {
        const std::string_view suffix = "/officeDocument";
        // The two forms differ in what comes before the suffix. The first match is taken, and its
        // target is resolved from the root, where the package's relationships apply.
        if (type.size() > suffix.size() && type.ends_with(suffix)) {
            part = resolvePart({}, target);
            break;
        }
    }
    return true;
}

} // namespace

// Gives a reader ready for read, or a message that says why there is none. Of the sheet itself
// nothing is parsed yet, so a fault in its rows shows only in read.
std::variant<std::unique_ptr<WorkbookReader>, std::string>
WorkbookReader::open(std::unique_ptr<Container> container, std::string_view sheet,
                     const WorkbookLimits& limits)
{
    std::unique_ptr<WorkbookReader> reader(new WorkbookReader);
    // Copied before SharedStrings below takes a reference to the reader's own limits.
    reader->m_limits = limits;
    std::string error;
    std::string workbookPart;
    if (!findWorkbookPart(*container, workbookPart, error))
        return error;
    if (!container->has(workbookPart))
        return "a zip file, but not an .xlsx workbook (it has no " + workbookPart + ")";
    SheetList sheets(workbookPart);
    Relationships relationships(relationshipsOf(workbookPart));
    // Missing relationships do not fail here but further down, when the sheet's id has no target.
    if (!parseOptional(*container, sheets, workbookPart, error) ||
        !parseOptional(*container, relationships, relationships.partName(), error))
        return error;
    // Other office documents are zip packages with an officeDocument relationship too; the root
    // element tells them apart.
    if (!sheets.isWorkbook)
        return "a zip file, but not an .xlsx workbook (its main part " + workbookPart +
               " is no workbook)";
    if (sheets.sheets.empty())
        return std::string("the workbook has no sheet");
    for (const auto& s : sheets.sheets)
        reader->m_sheetNames.push_back(s.first);
    // An empty name takes the first sheet; any other must match exactly, upper and lower case
    // included.
    const auto chosen =
        std::find_if(sheets.sheets.begin(), sheets.sheets.end(),
                     [&](const auto& s) { return sheet.empty() || s.first == sheet; });
    if (chosen == sheets.sheets.end()) {
        std::string names;
        for (const auto& s : sheets.sheets)
            names += (names.empty() ? "\"" : ", \"") + excerpt(s.first) + "\"";
        return "the workbook has no sheet \"" + excerpt(sheet) + "\" (its sheets: " + names +
               ")";
    }
    const auto target = relationships.targets.find(chosen->second);
    // Also the case when the relationship is external, as Relationships leaves those out.
    if (target == relationships.targets.end())
        return "sheet " + excerpt(chosen->first) + ": no part is given for it";
    reader->m_sheetName = chosen->first;

    // The styles and the shared strings by their relationships, where most spreadsheets put
    // them when not given.
    const std::string_view folder = folderOf(workbookPart);
    std::string stylesPart = std::string(folder) + "styles.xml";
    std::string stringsPart = std::string(folder) + "sharedStrings.xml";
    for (const auto& [type, partTarget] : relationships.typed) {
        // Matched by the end of the type, as for the workbook part. If a type is repeated, the
        // last one counts.
        if (type.ends_with("/styles"))
            stylesPart = resolvePart(folder, partTarget);
        else if (type.ends_with("/sharedStrings"))
            stringsPart = resolvePart(folder, partTarget);
    }
    Styles styles(stylesPart);
    // Fills the reader's own list directly, whereas the date styles are moved over after the
    // parse.
    SharedStrings strings(stringsPart, reader->m_sharedStrings, reader->m_limits);
    if (!parseOptional(*container, styles, stylesPart, error) ||
        !parseOptional(*container, strings, stringsPart, error))
        return error;
    reader->m_dateStyles = std::move(styles.dateStyles);

    const std::string sheetPart = resolvePart(folder, target->second);
    // Unlike the parts above, the sheet is not optional: if it cannot be opened, that is the error
    // returned.
    auto opened = container->open(sheetPart);
    if (auto* problem = std::get_if<std::string>(&opened))
        return *problem;
    reader->m_sheet = std::move(std::get<std::unique_ptr<EntryStream>>(opened));
    // The parser keeps a reference to the reader. The reader is on the heap, so the reference
    // holds when the unique_ptr is returned.
    reader->m_parser = std::make_unique<SheetParser>(sheetPart, *reader);
    // The container was needed up to here; from now on it lives as long as the reader, whose sheet
    // stream came from it.
    reader->m_container = std::move(container);
    return reader;
}

// Defined here because destroying m_parser needs SheetParser complete, which it is only in this
// file.
WorkbookReader::~WorkbookReader() = default;

bool WorkbookReader::read(SheetRow& row)
{
    // A block at a time (or as much of it as MaxPendingBytes allows): the rows it completes are
    // read before the parse goes on.
    while (m_nextRow == m_rowCount && !m_end) {
        // Only the counts go back to zero; the rows stay in m_rows so that the parser can reuse
        // their memory. A block may complete no row, and then the loop parses another.
        m_nextRow = m_rowCount = 0;
        m_pendingBytes = 0;
        if (!m_parser->parseBlock(*m_sheet)) {
            // Rows completed before the failure are still handed out, as m_end only stops further
            // parsing.
            m_error = m_parser->error();
            m_end = true;
        } else if (m_parser->finished()) {
            m_end = true;
        }
    }
    // False both at the end of the sheet and after a failure; m_error tells which.
    if (m_nextRow == m_rowCount)
        return false;
    // What the caller gives back may hold any number of cells; SheetParser resets them when it
    // takes the row again.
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

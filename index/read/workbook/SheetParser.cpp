#include "MessageText.h"
#include "WorkbookParts.h"
#include "WorkbookReader.h"
#include "XmlPart.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

// The handler of a workbook's sheet part: its cells, pushed through expat a block at a time,
// become the reader's rows.
namespace instrumentindex {

namespace {

constexpr std::size_t MaxColumns = 16384; // A to XFD
constexpr std::size_t MaxRows = 1048576;
// The most that the rows parsed and not yet read may hold: a block of XML rarely makes a
// tenth of it, but cells far to the right or large shared strings named again and again can
// make much more of a few bytes; then the parse waits until the rows are read.
constexpr std::size_t MaxPendingBytes = std::size_t{4} << 20;
// A row's or a cell's memory kept for the next one up to this much; larger is given back.
constexpr std::size_t KeptCells = 1024;
constexpr std::size_t KeptTextBytes = 4096;

// "F12" → column 5, row 12; nothing for another text.
std::optional<std::pair<std::size_t, std::size_t>> parseReference(std::string_view reference)
{
    std::size_t column = 0, i = 0;
    while (i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z' && i < 3)
        column = column * 26 + static_cast<std::size_t>(reference[i++] - 'A' + 1);
    std::size_t row = 0;
    const auto [end, error] =
        std::from_chars(reference.data() + i, reference.data() + reference.size(), row);
    if (column == 0 || column > MaxColumns || error != std::errc() ||
        end != reference.data() + reference.size() || row == 0 || row > MaxRows)
        return std::nullopt;
    return std::make_pair(column - 1, row);
}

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
            m_formula = true;
        } else if (element == "is") {
            m_inInline = true;
            m_inlineText.reset();
        } else if (m_inInline) {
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
        return Stored::Unknown;
    }

    void startRow(const char** attributes)
    {
        std::size_t rowNumber = m_rowNumber + 1;
        if (const char* r = attribute(attributes, "r")) {
            const std::optional<unsigned> given = unsignedNumber(r);
            if (!given || *given <= m_rowNumber || *given > MaxRows)
                return fail("row \"" + excerpt(r) + "\" out of order or out of range");
            rowNumber = *given;
        }
        m_rowNumber = rowNumber;
        m_row.number = rowNumber;
        m_cells = 0;
        m_column = 0;
    }

    void endRow()
    {
        m_row.cells.resize(m_cells);
        const bool holdsValue =
            std::any_of(m_row.cells.begin(), m_row.cells.end(),
                        [](const Cell& c) { return c.type != Cell::Type::Empty; });
        if (!holdsValue)
            return; // its memory serves the next row
        std::size_t bytes = m_row.cells.size() * sizeof(Cell);
        for (const Cell& cell : m_row.cells)
            bytes += cell.text.size();
        std::vector<SheetRow>& rows = m_reader.m_rows;
        if (m_reader.m_rowCount == rows.size())
            rows.emplace_back();
        std::swap(rows[m_reader.m_rowCount++], m_row);
        m_cells = 0; // a row handed back holds any number of cells
        if (m_row.cells.capacity() > KeptCells)
            m_row.cells = {};
        m_reader.m_pendingBytes += bytes;
        if (m_reader.m_pendingBytes > MaxPendingBytes)
            suspend();
    }

    // The cell in this column; those not placed yet up to it, empty.
    Cell& cellAt(std::size_t column)
    {
        std::vector<Cell>& cells = m_row.cells;
        for (; m_cells <= column; ++m_cells) {
            if (m_cells == cells.size()) {
                cells.emplace_back();
            } else {
                Cell& cell = cells[m_cells];
                cell.type = Cell::Type::Empty;
                if (cell.text.capacity() > KeptTextBytes)
                    cell.text = {};
                cell.text.clear();
                cell.formula = false;
            }
        }
        return cells[column];
    }

    void startCell(const char** attributes)
    {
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
        std::size_t column = m_column;
        if (reference) {
            const auto place = parseReference(reference);
            if (!place || place->second != m_rowNumber)
                return fail("cell reference \"" + excerpt(reference) + "\" out of place in row " +
                            std::to_string(m_rowNumber));
            column = place->first;
        }
        if (column >= MaxColumns)
            return fail("a cell beyond column XFD in row " + std::to_string(m_rowNumber));
        m_column = column;
        m_type = type ? storedType(type) : Stored::Number;
        if (m_type == Stored::Unknown)
            m_unknownType = type;
        const std::optional<unsigned> styleIndex = unsignedNumber(style);
        m_dateStyle = styleIndex && *styleIndex < m_reader.m_dateStyles.size() &&
                      m_reader.m_dateStyles[*styleIndex];
    }

    void endCell()
    {
        Cell::Type type = Cell::Type::Empty;
        if (m_value.empty() && m_type != Stored::Inline) {
            type = Cell::Type::Empty;
        } else {
            switch (m_type) {
            case Stored::Shared: {
                const StringTable& strings = m_reader.m_sharedStrings;
                const std::optional<unsigned> index = unsignedNumber(m_value.c_str());
                if (!index || *index >= strings.size())
                    return fail("cell " + cellReference(m_column, m_rowNumber) +
                                " names shared string " + m_value + " of " +
                                std::to_string(strings.size()));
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
                type = m_dateStyle ? Cell::Type::Date : Cell::Type::Number;
                break;
            case Stored::Unknown:
                return fail("cell " + cellReference(m_column, m_rowNumber) +
                            " has the unknown type \"" + excerpt(m_unknownType) + "\"");
            }
        }
        Cell& cell = cellAt(m_column);
        cell.type = type;
        cell.formula = m_formula;
        cell.text.swap(m_value); // the value's memory goes on to the next cell
        m_formula = false;
        ++m_column;
    }

    WorkbookReader& m_reader;
    std::size_t m_rowNumber = 0;
    std::size_t m_column = 0;
    SheetRow m_row;          // the row being read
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

std::unique_ptr<XmlPart> WorkbookReader::makeSheetParser(std::string partName)
{
    return std::make_unique<SheetParser>(std::move(partName), *this);
}

} // namespace instrumentindex

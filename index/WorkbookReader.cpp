#include "WorkbookReader.h"

#include "XmlPart.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace instrumentindex {

namespace {

constexpr std::size_t MaxColumns = 16384; // A to XFD
constexpr std::size_t MaxRows = 1048576;

// The workbook's sheets in their order: name and relationship id.
class SheetList final : public XmlPart {
public:
    SheetList()
        : XmlPart("xl/workbook.xml")
    {
    }
    std::vector<std::pair<std::string, std::string>> sheets;

protected:
    void start(std::string_view element, const char** attributes) override
    {
        if (element != "sheet")
            return;
        const char* name = attribute(attributes, "name");
        const char* id = attribute(attributes, "id");
        if (!name || !id)
            return fail("a sheet without a name or relationship");
        sheets.emplace_back(name, id);
    }
    void end(std::string_view) override {}
};

// The workbook's relationships: id to part.
class Relationships final : public XmlPart {
public:
    Relationships()
        : XmlPart("xl/_rels/workbook.xml.rels")
    {
    }
    std::map<std::string, std::string, std::less<>> targets;

protected:
    void start(std::string_view element, const char** attributes) override
    {
        if (element != "Relationship")
            return;
        const char* id = attribute(attributes, "Id");
        const char* target = attribute(attributes, "Target");
        if (id && target)
            targets.emplace(id, target);
    }
    void end(std::string_view) override {}
};

// A number format's code shows a date or time: d, m, y, h or s outside quotes, brackets and
// escapes.
bool isDateCode(std::string_view code)
{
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
            ++i; // the next character stands for itself
        } else if (std::string_view("dmyhsDMYHS").find(c) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

bool isBuiltInDate(unsigned id)
{
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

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
    Styles()
        : XmlPart("xl/styles.xml")
    {
    }
    std::vector<bool> dateStyles;

protected:
    void start(std::string_view element, const char** attributes) override
    {
        if (element == "numFmt") {
            const std::optional<unsigned> id = number(attribute(attributes, "numFmtId"));
            const char* code = attribute(attributes, "formatCode");
            if (id && code)
                m_dateFormats[*id] = isDateCode(code);
        } else if (element == "cellXfs") {
            m_inCellFormats = true;
        } else if (element == "xf" && m_inCellFormats) {
            const unsigned id = number(attribute(attributes, "numFmtId")).value_or(0);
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

// Collects the text of <t> elements within a string item, leaving out phonetic runs.
class StringText {
public:
    void start(std::string_view element)
    {
        if (element == "rPh")
            m_phonetic = true;
        else if (element == "t" && !m_phonetic)
            m_inText = true;
    }
    void end(std::string_view element)
    {
        if (element == "rPh")
            m_phonetic = false;
        else if (element == "t")
            m_inText = false;
    }
    // False when the text grows over the limit.
    bool add(std::string_view data, std::string& text, std::size_t limit) const
    {
        if (!m_inText)
            return true;
        if (text.size() + data.size() > limit)
            return false;
        text.append(data);
        return true;
    }

private:
    bool m_phonetic = false;
    bool m_inText = false;
};

std::string overLimit(std::size_t limit)
{
    return "a string of more than " + std::to_string(limit) + " bytes";
}

class SharedStrings final : public XmlPart {
public:
    SharedStrings(std::vector<std::string>& strings, const WorkbookLimits& limits)
        : XmlPart("xl/sharedStrings.xml")
        , m_strings(strings)
        , m_limits(limits)
    {
    }

protected:
    void start(std::string_view element, const char**) override
    {
        if (element == "si") {
            m_inItem = true;
            m_current.clear();
        } else if (m_inItem) {
            m_text.start(element);
        }
    }
    void end(std::string_view element) override
    {
        if (element == "si") {
            m_inItem = false;
            m_total += m_current.size();
            if (m_total > m_limits.maxSharedStringBytes)
                return fail("its strings exceed " +
                            std::to_string(m_limits.maxSharedStringBytes >> 20) + " MiB in all");
            m_strings.push_back(std::move(m_current));
            m_current = {};
        } else {
            m_text.end(element);
        }
    }
    void text(std::string_view data) override
    {
        if (m_inItem && !m_text.add(data, m_current, m_limits.maxStringBytes))
            fail("string " + std::to_string(m_strings.size()) + " is " +
                 overLimit(m_limits.maxStringBytes));
    }

private:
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

// The cells of the sheet, one row per suspension.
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
        if (element == "row") {
            std::size_t number = m_rowNumber + 1;
            if (const char* r = attribute(attributes, "r")) {
                const std::optional<unsigned> given = parseNumberAttribute(r);
                if (!given || *given <= m_rowNumber || *given > MaxRows)
                    return fail("row \"" + std::string(r) + "\" out of order or out of range");
                number = *given;
            }
            m_rowNumber = number;
            m_row.number = number;
            m_row.cells.clear();
            m_column = 0;
        } else if (element == "c") {
            startCell(attributes);
        } else if (element == "v") {
            m_inValue = true;
        } else if (element == "f") {
            m_cell.formula = true;
        } else if (element == "is") {
            m_inInline = true;
        } else if (m_inInline) {
            m_inlineText.start(element);
        }
    }
    void end(std::string_view element) override
    {
        if (element == "v") {
            m_inValue = false;
        } else if (element == "is") {
            m_inInline = false;
        } else if (element == "c") {
            endCell();
        } else if (element == "row") {
            const bool holdsValue =
                std::any_of(m_row.cells.begin(), m_row.cells.end(),
                            [](const Cell& c) { return c.type != Cell::Type::Empty; });
            if (holdsValue) {
                m_reader.m_rows.push_back(std::move(m_row));
                m_row = {};
                suspend(); // one row at a time, whatever a block holds
            }
        } else if (m_inInline) {
            m_inlineText.end(element);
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
    static std::optional<unsigned> parseNumberAttribute(const char* text) { return number(text); }

    void startCell(const char** attributes)
    {
        m_cell = {};
        m_value.clear();
        std::size_t column = m_column;
        if (const char* r = attribute(attributes, "r")) {
            const auto place = parseReference(r);
            if (!place || place->second != m_rowNumber)
                return fail("cell reference \"" + std::string(r) + "\" out of place in row " +
                            std::to_string(m_rowNumber));
            column = place->first;
        }
        if (column >= MaxColumns)
            return fail("a cell beyond column XFD in row " + std::to_string(m_rowNumber));
        m_column = column;
        const char* type = attribute(attributes, "t");
        m_type = type ? type : "n";
        const std::optional<unsigned> style = number(attribute(attributes, "s"));
        m_dateStyle =
            style && *style < m_reader.m_dateStyles.size() && m_reader.m_dateStyles[*style];
    }

    void endCell()
    {
        Cell& cell = m_cell;
        const bool inlineString = m_type == "inlineStr";
        if (m_value.empty() && !inlineString) {
            cell.type = Cell::Type::Empty;
        } else if (m_type == "s") {
            const std::optional<unsigned> index = number(m_value.c_str());
            if (!index || *index >= m_reader.m_sharedStrings.size())
                return fail("cell " + cellReference(m_column, m_rowNumber) +
                            " names shared string " + m_value + " of " +
                            std::to_string(m_reader.m_sharedStrings.size()));
            cell.type = Cell::Type::Text;
            cell.text = m_reader.m_sharedStrings[*index];
        } else if (inlineString || m_type == "str") {
            cell.type = Cell::Type::Text;
            cell.text = m_value;
        } else if (m_type == "b") {
            cell.type = Cell::Type::Boolean;
            cell.text = parseBool(m_value) ? "TRUE" : "FALSE";
        } else if (m_type == "e") {
            cell.type = Cell::Type::Error;
            cell.text = m_value;
        } else if (m_type == "d") {
            cell.type = Cell::Type::Date;
            cell.text = m_value;
        } else if (m_type == "n") {
            cell.type = m_dateStyle ? Cell::Type::Date : Cell::Type::Number;
            cell.text = m_value;
        } else {
            return fail("cell " + cellReference(m_column, m_rowNumber) +
                        " has the unknown type \"" + m_type + "\"");
        }
        if (m_row.cells.size() <= m_column)
            m_row.cells.resize(m_column + 1);
        m_row.cells[m_column] = std::move(cell);
        m_cell = {};
        ++m_column;
    }

    WorkbookReader& m_reader;
    std::size_t m_rowNumber = 0;
    std::size_t m_column = 0;
    SheetRow m_row;
    Cell m_cell;
    std::string m_type;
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
        return "an error (" + cell.text + ")";
    }
    return {};
}

std::string cellReference(std::size_t column, std::size_t row)
{
    std::string letters;
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

std::string notANumberText(std::string_view sheet, std::size_t column, std::size_t row,
                           const Cell& cell)
{
    return "sheet " + std::string(sheet) + ", cell " + cellReference(column, row) + ": " +
           cellKind(cell) + ", not a number";
}

namespace {

// Parses a whole part, if the workbook has it; false with `error` on a failure.
bool parseOptional(Container& container, XmlPart& part, std::string_view name, std::string& error)
{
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

// A relationship's target as a part name: relative to xl/, or absolute from the root.
std::string partName(std::string_view target)
{
    if (!target.empty() && target.front() == '/')
        return std::string(target.substr(1));
    std::string name = "xl/";
    while (target.substr(0, 3) == "../") {
        target.remove_prefix(3);
        name.clear();
    }
    return name + std::string(target);
}

} // namespace

std::variant<std::unique_ptr<WorkbookReader>, std::string>
WorkbookReader::open(std::unique_ptr<Container> container, std::string_view sheet,
                     const WorkbookLimits& limits)
{
    std::unique_ptr<WorkbookReader> reader(new WorkbookReader);
    reader->m_limits = limits;
    std::string error;
    if (!container->has("xl/workbook.xml"))
        return std::string("a zip file, but not an .xlsx workbook (it has no xl/workbook.xml)");
    SheetList sheets;
    Relationships relationships;
    if (!parseOptional(*container, sheets, "xl/workbook.xml", error) ||
        !parseOptional(*container, relationships, "xl/_rels/workbook.xml.rels", error))
        return error;
    if (sheets.sheets.empty())
        return std::string("the workbook has no sheet");
    for (const auto& s : sheets.sheets)
        reader->m_sheetNames.push_back(s.first);
    const auto chosen =
        std::find_if(sheets.sheets.begin(), sheets.sheets.end(),
                     [&](const auto& s) { return sheet.empty() || s.first == sheet; });
    if (chosen == sheets.sheets.end()) {
        std::string names;
        for (const auto& s : sheets.sheets)
            names += (names.empty() ? "\"" : ", \"") + s.first + "\"";
        return "the workbook has no sheet \"" + std::string(sheet) + "\" (its sheets: " + names +
               ")";
    }
    const auto target = relationships.targets.find(chosen->second);
    if (target == relationships.targets.end())
        return "sheet " + chosen->first + ": no part is given for it";
    reader->m_sheetName = chosen->first;

    Styles styles;
    SharedStrings strings(reader->m_sharedStrings, reader->m_limits);
    if (!parseOptional(*container, styles, "xl/styles.xml", error) ||
        !parseOptional(*container, strings, "xl/sharedStrings.xml", error))
        return error;
    reader->m_dateStyles = std::move(styles.dateStyles);

    const std::string sheetPart = partName(target->second);
    auto opened = container->open(sheetPart);
    if (auto* problem = std::get_if<std::string>(&opened))
        return *problem;
    reader->m_sheet = std::move(std::get<std::unique_ptr<EntryStream>>(opened));
    reader->m_parser = std::make_unique<SheetParser>(sheetPart, *reader);
    reader->m_container = std::move(container);
    return reader;
}

WorkbookReader::~WorkbookReader() = default;

bool WorkbookReader::read(SheetRow& row)
{
    while (m_rows.empty() && !m_end) {
        if (!m_parser->parseSome(*m_sheet)) {
            m_error = m_parser->error();
            m_end = true;
        } else if (m_parser->finished() && m_rows.empty()) {
            m_end = true;
        }
    }
    if (m_rows.empty())
        return false;
    row = std::move(m_rows.front());
    m_rows.pop_front();
    return true;
}

} // namespace instrumentindex

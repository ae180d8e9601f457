/*
 * Works out what a sheet's layout needs: column widths in characters, cell names and ranges, text
 * with its broken UTF-8 replaced, and the reasons a cell or a sheet name is refused. Widths grow
 * as cells are measured and are capped only when read. Replacing and counting follow one rule: a
 * byte that starts no valid sequence stands for one character, U+FFFD. The checks return nothing
 * when they find no problem, otherwise a message.
 */
#include "SheetLayout.h"

#include "TextDecoder.h"

#include <algorithm>
#include <cmath>

namespace instrumentindex {

namespace {

constexpr std::size_t NarrowestColumn = 6;
constexpr std::size_t WidestColumn = 80;
constexpr std::size_t MaxSheetNameCharacters = 31;

constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD

// The length of the value's "%f" form. Whole numbers below 1e15 are counted by dividing by ten:
// -120 has a sign, three digits and the seven characters of ".000000", so 11. NaN and the
// infinities go to std::to_string.
std::size_t fixedFormLength(double value)
{
    if (std::trunc(value) != value || !(std::fabs(value) < 1e15))
        return std::to_string(value).size();
    std::size_t digits = 1;
    for (double rest = std::fabs(value); rest >= 10; rest = std::floor(rest / 10))
        ++digits;
    return (std::signbit(value) ? 1 : 0) + digits + 7;
}

} // namespace

bool wellFormed(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceAt(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

namespace {
} // namespace

ColumnWidths::ColumnWidths(std::span<const std::string_view> header)
    : m_widths(header.size(), NarrowestColumn)
{
    for (std::size_t c = 0; c < header.size(); ++c)
        measure(c, CellValue(header[c]));
}

void ColumnWidths::measure(std::span<const CellValue> cells)
{
    for (std::size_t c = 0; c < cells.size() && c < m_widths.size(); ++c)
        measure(c, cells[c]);
}

void ColumnWidths::measure(std::size_t column, const CellValue& value)
{
    std::size_t wanted = 0;
    if (const double* number = std::get_if<double>(&value))
        // A number's six decimals are seldom all shown: half its fixed form ("%f") is room
        // enough. A whole number's form is its digits and ".000000", counted without printf.
        wanted = fixedFormLength(*number) / 2 + 2;
    else if (const std::string_view* text = std::get_if<std::string_view>(&value))
        wanted = safeCharacterCount(*text) + 2;
    // A width never shrinks. The value 120 wants 10 / 2 + 2 = 7, more than the starting 6; a value
    // that is neither number nor text wants 0 and changes nothing.
    m_widths[column] = std::max(m_widths[column], wanted);
}

std::size_t ColumnWidths::characters(std::size_t column) const
{
    return std::min(m_widths.at(column), WidestColumn);
}

CellRange filterRange(std::size_t rows, std::size_t columns)
{
    // Zero-based and inclusive: 3 rows of 5 columns give {0, 0, 2, 4}. The tests for zero keep the
    // unsigned subtraction from wrapping.
    return {0, 0, rows == 0 ? 0 : rows - 1, columns == 0 ? 0 : columns - 1};
}

std::string cellName(std::size_t row, std::size_t column)
{
    std::string letters;
    // These letters have no zero digit, hence n - 1: column 27 starts with n = 28, gives 'B' (27 %
    // 26 = 1), then n = 1 gives 'A', so "AB".
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(row + 1);
}

std::size_t characterCount(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // Continuation bytes have the form 10xxxxxx; counting the other bytes counts characters,
        // provided the text is well formed.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string xmlSafeText(std::string_view text)
{
    if (wellFormed(text))
        return std::string(text);
    std::string safe;
    safe.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length =
            static_cast<unsigned char>(text[i]) < 0x80 ? 1 : utf8SequenceAt(text, i);
        if (length == 0) {
            safe += Replacement;
            ++i;
        } else {
            safe.append(text.data() + i, length);
            i += length;
        }
    }
    return safe;
}

std::size_t safeCharacterCount(std::string_view text)
{
    if (wellFormed(text))
        return characterCount(text);
    std::size_t count = 0;
    // Steps through the bytes just as xmlSafeText does, so the count is that of its result,
    // without building it.
    for (std::size_t i = 0; i < text.size(); ++count) {
        const std::size_t length =
            static_cast<unsigned char>(text[i]) < 0x80 ? 1 : utf8SequenceAt(text, i);
        i += length == 0 ? 1 : length;
    }
    return count;
}

std::string cellPlace(std::size_t row, std::size_t column)
{
    return "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1);
}

std::optional<std::string> cellProblem(std::size_t row, std::size_t column,
                                       std::string_view safeText)
{
    // A character is at least a byte: only a long text needs counting.
    if (safeText.size() > MaxCellCharacters && characterCount(safeText) > MaxCellCharacters)
        return cellPlace(row, column) + ": a cell holds at most " +
               std::to_string(MaxCellCharacters) + " characters";
    return std::nullopt;
}

std::optional<std::string> sheetNameProblem(std::string_view name)
{
    const std::string quoted = "the sheet name \"" + std::string(name) + "\"";
    if (name.empty())
        return std::string("a sheet needs a name");
    if (characterCount(name) > MaxSheetNameCharacters)
        return quoted + " is longer than " + std::to_string(MaxSheetNameCharacters) + " characters";
    if (name.find_first_of("[]:*?/\\") != std::string_view::npos)
        return quoted + " holds one of [ ] : * ? / \\";
    // front() and back() need a name that is not empty, which the first test ensures.
    if (name.front() == '\'' || name.back() == '\'')
        return quoted + " starts or ends with an apostrophe";
    return std::nullopt;
}

} // namespace instrumentindex

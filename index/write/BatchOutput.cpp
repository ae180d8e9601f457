#include "BatchOutput.h"

#include "Explanation.h"
#include "JsonText.h"
#include "TextFormat.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace instrumentindex {

namespace {

constexpr std::size_t FlushSize = 1 << 16;

// The names of the suitable configurations, space-separated.
std::string configurations(const ValveResult& result)
{
    std::string names;
    for (std::size_t row : result.rowList()) {
        if (!names.empty())
            names += ' ';
        names += configurationName(row);
    }
    return names;
}

// isPlainCsvField on the `size` bytes at `text`, sixteen at a time: up to 15 bytes after them
// are read too, and must hold no delimiter, quote or line end (the caller zeroes 16).
bool isPlainPaddedCsvField(const char* text, std::size_t size)
{
#if defined(__SSE2__)
    __m128i special = _mm_setzero_si128();
    for (std::size_t i = 0; i < size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')),
                                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(';'))));
        special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    }
    return _mm_movemask_epi8(special) == 0;
#else
    return isPlainCsvField(std::string_view(text, size));
#endif
}

// The decimal text of the output rows' line numbers, which mostly go up by one from row to
// row: the last text is counted up in place, and written afresh only after a jump.
class LineNumberText {
public:
    static constexpr std::size_t Width = 24; // more than the digits of any std::size_t

    // The text of `line`, at the end of the Width bytes digits() points to.
    std::string_view of(std::size_t line)
    {
        if (line == m_line + 1 && m_line != 0) {
            std::size_t i = Width - 1;
            for (; m_digits[i] == '9'; --i)
                m_digits[i] = '0';
            if (i < m_start)
                m_start = i; // 99 to 100: one more digit, before the zeros
            ++m_digits[i];   // the byte before the digits holds '0'
        } else {
            m_digits.fill('0');
            char text[Width];
            const auto end = std::to_chars(text, text + Width, line).ptr;
            m_start = Width - static_cast<std::size_t>(end - text);
            std::memcpy(m_digits.data() + m_start, text, Width - m_start);
        }
        m_line = line;
        return {m_digits.data() + m_start, Width - m_start};
    }
    [[nodiscard]] const char* digits() const { return m_digits.data(); }

private:
    std::array<char, Width> m_digits{};
    std::size_t m_start = Width;
    std::size_t m_line = 0; // none yet
};

// The part of an output row after the tag, for a result that carries one of the window's
// fixed messages: it depends on the outcome and the suitable rows alone, and an index holds
// few of those, so each is composed once and then copied whole.
class PreparedTails {
public:
    template <typename Compose> const std::string& get(const ValveResult& result, Compose compose)
    {
        const std::uint64_t key = static_cast<std::uint64_t>(result.outcome) << 32 | result.rows;
        // A slot per hash remembers the last tail of that hash, found without the map's
        // bucket arithmetic (a division) and chain.
        Slot& slot = m_recent[(key * 0x9E3779B97F4A7C15u) >> (64 - RecentBits)];
        if (slot.tail != nullptr && slot.key == key)
            return *slot.tail;
        auto [entry, added] = m_tails.try_emplace(key);
        if (added)
            compose(entry->second, result);
        slot = {key, &entry->second}; // the map never moves its entries
        return entry->second;
    }

private:
    static constexpr int RecentBits = 10;
    struct Slot {
        std::uint64_t key = 0;
        const std::string* tail = nullptr;
    };
    std::unordered_map<std::uint64_t, std::string> m_tails;
    std::array<Slot, std::size_t{1} << RecentBits> m_recent{};
};

// Appends the tail composed by `compose`, prepared once where the result allows it.
template <typename Compose>
void appendTail(std::string& out, PreparedTails& tails, const ValveResult& result, Compose compose)
{
    if (result.ownMessage.empty())
        out += tails.get(result, compose);
    else
        compose(out, result);
}

class CsvOutput final : public TextOutput {
    static constexpr std::size_t ShortTag = 64;

public:
    using TextOutput::TextOutput;
    void writeHeader() override
    {
        m_buffer += "line,tag,outcome,message,configurations";
        m_buffer += m_explain ? ",explanation\n" : "\n";
    }
    void write(const ValveRow& row) override
    {
        const ValveResult& result = *row.result;
        const std::string_view line = m_lines.of(row.line);
        if (!m_explain && result.ownMessage.empty() && row.tag.size() <= ShortTag) {
            // The common row, a plain short tag: the line and the tag composed on the stack,
            // then the prepared tail, in two appends instead of five. The line's digits come
            // as a block of fixed width, copied whole; the row starts where they start.
            char start[LineNumberText::Width + 1 + ShortTag + 16];
            std::memcpy(start, m_lines.digits(), LineNumberText::Width);
            const char* const rowStart = start + LineNumberText::Width - line.size();
            char* p = start + LineNumberText::Width;
            *p++ = ',';
            std::memcpy(p, row.tag.data(), row.tag.size());
            std::memset(p + row.tag.size(), 0, 16);
            if (isPlainPaddedCsvField(p, row.tag.size())) {
                p += row.tag.size();
                m_buffer.append(rowStart, static_cast<std::size_t>(p - rowStart));
                m_buffer += m_tails.get(result, composeTail);
                m_buffer += '\n';
                return;
            }
        }
        m_buffer += line;
        m_buffer += ',';
        appendCsvField(m_buffer, row.tag);
        appendTail(m_buffer, m_tails, result, composeTail);
        if (m_explain) {
            m_buffer += ',';
            std::string explanation;
            if (row.result->explainable)
                for (std::size_t r = 0; r < selection::DriverTable.size(); ++r) {
                    if (r > 0)
                        explanation += "; ";
                    explanation += configurationName(r) + ": " +
                                   explainRow(r, row.result->values, row.result->gasGroup);
                }
            appendCsvField(m_buffer, explanation);
        }
        m_buffer += '\n';
    }

private:
    static void composeTail(std::string& out, const ValveResult& result)
    {
        out += ',';
        out += outcomeName(result.outcome);
        out += ',';
        appendCsvField(out, result.message());
        out += ',';
        out += configurations(result); // names hold no delimiter or quote
    }

    PreparedTails m_tails;
    LineNumberText m_lines;
};

class JsonOutput final : public TextOutput {
public:
    using TextOutput::TextOutput;
    void write(const ValveRow& row) override
    {
        m_buffer += "{\"line\":";
        m_buffer += m_lines.of(row.line);
        m_buffer += ",\"tag\":";
        selection::AppendJsonString(m_buffer, row.tag);
        appendTail(m_buffer, m_tails, *row.result, composeTail);
        if (m_explain && row.result->explainable) {
            m_buffer += ",\"explanation\":{";
            for (std::size_t r = 0; r < selection::DriverTable.size(); ++r) {
                if (r > 0)
                    m_buffer += ',';
                selection::AppendJsonString(m_buffer, configurationName(r));
                m_buffer += ':';
                selection::AppendJsonString(
                    m_buffer, explainRow(r, row.result->values, row.result->gasGroup));
            }
            m_buffer += '}';
        }
        m_buffer += "}\n";
    }

private:
    static void composeTail(std::string& out, const ValveResult& result)
    {
        out += ",\"outcome\":\"";
        out += outcomeName(result.outcome);
        out += "\",\"message\":";
        selection::AppendJsonString(out, result.message());
        out += ",\"configurations\":[";
        bool first = true;
        for (std::size_t r : result.rowList()) {
            if (!first)
                out += ',';
            first = false;
            selection::AppendJsonString(out, configurationName(r));
        }
        out += ']';
    }

    PreparedTails m_tails;
    LineNumberText m_lines;
};

class TableOutput final : public TextOutput {
public:
    using TextOutput::TextOutput;
    void writeHeader() override
    {
        m_buffer += padded("LINE", 7) + padded("TAG", 17) + padded("OUTCOME", 17) +
                    "CONFIGURATIONS / MESSAGE\n";
    }
    void write(const ValveRow& row) override
    {
        m_buffer += padded(std::to_string(row.line), 7);
        std::string tag;
        appendTerminalText(tag, row.tag);
        m_buffer += padded(std::move(tag), 17);
        m_buffer += padded(std::string(outcomeName(row.result->outcome)), 17);
        if (row.result->rows == 0)
            appendTerminalText(m_buffer, row.result->message());
        else
            m_buffer += configurations(*row.result);
        m_buffer += '\n';
        if (m_explain && row.result->explainable)
            for (std::size_t r = 0; r < selection::DriverTable.size(); ++r)
                m_buffer += "       " + padded(configurationName(r), 11) +
                            explainRow(r, row.result->values, row.result->gasGroup) + '\n';
    }
};

} // namespace

BatchOutput::~BatchOutput() = default;

TextOutput::TextOutput(ByteSink& out, bool explain)
    : m_explain(explain)
    , m_out(out)
{
    m_buffer.reserve(2 * FlushSize);
}

TextOutput::~TextOutput() = default;

bool TextOutput::begin()
{
    writeHeader();
    return !m_out.failed();
}

bool TextOutput::add(const ValveRow& row)
{
    write(row);
    if (m_buffer.size() >= FlushSize)
        return flush();
    return !m_out.failed();
}

bool TextOutput::flush()
{
    const bool written = m_out.write(m_buffer);
    m_buffer.clear();
    return written;
}

std::string TextOutput::errorText() const
{
    return instrumentindex::errorText(m_out.error());
}

std::unique_ptr<BatchOutput> BatchOutput::create(Format format, ByteSink& out, bool explain)
{
    switch (format) {
    case Format::Json:
        return std::unique_ptr<BatchOutput>(new JsonOutput(out, explain));
    case Format::Table:
        return std::unique_ptr<BatchOutput>(new TableOutput(out, explain));
    case Format::Csv:
    case Format::Xlsx: // a workbook is written to a file: WorkbookOutput
        break;
    }
    return std::unique_ptr<BatchOutput>(new CsvOutput(out, explain));
}

bool isPlainCsvField(std::string_view text)
{
    static constexpr auto special = [] {
        std::array<bool, 256> table{};
        for (unsigned char c : {',', ';', '"', '\r', '\n'})
            table[c] = true;
        return table;
    }();
    bool plain = true;
    for (unsigned char c : text)
        plain &= !special[c];
    return plain;
}

void appendCsvField(std::string& out, std::string_view text)
{
    if (isPlainCsvField(text)) {
        out += text;
        return;
    }
    // Quoted, with each quote doubled; the runs between quotes are copied whole.
    out += '"';
    std::size_t start = 0;
    for (std::size_t quote = text.find('"'); quote != std::string_view::npos;
         quote = text.find('"', quote + 1)) {
        out.append(text.data() + start, quote + 1 - start);
        out += '"';
        start = quote + 1;
    }
    out.append(text.data() + start, text.size() - start);
    out += '"';
}

void appendTerminalText(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // C1 controls are U+0080 to U+009F, in UTF-8 0xC2 0x80 to 0xC2 0x9F.
        const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80;
        if (c1) {
            const auto code = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += hex[code >> 4];
            out += hex[code & 15];
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += static_cast<char>(c);
        }
    }
}

} // namespace instrumentindex

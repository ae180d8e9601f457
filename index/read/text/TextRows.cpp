/*
 * Presents decoded text as rows: m_reader pulls its characters through m_text, and each header
 * candidate sets the delimiter used from then on. Messages about encoding and failure are drawn
 * from m_text.
 */
#include "TextRows.h"

#include "Batch.h"

namespace instrumentindex {

TextRows::TextRows(ByteSource& input, Encoding encoding, std::size_t recordLimit)
    : m_text(input, encoding)
    , m_reader(m_text, recordLimit)
{
}

bool TextRows::readHeaderCandidate(CsvRecord& record)
{
    std::string_view line;
    if (!m_reader.peekLine(line, HeaderLineLimit)) {
        if (m_reader.line() <= HeaderLineLimit)
            return false; // the end, or a failed read
        // Blank lines beyond the lines searched: the search ends on the first past them.
        record.fields.clear();
        record.problem = CsvRecord::Problem::None;
        record.line = m_reader.line();
        return true;
    }
    // The line was only peeked at, so the delimiter can be set before readHeader splits it.
    m_reader.setDelimiter(findDelimiter(line));
    return m_reader.readHeader(record);
}

std::string TextRows::failure() const
{
    // A failed conversion also sets error() to EILSEQ, so the decoder's own explanation has to be
    // tried first.
    if (!m_text.failure().empty())
        return m_text.failure();
    return m_text.error() != 0 ? errorText(m_text.error()) : std::string();
}

std::string TextRows::notes() const
{
    if (m_text.encoding() == Encoding::Utf8)
        return {};
    return "read as " + std::string(encodingName(m_text.encoding()));
}

std::string TextRows::undecodableField() const
{
    return "bytes that are not " + std::string(encodingName(m_text.encoding()));
}

} // namespace instrumentindex

#pragma once

#include "CsvReader.h"
#include "RowSource.h"
#include "TextSource.h"

namespace instrumentindex {

// The rows of an index kept as text: CSV or tab-separated, in any encoding TextSource reads.
// Each line that may be the header is split at the one of ",", ";" and tab it uses most
// outside quotes; the header's delimiter then holds for the rows after it.
class TextRows final : public RowSource {
public:
    TextRows(ByteSource& input, Encoding encoding, std::size_t recordLimit);

    bool readHeaderCandidate(CsvRecord& record) override;
    void useHeader(const ColumnPlaces&, std::size_t) override {}
    bool read(CsvRecord& record) override { return m_reader.read(record); }

    std::string failure() const override;
    int readError() const override { return m_text.failure().empty() ? m_text.error() : 0; }
    std::string unusable() const override { return m_text.failure(); }
    std::string rowWord() const override { return "line"; }
    std::string notes() const override;
    std::string undecodableField() const override;
    std::string contradiction() const override { return m_text.undecodableText(); }
    bool passesThrough() const override { return m_text.passesThrough(); }

    std::size_t bytesRead() const override { return m_text.bytesRead(); }
    std::size_t size() const override { return m_text.size(); }
    void setBeforeWaiting(std::function<void()> beforeWaiting) override
    {
        m_text.setBeforeWaiting(std::move(beforeWaiting));
    }
    [[nodiscard]] const TextSource& text() const { return m_text; }

private:
    TextSource m_text;
    CsvReader m_reader;
};

} // namespace instrumentindex

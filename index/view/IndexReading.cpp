#include "IndexReading.h"

#include "BatchOutput.h"
#include "IndexValves.h"
#include "TextRows.h"

#include <unistd.h>

using namespace instrumentindex;

namespace indexview {

// The rows of the index, served a slice at a time: each slice is a batch run of its own, so
// the header found in the first is given again at the start of each later one.
class IndexReading::SliceRows final : public RowSource {
public:
    explicit SliceRows(RowSource& rows)
        : m_rows(rows)
    {
    }

    void startSlice(std::size_t count) { m_left = count; }
    [[nodiscard]] bool ended() const { return m_ended; }
    [[nodiscard]] bool headerFound() const { return m_headerFound; }
    [[nodiscard]] std::size_t headerLine() const { return m_header.line; }
    [[nodiscard]] const ColumnPlaces& columns() const { return m_columns; }
    // The header's text over the column of `role`, once the header is found.
    [[nodiscard]] std::string_view headerName(std::size_t role) const
    {
        const std::size_t column = m_columns[role];
        return m_headerFound && column < m_headerTexts.size() ? m_headerTexts[column]
                                                              : std::string_view();
    }
    // The record last read, while the batch judges it.
    [[nodiscard]] const CsvRecord* current() const { return m_current; }

    bool readHeaderCandidate(CsvRecord& record) override
    {
        if (m_headerFound) {
            record = m_header;
            return true;
        }
        if (!m_rows.readHeaderCandidate(record)) {
            m_ended = true;
            return false;
        }
        // Kept whole: if this is the header, later slices start with it.
        m_headerTexts.assign(record.fields.begin(), record.fields.end());
        m_header = record;
        m_header.fields.assign(m_headerTexts.begin(), m_headerTexts.end());
        return true;
    }
    void useHeader(const ColumnPlaces& columns, std::size_t fields) override
    {
        if (m_headerFound)
            return;
        m_rows.useHeader(columns, fields);
        m_columns = columns;
        m_headerFound = true;
    }
    bool read(CsvRecord& record) override
    {
        m_current = nullptr;
        if (m_left == 0)
            return false; // the slice is over, not the index
        if (!m_rows.read(record)) {
            m_ended = true;
            return false;
        }
        --m_left;
        m_current = &record;
        return true;
    }

    std::string failure() const override { return m_ended ? m_rows.failure() : std::string(); }
    int readError() const override { return m_ended ? m_rows.readError() : 0; }
    std::string unusable() const override { return m_rows.unusable(); }
    std::string rowWord() const override { return m_rows.rowWord(); }
    std::string notes() const override { return m_rows.notes(); }
    std::string undecodableField() const override { return m_rows.undecodableField(); }
    std::string contradiction() const override { return m_rows.contradiction(); }
    bool passesThrough() const override { return m_rows.passesThrough(); }
    std::size_t bytesRead() const override { return m_rows.bytesRead(); }
    std::size_t size() const override { return m_rows.size(); }
    void setBeforeWaiting(std::function<void()> beforeWaiting) override
    {
        m_rows.setBeforeWaiting(std::move(beforeWaiting));
    }

protected:
    std::string rowPrefix() const override
    {
        // The prefix of the rows' own places ("sheet Index, "), before "row 0".
        const std::string place = m_rows.rowPlace(0);
        return place.substr(0, place.size() - (rowWord().size() + 2));
    }

private:
    RowSource& m_rows;
    std::size_t m_left = 0;
    bool m_ended = false;
    bool m_headerFound = false;
    CsvRecord m_header;
    std::vector<std::string> m_headerTexts;
    ColumnPlaces m_columns{};
    const CsvRecord* m_current = nullptr;
};

// Keeps each valve the batch judges, with the six values as the index holds them.
class IndexReading::Collector final : public BatchOutput {
public:
    Collector(IndexValves& valves, const SliceRows& rows)
        : m_valves(valves)
        , m_rows(rows)
    {
    }

    bool begin() override { return true; }
    bool add(const ValveRow& row) override
    {
        std::array<std::string_view, 6> values;
        std::size_t found = 0;
        if (const CsvRecord* record = m_rows.current()) {
            const ColumnPlaces& columns = m_rows.columns();
            for (; found < values.size(); ++found) {
                const std::size_t column = columns[found + 1]; // after the tag
                if (column >= record->fields.size())
                    break;
                values[found] = record->fields[column];
            }
        }
        // A row that could not be split holds no values to hand on.
        m_valves.add(
            row.line, row.tag,
            std::span<const std::string_view>(values.data(), found == values.size() ? found : 0),
            *row.result);
        return true;
    }
    bool flush() override { return true; }
    int error() const override { return 0; }
    std::string errorText() const override { return {}; }

private:
    IndexValves& m_valves;
    const SliceRows& m_rows;
};

IndexReading::IndexReading(std::unique_ptr<ByteSource> text, Encoding encoding)
    : m_source(std::move(text))
    , m_rows(std::make_unique<TextRows>(*m_source, encoding, DefaultRecordLimit))
{
    start();
}

IndexReading::~IndexReading()
{
    m_slices.reset();
    m_rows.reset();
    m_start.reset();
    m_source.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void IndexReading::SliceRowsDeleter::operator()(SliceRows* slices) const
{
    delete slices;
}

void IndexReading::start()
{
    m_slices.reset(new SliceRows(*m_rows));
}

void IndexReading::fail(std::string why)
{
    m_failure = std::move(why);
    m_finished = true;
}

std::size_t IndexReading::headerLine() const
{
    return m_slices && m_slices->headerFound() ? m_slices->headerLine() : 0;
}

std::string IndexReading::columnName(std::size_t role) const
{
    return m_slices && role < RoleCount ? std::string(m_slices->headerName(role)) : std::string();
}

std::string IndexReading::rowWord() const
{
    return m_slices ? m_slices->rowWord() : std::string("line");
}

std::size_t IndexReading::bytesRead() const
{
    return m_slices ? m_slices->bytesRead() : 0;
}

std::size_t IndexReading::size() const
{
    return m_slices ? m_slices->size() : 0;
}

bool IndexReading::readSlice(IndexValves& valves, std::size_t count)
{
    if (m_finished)
        return false;
    m_slices->startSlice(count);
    Collector collector(valves, *m_slices);
    const auto run = runBatch(*m_slices, collector);
    if (const auto* failure = std::get_if<BatchFailure>(&run)) {
        // Only the first slice looks for the header: the index cannot be used.
        if (!m_slices->headerFound())
            m_failure = failure->message;
        else
            m_readError = failure->message;
        m_finished = true;
        return false;
    }
    const BatchSummary& summary = std::get<BatchSummary>(run);
    m_notes = summary.reading;
    m_lastLine = summary.lastLine;
    m_gasGroupsChecked = summary.gasGroupsChecked;
    if (m_slices->ended()) {
        m_finished = true;
        m_readError = summary.readFailure;
    }
    return !m_finished;
}

} // namespace indexview

// Every row of an index yields exactly one output row, and nothing crashes. The rows are
// counted a second way, by a plain walk over the bytes that knows only where records end.
#include "Batch.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Records after the header: quotes open only at a field's start, lines end in LF, CRLF or CR,
// blank lines are no records.
std::size_t countRecords(std::string_view input, char delimiter)
{
    if (input.substr(0, 3) == "\xEF\xBB\xBF")
        input.remove_prefix(3);
    std::size_t records = 0;
    bool fieldStart = true, quoted = false, afterQuote = false, lineHasData = false;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
                afterQuote = true;
            }
            continue;
        }
        if (c == '\n' || c == '\r') {
            records += lineHasData;
            lineHasData = false;
            fieldStart = true;
            afterQuote = false;
            continue;
        }
        lineHasData = true;
        if (c == '"' && (fieldStart || afterQuote)) {
            quoted = true; // opening, or a doubled quote inside a quoted field
            afterQuote = false;
            fieldStart = false;
            continue;
        }
        afterQuote = false;
        fieldStart = c == delimiter;
    }
    records += lineHasData || quoted;
    return records == 0 ? 0 : records - 1; // the first is the header
}

// The delimiter as the reader finds it: the property is about where records end.
char delimiterOf(std::string_view input)
{
    if (input.substr(0, 3) == "\xEF\xBB\xBF")
        input.remove_prefix(3);
    return cli::findDelimiter(input.substr(0, input.find_first_of("\r\n")));
}

} // namespace

// Small, so that records over the limit, and quoted fields that run past it over several
// lines, are within the fuzzer's reach.
constexpr std::size_t RecordLimit = 64;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    cli::StringSource in(input);
    cli::StringSink out;
    bool headerRead = false;
    std::size_t valves = 0;
    {
        const auto output = cli::BatchOutput::create(cli::BatchOutput::Format::Json, out, true);
        cli::BatchOptions options;
        options.explain = true;
        options.recordLimit = RecordLimit;
        const auto outcome = cli::runBatch(in, *output, options);
        if (const auto* summary = std::get_if<cli::BatchSummary>(&outcome)) {
            headerRead = true;
            valves = summary->valves;
            if (summary->suitable + summary->none + summary->errors != valves ||
                summary->readError != 0)
                std::abort();
        }
    }
    std::size_t outputRows = 0;
    for (char c : out.text())
        outputRows += c == '\n'; // one JSON object per line, newlines escaped

    if (outputRows != valves)
        std::abort();
    // An oversize record is one bad row too: never more rows than records.
    if (headerRead && valves != countRecords(input, delimiterOf(input)))
        std::abort();
    return 0;
}

// Every row of an index yields exactly one output row, and nothing crashes. The rows are
// counted a second way, by a plain walk over the bytes that knows only where records end.
#include "Batch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Records after the header: quotes open only at a field's start, blank lines are no records.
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
        if (c == '\n') {
            records += lineHasData;
            lineHasData = false;
            fieldStart = true;
            afterQuote = false;
            continue;
        }
        if (c == '\r' && !lineHasData && i + 1 < input.size() && input[i + 1] == '\n')
            continue; // a blank CRLF line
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
    return cli::findDelimiter(input.substr(0, input.find('\n')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    std::FILE* in = fmemopen(input.data(), input.size(), "rb");
    char* produced = nullptr;
    std::size_t producedSize = 0;
    std::FILE* out = open_memstream(&produced, &producedSize);
    if (!in || !out)
        return 0;
    std::size_t outputRows = 0;
    bool headerRead = false;
    std::size_t valves = 0;
    {
        const auto output = cli::BatchOutput::create(cli::BatchOutput::Format::Json, out, true);
        const auto outcome = cli::runBatch(in, *output, true);
        if (const auto* summary = std::get_if<cli::BatchSummary>(&outcome)) {
            headerRead = true;
            valves = summary->valves;
            if (summary->suitable + summary->none + summary->errors != valves)
                std::abort();
        }
    }
    std::fclose(in);
    std::fclose(out);
    for (std::size_t i = 0; i < producedSize; ++i)
        outputRows += produced[i] == '\n'; // one JSON object per line, newlines escaped
    std::free(produced);

    if (outputRows != valves)
        std::abort();
    if (headerRead && size < (1u << 20) && valves != countRecords(std::string_view(input), delimiterOf(input)))
        std::abort();
    return 0;
}

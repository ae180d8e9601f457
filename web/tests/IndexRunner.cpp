// Checks an instrument index kept as text with the index library, as the browser page does:
// the file's bytes held in memory and fed through a StringSource, the results gathered in
// memory. Run under node against the WebAssembly build, its output is held byte for byte to
// `orvane-select batch` on the same file.
//   index-runner csv|json FILE [ENCODING]
// The results go to standard output, the summary to standard error as the command line says
// it; the exit status is 0 when no row had an error, 2 when one had or the index could not be
// used, 74 when the file could not be read.
#include "Batch.h"
#include "BatchOutput.h"
#include "Streams.h"
#include "TextDecoder.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

constexpr int BadInput = 2;
constexpr int IoError = 74;

int usage()
{
    std::fputs("usage: index-runner csv|json FILE [ENCODING]\n", stderr);
    return 64;
}

} // namespace

int main(int argc, char** argv)
{
    using instrumentindex::BatchOutput;
    if (argc < 3 || argc > 4)
        return usage();
    const std::string_view format = argv[1];
    if (format != "csv" && format != "json")
        return usage();
    instrumentindex::BatchOptions options;
    if (argc == 4) {
        const auto encoding = instrumentindex::encodingFromName(argv[3]);
        if (!encoding)
            return usage();
        options.encoding = *encoding;
    }

    std::ifstream file(argv[2], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    if (!file.good() && !file.eof()) {
        std::fprintf(stderr, "index-runner: cannot read %s\n", argv[2]);
        return IoError;
    }
    instrumentindex::StringSource input(bytes);
    instrumentindex::StringSink results;
    const auto output = BatchOutput::create(
        format == "csv" ? BatchOutput::Format::Csv : BatchOutput::Format::Json, results, false);
    const auto outcome = instrumentindex::runBatch(input, *output, options);
    std::fwrite(results.text().data(), 1, results.text().size(), stdout);
    if (const auto* failure = std::get_if<instrumentindex::BatchFailure>(&outcome)) {
        std::fprintf(stderr, "index-runner: %s\n", failure->message.c_str());
        return failure->kind == instrumentindex::BatchFailure::Kind::Read ? IoError : BadInput;
    }
    const auto& summary = std::get<instrumentindex::BatchSummary>(outcome);
    if (!summary.reading.empty())
        std::fprintf(stderr, "%s: %s\n", argv[2], summary.reading.c_str());
    std::fprintf(stderr, "valves: %zu, suitable: %zu, none: %zu, errors: %zu\n", summary.valves,
                 summary.suitable, summary.none, summary.errors);
    return std::fflush(stdout) == 0 && summary.errors == 0 ? 0 : BadInput;
}

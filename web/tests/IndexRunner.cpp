// Checks an instrument index with the index library, as the browser page does: the file's
// bytes held in memory, text fed through a StringSource, a workbook's parts taken from its zip
// (inflated by node's zlib, where the page has its DecompressionStream) and its first sheet
// read by the library; the results gathered in memory. Run under node against the
// WebAssembly build, its output is held byte for byte to `orvane-select batch` on the same
// file.
//   index-runner csv|json FILE [ENCODING]
// The results go to standard output, the summary (or what is wrong with the index) to
// standard error as the command line says it; the exit status is 0 when no row had an error, 2 when
// one had or the index could not be used, 74 when the file could not be read.
#include "Batch.h"
#include "BatchOutput.h"
#include "Container.h"
#include "SheetRows.h"
#include "Streams.h"
#include "TextDecoder.h"
#include "WorkbookReader.h"
#include "ZipDirectory.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <emscripten.h>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

// Inflates raw deflate at `from` into exactly `toSize` bytes at `to`: their count, or -1.
// clang-format off
EM_JS(int, node_inflate_raw, (const char* from, int fromSize, char* to, int toSize), {
    try {
        const inflated = require("zlib").inflateRawSync(HEAPU8.subarray(from, from + fromSize));
        if (inflated.length !== toSize)
            return -1;
        HEAPU8.set(inflated, to);
        return toSize;
    } catch (_) {
        return -1;
    }
});
// clang-format on

namespace {

constexpr int BadInput = 2;
constexpr int IoError = 74;

// A part, inflated whole, read in order.
class HeldEntry final : public instrumentindex::EntryStream {
public:
    explicit HeldEntry(std::string bytes)
        : m_bytes(std::move(bytes))
    {
    }
    std::ptrdiff_t read(char* buffer, std::size_t size) override
    {
        const std::size_t n = std::min(size, m_bytes.size() - m_at);
        std::memcpy(buffer, m_bytes.data() + m_at, n);
        m_at += n;
        return static_cast<std::ptrdiff_t>(n);
    }
    const std::string& error() const override { return m_error; }

private:
    std::string m_bytes;
    std::size_t m_at = 0;
    std::string m_error;
};

// A zip file held in memory, its parts found by the index library's own reading of the
// central directory (as the page's worker finds them) and inflated whole by node's zlib
// (where the page has its DecompressionStream), within the library's limits.
class ZipBytes final : public instrumentindex::Container {
public:
    // Why the bytes are no workbook this reads, or empty.
    static std::string read(std::string bytes, std::unique_ptr<ZipBytes>& zip)
    {
        auto made = std::make_unique<ZipBytes>();
        made->m_bytes = std::move(bytes);
        auto parts = instrumentindex::readZipDirectory(made->reader(), made->m_bytes.size());
        if (const auto* problem = std::get_if<std::string>(&parts))
            return *problem;
        for (instrumentindex::ZipPart& part :
             std::get<std::vector<instrumentindex::ZipPart>>(parts))
            made->m_parts.emplace(part.name, std::move(part));
        zip = std::move(made);
        return {};
    }

    bool has(std::string_view name) const override { return m_parts.find(name) != m_parts.end(); }
    std::variant<std::unique_ptr<instrumentindex::EntryStream>, std::string>
    open(std::string_view name) override
    {
        const auto found = m_parts.find(name);
        if (found == m_parts.end())
            return "no part " + std::string(name);
        const instrumentindex::ZipPart& part = found->second;
        if (std::string refused = instrumentindex::inflateRefusal(part, {}); !refused.empty())
            return refused;
        const auto data = instrumentindex::zipPartData(reader(), part);
        if (const auto* problem = std::get_if<std::string>(&data))
            return *problem;
        const std::uint64_t at = std::get<std::uint64_t>(data);
        if (at + part.storedSize > m_bytes.size())
            return "a part beyond the end: " + part.name;
        std::string inflated(part.size, '\0');
        if (part.method == 0 && part.storedSize == part.size)
            std::memcpy(inflated.data(), m_bytes.data() + at, part.size);
        else if (part.method != 8 ||
                 node_inflate_raw(m_bytes.data() + at, static_cast<int>(part.storedSize),
                                  inflated.data(), static_cast<int>(part.size)) < 0)
            return "cannot inflate " + part.name;
        return std::unique_ptr<instrumentindex::EntryStream>(
            std::make_unique<HeldEntry>(std::move(inflated)));
    }

private:
    instrumentindex::ReadAt reader() const
    {
        return [this](std::uint64_t offset, char* buffer, std::size_t size) -> std::ptrdiff_t {
            if (offset >= m_bytes.size())
                return 0;
            const std::size_t n = std::min<std::size_t>(size, m_bytes.size() - offset);
            std::memcpy(buffer, m_bytes.data() + offset, n);
            return static_cast<std::ptrdiff_t>(n);
        };
    }

    std::string m_bytes;
    std::map<std::string, instrumentindex::ZipPart, std::less<>> m_parts;
};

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
    instrumentindex::StringSink results;
    const auto output = BatchOutput::create(
        format == "csv" ? BatchOutput::Format::Csv : BatchOutput::Format::Json, results, false);
    instrumentindex::StringSource input(bytes);
    std::unique_ptr<instrumentindex::SheetRows> sheet;
    if (instrumentindex::looksLikeZip(bytes)) {
        std::unique_ptr<ZipBytes> zip;
        if (const std::string problem = ZipBytes::read(bytes, zip); !problem.empty()) {
            std::fprintf(stderr, "orvane-select: %s: %s\n", argv[2], problem.c_str());
            return BadInput;
        }
        auto reader = instrumentindex::WorkbookReader::open(std::move(zip));
        if (const auto* problem = std::get_if<std::string>(&reader)) {
            std::fprintf(stderr, "orvane-select: %s: %s\n", argv[2], problem->c_str());
            return BadInput;
        }
        sheet = std::make_unique<instrumentindex::SheetRows>(
            std::move(std::get<std::unique_ptr<instrumentindex::WorkbookReader>>(reader)));
    }
    const auto outcome = sheet ? instrumentindex::runBatch(*sheet, *output, options)
                               : instrumentindex::runBatch(input, *output, options);
    std::fwrite(results.text().data(), 1, results.text().size(), stdout);
    if (const auto* failure = std::get_if<instrumentindex::BatchFailure>(&outcome)) {
        if (failure->kind == instrumentindex::BatchFailure::Kind::Read) {
            std::fprintf(stderr, "index-runner: %s\n", failure->message.c_str());
            return IoError;
        }
        std::fprintf(stderr, "orvane-select: %s: %s\n", argv[2], failure->message.c_str());
        return BadInput;
    }
    const auto& summary = std::get<instrumentindex::BatchSummary>(outcome);
    if (!summary.reading.empty())
        std::fprintf(stderr, "%s: %s\n", argv[2], summary.reading.c_str());
    std::fprintf(stderr, "valves: %zu, suitable: %zu, none: %zu, errors: %zu\n", summary.valves,
                 summary.suitable, summary.none, summary.errors);
    return std::fflush(stdout) == 0 && summary.errors == 0 ? 0 : BadInput;
}

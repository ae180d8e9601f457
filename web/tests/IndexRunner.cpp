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

// A zip file's parts by its central directory (stored or deflated, no zip64): enough for the
// workbooks spreadsheets write.
class ZipBytes final : public instrumentindex::Container {
public:
    // Empty when the bytes are no zip file this reads.
    static std::string read(std::string bytes, std::unique_ptr<ZipBytes>& zip)
    {
        auto made = std::make_unique<ZipBytes>();
        made->m_bytes = std::move(bytes);
        const std::string& b = made->m_bytes;
        if (b.size() < 22)
            return "too short for a zip file";
        std::size_t end = b.size() - 22;
        while (end > 0 && made->u32(end) != 0x06054b50)
            --end;
        if (made->u32(end) != 0x06054b50)
            return "no end of central directory";
        std::size_t at = made->u32(end + 16);
        for (unsigned count = made->u16(end + 10); count > 0; --count) {
            if (at + 46 > b.size() || made->u32(at) != 0x02014b50)
                return "a broken central directory";
            Entry entry{made->u16(at + 10), made->u32(at + 20), made->u32(at + 24),
                        made->u32(at + 42)};
            const std::size_t nameLength = made->u16(at + 28);
            made->m_entries[b.substr(at + 46, nameLength)] = entry;
            at += 46 + nameLength + made->u16(at + 30) + made->u16(at + 32);
        }
        zip = std::move(made);
        return {};
    }

    bool has(std::string_view name) const override
    {
        return m_entries.count(std::string(name)) > 0;
    }
    std::variant<std::unique_ptr<instrumentindex::EntryStream>, std::string>
    open(std::string_view name) override
    {
        const auto found = m_entries.find(std::string(name));
        if (found == m_entries.end())
            return "no part " + std::string(name);
        const Entry& entry = found->second;
        const std::size_t header = entry.offset;
        if (header + 30 > m_bytes.size() || u32(header) != 0x04034b50)
            return "a broken local header for " + std::string(name);
        const std::size_t data = header + 30 + u16(header + 26) + u16(header + 28);
        if (data + entry.stored > m_bytes.size())
            return "a part beyond the end: " + std::string(name);
        std::string part(entry.size, '\0');
        if (entry.method == 0 && entry.stored == entry.size)
            std::memcpy(part.data(), m_bytes.data() + data, entry.size);
        else if (entry.method != 8 ||
                 node_inflate_raw(m_bytes.data() + data, static_cast<int>(entry.stored),
                                  part.data(), static_cast<int>(entry.size)) < 0)
            return "cannot inflate " + std::string(name);
        return std::unique_ptr<instrumentindex::EntryStream>(
            std::make_unique<HeldEntry>(std::move(part)));
    }

private:
    struct Entry {
        unsigned method;
        std::uint32_t stored, size, offset;
    };
    unsigned u16(std::size_t at) const
    {
        return static_cast<unsigned char>(m_bytes[at]) | static_cast<unsigned char>(m_bytes[at + 1])
                                                             << 8;
    }
    std::uint32_t u32(std::size_t at) const
    {
        return u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
    }

    std::string m_bytes;
    std::map<std::string, Entry, std::less<>> m_entries;
};

// A zip file's first local header, as looksLikeZip tells a workbook from text (that one is
// built with the desktop's zip container).
bool startsAsZip(std::string_view bytes)
{
    return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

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
    if (startsAsZip(bytes)) {
        std::unique_ptr<ZipBytes> zip;
        if (const std::string problem = ZipBytes::read(bytes, zip); !problem.empty()) {
            std::fprintf(stderr, "index-runner: %s\n", problem.c_str());
            return IoError;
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

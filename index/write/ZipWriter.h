#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace instrumentindex {

// A zip file written front to back on a file descriptor, each entry raw-deflated by zlib and
// the central directory at the end. An entry may be streamed: its middle deflated as it
// comes into a spill file (a temporary file the caller gives), its start and end given last
// and deflated then, the three deflate streams joined (the first two end in a sync flush,
// which a reader reads on through), so that a part whose start depends on all that follows
// (a sheet's column widths) is still written in one pass. Without the 64-bit extension: the
// file and each entry stay under 4 GiB, or writing fails and says so.
class ZipWriter {
public:
    // `out` and `spill`: open for writing (`spill` also for reading), empty; the caller owns
    // and closes them.
    ZipWriter(int out, int spill);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // An entry of `bytes`, deflated whole.
    bool add(std::string_view name, std::string_view bytes);
    // The next piece of the streamed entry's middle.
    bool spill(std::string_view bytes);
    // The streamed entry, `start` + what was spilled + `end`; the spill file is emptied.
    bool addSpilled(std::string_view name, std::string_view start, std::string_view end);
    // The central directory; false with error() on any failure before or now.
    bool finish();
    [[nodiscard]] const std::string& error() const { return m_error; }

private:
    struct Deflater;
    struct Entry {
        std::string name;
        std::uint32_t crc;
        std::uint64_t compressed, size, offset;
    };
    bool fail(std::string why);
    bool write(std::string_view bytes); // to `out`, buffered
    bool flushOut();
    bool flushSpill();
    bool writeEntry(std::string_view name, std::uint32_t crc, std::uint64_t size,
                    const std::string& start, std::uint64_t spilled, const std::string& end);

    int m_out;
    int m_spill;
    std::uint64_t m_offset = 0; // of the next byte of `out`
    std::string m_outBuffer;
    std::string m_spillBuffer;
    std::unique_ptr<Deflater> m_spiller;
    std::uint32_t m_spillCrc = 0;
    std::uint64_t m_spillSize = 0;       // bytes given to spill()
    std::uint64_t m_spillCompressed = 0; // their deflated bytes in the spill file
    std::vector<Entry> m_entries;
    std::string m_error;
};

} // namespace instrumentindex

/*
 * Writes zip entries and their central directory to one descriptor through m_outBuffer. add()
 * deflates a whole entry in memory. A streamed entry runs through spill() into the spill file, and
 * addSpilled() then puts its start and end around it and empties the file for the next. Both end
 * in writeEntry(), which needs the CRC and the sizes beforehand because they go into the local
 * header ahead of the data. The first error stays in m_error and blocks add(), spill(),
 * addSpilled() and finish().
 */
#include "ZipWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <zlib.h>

namespace instrumentindex {

namespace {

// Level 1 of zlib: the sheet's XML repeats itself so much that higher levels gain little
// and cost several times the time.
constexpr int Level = 1;
constexpr std::size_t BufferBytes = 256 * 1024;
constexpr std::uint64_t ZipLimit = 0xFFFFFFFFu;
// 1980-01-01 00:00, the first date a zip holds: every entry the same, whenever written.
constexpr std::uint16_t DosTime = 0;
constexpr std::uint16_t DosDate = (0 << 9) | (1 << 5) | 1;

// Low byte first whatever the machine's own order, as zip wants it: 0x0314 goes out as 14 03.
void put16(std::string& out, std::uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

// Passing the previous result as `crc` carries it on over the next piece, as spill() does; 0
// starts afresh.
std::uint32_t crcOf(std::string_view bytes, std::uint32_t crc = 0)
{
    return static_cast<std::uint32_t>(::crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()),
                                              static_cast<uInt>(bytes.size())));
}

// A write may take only part of the bytes or be interrupted by a signal, so it is repeated until
// none are left. Empty data succeeds without a write.
bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

// One raw deflate stream, its output appended to a string.
struct ZipWriter::Deflater {
    z_stream stream{};
    bool ready = false;
    Deflater()
    {
        // The negative window size asks zlib for raw deflate, with a 32 KiB window and no header
        // or checksum of its own; the zip's headers carry the CRC.
        ready = deflateInit2(&stream, Level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater()
    {
        if (ready)
            deflateEnd(&stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Deflates `bytes` with `flush` (Z_NO_FLUSH, Z_SYNC_FLUSH or Z_FINISH) onto `out`.
    bool deflate(std::string_view bytes, int flush, std::string& out)
    {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream.avail_in = static_cast<uInt>(bytes.size());
        while (true) {
            const std::size_t used = out.size();
            // Each turn adds half the input's size plus 4 KiB, so 64 KiB of input gets 36864
            // bytes; if they fill up, the loop adds as much again.
            const std::size_t room = bytes.size() / 2 + 4096;
            out.resize(used + room);
            stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
            stream.avail_out = static_cast<uInt>(room);
            const int result = ::deflate(&stream, flush);
            out.resize(used + room - stream.avail_out);
            if (result == Z_STREAM_ERROR)
                return false;
            // A full output buffer may mean that zlib has more to give, so only spare room shows
            // that it has caught up. Z_FINISH also needs Z_STREAM_END, the sign that the last
            // block is out. With Z_NO_FLUSH zlib may still hold data back until a later call.
            if (stream.avail_in == 0 && stream.avail_out != 0 &&
                (flush != Z_FINISH || result == Z_STREAM_END))
                return true;
        }
    }
};

ZipWriter::ZipWriter(int out, int spill)
    : m_out(out)
    , m_spill(spill)
{
}

ZipWriter::~ZipWriter() = default;

// Keeps the first message: when flushSpill() fails inside addSpilled(), its write error stands and
// the deflate message given after it is dropped.
bool ZipWriter::fail(std::string why)
{
    if (m_error.empty())
        m_error = std::move(why);
    return false;
}

bool ZipWriter::flushOut()
{
    if (!writeAll(m_out, m_outBuffer.data(), m_outBuffer.size()))
        return fail(std::string("cannot write the workbook: ") + std::strerror(errno));
    m_outBuffer.clear();
    return true;
}

bool ZipWriter::write(std::string_view bytes)
{
    // Counted when buffered, not when written, so that m_offset is the next byte's place in the
    // finished file.
    m_offset += bytes.size();
    if (m_offset > ZipLimit)
        return fail("the workbook would pass 4 GiB, more than its zip holds");
    m_outBuffer += bytes;
    return m_outBuffer.size() < BufferBytes || flushOut();
}

bool ZipWriter::flushSpill()
{
    if (!writeAll(m_spill, m_spillBuffer.data(), m_spillBuffer.size()))
        return fail(std::string("cannot write the workbook's rows aside: ") + std::strerror(errno));
    // Counted only after the write, so that the total is what writeEntry() can read back from the
    // file.
    m_spillCompressed += m_spillBuffer.size();
    m_spillBuffer.clear();
    return true;
}

bool ZipWriter::spill(std::string_view bytes)
{
    if (!m_error.empty())
        return false;
    if (!m_spiller) {
        m_spiller = std::make_unique<Deflater>();
        if (!m_spiller->ready)
            return fail("cannot start zlib's deflate");
    }
    m_spillCrc = crcOf(bytes, m_spillCrc);
    m_spillSize += bytes.size();
    if (m_spillSize > ZipLimit)
        return fail("a part of the workbook would pass 4 GiB, more than its zip holds");
    if (!m_spiller->deflate(bytes, Z_NO_FLUSH, m_spillBuffer))
        return fail("zlib's deflate failed");
    return m_spillBuffer.size() < BufferBytes || flushSpill();
}

bool ZipWriter::writeEntry(std::string_view name, std::uint32_t crc, std::uint64_t size,
                           const std::string& start, std::uint64_t spilled, const std::string& end)
{
    const std::uint64_t compressed = start.size() + spilled + end.size();
    if (size > ZipLimit || compressed > ZipLimit)
        return fail("a part of the workbook would pass 4 GiB, more than its zip holds");
    // m_offset is still the place of the local header here, which the central directory has to
    // point to; the writes below move it on.
    m_entries.push_back({std::string(name), crc, compressed, size, m_offset});
    std::string header;
    put32(header, 0x04034b50);
    put16(header, 20); // version needed: deflate
    put16(header, 0);  // flags
    put16(header, 8);  // deflated
    put16(header, DosTime);
    put16(header, DosDate);
    put32(header, crc);
    put32(header, static_cast<std::uint32_t>(compressed));
    put32(header, static_cast<std::uint32_t>(size));
    put16(header, static_cast<std::uint16_t>(name.size()));
    put16(header, 0); // no extra field
    header += name;
    if (!write(header) || !write(start))
        return false;
    // add() passes 0, with its whole entry in `start`. Otherwise the buffer is emptied first, and
    // each full block of 256 KiB then reaches BufferBytes alone and is flushed at once.
    if (spilled > 0) {
        // The spilled middle, read back from the spill file's start.
        if (!flushOut())
            return false;
        std::string block(BufferBytes, '\0');
        for (std::uint64_t at = 0; at < spilled;) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), spilled - at));
            // pread leaves the file position alone and may give less than was asked for, so `at`
            // moves on by what came.
            const ssize_t got = ::pread(m_spill, block.data(), want, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return fail(std::string("cannot read the workbook's rows back: ") +
                            (got < 0 ? std::strerror(errno) : "the file is shorter"));
            if (!write(std::string_view(block.data(), static_cast<std::size_t>(got))))
                return false;
            at += static_cast<std::uint64_t>(got);
        }
    }
    return write(end);
}

bool ZipWriter::add(std::string_view name, std::string_view bytes)
{
    if (!m_error.empty())
        return false;
    Deflater deflater;
    std::string deflated;
    if (!deflater.ready || !deflater.deflate(bytes, Z_FINISH, deflated))
        return fail("zlib's deflate failed");
    return writeEntry(name, crcOf(bytes), bytes.size(), deflated, 0, {});
}

bool ZipWriter::addSpilled(std::string_view name, std::string_view start, std::string_view end)
{
    if (!m_error.empty())
        return false;
    // The middle ends in a sync flush (byte-aligned, not the last block); so does the start.
    if (m_spiller && (!m_spiller->deflate({}, Z_SYNC_FLUSH, m_spillBuffer) || !flushSpill()))
        return fail("zlib's deflate failed");
    // The separate streams can be joined because each begins with an empty window: no
    // back-reference in one reaches into another's bytes. Only the end closes with a last block.
    Deflater startDeflater, endDeflater;
    std::string startDeflated, endDeflated;
    if (!startDeflater.ready || !endDeflater.ready ||
        !startDeflater.deflate(start, Z_SYNC_FLUSH, startDeflated) ||
        !endDeflater.deflate(end, Z_FINISH, endDeflated))
        return fail("zlib's deflate failed");
    std::uint32_t crc = crcOf(start);
    // The CRC has to cover start, middle and end as one run of bytes. crc32_combine works it out
    // from the two CRCs and the second piece's length, so the middle need not be read again.
    crc = static_cast<std::uint32_t>(
        crc32_combine(crc, m_spillCrc, static_cast<z_off_t>(m_spillSize)));
    crc = static_cast<std::uint32_t>(
        crc32_combine(crc, crcOf(end), static_cast<z_off_t>(end.size())));
    const std::uint64_t size = start.size() + m_spillSize + end.size();
    if (!writeEntry(name, crc, size, startDeflated, m_spillCompressed, endDeflated))
        return false;
    // The spill file is empty again for the next streamed entry.
    m_spiller.reset();
    m_spillCrc = 0;
    m_spillSize = m_spillCompressed = 0;
    // Truncating does not move the file position; without the seek the next spill would begin
    // after a gap of zeros, while writeEntry() reads from 0.
    if (::ftruncate(m_spill, 0) != 0 || ::lseek(m_spill, 0, SEEK_SET) != 0)
        return fail(std::string("cannot empty the workbook's spill file: ") + std::strerror(errno));
    return true;
}

bool ZipWriter::finish()
{
    if (!m_error.empty())
        return false;
    // Taken before the directory is written, since write() moves m_offset on.
    const std::uint64_t directoryStart = m_offset;
    std::string directory;
    for (const Entry& entry : m_entries) {
        put32(directory, 0x02014b50);
        put16(directory, (3 << 8) | 20); // made by: Unix, zip 2.0
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, 8);
        put16(directory, DosTime);
        put16(directory, DosDate);
        put32(directory, entry.crc);
        put32(directory, static_cast<std::uint32_t>(entry.compressed));
        put32(directory, static_cast<std::uint32_t>(entry.size));
        put16(directory, static_cast<std::uint16_t>(entry.name.size()));
        put16(directory, 0);              // extra
        put16(directory, 0);              // comment
        put16(directory, 0);              // disk
        put16(directory, 0);              // internal attributes
        put32(directory, 0100644u << 16); // a regular file, rw-r--r--
        put32(directory, static_cast<std::uint32_t>(entry.offset));
        directory += entry.name;
    }
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<std::uint16_t>(m_entries.size()));
    put16(end, static_cast<std::uint16_t>(m_entries.size()));
    put32(end, static_cast<std::uint32_t>(directory.size()));
    put32(end, static_cast<std::uint32_t>(directoryStart));
    put16(end, 0); // no comment
    return write(directory) && write(end) && flushOut();
}

} // namespace instrumentindex

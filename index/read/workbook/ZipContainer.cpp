/*
 * Opens a zip with libzip, from a path or from bytes in memory, and hands out its parts as streams
 * that inflate while they are read. Both ways end in a ZipContainer, which holds a part's stated
 * sizes against the limits before opening it; the ZipEntry it returns then counts the bytes that
 * come out. When libzip reports two parts of one name, the directory is read a second time to name
 * them. Failures come back as text in the variant. A stream reads through its container's archive,
 * so the container has to outlive it.
 */
#include "ZipContainer.h"

#include "ZipDirectory.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace instrumentindex {

namespace {

std::string zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text belongs to the error object, so it is copied before zip_error_fini() frees it.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Owns the libzip file handle and closes it. Once a read has failed, each later read returns -1
// with the same error.
class ZipEntry final : public EntryStream {
public:
    ZipEntry(zip_file_t* file, std::string name, std::uint64_t allowed)
        : m_file(file)
        , m_name(std::move(name))
        , m_allowed(allowed)
    {
    }
    ~ZipEntry() override { zip_fclose(m_file); }
    ZipEntry(const ZipEntry&) = delete;
    ZipEntry& operator=(const ZipEntry&) = delete;

    std::ptrdiff_t read(char* buffer, std::size_t size) override
    {
        if (!m_error.empty())
            return -1;
        const zip_int64_t got = zip_fread(m_file, buffer, size);
        if (got < 0) {
            m_error = m_name + ": " + zip_file_strerror(m_file);
            return -1;
        }
        // The count is checked after each read, so a failing block is already in the caller's
        // buffer, but -1 tells the caller not to use it. With 1000 bytes allowed, reads of 600 and
        // 500 make 1100 and the second fails; exactly 1000 passes.
        m_inflated += static_cast<std::uint64_t>(got);
        // The sizes the directory states may lie: what inflates is counted as well.
        if (m_inflated > m_allowed) {
            m_error = overgrownText(m_name, m_allowed);
            return -1;
        }
        return static_cast<std::ptrdiff_t>(got);
    }
    const std::string& error() const override { return m_error; }
    std::uint64_t bytesRead() const override { return m_inflated; }
    std::uint64_t size() const override { return m_allowed; }

private:
    zip_file_t* m_file;
    std::string m_name;
    std::uint64_t m_allowed;
    std::uint64_t m_inflated = 0;
    std::string m_error;
};

// Owns the archive. zip_discard() closes it without writing anything back.
class ZipContainer final : public Container {
public:
    ZipContainer(zip_t* archive, const InflateLimits& limits)
        : m_archive(archive)
        , m_limits(limits)
    {
    }
    ~ZipContainer() override { zip_discard(m_archive); }
    ZipContainer(const ZipContainer&) = delete;
    ZipContainer& operator=(const ZipContainer&) = delete;

    bool has(std::string_view name) const override
    {
        // The view need not end in a null character, which libzip's C interface needs, hence the
        // copy. A name that is not found gives -1.
        return zip_name_locate(m_archive, std::string(name).c_str(), 0) >= 0;
    }

    std::variant<std::unique_ptr<EntryStream>, std::string> open(std::string_view name) override
    {
        const std::string entry(name);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(m_archive, entry.c_str(), 0, &stat) != 0)
            return "the workbook has no part " + entry;
        // libzip marks in `valid` which fields it filled in. Without both sizes neither the ratio
        // nor the limit of the stream could be worked out.
        if ((stat.valid & ZIP_STAT_SIZE) == 0 || (stat.valid & ZIP_STAT_COMP_SIZE) == 0)
            return entry + ": the zip directory does not state its size";
        ZipPart part;
        part.name = entry;
        part.storedSize = stat.comp_size;
        part.size = stat.size;
        // Decided on the stated sizes alone, before anything is inflated.
        if (std::string refusal = inflateRefusal(part, m_limits); !refusal.empty())
            return refusal;
        // Opened by the index zip_stat() found, so the part opened is the one whose sizes were
        // just checked.
        zip_file_t* file = zip_fopen_index(m_archive, stat.index, 0);
        if (!file)
            return entry + ": " + zip_strerror(m_archive);
        return std::unique_ptr<EntryStream>(std::make_unique<ZipEntry>(file, entry, stat.size));
    }

private:
    zip_t* m_archive;
    InflateLimits m_limits;
};

// libzip refuses a zip with two parts of one name ("File already exists"): the directory,
// read as the browser reads it, names them.
std::string duplicatePartsText(const ReadAt& read, std::uint64_t size)
{
    // Usually the problem found here is the pair of equal names, but another fault in the
    // directory is returned just the same.
    auto directory = readZipDirectory(read, size);
    if (auto* problem = std::get_if<std::string>(&directory))
        return *problem;
    // Reached when this reading finds no two equal names although libzip did: the message then
    // goes without a name.
    return malformedText("two of its parts have one name");
}

std::variant<std::unique_ptr<Container>, std::string>
openSource(zip_source_t* source, const InflateLimits& limits, std::string_view bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        std::string text = zip_error_strerror(&error);
        // Both the text and the code are taken before zip_error_fini() clears the error.
        const bool duplicate = zip_error_code_zip(&error) == ZIP_ER_EXISTS;
        zip_error_fini(&error);
        // libzip takes over the source only when the opening succeeds, so here it is still ours to
        // free. The bytes beneath it stay, and the lambda below reads them.
        zip_source_free(source);
        if (duplicate)
            return duplicatePartsText(
                [bytes](std::uint64_t offset, char* buffer, std::size_t size) -> std::ptrdiff_t {
                    // substr() throws for an offset beyond the end, so that case is answered first
                    // as the end of the data. A request that starts inside is cut short: 20 bytes
                    // at offset 90 of 100 give 10.
                    if (offset >= bytes.size())
                        return 0;
                    const std::string_view part = bytes.substr(offset, size);
                    std::memcpy(buffer, part.data(), part.size());
                    return static_cast<std::ptrdiff_t>(part.size());
                },
                bytes.size());
        return "not a readable workbook (" + text + ")";
    }
    zip_error_fini(&error);
    return std::unique_ptr<Container>(std::make_unique<ZipContainer>(archive, limits));
}

} // namespace

std::variant<std::unique_ptr<Container>, std::string> openZipFile(const std::string& path,
                                                                  const InflateLimits& limits)
{
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive && code == ZIP_ER_EXISTS) {
        // libzip left no archive to read from, so the file is opened again for the directory. If
        // that fails, the general text set below is returned.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        std::string text = malformedText("two of its parts have one name");
        if (fd >= 0 && ::fstat(fd, &status) == 0)
            text = duplicatePartsText(
                [fd](std::uint64_t offset, char* buffer, std::size_t size) -> std::ptrdiff_t {
                    // pread() fits ReadAt as it is: it takes an offset, returns a short count at
                    // the end of the file and -1 on failure.
                    return ::pread(fd, buffer, size, static_cast<off_t>(offset));
                },
                static_cast<std::uint64_t>(status.st_size));
        if (fd >= 0)
            ::close(fd);
        return text;
    }
    if (!archive)
        return "not a readable workbook (" + zipErrorText(code) + ")";
    return std::unique_ptr<Container>(std::make_unique<ZipContainer>(archive, limits));
}

std::variant<std::unique_ptr<Container>, std::string> openZipBytes(std::string bytes,
                                                                   const InflateLimits& limits)
{
    // The source keeps the bytes: they are handed over with a deleter.
    auto* held = new std::string(std::move(bytes));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(held->data(), held->size(), 0, &error);
    zip_error_fini(&error);
    if (!source) {
        delete held;
        return std::string("out of memory for the workbook");
    }
    auto result = openSource(source, limits, *held);
    // zip_source_buffer_create does not free the buffer: it is kept with the container.
    if (auto* container = std::get_if<std::unique_ptr<Container>>(&result)) {
        // Members are destroyed in reverse order, so `inner` closes its archive before `bytes` is
        // freed. Declared the other way round, the archive would be closed over freed memory.
        struct Holding final : Container {
            std::unique_ptr<std::string> bytes; // outlives the archive that reads it
            std::unique_ptr<Container> inner;
            bool has(std::string_view name) const override { return inner->has(name); }
            std::variant<std::unique_ptr<EntryStream>, std::string>
            open(std::string_view name) override
            {
                return inner->open(name);
            }
        };
        auto holding = std::make_unique<Holding>();
        holding->bytes.reset(held);
        holding->inner = std::move(*container);
        return std::unique_ptr<Container>(std::move(holding));
    }
    // On failure openSource() has already freed the source and the result is text of its own, so
    // nothing refers to the bytes any more.
    delete held;
    return result;
}

} // namespace instrumentindex

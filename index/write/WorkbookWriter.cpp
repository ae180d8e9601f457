/*
 * Builds an .xlsx file beside its target and renames it there at the end. Row XML gathers in
 * m_chunk and goes in pieces to the ZipWriter's spill, which endSheet() turns into one zip entry.
 * The header is row 0 and takes the same way. The first failure stays in m_error and turns later
 * addRow(), addSheet() and finish() calls away. discard() does the cleaning up for the destructor
 * and for finish(), whether that fails or not.
 */
#include "WorkbookWriter.h"

#include "SheetParts.h"
#include "ZipWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace instrumentindex {

namespace {

constexpr std::size_t ChunkBytes = 64 * 1024;

std::string systemError(int error)
{
    return std::strerror(error);
}

// The folder part of a path, with its slash ("" for the current folder).
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Names the folder, since the files that failed are temporary ones in it: "out/" for "out/a.xlsx",
// "." for "a.xlsx".
std::string cannotWriteIn(const std::string& target, int error)
{
    return "cannot write in " + (folderOf(target).empty() ? std::string(".") : folderOf(target)) +
           ": " + systemError(error);
}

// Folds a sheet name as spreadsheets compare them: ASCII letters without case.
std::string folded(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

WorkbookWriter::WorkbookWriter()
    : m_rows(std::make_unique<sheetparts::RowsXml>())
{
}

std::variant<std::unique_ptr<WorkbookWriter>, std::string>
WorkbookWriter::create(const std::string& target, std::string_view sheetName,
                       std::span<const std::string_view> header)
{
    std::unique_ptr<WorkbookWriter> writer(new WorkbookWriter);
    writer->m_target = target;

    // The temporary name is taken with O_EXCL in the target's folder, so the rename stays on
    // one file system and never replaces somebody else's file.
    std::string pattern = folderOf(target) + ".orvane-xlsx-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return cannotWriteIn(target, errno);
    // mkstemp has put the real name into the pattern by now. With descriptor and name stored, the
    // early returns below clean up through the writer's destructor.
    writer->m_file = fd;
    writer->m_temporary = pattern;
    // mkstemp makes the file private; the workbook gets the mode any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A mask of 022 gives 0644.
    if (::fchmod(fd, 0666 & ~mask) != 0)
        return cannotWriteIn(target, errno);
    // The rows wait deflated in a file of their own beside it, gone once closed.
    std::string spillPattern = folderOf(target) + ".orvane-xlsx-rows-XXXXXX";
    writer->m_spill = ::mkstemp(spillPattern.data());
    if (writer->m_spill < 0)
        return cannotWriteIn(target, errno);
    ::unlink(spillPattern.c_str());
    writer->m_zip = std::make_unique<ZipWriter>(writer->m_file, writer->m_spill);
    if (!writer->startSheet(sheetName, header))
        return writer->m_error;
    return writer;
}

WorkbookWriter::~WorkbookWriter()
{
    discard();
}

// Can be called again: closed descriptors become -1 and a removed name is cleared, so the
// destructor finds nothing left after finish().
void WorkbookWriter::discard()
{
    if (m_spill >= 0)
        ::close(m_spill);
    m_spill = -1;
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
    if (!m_temporary.empty()) {
        std::remove(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool WorkbookWriter::fail(std::string why)
{
    if (m_error.empty())
        m_error = std::move(why);
    return false;
}

bool WorkbookWriter::startSheet(std::string_view sheetName,
                                std::span<const std::string_view> header)
{
    if (auto problem = sheetNameProblem(sheetName))
        return fail(*problem);
    // Names that differ only in ASCII case clash: "Valves" and "VALVES" cannot both be sheets.
    for (const sheetparts::SheetSummary& sheet : m_sheets)
        if (folded(sheet.name) == folded(sheetName))
            return fail("the workbook has a sheet \"" + sheet.name + "\" already");
    m_sheets.push_back({std::string(sheetName), 0, header.size()});
    m_columns = header.size();
    m_widths = std::make_unique<ColumnWidths>(header);
    m_row = 0;
    m_sheetOpen = true;
    // The header is written by addRow() like any row, so the sheet's state above has to be set
    // first.
    const std::vector<CellValue> cells(header.begin(), header.end());
    return addRow(cells);
}

bool WorkbookWriter::addRow(std::span<const CellValue> cells)
{
    if (!m_error.empty() || !m_sheetOpen)
        return false;
    if (auto problem = m_rows->append(m_chunk, m_row, cells, m_columns))
        return fail(*problem);
    // Row 0 is the header, which ColumnWidths was given when it was made.
    if (m_row > 0)
        m_widths->measure(cells);
    ++m_row;
    if (m_chunk.size() >= ChunkBytes) {
        if (!m_zip->spill(m_chunk))
            return fail(m_zip->error());
        m_chunk.clear();
    }
    return true;
}

bool WorkbookWriter::endSheet()
{
    m_sheetOpen = false;
    if (!m_chunk.empty() && !m_zip->spill(m_chunk))
        return fail(m_zip->error());
    m_chunk.clear();
    // The header counts too: with three rows under it this is 4.
    m_sheets.back().rows = m_row;
    if (!m_zip->addSpilled(sheetparts::sheetPartName(m_sheets.size() - 1),
                           sheetparts::sheetStart(*m_widths),
                           sheetparts::sheetEnd(m_row, m_columns)))
        return fail(m_zip->error());
    return true;
}

bool WorkbookWriter::addSheet(std::string_view sheetName, std::span<const std::string_view> header)
{
    if (!m_error.empty() || !m_sheetOpen)
        return false;
    return endSheet() && startSheet(sheetName, header);
}

bool WorkbookWriter::finish()
{
    if (!m_error.empty() || !m_sheetOpen || !endSheet()) {
        discard();
        return false;
    }
    bool written = true;
    for (const auto& [name, xml] : sheetparts::fixedParts(m_sheets.size()))
        written = written && m_zip->add(name, xml);
    // These parts wait for the end: the strings gather over the rows of all sheets, and endSheet()
    // fills in each summary's row count.
    written = written && m_zip->add(sheetparts::SharedStringsPart, m_rows->sharedStrings()) &&
              m_zip->add(sheetparts::WorkbookPart, sheetparts::workbookPart(m_sheets)) &&
              m_zip->finish();
    if (!written) {
        fail(m_zip->error());
        discard();
        return false;
    }
    // Synced before the rename, so that the target's name does not come to stand for contents that
    // have not reached the disk.
    if (::fsync(m_file) != 0) {
        fail("cannot write the workbook: " + systemError(errno));
        discard();
        return false;
    }
    const int closed = ::close(m_file);
    // Forgotten before the result is looked at, so that discard() does not close the same
    // descriptor again after an error.
    m_file = -1;
    if (closed != 0) {
        fail("cannot write the workbook: " + systemError(errno));
        discard();
        return false;
    }
    if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        fail("cannot put the workbook in place as " + m_target + ": " + systemError(errno));
        discard();
        return false;
    }
    // The temporary name is gone after the rename; clearing it leaves discard() only the spill
    // file to close.
    m_temporary.clear();
    discard();
    return true;
}

} // namespace instrumentindex

#include "WorkbookWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace instrumentindex {

namespace {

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

// Makes the data written to the file at `path` durable.
int syncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

} // namespace

struct WorkbookWriter::Handles {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* text = nullptr;
};

std::variant<std::unique_ptr<WorkbookWriter>, std::string>
WorkbookWriter::create(const std::string& target, std::string_view sheetName,
                       std::span<const std::string_view> header)
{
    std::unique_ptr<WorkbookWriter> writer(new WorkbookWriter);
    writer->m_target = target;
    writer->m_columns = header.size();
    writer->m_widths = std::make_unique<ColumnWidths>(header);

    // The temporary name is taken with O_EXCL in the target's folder, so the rename stays on
    // one file system and never replaces somebody else's file.
    std::string pattern = folderOf(target) + ".orvane-xlsx-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return "cannot write in " +
               (folderOf(target).empty() ? std::string(".") : folderOf(target)) + ": " +
               systemError(errno);
    // mkstemp makes the file private; the workbook gets the mode any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const int modeSet = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    ::close(fd);
    writer->m_temporary = pattern;
    if (modeSet != 0) {
        writer->discard();
        return "cannot write in " +
               (folderOf(target).empty() ? std::string(".") : folderOf(target)) + ": " +
               systemError(modeSet);
    }

    if (auto problem = sheetNameProblem(sheetName)) {
        writer->discard();
        return *problem;
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written
    writer->m_handles = std::make_unique<Handles>();
    Handles& h = *writer->m_handles;
    h.workbook = workbook_new_opt(writer->m_temporary.c_str(), &options);
    if (!h.workbook) {
        writer->discard();
        return std::string("cannot start the workbook (out of memory)");
    }
    const std::string name(sheetName);
    h.sheet = workbook_add_worksheet(h.workbook, name.c_str());
    if (!h.sheet) {
        writer->discard();
        return "cannot add the sheet \"" + name + "\"";
    }
    h.text = workbook_add_format(h.workbook);
    format_set_num_format(h.text, "@");
    worksheet_freeze_panes(h.sheet, FrozenRows, 0);
    for (std::size_t c = 0; c < header.size(); ++c)
        if (!writer->write(c, header[c])) {
            std::string error = writer->m_error;
            writer->discard();
            return error;
        }
    writer->m_row = 1;
    return writer;
}

WorkbookWriter::~WorkbookWriter()
{
    discard();
}

void WorkbookWriter::discard()
{
    if (m_handles && m_handles->workbook) {
        // libxlsxwriter has no way to abandon a workbook but closing it; the file it writes
        // is removed right after.
        workbook_close(m_handles->workbook);
        m_handles->workbook = nullptr;
    }
    if (!m_temporary.empty()) {
        std::remove(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool WorkbookWriter::write(std::size_t column, const CellValue& value)
{
    Handles& h = *m_handles;
    const auto row = static_cast<lxw_row_t>(m_row);
    const auto col = static_cast<lxw_col_t>(column);
    lxw_error result = LXW_NO_ERROR;
    if (const double* number = std::get_if<double>(&value)) {
        result = worksheet_write_number(h.sheet, row, col, *number, nullptr);
    } else if (const std::string_view* text = std::get_if<std::string_view>(&value)) {
        const std::string held = xmlSafeText(*text);
        if (auto problem = cellProblem(m_row, column, held)) {
            m_error = *problem;
            return false;
        }
        // write_string never reads "=" as a formula; the text format keeps a spreadsheet from
        // reading the cell anew when it is edited.
        result = worksheet_write_string(h.sheet, row, col, held.c_str(), h.text);
    }
    if (result != LXW_NO_ERROR) {
        m_error = cellPlace(m_row, column) + ": " + lxw_strerror(result);
        return false;
    }
    return true;
}

bool WorkbookWriter::addRow(std::span<const CellValue> cells)
{
    if (!m_error.empty() || !m_handles || !m_handles->workbook)
        return false;
    if (m_row >= MaxSheetRows) {
        m_error = "a sheet holds at most " + std::to_string(MaxSheetRows) + " rows";
        return false;
    }
    m_widths->measure(cells);
    for (std::size_t c = 0; c < cells.size() && c < m_columns; ++c)
        if (!write(c, cells[c]))
            return false;
    ++m_row;
    return true;
}

bool WorkbookWriter::finish()
{
    if (!m_error.empty() || !m_handles || !m_handles->workbook) {
        discard();
        return false;
    }
    Handles& h = *m_handles;
    for (std::size_t c = 0; c < m_columns; ++c)
        worksheet_set_column(h.sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             static_cast<double>(m_widths->characters(c)), nullptr);
    if (m_columns > 0) {
        const CellRange filter = filterRange(m_row, m_columns);
        worksheet_autofilter(h.sheet, static_cast<lxw_row_t>(filter.firstRow),
                             static_cast<lxw_col_t>(filter.firstColumn),
                             static_cast<lxw_row_t>(filter.lastRow),
                             static_cast<lxw_col_t>(filter.lastColumn));
    }
    const lxw_error closed = workbook_close(h.workbook);
    h.workbook = nullptr;
    if (closed != LXW_NO_ERROR) {
        m_error = std::string("cannot write the workbook: ") + lxw_strerror(closed) +
                  (closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE
                       ? " (" + systemError(errno) + ")"
                       : std::string());
        discard();
        return false;
    }
    if (const int error = syncFile(m_temporary)) {
        m_error = "cannot write the workbook: " + systemError(error);
        discard();
        return false;
    }
    if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        m_error = "cannot put the workbook in place as " + m_target + ": " + systemError(errno);
        discard();
        return false;
    }
    m_temporary.clear();
    return true;
}

} // namespace instrumentindex

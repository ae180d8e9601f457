#include "WorkbookWriter.h"

#include "TextDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace instrumentindex {

namespace {

constexpr std::size_t MaxRows = 1048576;
constexpr std::size_t NarrowestColumn = 6;
constexpr std::size_t WidestColumn = 80;

std::string systemError(int error)
{
    return std::strerror(error);
}

// Characters as a column's width counts them: UTF-8 lead bytes.
std::size_t characters(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD

// The text as a workbook can hold it: well-formed UTF-8 without the control characters XML
// forbids. Bytes that are not UTF-8 (an undecodable byte's mark among them) and those control
// characters are each shown as U+FFFD, the sign for a character that could not be read.
std::string xmlSafeText(std::string_view text)
{
    std::string safe;
    safe.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                safe += Replacement;
            else
                safe += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceAt(text, i);
        if (length == 0) {
            safe += Replacement;
            ++i;
        } else {
            safe.append(text.data() + i, length);
            i += length;
        }
    }
    return safe;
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
    writer->m_widths.assign(header.size(), NarrowestColumn);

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
    worksheet_freeze_panes(h.sheet, 1, 0);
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
        m_widths[column] = std::max(m_widths[column], std::to_string(*number).size() / 2 + 2);
    } else if (const std::string_view* text = std::get_if<std::string_view>(&value)) {
        const std::string held = xmlSafeText(*text);
        // write_string never reads "=" as a formula; the text format keeps a spreadsheet from
        // reading the cell anew when it is edited.
        result = worksheet_write_string(h.sheet, row, col, held.c_str(), h.text);
        m_widths[column] = std::max(m_widths[column], characters(held) + 2);
    }
    if (result != LXW_NO_ERROR) {
        m_error = "row " + std::to_string(m_row + 1) + ", column " + std::to_string(column + 1) +
                  ": " + lxw_strerror(result);
        return false;
    }
    return true;
}

bool WorkbookWriter::addRow(std::span<const CellValue> cells)
{
    if (!m_error.empty() || !m_handles || !m_handles->workbook)
        return false;
    if (m_row >= MaxRows) {
        m_error = "a sheet holds at most " + std::to_string(MaxRows) + " rows";
        return false;
    }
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
                             static_cast<double>(std::min(m_widths[c], WidestColumn)), nullptr);
    if (m_columns > 0)
        worksheet_autofilter(h.sheet, 0, 0, static_cast<lxw_row_t>(m_row - 1),
                             static_cast<lxw_col_t>(m_columns - 1));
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

// The desktop's ways into an index: a file by its path, or any source by its content, opened
// as the command line opens it (a workbook through libzip).
#include "IndexReading.h"

#include "IndexFile.h"

#include <cerrno>
#include <fcntl.h>

using namespace instrumentindex;

namespace indexview {

IndexReading::IndexReading(const std::string& path)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        fail(errorText(errno));
        return;
    }
    m_source = std::make_unique<FileSource>(m_fd);
    open(*m_source, path);
}

IndexReading::IndexReading(std::unique_ptr<ByteSource> source)
    : m_source(std::move(source))
{
    open(*m_source, {});
}

void IndexReading::open(ByteSource& input, const std::string& path)
{
    auto opened = openIndex(input, path, {}, BatchOptions{});
    if (auto* failure = std::get_if<BatchFailure>(&opened)) {
        fail(failure->message);
        return;
    }
    auto& index = std::get<OpenedIndex>(opened);
    m_start = std::move(index.start);
    m_rows = std::move(index.rows);
    start();
}

} // namespace indexview

#include "IndexExport.h"

#include "BatchOutput.h"
#include "IndexValves.h"
#include "ValveCsv.h"
#include "WorkbookOutput.h"

#include <QIODevice>

#include <cerrno>

using indexview::IndexValves;

namespace IndexExport {

namespace {

// The command line's outputs write to a device through this.
class DeviceSink final : public instrumentindex::ByteSink {
public:
    explicit DeviceSink(QIODevice& device)
        : m_device(device)
    {
    }

private:
    int writeAll(std::string_view bytes) override
    {
        const auto size = static_cast<qint64>(bytes.size());
        return m_device.write(bytes.data(), size) == size ? 0 : EIO;
    }
    QIODevice& m_device;
};

} // namespace

bool writeCsv(QIODevice& device, const IndexValves& valves, const std::vector<std::size_t>& rows,
              QString& error)
{
    DeviceSink sink(device);
    const bool written = writeValvesCsv(sink, valves, rows);
    if (!written)
        error = device.errorString();
    return written;
}

bool writeWorkbook(const std::string& path, const IndexValves& valves,
                   const std::vector<std::size_t>& rows, QString& error)
{
    // The workbook orvane-select writes, with the same columns as its CSV.
    instrumentindex::WorkbookOutput output(path, false);
    bool written = output.begin();
    for (std::size_t i = 0; written && i < rows.size(); ++i) {
        const std::size_t valve = rows[i];
        const instrumentindex::ValveResult result = valves.result(valve);
        written = output.add({valves.line(valve), valves.tag(valve), &result});
    }
    written = written && output.finish();
    if (!written)
        error = QString::fromStdString(output.errorText());
    return written;
}

} // namespace IndexExport

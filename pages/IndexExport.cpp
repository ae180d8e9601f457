/*
 * Writes chosen valves to a CSV device or to a workbook file. Both functions take rows as indexes
 * into the IndexValves, write them in the order given, and stop at the first failure, returning
 * false with the reason in error. A workbook counts as written only once finish() has succeeded,
 * and CSV only after flush().
 */
#include "IndexExport.h"

#include "BatchOutput.h"
#include "IndexValves.h"
#include "WorkbookWriter.h"

#include <QIODevice>

#include <cerrno>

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
        // A short write counts as a failure just as -1 does. EIO merely signals it; writeCsv()
        // takes the wording from the device's errorString().
        return m_device.write(bytes.data(), size) == size ? 0 : EIO;
    }
    QIODevice& m_device;
};

} // namespace

bool writeCsv(QIODevice& device, const IndexValves& valves, const std::vector<std::size_t>& rows,
              QString& error)
{
    DeviceSink sink(device);
    const auto output = instrumentindex::BatchOutput::create(
        instrumentindex::BatchOutput::Format::Csv, sink, false);
    // Once this turns false, the loop ends and flush() is skipped.
    bool written = output->begin();
    for (std::size_t i = 0; written && i < rows.size(); ++i) {
        const std::size_t valve = rows[i];
        const instrumentindex::ValveResult result = valves.result(valve);
        written = output->add({valves.line(valve), valves.tag(valve), &result});
    }
    written = written && output->flush();
    if (!written)
        error = device.errorString();
    return written;
}

bool writeWorkbook(const std::string& path, const IndexValves& valves,
                   const std::vector<std::size_t>& rows, QString& error)
{
    // The command line's column names, as its CSV has them.
    constexpr std::string_view Header[] = {"line", "tag", "outcome", "message", "configurations"};
    auto created = instrumentindex::WorkbookWriter::create(path, "Drivers", Header);
    // The variant holds either the reason for failure or the writer.
    if (auto* why = std::get_if<std::string>(&created)) {
        error = QString::fromStdString(*why);
        return false;
    }
    auto& writer = *std::get<std::unique_ptr<instrumentindex::WorkbookWriter>>(created);
    for (std::size_t valve : rows) {
        // Kept in a named string because the cell below holds a string_view of it, which must
        // still point at live text when addRow() runs.
        const std::string names = IndexValves::configurationNames(valves.configurations(valve));
        const instrumentindex::CellValue cells[] = {
            static_cast<double>(valves.line(valve)), valves.tag(valve),
            instrumentindex::outcomeName(valves.outcome(valve)), valves.message(valve),
            std::string_view(names)};
        if (!writer.addRow(cells)) {
            error = QString::fromStdString(writer.error());
            return false;
        }
    }
    if (!writer.finish()) {
        error = QString::fromStdString(writer.error());
        return false;
    }
    return true;
}

} // namespace IndexExport

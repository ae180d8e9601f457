#pragma once

#include "BatchOutput.h"
#include "PartSink.h"
#include "SheetLayout.h"
#include "SheetPartsWriter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace instrumentindex {

// The results workbook's parts (ResultsSheet laid out by SheetPartsWriter), a row at a time,
// for a caller that must let other work in between (a browser's worker): every row is
// measured first, then start() writes the parts that need no rows and the header, add()
// takes the same rows again in the same order, and finish() completes the workbook. After a
// failure the sink's parts are incomplete, to be thrown away.
class ResultsPartsWriter {
public:
    ResultsPartsWriter(PartSink& sink, bool explain);
    ~ResultsPartsWriter();
    ResultsPartsWriter(const ResultsPartsWriter&) = delete;
    ResultsPartsWriter& operator=(const ResultsPartsWriter&) = delete;

    void measure(const ValveRow& row);
    // Nothing, or why the workbook cannot be written.
    [[nodiscard]] std::optional<std::string> start();
    [[nodiscard]] bool add(const ValveRow& row); // false when it failed: finish() says why
    [[nodiscard]] std::optional<std::string> finish();

private:
    PartSink& m_sink;
    bool m_explain;
    ColumnWidths m_widths;
    std::unique_ptr<SheetPartsWriter> m_writer;
    bool m_written = true;
};

// Goes through the valves to export in order, calling `visit` for each until it returns
// false; it must give the same valves each time it is called.
using EachValve = std::function<void(const std::function<bool(const ValveRow&)>& visit)>;

// The whole workbook at once, for the valves `each` gives: nothing, or why it could not be
// written.
[[nodiscard]] std::optional<std::string> writeResultsParts(PartSink& sink, bool explain,
                                                           const EachValve& each);

} // namespace instrumentindex

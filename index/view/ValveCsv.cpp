/*
 * Feeds stored valves to the command line's CSV output, rebuilding each one's full result as it is
 * written; begin() comes first, then the add() calls, then finish().
 */
#include "ValveCsv.h"

namespace indexview {

ValveCsv::ValveCsv(instrumentindex::ByteSink& sink)
    : m_output(instrumentindex::BatchOutput::create(instrumentindex::BatchOutput::Format::Csv, sink,
                                                    false))
{
}

ValveCsv::~ValveCsv() = default;

bool ValveCsv::begin()
{
    return m_output->begin();
}

bool ValveCsv::add(const IndexValves& valves, std::size_t valve)
{
    // The output is handed this local's address, so it lives until the call returns.
    const instrumentindex::ValveResult result = valves.result(valve);
    return m_output->add({valves.line(valve), valves.tag(valve), &result});
}

bool ValveCsv::finish()
{
    return m_output->finish();
}

bool writeValvesCsv(instrumentindex::ByteSink& sink, const IndexValves& valves,
                    std::span<const std::size_t> rows)
{
    ValveCsv csv(sink);
    bool written = csv.begin();
    // The first failed write ends the loop, and finish() is then skipped.
    for (std::size_t i = 0; written && i < rows.size(); ++i)
        written = csv.add(valves, rows[i]);
    return written && csv.finish();
}

} // namespace indexview

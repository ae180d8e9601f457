#pragma once

#include "BatchOutput.h"
#include "IndexValves.h"
#include "Streams.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace indexview {

// Judged valves written as the command line's CSV, byte for byte, into a sink: the one writer
// of the window's CSV export and the page's. Valves go in one at a time, so that a long list
// can be written in parts.
class ValveCsv {
public:
    explicit ValveCsv(instrumentindex::ByteSink& sink);
    ~ValveCsv();
    ValveCsv(const ValveCsv&) = delete;
    ValveCsv& operator=(const ValveCsv&) = delete;

    // Each is false once a write has failed (the sink says why).
    [[nodiscard]] bool begin(); // the header
    [[nodiscard]] bool add(const IndexValves& valves, std::size_t valve);
    [[nodiscard]] bool finish(); // what is buffered goes out

private:
    std::unique_ptr<instrumentindex::BatchOutput> m_output;
};

// The valves `rows` names, in that order, under the header; false when a write failed.
[[nodiscard]] bool writeValvesCsv(instrumentindex::ByteSink& sink, const IndexValves& valves,
                                  std::span<const std::size_t> rows);

} // namespace indexview

#pragma once

#include "Streams.h"
#include "ValveCheck.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace instrumentindex {

// One output row per valve of an index.
struct ValveRow {
    std::size_t line; // of the index
    std::string_view tag;
    const ValveResult* result;
};

// Writes the result rows of a batch in one of the formats, buffered. Each returns false once
// a write to the sink has failed (sink().error() says why).
class BatchOutput {
public:
    enum class Format { Csv, Json, Table };

    virtual ~BatchOutput();
    // `explain`: each row carries the judgement of every configuration.
    [[nodiscard]] static std::unique_ptr<BatchOutput> create(Format format, ByteSink& out,
                                                             bool explain);

    [[nodiscard]] bool begin();
    // Adds one row; output goes out in large blocks.
    [[nodiscard]] bool add(const ValveRow& row);
    [[nodiscard]] bool flush();
    [[nodiscard]] const ByteSink& sink() const { return m_out; }

protected:
    BatchOutput(ByteSink& out, bool explain);
    virtual void writeHeader() {}
    virtual void write(const ValveRow& row) = 0;

    std::string m_buffer;
    const bool m_explain;

private:
    ByteSink& m_out;
};

// Whether text needs no quoting as a CSV field (no delimiter of either kind, quote or line end).
[[nodiscard]] bool isPlainCsvField(std::string_view text);
// Appends text to `out` as a CSV field (quoted when it must be); JSON strings are written by
// selection::AppendJsonString.
void appendCsvField(std::string& out, std::string_view text);
// Appends text for a terminal: control characters (C0, DEL, C1) and the backslash escaped,
// so that no text of an index can move the cursor, retitle or clear the terminal.
void appendTerminalText(std::string& out, std::string_view text);

} // namespace instrumentindex

#pragma once

#include "ValveCheck.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace cli {

// One output row per valve of an index.
struct ValveRow {
    std::size_t line;    // of the index
    std::string_view tag;
    const ValveResult* result;
};

// Writes the result rows of a batch in one of the formats, buffered.
class BatchOutput {
public:
    enum class Format { Csv, Json, Table };

    virtual ~BatchOutput();
    // `explain`: each row carries the judgement of every configuration.
    [[nodiscard]] static std::unique_ptr<BatchOutput> create(Format format, std::FILE* out, bool explain);

    virtual void begin() {}
    // Adds one row; output goes out in large blocks.
    void add(const ValveRow& row);
    void flush();

protected:
    BatchOutput(std::FILE* out, bool explain);
    virtual void write(const ValveRow& row) = 0;

    std::string m_buffer;
    const bool m_explain;

private:
    std::FILE* m_out;
};

// Appends text to `out` as a CSV field (quoted when it must be) or as a JSON string.
void appendCsvField(std::string& out, std::string_view text);
void appendJsonString(std::string& out, std::string_view text);

} // namespace cli

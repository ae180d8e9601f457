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

// Writes the result rows of a batch in one of the formats. Each returns false once a write
// has failed (error() and errorText() say why).
class BatchOutput {
public:
    enum class Format { Csv, Json, Table, Xlsx };

    virtual ~BatchOutput();
    // A text format into `out`, buffered. `explain`: each row carries the judgement of every
    // configuration.
    [[nodiscard]] static std::unique_ptr<BatchOutput> create(Format format, ByteSink& out,
                                                             bool explain);

    [[nodiscard]] virtual bool begin() = 0;
    // Adds one row; output goes out in large blocks.
    [[nodiscard]] virtual bool add(const ValveRow& row) = 0;
    // What is buffered goes out.
    [[nodiscard]] virtual bool flush() = 0;
    // The output is complete.
    [[nodiscard]] virtual bool finish() { return flush(); }
    // The errno of the write that failed (0 if there is none, or another kind of failure),
    // and what went wrong in words.
    [[nodiscard]] virtual int error() const = 0;
    [[nodiscard]] virtual std::string errorText() const = 0;
};

// The text formats' common part: rows composed into a buffer that goes out in large blocks.
class TextOutput : public BatchOutput {
public:
    TextOutput(ByteSink& out, bool explain);
    ~TextOutput() override;
    bool begin() final;
    bool add(const ValveRow& row) final;
    bool flush() final;
    int error() const final { return m_out.error(); }
    std::string errorText() const final;

protected:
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

/*
 * Writes a plan as CSV, JSON or a terminal table, and feeds it the valves of a batch run. The
 * three formats share a base class that calls their hooks in order (bill, valves, end) and passes
 * the gathered text to the byte sink. PlanValvesOutput sits in front: it makes a choice from a
 * judged valve, asks the placer for its place and hands both on. The placer keeps state between
 * valves, so they must come in the order they were planned in. PlanValvesOutput does not start the
 * plan's output: its begin() has to be called separately, before the first valve.
 */
#include "PlanOutput.h"

#include "Explanation.h"
#include "JsonText.h"
#include "PlanSheet.h"
#include "TextFormat.h"

namespace instrumentindex {

namespace {

constexpr std::size_t FlushSize = 1 << 16;

// The text formats' common part: composed into a buffer that goes out in large blocks.
class PlanText : public PlanOutput {
public:
    explicit PlanText(ByteSink& out)
        : m_out(out)
    {
        // A row is appended whole before the size is checked, so the buffer may run past
        // FlushSize. With twice that reserved, a row of up to 65536 bytes still fits without
        // reallocation.
        m_buffer.reserve(2 * FlushSize);
    }
    bool begin(const Plan& plan, bool gasGroupsChecked) final
    {
        writeBill(plan, gasGroupsChecked);
        // The bill goes out at once, so a sink that fails does so before the first valve is
        // handled.
        return flushed();
    }
    bool add(const ValveRow& row, const PlanChoice& choice, const Placement& placement) final
    {
        writeValve(row, choice, placement);
        // Below FlushSize nothing is written: true then means only that the row is buffered, and a
        // write failure can show some rows later or in finish().
        return m_buffer.size() < FlushSize || flushed();
    }
    bool finish() final
    {
        writeEnd();
        return flushed();
    }
    int error() const final { return m_out.error(); }
    std::string errorText() const final { return instrumentindex::errorText(m_out.error()); }

protected:
    virtual void writeBill(const Plan& plan, bool gasGroupsChecked) = 0;
    virtual void writeValve(const ValveRow& row, const PlanChoice& choice,
                            const Placement& placement) = 0;
    virtual void writeEnd() {}

    std::string m_buffer;

private:
    bool flushed()
    {
        const bool written = m_out.write(m_buffer);
        // Emptied after a failed write too, so the block is not kept for a second try.
        m_buffer.clear();
        return written;
    }
    ByteSink& m_out;
};

void appendCsvRow(std::string& out, std::span<const CellValue> cells)
{
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (c > 0)
            out += ',';
        // Cells hold numbers as double; the cast makes 3 print as "3" and not "3.000000", and
        // needs them whole and not negative. An empty cell matches neither branch but keeps its
        // comma, so later columns stay in place.
        if (const double* number = std::get_if<double>(&cells[c]))
            out += std::to_string(static_cast<std::uint64_t>(*number));
        else if (const std::string_view* text = std::get_if<std::string_view>(&cells[c]))
            appendCsvField(out, *text);
    }
    out += '\n';
}

void appendCsvHeader(std::string& out, std::span<const std::string_view> header)
{
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (c > 0)
            out += ',';
        // Headers are not quoted as the cells are, so they must hold no comma, quote or line
        // break.
        out += header[c];
    }
    out += '\n';
}

// The bill of materials with its total, then a blank line, then the valves.
class PlanCsv final : public PlanText {
public:
    using PlanText::PlanText;

private:
    void writeBill(const Plan& plan, bool gasGroupsChecked) override
    {
        appendCsvHeader(m_buffer, billHeader());
        for (const BillLine& line : plan.bom)
            appendCsvRow(m_buffer, BillRow(line).cells());
        appendCsvRow(m_buffer, BillRow(plan, gasGroupsChecked).cells());
        m_buffer += '\n';
        appendCsvHeader(m_buffer, planValvesHeader());
    }
    void writeValve(const ValveRow& row, const PlanChoice& choice,
                    const Placement& placement) override
    {
        appendCsvRow(m_buffer, PlanValveRow(row, choice, placement).cells());
    }
};

// A JSON array of `count` consecutive numbers: first 3 and count 2 give [3, 4]. A count of 0, as
// in a default Placement, gives [].
void appendNumbers(std::string& out, std::uint64_t first, int count)
{
    out += '[';
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ", ";
        out += std::to_string(first + static_cast<std::uint64_t>(i));
    }
    out += ']';
}

// One object: the totals, the bill of materials, then the valves, one a line.
class PlanJson final : public PlanText {
public:
    using PlanText::PlanText;

private:
    void writeBill(const Plan& plan, bool gasGroupsChecked) override
    {
        // The object and its "valves" array are left open here; the valves are appended into the
        // array and writeEnd() closes both.
        m_buffer += "{\"modules\": " + std::to_string(plan.modules) +
                    ", \"models\": " + std::to_string(plan.models) +
                    ", \"spare_channels\": " + std::to_string(plan.spareChannels) +
                    ", \"gas_groups_checked\": " + (gasGroupsChecked ? "true" : "false") +
                    ",\n\"bom\": [";
        for (std::size_t i = 0; i < plan.bom.size(); ++i) {
            const BillLine& line = plan.bom[i];
            m_buffer += i > 0 ? ",\n" : "\n";
            m_buffer += "{\"model\": ";
            selection::AppendJsonString(m_buffer, planModels()[line.model]);
            m_buffer +=
                ", \"modules\": " + std::to_string(line.modules) + ", \"configurations\": {";
            // Rows with no modules are skipped, so the row number cannot tell where commas go:
            // with only row 2 in use, testing r > 0 would put a comma before the first key.
            bool first = true;
            for (std::size_t r = 0; r < line.configurations.size(); ++r) {
                if (line.configurations[r] == 0)
                    continue;
                m_buffer += first ? "" : ", ";
                first = false;
                selection::AppendJsonString(m_buffer, configurationName(r));
                m_buffer += ": " + std::to_string(line.configurations[r]);
            }
            m_buffer += "}}";
        }
        m_buffer += "],\n\"valves\": [";
    }
    void writeValve(const ValveRow& row, const PlanChoice& choice,
                    const Placement& placement) override
    {
        // The separator goes before each valve because the last one is not known while writing.
        m_buffer += m_first ? "\n" : ",\n";
        m_first = false;
        m_buffer += "{\"line\": " + std::to_string(row.line) + ", \"tag\": ";
        selection::AppendJsonString(m_buffer, row.tag);
        m_buffer += ", \"outcome\": \"";
        // Written without escaping, so outcome names must hold no quote, backslash or control
        // character.
        m_buffer += outcomeName(choice.outcome);
        m_buffer += "\", \"message\": ";
        selection::AppendJsonString(m_buffer, choice.message);
        m_buffer += ", \"configuration\": ";
        if (placement.row >= 0)
            selection::AppendJsonString(m_buffer,
                                        configurationName(static_cast<std::size_t>(placement.row)));
        else
            m_buffer += "null";
        m_buffer += ", \"modules\": ";
        appendNumbers(m_buffer, placement.firstModule, placement.modules);
        m_buffer += ", \"channels\": ";
        appendNumbers(m_buffer, static_cast<std::uint64_t>(placement.firstChannel),
                      placement.channels);
        m_buffer += '}';
    }
    // With no valves the array closes on the line it was opened on.
    void writeEnd() override { m_buffer += m_first ? "]}\n" : "\n]}\n"; }

    bool m_first = true;
};

// For a terminal: columns, texts of the index escaped.
class PlanTable final : public PlanText {
public:
    using PlanText::PlanText;

private:
    void writeBill(const Plan& plan, bool gasGroupsChecked) override
    {
        m_buffer +=
            "BILL OF MATERIALS\n" + padded("MODEL", 9) + padded("MODULES", 9) + "CONFIGURATIONS\n";
        for (const BillLine& line : plan.bom)
            m_buffer += padded(std::string(planModels()[line.model]), 9) +
                        padded(std::to_string(line.modules), 9) + billConfigurations(line) + "\n";
        m_buffer += padded("total", 9) + padded(std::to_string(plan.modules), 9) +
                    planTotalWords(plan, gasGroupsChecked) + "\n\n";
        m_buffer += padded("LINE", 7) + padded("TAG", 17) + padded("OUTCOME", 17) +
                    padded("CONFIGURATION", 15) + padded("MODULES", 9) + "CHANNELS / MESSAGE\n";
    }
    void writeValve(const ValveRow& row, const PlanChoice& choice,
                    const Placement& placement) override
    {
        m_buffer += padded(std::to_string(row.line), 7);
        // Escaped before it is padded, so the width is worked out from the text as it is shown.
        std::string tag;
        appendTerminalText(tag, row.tag);
        m_buffer +=
            padded(std::move(tag), 17) + padded(std::string(outcomeName(choice.outcome)), 17);
        if (placement.row >= 0) {
            m_buffer += padded(configurationName(static_cast<std::size_t>(placement.row)), 15) +
                        padded(placementModules(placement), 9) + placementChannels(placement);
        } else {
            // A valve without a place shows its message in the last column, which has no width and
            // so can take a text of any length.
            m_buffer += padded("-", 15) + padded("-", 9);
            appendTerminalText(m_buffer, choice.message);
        }
        m_buffer += '\n';
    }
};

} // namespace

PlanOutput::~PlanOutput() = default;

std::unique_ptr<PlanOutput> PlanOutput::create(Format format, ByteSink& out)
{
    switch (format) {
    case Format::Json:
        return std::make_unique<PlanJson>(out);
    case Format::Table:
        return std::make_unique<PlanTable>(out);
    // Xlsx is not a text format: asked for here, it gives CSV like Csv itself.
    case Format::Csv:
    case Format::Xlsx:
        break;
    }
    return std::make_unique<PlanCsv>(out);
}

PlanValvesOutput::PlanValvesOutput(PlanOutput& output, Placer& placer)
    : m_output(output)
    , m_placer(placer)
{
}

bool PlanValvesOutput::add(const ValveRow& row)
{
    // After a mismatch the run stays failed: the first message is kept and the placer is not asked
    // again.
    if (!m_changed.empty())
        return false;
    const PlanChoice choice = planChoice(*row.result);
    // Valves that are not planned are handed over too, with an empty set, so that one that was
    // planned before is noticed.
    const std::optional<Placement> placement = m_placer.place(choice.rows);
    if (!placement) {
        m_changed = "the index changed while it was read (line " + std::to_string(row.line) +
                    " is not as it was)";
        return false;
    }
    return m_output.add(row, choice, *placement);
}

bool PlanValvesOutput::finish()
{
    // Valves missing from the end cause no mismatch in add(), so they are found only here. After a
    // change the output's finish() is not called: JSON stays unclosed and buffered rows stay
    // unwritten.
    if (m_changed.empty() && !m_placer.complete())
        m_changed = "the index changed while it was read (it has fewer valves than it had)";
    return m_changed.empty() && m_output.finish();
}

std::string PlanValvesOutput::errorText() const
{
    // A change is not a write error: error() gives 0 for it, and this text alone says what
    // happened.
    return m_changed.empty() ? m_output.errorText() : m_changed;
}

} // namespace instrumentindex

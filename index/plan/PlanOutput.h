#pragma once

#include "BatchOutput.h"
#include "Plan.h"
#include "PlanChoice.h"
#include "Streams.h"

#include <memory>
#include <string>

namespace instrumentindex {

// Writes a plan in one of the formats: its totals and bill of materials first, then its
// valves in index order. Each returns false once a write has failed (error(), errorText()).
class PlanOutput {
public:
    enum class Format { Csv, Json, Table, Xlsx };

    virtual ~PlanOutput();
    // A text format into `out`, buffered.
    [[nodiscard]] static std::unique_ptr<PlanOutput> create(Format format, ByteSink& out);

    [[nodiscard]] virtual bool begin(const Plan& plan, bool gasGroupsChecked) = 0;
    [[nodiscard]] virtual bool add(const ValveRow& row, const PlanChoice& choice,
                                   const Placement& placement) = 0;
    [[nodiscard]] virtual bool finish() = 0;
    [[nodiscard]] virtual int error() const = 0;
    [[nodiscard]] virtual std::string errorText() const = 0;
};

// The valves of a batch run handed to a plan's output, each with its place (the Placer's);
// the run fails, saying so, when the valves are not those planned.
class PlanValvesOutput final : public BatchOutput {
public:
    PlanValvesOutput(PlanOutput& output, Placer& placer);
    bool begin() override { return true; }
    bool add(const ValveRow& row) override;
    bool flush() override { return m_changed.empty(); }
    bool finish() override;
    int error() const override { return m_changed.empty() ? m_output.error() : 0; }
    std::string errorText() const override;
    // The valves read were not those planned.
    [[nodiscard]] bool changed() const { return !m_changed.empty(); }

private:
    PlanOutput& m_output;
    Placer& m_placer;
    std::string m_changed;
};

} // namespace instrumentindex

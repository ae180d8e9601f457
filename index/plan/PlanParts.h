#pragma once

#include "PartSink.h"
#include "PlanOutput.h"
#include "SheetLayout.h"
#include "SheetPartsWriter.h"

#include <memory>
#include <string>

namespace instrumentindex {

// The plan's workbook as the parts of its package (SheetPartsWriter, as the results workbook
// goes to the browser's zip): a sheet "Bill of materials" and a sheet "Valves", the cells
// PlanWorkbook writes on the desktop. The columns' widths come before the rows, so the plan
// is given twice, whole and in the same order: the first pass (begin, add, finish) measures,
// the second writes. After a failure the sink's parts are incomplete, to be thrown away.
class PlanPartsWriter final : public PlanOutput {
public:
    explicit PlanPartsWriter(PartSink& sink);
    ~PlanPartsWriter() override;

    bool begin(const Plan& plan, bool gasGroupsChecked) override;
    bool add(const ValveRow& row, const PlanChoice& choice, const Placement& placement) override;
    bool finish() override;
    int error() const override { return 0; }
    std::string errorText() const override { return m_error; }
    // The first pass is over: the next begin() writes.
    [[nodiscard]] bool measured() const { return m_measured; }

private:
    bool failed(); // takes the writer's error
    PartSink& m_sink;
    ColumnWidths m_billWidths;
    ColumnWidths m_valveWidths;
    bool m_measured = false;
    std::unique_ptr<SheetPartsWriter> m_writer;
    std::string m_error;
};

} // namespace instrumentindex

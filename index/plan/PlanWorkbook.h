#pragma once

#include "PlanOutput.h"
#include "WorkbookWriter.h"

#include <memory>
#include <string>

namespace instrumentindex {

// The plan as a workbook (WorkbookWriter): a sheet "Bill of materials" and a sheet "Valves"
// (PlanSheet's columns), each laid out as the results workbook is; put in place only once
// complete.
class PlanWorkbook final : public PlanOutput {
public:
    explicit PlanWorkbook(std::string path);

    bool begin(const Plan& plan, bool gasGroupsChecked) override;
    bool add(const ValveRow& row, const PlanChoice& choice, const Placement& placement) override;
    bool finish() override;
    int error() const override { return 0; }
    std::string errorText() const override { return m_error; }

private:
    bool failed(); // takes the writer's error
    std::string m_path;
    std::unique_ptr<WorkbookWriter> m_writer;
    std::string m_error;
};

} // namespace instrumentindex

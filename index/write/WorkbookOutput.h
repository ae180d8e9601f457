#pragma once

#include "BatchOutput.h"
#include "WorkbookWriter.h"

#include <memory>
#include <string>

namespace instrumentindex {

// The results as a workbook (WorkbookWriter) with the results sheet's columns (ResultsSheet). The
// file is begun only when the first row is ready to go (an index that cannot be used leaves no
// file), and put in place only once complete.
class WorkbookOutput final : public BatchOutput {
public:
    WorkbookOutput(std::string path, bool explain);

    bool begin() override;
    bool add(const ValveRow& row) override;
    bool flush() override { return m_error.empty(); }
    bool finish() override;
    int error() const override { return 0; }
    std::string errorText() const override { return m_error; }

private:
    std::string m_path;
    bool m_explain;
    std::unique_ptr<WorkbookWriter> m_writer;
    std::string m_error;
};

} // namespace instrumentindex

#pragma once

#include "PartSink.h"

// The browser's PartSink: each part and chunk goes straight to the XlsxZip (web/xlsx-zip.js)
// that the calling script put at Module.xlsxZip, which deflates it as it comes; the Blob is
// that script's to take with `await Module.xlsxZip.finish()` once the writer has finished.
//   JS:  Module.xlsxZip = new XlsxZip();  Module._export_xlsx(...);
//        const blob = await Module.xlsxZip.finish();
//   C++: XlsxZipSink sink; writeResultsParts(sink, explain, each);
// Only calls out of order fail here; what fails later (deflate, size) finish() says.
class XlsxZipSink final : public instrumentindex::PartSink {
public:
    bool begin(std::string_view name) override;
    bool write(std::string_view bytes) override;
    bool end() override;
    [[nodiscard]] std::string problem() const override;
};

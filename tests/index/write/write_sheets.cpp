// Writes the same sheets twice, as the desktop's streamed workbook (native.xlsx) and as
// SheetPartsWriter's parts (each part a file under parts/), for the scripts that hold the two
// to each other and to what spreadsheets read:
//   OUT/cells/    rows of awkward cells (WorkbookWriter and SheetPartsWriter)
//   OUT/results/  a batch's results (WorkbookOutput and writeResultsParts)
// Built to WebAssembly too (run under node), where it writes the parts alone: the browser
// zips them in script. Its parts must be the native build's byte for byte. With --zip there, the
// parts go through XlsxZipSink into web/xlsx-zip.js, as in the page, saved as OUT/*/parts.xlsx.
#include "ResultsParts.h"
#include "SheetPartsWriter.h"
#include "ValveCheck.h"
#ifndef __EMSCRIPTEN__
#include "WorkbookOutput.h"
#include "WorkbookWriter.h"
#define WITH_NATIVE_WORKBOOK 1
#else
#include "XlsxZipSink.h"
#include <emscripten.h>
#endif

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

using namespace instrumentindex;
namespace fs = std::filesystem;

namespace {

// Each part as a file under a folder, its path that of the part.
class FolderSink final : public PartSink {
public:
    explicit FolderSink(fs::path folder)
        : m_folder(std::move(folder))
    {
    }
    bool begin(std::string_view name) override
    {
        const fs::path path = m_folder / fs::path(name);
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        m_file.open(path, std::ios::binary | std::ios::trunc);
        if (!m_file)
            m_problem = "cannot create " + path.string();
        return bool(m_file);
    }
    bool write(std::string_view bytes) override
    {
        m_file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bool(m_file);
    }
    bool end() override
    {
        m_file.close();
        return !m_file.fail();
    }
    std::string problem() const override { return m_problem; }

private:
    fs::path m_folder;
    std::ofstream m_file;
    std::string m_problem;
};

#ifdef __EMSCRIPTEN__
bool zipped = false;

// clang-format off
EM_JS(void, start_zip, (), { Module["xlsxZip"] = new XlsxZip(); });
// The zip's Blob saved once it is ready; a failure said, and the exit status 1.
EM_JS(void, save_zip, (const char* path), {
    const file = UTF8ToString(path);
    Module["xlsxZip"].finish()
        .then((blob) => blob.arrayBuffer())
        .then((data) => require("fs").writeFileSync(file, Buffer.from(data)))
        .catch((error) => { console.error("write_sheets: " + error.message); process.exitCode = 1; });
});
// clang-format on
#endif

// Where a case's parts go: files under FOLDER/parts, or (--zip) the browser's zip.
std::unique_ptr<PartSink> partsSink(const fs::path& folder)
{
#ifdef __EMSCRIPTEN__
    if (zipped) {
        start_zip();
        return std::make_unique<XlsxZipSink>();
    }
#endif
    return std::make_unique<FolderSink>(folder / "parts");
}

// The case written: its zip saved, where there is one.
bool partsDone(const fs::path& folder)
{
#ifdef __EMSCRIPTEN__
    if (zipped)
        save_zip((folder / "parts.xlsx").string().c_str());
#endif
    (void)folder;
    return true;
}

bool failed(const std::string& what)
{
    std::fprintf(stderr, "write_sheets: %s\n", what.c_str());
    return false;
}

bool writeCells(const fs::path& folder)
{
    const std::vector<std::string_view> header = {"number", "tag", "message", "note"};
    const std::string wide(200, 'w');
    const std::vector<std::vector<CellValue>> rows = {
        {5.0, std::string_view("=1+1"), std::string_view("<&>\"'"), std::string_view("plain")},
        {1e300,
         std::string_view("K\xC3\xBChl \xE2\x80\x93 \xE2\x80\x9ENord\xE2\x80\x9C \xE6\x97\xA5"),
         std::monostate{}, std::string_view("  spaced  ")},
        {1.5e-300, std::string_view("K\xFFhl\x01"), std::string_view("tab\tline\nend"), -2.5},
        {123456789012345.0, std::string_view("@SUM(A1)"), std::string_view(""), 1e-7},
        {std::monostate{}, std::string_view("+1"), std::string_view("-1"), std::string_view(wide)},
        {std::monostate{}, std::string_view("_x0041_")},
        // What a reader would take for escapes, and control characters: escaped.
        {std::monostate{}, std::string_view("XV_x005F_"),
         std::string_view("a\x01"
                          "b\x1F"),
         std::string_view("_xd83d__xDE00_")},
        {0.1 + 0.2}, // shortest round trip needs all 17 digits here
    };
#ifdef WITH_NATIVE_WORKBOOK
    const fs::path target = folder / "native.xlsx";
    auto created = WorkbookWriter::create(target.string(), "Cells", header);
    if (auto* problem = std::get_if<std::string>(&created))
        return failed(*problem);
    WorkbookWriter& native = *std::get<std::unique_ptr<WorkbookWriter>>(created);
    for (const auto& row : rows)
        if (!native.addRow(row))
            return failed(native.error());
    if (!native.finish())
        return failed(native.error());
#endif
    ColumnWidths widths(header);
    for (const auto& row : rows)
        widths.measure(row);

    const auto sink = partsSink(folder);
    auto started = SheetPartsWriter::create(*sink, "Cells", header, widths);
    if (auto* problem = std::get_if<std::string>(&started))
        return failed(*problem);
    SheetPartsWriter& parts = *std::get<std::unique_ptr<SheetPartsWriter>>(started);
    for (const auto& row : rows)
        if (!parts.addRow(row))
            return failed(parts.error());
    return (parts.finish() || failed(parts.error())) && partsDone(folder);
}

bool writeResults(const fs::path& folder)
{
    // Suitable, suitable for none, a value refused, a value missing.
    using Texts = std::array<std::string_view, 6>;
    const std::vector<std::pair<std::string_view, Texts>> valves = {
        {"XV-101", {"30", "200", "1500", "100", "20", "20"}},
        {"=XV-102", {"28", "1000", "5000", "0", "0", "90"}},
        {"XV-103 \xC3\x9C", {"30", "abc", "1500", "100", "20", "20"}},
        {"XV-104", {"30", "200", "", "100", "20", "20"}},
    };
    std::vector<ValveResult> results;
    for (const auto& [tag, texts] : valves)
        results.push_back(checkValve(std::span<const std::string_view, 6>(texts), true));
    const EachValve each = [&](const std::function<bool(const ValveRow&)>& visit) {
        for (std::size_t i = 0; i < valves.size(); ++i)
            if (!visit(ValveRow{i + 7, valves[i].first, &results[i]}))
                return;
    };

#ifdef WITH_NATIVE_WORKBOOK
    WorkbookOutput native((folder / "native.xlsx").string(), true);
    bool written = native.begin();
    each([&](const ValveRow& row) { return written = written && native.add(row); });
    if (!written || !native.finish())
        return failed(native.errorText());
#endif

    const auto sink = partsSink(folder);
    if (auto problem = writeResultsParts(*sink, true, each))
        return failed(*problem);
    return partsDone(folder);
}

} // namespace

int main(int argc, char** argv)
{
#ifdef __EMSCRIPTEN__
    zipped = argc == 3 && std::string_view(argv[2]) == "--zip";
    if (zipped)
        --argc;
#endif
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_sheets OUT\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::error_code error;
    fs::create_directories(out / "cells", error);
    fs::create_directories(out / "results", error);
    return writeCells(out / "cells") && writeResults(out / "results") ? 0 : 1;
}

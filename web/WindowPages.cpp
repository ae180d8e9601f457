// The window's pages for the browser page: the tab captions, the Digital Output page's words,
// the Start page, the four catalogue trees, the two comparison grids and the sensor list, and
// the Instrument Index window's words, from the same data the window is built from. Run under node
// when the page is put together, it writes them as JSON, which the page carries as data.
#include "CatalogueTrees.h"
#include "ComparisonGrids.h"
#include "EntryCheck.h"
#include "ExplanationText.h"
#include "IndexWindowTexts.h"
#include "Json.h"
#include "PageTexts.h"
#include "PlanTexts.h"
#include "ProgramVersion.h"
#include "WindowTexts.h"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace {

using web::jsonArray;
using web::JsonObject;
using web::jsonString;

// Takes any range whose items convert to std::string_view, so the fixed lists of captions and a
// grid's row vectors share it. The texts are plain words here and leave escaped and quoted; the
// result is finished JSON, to be added with raw().
template <typename Texts> std::string strings(const Texts& texts)
{
    return jsonArray(texts, [](std::string_view text) { return jsonString(text); });
}

// [[depth, text], …] in the tree's order.
std::string tree(catalogue::Tree lines)
{
    // A line's depth carries the nesting: the list stays flat, and its order together with the
    // depths is what a reader rebuilds the branches from.
    return jsonArray(lines, [](const catalogue::TreeLine& line) {
        // The pair mixes a number with a text, so it is put together by hand: the depth goes bare
        // and the text quoted. Depth 1 with the text Relay gives [1,"Relay"].
        return "[" + std::to_string(line.depth) + "," + jsonString(line.text) + "]";
    });
}

// One catalogue page as an object. An empty footnote is still written, as "", so the key is there
// for a page without one.
std::string treePage(std::string_view caption, catalogue::Tree lines, std::string_view footnote)
{
    // The members return a reference to the temporary object, which lives to the end of this
    // statement; text() returns a string of its own, so nothing refers to the temporary
    // afterwards. The tree is JSON already and goes in with raw(), since string() would quote it a
    // second time.
    return JsonObject()
        .string("caption", caption)
        .raw("tree", tree(lines))
        .string("footnote", footnote)
        .text();
}

// Every row of the grid, header first and the empty last row included, every cell a text.
std::string grid(int rows, std::size_t columns, std::span<const catalogue::GridCell> cells)
{
    // The table starts with every cell an empty view, so places that no GridCell names, a whole
    // empty last row among them, come out as "" and the rows keep equal length. The views copy no
    // text; they are read before the function returns, while the caller's cells still exist.
    std::vector<std::vector<std::string_view>> table(static_cast<std::size_t>(rows),
                                                     std::vector<std::string_view>(columns));
    // Rows and columns count from 0 and must lie below the two sizes given, because the indexing
    // does not check them. Two cells for the same place leave the later one's text. With 2 rows, 2
    // columns and one cell A at row 0, column 1, the answer is [["","A"],["",""]].
    for (const catalogue::GridCell& cell : cells)
        table[static_cast<std::size_t>(cell.row)][static_cast<std::size_t>(cell.column)] =
            cell.text;
    return jsonArray(table, [](const std::vector<std::string_view>& row) { return strings(row); });
}

// The Digital Output page's words: captions, hints, buttons, headers, link texts, titles. The
// page shows its fields with them before its module has compiled.
std::string digitalOutput()
{
    // Built ahead of the object below as one finished array, in the order of ValueFieldTexts.
    // hintOnLabels is a JSON true or false, not a text, so a script can test it directly.
    const std::string fields =
        jsonArray(selection::ValueFieldTexts, [](const selection::ValueFieldText& field) {
            return JsonObject()
                .string("name", field.Name)
                .string("caption", field.Caption)
                .string("unit", field.Unit)
                .string("hint", field.Hint)
                .boolean("hintOnLabels", field.HintOnLabels)
                .string("default", field.Default)
                .text();
        });
    // The keys are plain text in the output, so the compiler notices neither a renamed nor a
    // repeated one; a change here has to be matched wherever the JSON is read.
    return JsonObject()
        .string("program", ApplicationTitle)
        .string("version", ProgramVersion)
        .string("siteBase", SiteBase)
        .string("dataSheetQuery", selection::DataSheetQuery)
        .string("title", selection::PageTitle)
        .string("certificateHeading", selection::CertificateHeading)
        .string("dataSheetHeading", selection::DataSheetHeading)
        .string("search", selection::SearchCaption)
        .string("listAll", selection::ListAllCaption)
        .string("resultsName", selection::ResultsName)
        .string("linkInvitation", selection::LinkInvitation)
        .string("linkTextBeforeModel", selection::LinkTextBeforeModel)
        .string("warningTitle", selection::WarningTitle)
        .string("entryWarning", selection::EntryCheckWarning)
        .raw("fields", fields)
        .raw("resultHeaders", strings(selection::ResultHeaders))
        .raw("explanationHeaders", strings(selection::ExplanationHeaders))
        .text();
}

// Builds the sections as finished JSON texts first, then nests them in the outer object with
// raw(). Passing a section through string() would turn it into one long quoted text.
std::string pages()
{
    // Some of these words are put together by functions, two of them from SiteBase. JsonObject
    // appends a value's characters at once, so a returned string needs to last no longer than this
    // statement.
    const std::string start = JsonObject()
                                  .string("title", shell::StartTitle)
                                  .string("versionLine", shell::versionLine())
                                  .string("distributionNote", shell::distributionNote(SiteBase))
                                  .string("notice", shell::Notice)
                                  .string("updateGroup", shell::UpdateGroupTitle)
                                  .string("checkVersion", shell::CheckVersionCaption)
                                  .string("updateText", shell::UpdateText)
                                  .string("updateAddress", shell::updateAddress(SiteBase))
                                  .text();
    // The brackets and commas are written by hand because the pages are separate calls and not a
    // range; a further page needs its own comma. An empty {} stands for no footnote, and of the
    // four trees the signal conditioners' alone has one.
    const std::string trees =
        "[" + treePage(catalogue::AnalogInOutCaption, catalogue::AnalogInOutTree, {}) + "," +
        treePage(catalogue::DigitalInputCaption, catalogue::DigitalInputTree, {}) + "," +
        treePage(catalogue::SignalConditionersCaption, catalogue::SignalConditionersTree,
                 catalogue::ProgrammableFootnote) +
        "," + treePage(catalogue::PowerSupplyCaption, catalogue::PowerSupplyTree, {}) + "]";
    // The grid's column count is taken from the list of column widths, so the two stay equal; a
    // cell in a new column needs a width added as well, or its index falls outside the row.
    const std::string tripAmplifiers =
        JsonObject()
            .string("caption", catalogue::TripAmplifiersCaption)
            .raw("grid",
                 grid(catalogue::TripAmplifiersRows, catalogue::TripAmplifiersColumnWidths.size(),
                      catalogue::TripAmplifiersGrid))
            .raw("footnotes", strings(std::array{catalogue::ProgrammableFootnote,
                                                 catalogue::VoltageInputFootnote}))
            .text();
    // The column count again follows the widths. The sensors are a plain list of their own beside
    // the grid, not cells of it.
    const std::string temperature =
        JsonObject()
            .string("caption", catalogue::TemperatureCaption)
            .raw("grid", grid(catalogue::TemperatureRows, catalogue::TemperatureColumnWidths.size(),
                              catalogue::TemperatureGrid))
            .string("notesHeading", catalogue::TemperatureNotesHeading)
            .string("thermocoupleNote", catalogue::ThermocoupleNote)
            .string("sensorFamilyNote", catalogue::SensorFamilyNote)
            .raw("sensors", strings(catalogue::TemperatureSensors))
            .string("programmingNote", catalogue::ProgrammingNote)
            .text();
    namespace iw = indexwindow;
    // Gives a small object of a title and a suffix, nested below under csv, xlsx and pdf, so the
    // same two keys serve the three kinds without clashing.
    const auto exportKind = [](const iw::ExportKindTexts& kind) {
        return JsonObject().string("title", kind.title).string("suffix", kind.suffix).text();
    };
    // The version is the same ProgramVersion that digitalOutput() writes, so the two sections
    // cannot disagree on it. A few words come from shell and not from indexwindow.
    const std::string index = JsonObject()
                                  .string("checkIndex", shell::CheckIndexAction)
                                  .string("title", iw::WindowTitle)
                                  .string("openDialogTitle", iw::OpenDialogTitle)
                                  .string("filePrefix", iw::FilePrefix)
                                  .string("filterLabel", iw::FilterLabel)
                                  .string("filterName", iw::FilterName)
                                  .string("searchLabel", iw::SearchLabel)
                                  .string("searchName", iw::SearchName)
                                  .string("searchPlaceholder", iw::SearchPlaceholder)
                                  .string("tableName", iw::TableName)
                                  .string("progressName", iw::ProgressName)
                                  .string("cancel", iw::CancelCaption)
                                  .string("cancelName", iw::CancelName)
                                  .string("open", iw::OpenCaption)
                                  .string("exportCsv", iw::ExportCsvCaption)
                                  .string("exportXlsx", iw::ExportXlsxCaption)
                                  .string("close", iw::CloseCaption)
                                  .string("countOpen", iw::CountOpen)
                                  .string("countClose", iw::CountClose)
                                  .string("valve", iw::ValveWord)
                                  .string("valves", iw::ValvesWord)
                                  .string("afterValves", iw::AfterValves)
                                  .string("afterSuitable", iw::AfterSuitable)
                                  .string("afterNoneFound", iw::AfterNoneFound)
                                  .string("afterErrors", iw::AfterErrors)
                                  .string("soFar", iw::SoFar)
                                  .string("headerOn", iw::HeaderOn)
                                  .string("noIndexYet", iw::NoIndexYet)
                                  .string("cannotBeChecked", iw::CannotBeChecked)
                                  .string("cancelledAfterLine", iw::CancelledAfterLine)
                                  .string("restNotRead", iw::RestNotRead)
                                  .string("readingStopped", iw::ReadingStopped)
                                  .string("valvesAboveRead", iw::ValvesAboveRead)
                                  .string("indexCannotBeChecked", iw::IndexCannotBeChecked)
                                  .string("cannotBeCheckedBecause", iw::CannotBeCheckedBecause)
                                  .string("exportFailed", iw::ExportFailed)
                                  .string("exportFailedBecause", iw::ExportFailedBecause)
                                  .raw("csv", exportKind(iw::CsvExport))
                                  .raw("xlsx", exportKind(iw::XlsxExport))
                                  .raw("pdf", exportKind(iw::PdfExport))
                                  .string("copyAll", shell::CopyAllCaption)
                                  .string("pdfReport", iw::PdfCaption)
                                  .string("reportVersion", iw::ReportVersion)
                                  .string("reportFile", iw::ReportFilePrefix)
                                  .string("reportTitle", iw::ReportTitlePrefix)
                                  .string("version", ProgramVersion)
                                  .string("exportBase", iw::ExportBaseWithoutFile)
                                  .text();
    // The same shape as exportKind, but for PlanExportTexts, a different type that the other
    // lambda's parameter does not name.
    const auto planExport = [](const iw::PlanExportTexts& kind) {
        return JsonObject().string("title", kind.title).string("suffix", kind.suffix).text();
    };
    // Kept as an object of its own because it uses keys such as title, exportFailed, csv and xlsx,
    // which the index section has too with other words.
    const std::string plan = JsonObject()
                                 .string("caption", iw::PlanCaption)
                                 .string("title", iw::PlanWindowTitle)
                                 .string("billLabel", iw::BillLabel)
                                 .string("billName", iw::BillTableName)
                                 .string("valvesLabel", iw::PlanValvesLabel)
                                 .string("valvesName", iw::PlanValvesTableName)
                                 .string("exportFailed", iw::PlanExportFailed)
                                 .raw("csv", planExport(iw::PlanCsvExport))
                                 .raw("xlsx", planExport(iw::PlanXlsxExport))
                                 .text();
    // The outer object the page receives. The sections go in by raw(), being JSON already, while
    // the two titles are plain text and need string().
    return JsonObject()
        .string("program", ApplicationTitle)
        .string("windowCaption", MainWindowCaption)
        .raw("tabs", strings(shell::PageCaptions))
        .raw("digitalOutput", digitalOutput())
        .raw("start", start)
        .raw("trees", trees)
        .raw("tripAmplifiers", tripAmplifiers)
        .raw("temperature", temperature)
        .raw("index", index)
        .raw("plan", plan)
        .text();
}

} // namespace

// usage: node orvane_web_pages.js OUTPUT_JSON
int main(int argc, char** argv)
{
    // Exactly one argument is wanted. A wrong call ends with status 2 and a failed write with 1,
    // so a build script can tell them apart.
    if (argc != 2) {
        std::fputs("usage: orvane_web_pages OUTPUT_JSON\n", stderr);
        return 2;
    }
    // The whole text is made before the file is opened, since opening with "wb" empties a file
    // that is already there.
    const std::string json = pages();
    // Binary mode keeps the bytes as they are, with no newline translation.
    std::FILE* out = std::fopen(argv[1], "wb");
    // Without a file the && stops before fwrite. A count below the full size means a short write
    // and counts as failure.
    const bool written = out && std::fwrite(json.data(), 1, json.size(), out) == json.size();
    // The order matters: a null file is caught before fclose could be given it, and the close
    // comes before the test of written, so the file is closed after a short write too. fclose
    // flushes what is still buffered, so a full disk may show itself only here.
    if (!out || std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "orvane_web_pages: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

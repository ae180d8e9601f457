#pragma once

#include <string_view>

// The Instrument Index window's own words: its title, labels, buttons, accessible names, the
// wording of its summary and its messages. Plain C++, so that the browser page's index says
// exactly what the window says. An "&" marks the letter of a keyboard mnemonic.
// (The table's column headers and the filter's captions belong to the index's table itself.)
namespace indexwindow {

inline constexpr std::string_view WindowTitle = "Instrument Index";
inline constexpr std::string_view OpenDialogTitle = "Check an Instrument Index";
inline constexpr std::string_view OpenDialogFilter =
    "Instrument indexes (*.csv *.txt *.xlsx);;All files (*)";

inline constexpr std::string_view FilePrefix = "File: ";
inline constexpr std::string_view FilterLabel = "&Show:";
inline constexpr std::string_view FilterName = "Show valves"; // the page's
inline constexpr std::string_view SearchLabel = "&Tag:";
inline constexpr std::string_view SearchName = "Search tags";
inline constexpr std::string_view SearchPlaceholder = "Search tags";
inline constexpr std::string_view TableName = "Valves of the index";
inline constexpr std::string_view ProgressName = "Reading the index";
inline constexpr std::string_view CancelCaption = "Cancel";
inline constexpr std::string_view CancelName = "Cancel reading";
inline constexpr std::string_view ExportProgressName = "Writing the export";
inline constexpr std::string_view CancelExportName = "Cancel the export";
inline constexpr std::string_view ClearSearchName = "Clear the tag search";
inline constexpr std::string_view SortAscendingCaption = "Sort by this column, ascending";
inline constexpr std::string_view SortDescendingCaption = "Sort by this column, descending";
inline constexpr std::string_view OpenCaption = "&Open\u2026";
inline constexpr std::string_view ExportCsvCaption = "Export &CSV\u2026";
inline constexpr std::string_view ExportXlsxCaption = "Export &.xlsx\u2026";
inline constexpr std::string_view PdfCaption = "&PDF report\u2026";
inline constexpr std::string_view CloseCaption = "Close";
// A column header's tooltip: which of the index's columns it was read from.
inline constexpr std::string_view ReadFromColumn = "Read from the index's column \u201c";
inline constexpr std::string_view ReadFromColumnEnd = "\u201d";
// A filter's caption with its count: "Suitable (1,000)".
inline constexpr std::string_view CountOpen = " (";
inline constexpr std::string_view CountClose = ")";

// The summary: "1,234 valves: 1,000 suitable, 200 none found, 34 errors so far. Read as
// Windows-1252; header on line 4. Cancelled after line 900: …", in these pieces.
inline constexpr std::string_view ValveWord = " valve";
inline constexpr std::string_view ValvesWord = " valves";
inline constexpr std::string_view AfterValves = ": ";
inline constexpr std::string_view AfterSuitable = " suitable, ";
inline constexpr std::string_view AfterNoneFound = " none found, ";
inline constexpr std::string_view AfterErrors = " errors";
inline constexpr std::string_view SoFar = " so far";
inline constexpr std::string_view HeaderOn = "header on ";
inline constexpr std::string_view NoIndexYet =
    "No index read yet: open one, or drop it on the main window.";
inline constexpr std::string_view CannotBeChecked = "This file cannot be checked: ";
inline constexpr std::string_view CancelledAfterLine = "Cancelled after line ";
inline constexpr std::string_view RestNotRead = ": the rest of the file was not read.";
inline constexpr std::string_view ReadingStopped = "Reading stopped: ";
inline constexpr std::string_view ValvesAboveRead = ". The valves above were read.";

// The messages: "The instrument index PATH cannot be checked: WHY", "The valves could not be
// exported to PATH: WHY".
inline constexpr std::string_view IndexCannotBeChecked = "The instrument index ";
inline constexpr std::string_view CannotBeCheckedBecause = " cannot be checked: ";
inline constexpr std::string_view ExportFailed = "The valves could not be exported to ";
inline constexpr std::string_view ExportFailedBecause = ": ";

// The exports: the save dialog's title and file types, and the name it offers after the
// index's own ("plant-drivers.csv" for plant.csv).
struct ExportKindTexts {
    std::string_view title;
    std::string_view filter;
    std::string_view suffix;
};
inline constexpr ExportKindTexts CsvExport = {"Export as CSV", "CSV files (*.csv)", "-drivers.csv"};
inline constexpr ExportKindTexts XlsxExport = {"Export as Workbook", "Excel workbooks (*.xlsx)",
                                               "-drivers.xlsx"};
inline constexpr ExportKindTexts PdfExport = {"Save PDF Report", "PDF documents (*.pdf)",
                                              "-drivers.pdf"};
inline constexpr std::string_view ExportBaseWithoutFile = "index";
// The report's lines above its table: "<program> version 1.2.0, <date>", "Instrument index:
// plant.csv"; its document title.
inline constexpr std::string_view ReportVersion = " version ";
inline constexpr std::string_view ReportFilePrefix = "Instrument index: ";
inline constexpr std::string_view ReportTitlePrefix = "Instrument index check: ";

} // namespace indexwindow

// The selection rule for the browser page: plain C functions that take the page's texts and
// answer in JSON, so that the page's script needs nothing but strings to talk to them.
#include "EntryCheck.h"
#include "ExplanationText.h"
#include "Json.h"
#include "PageTexts.h"
#include "ProgramVersion.h"

#include <emscripten/emscripten.h>

#include <string>
#include <string_view>

namespace {

using web::jsonArray;
using web::JsonObject;
using web::jsonString;

// Each answer stays valid until the next call, long enough for the page to copy it.
const char* answer(std::string text)
{
    static std::string last;
    last = std::move(text);
    return last.c_str();
}

// A text from the page, by its length: it may hold U+0000.
std::string_view textOf(const char* text, int length)
{
    return {text, static_cast<std::size_t>(length)};
}

std::string box(std::string_view kind, std::string_view title, std::string_view text)
{
    return JsonObject().string("kind", kind).string("title", title).string("text", text).text();
}

// The box a search ends in, or null when it lists rows.
std::string outcomeBox(const selection::MatchOutcome& outcome)
{
    const std::optional<selection::OutcomeBox> shown = selection::BoxFor(outcome);
    if (!shown)
        return "null";
    switch (shown->Kind) {
    case selection::BoxKind::Warning:
        return box("warning", selection::WarningTitle, shown->Message);
    case selection::BoxKind::Information:
        return box("information", selection::InformationTitle, shown->Message);
    case selection::BoxKind::Error:
        break;
    }
    return box("error", ApplicationTitle, selection::ErrorBoxText(shown->Message));
}

} // namespace

extern "C" {

// The entry check of a field just left: {"warn": bool, "text": the field's new text}. Each text
// comes with its length in UTF-8 bytes, so that a U+0000 inside it is part of it.
EMSCRIPTEN_KEEPALIVE const char* selector_check_entry(const char* text, int length)
{
    const selection::EntryCheckResult check = selection::CheckEntry(textOf(text, length));
    return answer(JsonObject().boolean("warn", check.warn).string("text", check.text).text());
}

// A search (listAll 0) or "list all" (1) over the six field texts, figures written with the
// given decimal separator. The answer: the box the search ends in (or null), the rows to
// list (or null: the list stays as it is), and the explanation of every configuration.
EMSCRIPTEN_KEEPALIVE const char*
selector_search(int listAll, const char* ui, int uiLength, const char* ii, int iiLength,
                const char* pi, int piLength, const char* coil, int coilLength, const char* cable,
                int cableLength, const char* minimum, int minimumLength, char separator)
{
    const selection::NumberStyle style{separator};
    const selection::Request request =
        listAll ? selection::Request::ListAll : selection::Request::Search;
    const selection::SearchExplanation explanation = selection::ExplainSearch(
        {textOf(ui, uiLength), textOf(ii, iiLength), textOf(pi, piLength), textOf(coil, coilLength),
         textOf(cable, cableLength), textOf(minimum, minimumLength)});

    std::string rows = "null";
    std::string boxJson = "null";
    const auto* passing = std::get_if<selection::outcome::RowsPass>(&explanation.Outcome);
    if (listAll || passing) {
        const selection::MatchList listed = listAll ? selection::EveryRow() : passing->rows;
        rows = jsonArray(listed, [&](std::size_t row) {
            const auto cells = selection::ResultCells(selection::DriverTable[row], style);
            return JsonObject()
                .string("model", selection::DriverTable[row].Model)
                .raw("cells", jsonArray(cells, [](const std::string& c) { return jsonString(c); }))
                .string("tooltip", selection::ExplanationOneLine(explanation, row, style))
                .text();
        });
    } else {
        boxJson = outcomeBox(explanation.Outcome);
    }

    std::string table = "[";
    for (std::size_t row = 0; row < selection::DriverTableRowCount; ++row) {
        const auto cells = selection::ExplanationCells(explanation, row, style);
        table +=
            (row ? "," : "") + jsonArray(cells, [](const std::string& c) { return jsonString(c); });
    }
    table += ']';

    return answer(
        JsonObject()
            .raw("box", boxJson)
            .raw("rows", rows)
            .string("headline", selection::ExplanationHeadline(request, explanation, style))
            .string("suitable", selection::SuitableList(explanation))
            .raw("explanation", table)
            .text());
}

} // extern "C"

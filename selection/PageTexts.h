#pragma once

#include "MatchDrivers.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The words of the Digital Output page, for the window and the browser page alike.
namespace selection {

// How figures are written: the decimal separator of the user's locale.
struct NumberStyle {
    char DecimalSeparator = '.';
};

// A value field's caption, unit and hint, in query order.
struct ValueFieldText {
    std::string_view Name;    // the value in a sentence: "Coil Resistance"
    std::string_view Caption; // beside the field: "Coil Resistance:"
    std::string_view Unit;    // after the field: "[Ohm]"
    std::string_view Hint;    // the field's tooltip; empty when it has none
    bool HintOnLabels;        // the caption and the unit carry the hint too
    std::string_view Default; // the text the field starts with
};

// clang-format off
// One field a line (kept as written):
inline constexpr std::array<ValueFieldText, 6> ValueFieldTexts = {{
    {"Ui", "Ui:", "[V]", "Max Open Circuit Voltage", true, ""},
    {"Ii", "Ii:", "[mA]", "Max Short Circuit Current", true, ""},
    {"Pi", "Pi:", "[mW]", "Max Dissipated Power", true, ""},
    {"Coil Resistance", "Coil Resistance:", "[Ohm]", "", false, ""},
    {"Cable Resistance", "Cable Resistance:", "[Ohm]", "40 Ohm is default", false, "20"},
    {"Min. Exciting Current", "Min. Exciting Current:", "[mA]", "", false, ""},
}};
// clang-format on

// The value a query field is, as a sentence names it.
[[nodiscard]] constexpr std::string_view QueryFieldName(QueryField field)
{
    return ValueFieldTexts[static_cast<std::size_t>(field)].Name;
}
// The unit of a value without its brackets: "Ohm".
[[nodiscard]] constexpr std::string_view ValueUnit(std::size_t value)
{
    const std::string_view unit = ValueFieldTexts[value].Unit;
    return unit.substr(1, unit.size() - 2);
}

inline constexpr std::string_view PageTitle = "Digital Output";
inline constexpr std::string_view CertificateHeading = "from Solenoid I.S. Certificate";
inline constexpr std::string_view DataSheetHeading = "from Solenoid Data Sheet";
inline constexpr std::string_view SearchCaption = "Display models that suite this application";
inline constexpr std::string_view ListAllCaption = "Display all available models";
inline constexpr std::string_view ResultsName = "Suitable models"; // the grid, to a screen reader

inline constexpr std::string_view OhmUnit = " Ohm"; // after a resistance, as the page writes it

inline constexpr std::array<std::string_view, 6> ResultHeaders = {
    "Model", "Gas Group", "Description", "Max Power", "Max Current", "Resistance"};
// The six cells of a result row: power and resistance as integers with their units, the
// current in general form with the locale's separator ("74.1 mA", "93 mA"; "74,1 mA").
[[nodiscard]] std::array<std::string, 6> ResultCells(const TTableEntry& entry,
                                                     NumberStyle style = {});

inline constexpr std::string_view LinkInvitation =
    "Click on rows to display link to online datasheet";
inline constexpr std::string_view LinkTextBeforeModel =
    "Click here to view online data sheet for model ";
// Appended to the maker's site, then the model code.
inline constexpr std::string_view DataSheetQuery = "?p=products.php&productname=";

// The text of the error box: the message, with a full stop appended when its last character
// sorts after "." (a letter, a digit, anything beyond ASCII, "/", ":", "?", "]", "_" …); one
// that ends in a blank, a quote, ")", ",", "-", "!" or "." is shown as it is.
[[nodiscard]] inline std::string ErrorBoxText(std::string message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}

// The box a search ends in when it lists nothing: its kind and the message (an error box ends
// it as ErrorBoxText does); nullopt when the search lists rows.
enum class BoxKind { Warning, Information, Error };
struct OutcomeBox {
    BoxKind Kind;
    std::string Message;
};
[[nodiscard]] std::optional<OutcomeBox> BoxFor(const MatchOutcome& outcome);

// The titles of the boxes: warnings and information; errors bear the program's name.
inline constexpr std::string_view WarningTitle = "Warning";
inline constexpr std::string_view InformationTitle = "Information";

} // namespace selection

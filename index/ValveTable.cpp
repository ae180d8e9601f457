/*
 * Decides which valves of an IndexValves a table shows, and makes the text of its cells on demand.
 * searchKey lowers the typed text once; shows expects that lowered key, as the comparison lowers
 * only the tag's side. Nothing is kept between calls.
 */
#include "ValveTable.h"

#include "EntryCheck.h"

#include <algorithm>

namespace ValveTable {

namespace {

char lowerAscii(char c)
{
    // Bytes of characters beyond ASCII stay as they are, whatever the locale.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool holds(std::string_view text, std::string_view key)
{
    // Needed for an empty tag: std::search would return text.end(), which reads as not found
    // below.
    if (key.empty())
        return true;
    const auto found = std::search(text.begin(), text.end(), key.begin(), key.end(),
                                   [](char a, char b) { return lowerAscii(a) == b; });
    return found != text.end();
}

bool passesFilter(IndexValves::Verdict verdict, Filter filter)
{
    switch (filter) {
    case Filter::All:
        return true;
    case Filter::Suitable:
        return verdict == IndexValves::Verdict::Suitable;
    case Filter::NoneFound:
        return verdict == IndexValves::Verdict::None;
    case Filter::Errors:
        return verdict == IndexValves::Verdict::Error;
    }
    // Reached only by a value that the switch does not name.
    return false;
}

} // namespace

std::string searchKey(std::string_view typed)
{
    std::string key(typed);
    std::transform(key.begin(), key.end(), key.begin(), lowerAscii);
    return key;
}

bool shows(const IndexValves& valves, std::size_t valve, Filter filter, std::string_view key)
{
    // The verdict comes first, so that a tag is searched only when its valve passes the filter.
    return passesFilter(valves.verdict(valve), filter) && holds(valves.tag(valve), key);
}

std::string_view outcomeWords(instrumentindex::Outcome outcome)
{
    using instrumentindex::Outcome;
    switch (outcome) {
    case Outcome::Suitable:
        return "Suitable";
    case Outcome::None:
        return "None suitable";
    case Outcome::UiTooLow:
        return "Ui too low";
    case Outcome::ValueMissing:
        return "Value missing";
    case Outcome::BadValue:
        return "Bad value";
    case Outcome::NotANumber:
        return "Not a number";
    case Outcome::DivisionByZero:
        return "Division by zero";
    case Outcome::BadRow:
        // Leaves the switch for the return below, which also serves a value outside the
        // enumeration.
        break;
    }
    return "Bad row";
}

std::string valueText(const IndexValves& valves, std::size_t valve, std::size_t v,
                      std::string_view decimalSeparator)
{
    const std::string_view held = valves.value(valve, v);
    if (held.empty())
        return {};
    selection::EntryCheckResult checked = selection::CheckEntry(held);
    // A value the check warns about is shown as it is held, not in the checked form.
    if (checked.warn)
        return std::string(held);
    // A comma in the checked text gives way to the caller's separator: "8,3" with "." becomes
    // "8.3".
    if (const std::size_t comma = checked.text.find(','); comma != std::string::npos)
        checked.text.replace(comma, 1, decimalSeparator);
    return std::move(checked.text);
}

std::string cellText(const IndexValves& valves, std::size_t valve, Column column)
{
    switch (column) {
    case LineColumn:
        return std::to_string(valves.line(valve));
    case TagColumn:
        return std::string(valves.tag(valve));
    case OutcomeColumn:
        return std::string(outcomeWords(valves.outcome(valve)));
    case MessageColumn:
        return std::string(valves.message(valve));
    case ConfigurationsColumn:
        return IndexValves::configurationNames(valves.configurations(valve));
    }
    return {};
}

} // namespace ValveTable

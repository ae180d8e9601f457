#include "ValveTable.h"

#include <algorithm>

namespace indexview::ValveTable {

namespace {

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool holds(std::string_view text, std::string_view key)
{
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
    return passesFilter(valves.verdict(valve), filter) && holds(valves.tag(valve), key);
}

std::string cellText(const IndexValves& valves, std::size_t valve, Column column)
{
    switch (column) {
    case LineColumn:
        return std::to_string(valves.line(valve));
    case TagColumn:
        return std::string(valves.tag(valve));
    case OutcomeColumn:
        return std::string(instrumentindex::outcomeName(valves.outcome(valve)));
    case MessageColumn:
        return std::string(valves.message(valve));
    case ConfigurationsColumn:
        return IndexValves::configurationNames(valves.configurations(valve));
    }
    return {};
}

} // namespace indexview::ValveTable

#include "ValveTable.h"

#include "EntryCheck.h"
#include "NumberText.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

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

// Eight bytes of a text from `from` on, as one number that orders as the text does.
std::uint64_t prefixKey(std::string_view text, std::size_t from = 0)
{
    std::uint64_t key = 0;
    for (std::size_t i = from; i < from + 8; ++i)
        key = key << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return key;
}

// The text a column sorts by, if it sorts by one.
std::string_view sortText(const IndexValves& valves, Column column, std::uint32_t valve)
{
    switch (column) {
    case TagColumn:
        return valves.tag(valve);
    case OutcomeColumn:
        return outcomeWords(valves.outcome(valve));
    case MessageColumn:
        return valves.message(valve);
    default:
        return {};
    }
}

// An index holds few distinct sets of configurations: each set's text is ranked once.
std::unordered_map<std::uint32_t, std::uint32_t> configurationRanks(const IndexValves& valves)
{
    std::unordered_map<std::uint32_t, std::string> texts;
    for (std::size_t v = 0; v < valves.size(); ++v)
        texts.try_emplace(valves.configurations(v));
    std::vector<std::pair<std::string, std::uint32_t>> sorted;
    for (const auto& entry : texts)
        sorted.emplace_back(IndexValves::configurationNames(entry.first), entry.first);
    std::sort(sorted.begin(), sorted.end());
    std::unordered_map<std::uint32_t, std::uint32_t> ranks;
    for (std::uint32_t rank = 0; rank < sorted.size(); ++rank)
        ranks.emplace(sorted[rank].second, rank);
    return ranks;
}

// A number as eight bytes that order as the numbers do.
std::uint64_t numberKey(double number)
{
    std::uint64_t bits; // (the browser build's library has no std::bit_cast)
    static_assert(sizeof bits == sizeof number);
    std::memcpy(&bits, &number, sizeof bits);
    return bits >> 63 ? ~bits : bits | std::uint64_t(1) << 63;
}

// A valve and the start of what it is sorted by, as two numbers.
struct SortEntry {
    std::uint64_t key;     // the first eight bytes of its text, its rank, or its place
    std::uint64_t nextKey; // the eight after them
    std::uint32_t valve;
    bool longText; // longer than the keys: the rest decides between equal keys
};

} // namespace

void sortValves(const IndexValves& valves, std::vector<std::uint32_t>& shown, SortOrder order,
                std::size_t sortedPart)
{
    const auto ranks = order.column == ConfigurationsColumn
                           ? configurationRanks(valves)
                           : std::unordered_map<std::uint32_t, std::uint32_t>{};
    // Each valve's key is found once, then the keys are sorted in one block of memory.
    std::vector<SortEntry> entries(shown.size());
    for (std::size_t r = 0; r < shown.size(); ++r) {
        const std::uint32_t valve = shown[r];
        SortEntry entry{valve, 0, valve, false};
        if (order.value >= 0) {
            // By the number the rule reads; what it cannot read comes after, by its text.
            const std::string_view held = valves.value(valve, std::size_t(order.value));
            const selection::EntryCheckResult checked = selection::CheckEntry(held);
            const std::optional<double> number =
                held.empty() || checked.warn ? std::nullopt : selection::ReadNumber(checked.text);
            if (number)
                entry.key = numberKey(*number);
            else
                entry = {~std::uint64_t(0), prefixKey(held), valve, held.size() > 8};
        } else
            switch (order.column) {
            case TagColumn:
            case OutcomeColumn:
            case MessageColumn: {
                const std::string_view text = sortText(valves, order.column, valve);
                entry = {prefixKey(text), prefixKey(text, 8), valve, text.size() > 16};
                break;
            }
            case ConfigurationsColumn:
                entry.key = ranks.at(valves.configurations(valve));
                break;
            default:
                break;
            }
        // Descending, the keys are turned over, so that one comparison serves both orders.
        if (order.descending) {
            entry.key = ~entry.key;
            entry.nextKey = ~entry.nextKey;
        }
        entries[r] = entry;
    }
    const auto before = [&](const SortEntry& a, const SortEntry& b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (a.nextKey != b.nextKey)
            return a.nextKey < b.nextKey;
        // Texts that begin alike are told apart by the rest of them.
        if (a.longText || b.longText) {
            const auto text = [&](std::uint32_t valve) {
                return order.value >= 0 ? valves.value(valve, std::size_t(order.value))
                                        : sortText(valves, order.column, valve);
            };
            const int compared = text(a.valve).compare(text(b.valve));
            if (compared != 0)
                return order.descending ? compared > 0 : compared < 0;
        }
        return a.valve < b.valve;
    };
    const auto middle =
        entries.begin() + static_cast<std::ptrdiff_t>(std::min(sortedPart, entries.size()));
    std::sort(middle, entries.end(), before);
    std::inplace_merge(entries.begin(), middle, entries.end(), before);
    for (std::size_t r = 0; r < shown.size(); ++r)
        shown[r] = entries[r].valve;
}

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
    if (checked.warn)
        return std::string(held);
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

} // namespace indexview::ValveTable

/*
 * Packs each judged valve into a fixed-size record and one shared block of text, and unpacks it on
 * demand. add() lays a valve's eight texts end to end in m_texts and records where each ends;
 * text() turns those ends back into views, on which message() and result() build. A valve is known
 * by its position in m_valves, which is also its key in m_pinProblems. Views of the stored texts
 * point into m_texts, so they hold only until the next add(), reserve() or clear().
 */
#include "IndexValves.h"

#include "Explanation.h"

#include <cstring>

namespace indexview {

namespace {

// Mapped name by name, so the two enums need not share an order; a value outside the three counts
// as an error.
IndexValves::Verdict verdictOf(instrumentindex::ValveResult::Verdict verdict)
{
    switch (verdict) {
    case instrumentindex::ValveResult::Verdict::Suitable:
        return IndexValves::Verdict::Suitable;
    case instrumentindex::ValveResult::Verdict::None:
        return IndexValves::Verdict::None;
    case instrumentindex::ValveResult::Verdict::Error:
        break;
    }
    return IndexValves::Verdict::Error;
}

} // namespace

void IndexValves::add(std::size_t line, std::string_view tag,
                      std::span<const std::string_view> values,
                      const instrumentindex::ValveResult& result)
{
    Valve valve{};
    valve.line = static_cast<std::uint32_t>(line);
    valve.textAt = m_texts.size();
    std::array<std::string_view, TextCount> texts{};
    texts[TagText] = tag;
    // Missing values stay empty views and are stored with length zero; values past the sixth are
    // dropped.
    for (std::size_t v = 0; v < 6 && v < values.size(); ++v)
        texts[FirstValueText + v] = values[v];
    texts[MessageText] = result.ownMessage;
    // The texts go in at once: one growth of the block a valve, not one a text.
    std::size_t length = 0;
    for (const std::string_view text : texts)
        length += text.size();
    // Growing may move the block, so the pointer is taken afterwards and the valve keeps an
    // offset. `tag` and `values` must not be views into this object's own texts.
    m_texts.resize(valve.textAt + length);
    char* const to = m_texts.data() + valve.textAt;
    // Tag "V-1", first value "28" and nothing else give the ends 3, 5, 5 and so on up to 5.
    std::uint32_t end = 0;
    for (std::size_t which = 0; which < TextCount; ++which) {
        if (!texts[which].empty()) // an empty view may have no data at all
            std::memcpy(to + end, texts[which].data(), texts[which].size());
        end += static_cast<std::uint32_t>(texts[which].size());
        valve.ends[which] = end;
    }
    // The window's own messages are constants: kept as a view, not copied a million times.
    if (result.ownMessage.empty() && !result.fixedMessage.empty()) {
        // Only the address is kept, so the characters must outlive this object.
        valve.fixedMessage = result.fixedMessage.data();
        valve.fixedMessageSize = static_cast<std::uint16_t>(result.fixedMessage.size());
    }
    valve.pinnedRow = static_cast<std::int8_t>(result.pinnedRow);
    // Before the push_back, the size is the position the new valve is about to take.
    if (!result.pinProblem.empty())
        m_pinProblems.emplace(m_valves.size(), result.pinProblem);
    valve.configurations = result.rows;
    valve.outcome = static_cast<std::uint8_t>(result.outcome);
    valve.verdict = verdictOf(result.verdict);
    m_valves.push_back(valve);
    ++m_counts[static_cast<std::size_t>(valve.verdict)];
}

void IndexValves::reserve(std::size_t valves, std::size_t textBytes)
{
    m_valves.reserve(valves);
    m_texts.reserve(textBytes);
}

// All four go together: a pin problem left behind would attach itself to whichever valve next took
// its position.
void IndexValves::clear()
{
    m_valves.clear();
    m_texts.clear();
    m_pinProblems.clear();
    m_counts.fill(0);
}

std::string_view IndexValves::text(std::size_t valve, std::size_t which) const
{
    const Valve& v = m_valves[valve];
    // A text starts where the one before it ends: with ends 3 and 5, text 1 is the two bytes from
    // textAt + 3.
    const std::size_t start = which == 0 ? 0 : v.ends[which - 1];
    return std::string_view(m_texts).substr(v.textAt + start, v.ends[which] - start);
}

std::string_view IndexValves::message(std::size_t valve) const
{
    const std::string_view own = text(valve, MessageText);
    const Valve& v = m_valves[valve];
    return own.empty() && v.fixedMessage ? std::string_view(v.fixedMessage, v.fixedMessageSize)
                                         : own;
}

instrumentindex::ValveResult IndexValves::result(std::size_t valve) const
{
    const Valve& v = m_valves[valve];
    instrumentindex::ValveResult result;
    switch (v.verdict) {
    case Verdict::Suitable:
        result.verdict = instrumentindex::ValveResult::Verdict::Suitable;
        break;
    case Verdict::None:
        result.verdict = instrumentindex::ValveResult::Verdict::None;
        break;
    case Verdict::Error:
        result.verdict = instrumentindex::ValveResult::Verdict::Error;
        break;
    }
    result.outcome = static_cast<instrumentindex::Outcome>(v.outcome);
    if (v.fixedMessage)
        result.fixedMessage = std::string_view(v.fixedMessage, v.fixedMessageSize);
    result.ownMessage = std::string(text(valve, MessageText));
    result.rows = v.configurations;
    result.pinnedRow = v.pinnedRow;
    if (const auto problem = m_pinProblems.find(valve); problem != m_pinProblems.end())
        result.pinProblem = problem->second;
    return result;
}

// Bit 0 is tested first and the mask shifted down until no bits are left: 5 (binary 101) names
// rows 0 and 2, and 0 gives an empty string.
std::string IndexValves::configurationNames(std::uint32_t configurations)
{
    std::string names;
    for (std::size_t row = 0; configurations != 0; ++row, configurations >>= 1) {
        if ((configurations & 1u) == 0)
            continue;
        if (!names.empty())
            names += ' ';
        names += instrumentindex::configurationName(row);
    }
    return names;
}

} // namespace indexview

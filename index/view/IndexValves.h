#pragma once

#include "ValveCheck.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace indexview {

// The judged valves of an instrument index as the window keeps them: a few numbers a valve and
// its texts in one block, so that a million valves fit in a modest amount of memory.
class IndexValves {
public:
    enum class Verdict : std::uint8_t { Suitable, None, Error };

    // The tag, the six values as the index holds them (in the rule's order) and the message.
    static constexpr std::size_t TextCount = 8;
    static constexpr std::size_t TagText = 0;
    static constexpr std::size_t FirstValueText = 1;
    static constexpr std::size_t MessageText = 7;

    // Adds a valve of line `line`; `values` may be empty when the row could not be split.
    void add(std::size_t line, std::string_view tag, std::span<const std::string_view> values,
             const instrumentindex::ValveResult& result);
    void clear();
    // Room for `valves` valves whose texts take `textBytes` in all, taken at once: a long
    // index that grows its lists step by step would hold two copies of them for a moment.
    void reserve(std::size_t valves, std::size_t textBytes);
    [[nodiscard]] std::size_t textBytes() const { return m_texts.size(); }

    [[nodiscard]] std::size_t size() const { return m_valves.size(); }
    [[nodiscard]] std::size_t line(std::size_t valve) const { return m_valves[valve].line; }
    [[nodiscard]] Verdict verdict(std::size_t valve) const { return m_valves[valve].verdict; }
    [[nodiscard]] instrumentindex::Outcome outcome(std::size_t valve) const
    {
        return static_cast<instrumentindex::Outcome>(m_valves[valve].outcome);
    }
    // Bit r: DriverTable row r suits the valve.
    [[nodiscard]] std::uint32_t configurations(std::size_t valve) const
    {
        return m_valves[valve].configurations;
    }
    // The suitable configurations' names, space-separated, as the command line writes them.
    [[nodiscard]] static std::string configurationNames(std::uint32_t configurations);
    [[nodiscard]] std::string_view tag(std::size_t valve) const { return text(valve, TagText); }
    // Value `v` (0 to 5, the rule's order) as the index holds it.
    [[nodiscard]] std::string_view value(std::size_t valve, std::size_t v) const
    {
        return text(valve, FirstValueText + v);
    }
    [[nodiscard]] std::string_view message(std::size_t valve) const;
    // The result as the command line's outputs take it.
    [[nodiscard]] instrumentindex::ValveResult result(std::size_t valve) const;

    // How many valves have each verdict.
    [[nodiscard]] std::size_t count(Verdict verdict) const
    {
        return m_counts[static_cast<std::size_t>(verdict)];
    }

private:
    [[nodiscard]] std::string_view text(std::size_t valve, std::size_t which) const;

    // 64 bytes (on 64 bits): a million valves take 64 MB besides their texts.
    struct Valve {
        std::size_t textAt;                        // where its texts start in m_texts
        const char* fixedMessage;                  // one of the window's own messages, or null
        std::array<std::uint32_t, TextCount> ends; // where each text ends, from textAt
        std::uint32_t line;                        // (a line beyond 2^32 is never held)
        std::uint32_t configurations;
        std::uint16_t fixedMessageSize;
        std::uint8_t outcome; // an instrumentindex::Outcome
        Verdict verdict;
        std::int8_t pinnedRow; // the configuration the row pins for a plan, or -1
    };
    static_assert(sizeof(Valve) <= 64);
    std::vector<Valve> m_valves;
    std::string m_texts;
    // Why a valve's pinned configuration cannot stand in a plan, for the few whose cannot.
    std::unordered_map<std::size_t, std::string> m_pinProblems;
    std::array<std::size_t, 3> m_counts{};
};

} // namespace indexview

#pragma once

#include "MatchDrivers.h"
#include "NumberText.h"
#include "RowJudgement.h"

#include <array>
#include <optional>

namespace selection {

// The six value texts of a query, each read on first use and then remembered, so that a
// text no test gets to is never read, and the first that does not read can be named.
class LazyValues {
public:
    explicit LazyValues(const DriverQuery& query)
        : m_texts{query.Ui,
                  query.Ii,
                  query.Pi,
                  query.CoilResistance,
                  query.CableResistance,
                  query.MinimumCurrent}
    {
    }

    // The value, or empty when its text is not a number.
    [[nodiscard]] std::optional<double> operator()(QueryField field)
    {
        const auto at = static_cast<std::size_t>(field);
        if (!m_read[at]) {
            m_read[at] = true;
            m_values[at] = ReadNumber(m_texts[at]);
            if (!m_values[at] && !m_unreadable)
                m_unreadable = field;
        }
        return m_values[at];
    }

    // The first value asked for that did not read; only after one did not.
    [[nodiscard]] outcome::NotANumber unreadable() const
    {
        return {std::string(m_texts[static_cast<std::size_t>(*m_unreadable)]), *m_unreadable};
    }

private:
    std::array<std::string_view, 6> m_texts;
    std::array<bool, 6> m_read{};
    std::array<std::optional<double>, 6> m_values{};
    std::optional<QueryField> m_unreadable;
};

// The search of a query's texts: a value missing ends it before anything is read; then
// every row is judged as SearchRows judges it, and `judged(row, judgement)` told of each;
// the first value a row needs that does not read ends it as not a number.
template <typename Judged>
[[nodiscard]] MatchOutcome SearchQuery(const DriverQuery& query, Judged&& judged)
{
    for (std::string_view text : {query.Ui, query.Ii, query.Pi, query.CoilResistance,
                                  query.CableResistance, query.MinimumCurrent})
        if (text.empty())
            return outcome::ValueMissing{};
    LazyValues values(query);
    if (std::optional<MatchOutcome> searched = SearchRows(values, judged))
        return std::move(*searched);
    return values.unreadable();
}

} // namespace selection

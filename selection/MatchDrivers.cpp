#include "MatchDrivers.h"

#include "LazyValues.h"
#include "RowJudgement.h"

#include <optional>

namespace selection {

std::string NotANumberMessage(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' is not a valid floating point value";
    return message;
}

MatchList EveryRow()
{
    MatchList every;
    for (std::size_t r = 0; r < DriverTable.size(); ++r)
        every.push_back(r);
    return every;
}

MatchOutcome MatchDrivers(const DriverQuery& query)
{
    for (std::string_view text : {query.Ui, query.Ii, query.Pi, query.CoilResistance,
                                  query.CableResistance, query.MinimumCurrent})
        if (text.empty())
            return outcome::ValueMissing{};

    LazyValues values(query);
    if (std::optional<MatchOutcome> searched =
            SearchRows(values, [](std::size_t, const RowJudgement&) {}))
        return std::move(*searched);
    return values.unreadable();
}

} // namespace selection

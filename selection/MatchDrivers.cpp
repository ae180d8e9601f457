/*
 * Gives the plain search and the full row list, leaving the judging of rows to SearchQuery.
 */
#include "MatchDrivers.h"

#include "LazyValues.h"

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
    // Only the outcome is wanted here, so the callback told of each row does nothing.
    return SearchQuery(query, [](std::size_t, const RowJudgement&) {});
}

} // namespace selection

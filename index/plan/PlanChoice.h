#pragma once

#include "Plan.h"
#include "ValveCheck.h"

#include <string_view>

namespace instrumentindex {

// What the plan makes of one judged valve: the configurations it may be planned on (its
// suitable ones, or its pinned one alone), or none, with the outcome and message the plan
// lists it with: its own when it is not suitable or has an error, and a pin that names no
// configuration or does not suit is its error ("KV506C/1 does not suit: ..."); nothing is
// planned from a valve with an error.
struct PlanChoice {
    ConfigurationSet rows = 0;
    Outcome outcome = Outcome::BadRow;
    std::string_view message; // the result's: kept while the choice is used
    [[nodiscard]] bool error() const;
};
[[nodiscard]] PlanChoice planChoice(const ValveResult& result);

} // namespace instrumentindex

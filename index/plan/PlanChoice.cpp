/*
 * Turns one judged valve into the set of rows the planner may use, taking its own error first,
 * then a pin problem, then its verdict.
 */
#include "PlanChoice.h"

namespace instrumentindex {

bool PlanChoice::error() const
{
    return outcome != Outcome::Suitable && outcome != Outcome::None && outcome != Outcome::UiTooLow;
}

PlanChoice planChoice(const ValveResult& result)
{
    PlanChoice choice;
    choice.outcome = result.outcome;
    choice.message = result.message();
    if (result.verdict == ValveResult::Verdict::Error)
        return choice;
    if (!result.pinProblem.empty()) {
        choice.outcome = Outcome::BadValue;
        choice.message = result.pinProblem;
        return choice;
    }
    if (result.verdict != ValveResult::Verdict::Suitable)
        return choice;
    // A pin narrows the set to one bit: pinned row 2 gives 1 << 2 = 4.
    choice.rows = result.pinnedRow >= 0 ? ConfigurationSet{1} << result.pinnedRow : result.rows;
    return choice;
}

} // namespace instrumentindex

/*
 * Reads a number from the text the entry check leaves, not the typed one; refusal gives nullopt.
 */
#include "TypedNumber.h"

#include "EntryCheck.h"
#include "NumberText.h"

namespace instrumentindex {

std::optional<double> readCheckedNumber(std::string_view typed)
{
    const selection::EntryCheckResult check = selection::CheckEntry(typed);
    if (check.warn)
        return std::nullopt;
    return selection::ReadNumber(check.text);
}

} // namespace instrumentindex

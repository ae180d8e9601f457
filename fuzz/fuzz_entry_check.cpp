// The entry check's result is either "0" after a warning, or a text that a second check
// leaves as it is, without warning.
#include "EntryCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view typed(reinterpret_cast<const char*>(data), size);
    const selection::EntryCheckResult first = selection::CheckEntry(typed);
    const std::string settled = first.finalText();
    if (first.warn && settled != "0")
        std::abort();
    const selection::EntryCheckResult second = selection::CheckEntry(settled);
    if (second.warn || second.text != settled)
        std::abort();
    return 0;
}

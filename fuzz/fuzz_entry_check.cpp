// The entry check's result is either "0" after a warning, or a text that a second check
// leaves as it is, without warning, and that the rule reads unless it is hexadecimal; and the
// command line's one-pass road to a typed value agrees with it.
#include "EntryCheck.h"
#include "NumberText.h"
#include "TypedNumber.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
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
    // Only the hexadecimal forms it lets through are beyond the rule's reader.
    const bool hexadecimal = settled.find_first_of("$xX") != std::string::npos;
    if (selection::ReadNumber(settled).has_value() == hexadecimal)
        std::abort();
    // The one-pass road to the value agrees with the check followed by the reader.
    const std::optional<double> entered = instrumentindex::readTypedNumber(typed);
    const std::optional<double> expected =
        first.warn ? std::nullopt : selection::ReadNumber(first.text);
    if (entered.has_value() != expected.has_value() ||
        (entered && std::memcmp(&*entered, &*expected, sizeof(double)) != 0))
        std::abort();
    return 0;
}

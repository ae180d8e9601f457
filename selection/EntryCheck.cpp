#include "EntryCheck.h"

#include "NumberText.h"

namespace selection {

namespace {

// The common case decided at once: only digits, at most one "." or ",", and at most eight
// digits, so that the probe (the comma read as a ninth digit) is below 10^9 and fits 32 bits.
bool isShortPlainNumber(std::string_view text)
{
    std::size_t digits = 0;
    bool separator = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if ((c == '.' || c == ',') && !separator)
            separator = true;
        else
            return false;
    }
    return digits > 0 && digits <= 8;
}

} // namespace

EntryCheckResult CheckEntry(std::string_view typed)
{
    if (isShortPlainNumber(typed)) {
        EntryCheckResult result{std::string(typed)};
        for (char& c : result.text)
            if (c == '.')
                c = ',';
        return result;
    }

    EntryCheckResult result{typed.empty() ? std::string("0") : std::string(typed)};

    // Only the first dot: "1.2.3" becomes "1,2.3", which the probe then refuses. (Plain
    // loops: these texts are short, and the batch reader checks millions of them.)
    const auto firstOf = [](const std::string& text, char wanted) {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == wanted)
                return i;
        return std::string::npos;
    };
    if (const auto dot = firstOf(result.text, '.'); dot != std::string::npos)
        result.text[dot] = ',';

    // The probe: the text with its first comma read as the digit 0.
    const auto comma = firstOf(result.text, ',');
    if (comma == std::string::npos) {
        result.warn = !IsInt32Text(result.text);
    } else {
        char small[32];
        std::string large;
        char* probe = small;
        if (result.text.size() > sizeof small) {
            large = result.text;
            probe = large.data();
        } else {
            result.text.copy(small, result.text.size());
        }
        probe[comma] = '0';
        result.warn = !IsInt32Text(std::string_view(probe, result.text.size()));
    }
    return result;
}

std::optional<double> ReadEnteredNumber(std::string_view typed)
{
    if (isShortPlainNumber(typed)) {
        // At most nine characters: the check's "." to "," in a buffer of its own.
        char text[16];
        typed.copy(text, typed.size());
        for (std::size_t i = 0; i < typed.size(); ++i)
            if (text[i] == '.')
                text[i] = ',';
        return ReadNumber(std::string_view(text, typed.size()));
    }
    const EntryCheckResult check = CheckEntry(typed);
    if (check.warn)
        return std::nullopt;
    return ReadNumber(check.text);
}

} // namespace selection

#include "EntryCheck.h"

#include "NumberText.h"

namespace selection {

EntryCheckResult CheckEntry(std::string_view typed)
{
    EntryCheckResult result{typed.empty() ? std::string("0") : std::string(typed)};

    // Only the first dot: "1.2.3" becomes "1,2.3", which the probe then refuses.
    if (const auto dot = result.text.find('.'); dot != std::string::npos)
        result.text[dot] = ',';

    // The probe: the text with its first comma read as the digit 0.
    std::string probe = result.text;
    if (const auto comma = probe.find(','); comma != std::string::npos)
        probe[comma] = '0';
    result.warn = !IsInt32Text(probe);
    return result;
}

} // namespace selection

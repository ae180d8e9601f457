/*
 * Words the message for a string over its limit, and runs a named part of the container through
 * its handler, passing on the text of a failure.
 */
#include "WorkbookParts.h"

namespace instrumentindex {

std::string overLimit(std::size_t limit)
{
    return "a string of more than " + std::to_string(limit) + " bytes";
}

bool parseOptional(Container& container, XmlPart& part, std::string_view name, std::string& error)
{
    // A missing part is a success that leaves the handler as constructed; a caller that needs the
    // part checks for it.
    if (!container.has(name))
        return true;
    auto opened = container.open(name);
    if (auto* problem = std::get_if<std::string>(&opened)) {
        error = *problem;
        return false;
    }
    if (!part.parseAll(*std::get<std::unique_ptr<EntryStream>>(opened))) {
        error = part.error();
        return false;
    }
    return true;
}

} // namespace instrumentindex

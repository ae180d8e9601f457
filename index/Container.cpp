/*
 * Tells a ZIP by a leading local file header, so an empty archive does not match.
 */
#include "Container.h"

namespace instrumentindex {

bool looksLikeZip(std::string_view start)
{
    return start.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

} // namespace instrumentindex

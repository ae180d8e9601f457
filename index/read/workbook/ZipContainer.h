#pragma once

#include "Container.h"

#include <memory>
#include <string>
#include <variant>

// The desktop's container: a zip file read with libzip, behind the Container seam.
namespace instrumentindex {

// A zip file read with libzip, from disk or from bytes in memory.
[[nodiscard]] std::variant<std::unique_ptr<Container>, std::string>
openZipFile(const std::string& path, const InflateLimits& limits = {});
[[nodiscard]] std::variant<std::unique_ptr<Container>, std::string>
openZipBytes(std::string bytes, const InflateLimits& limits = {});

} // namespace instrumentindex

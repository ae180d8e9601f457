/*
 * Computes part names purely as strings, without checking that a part exists; names come out with
 * no leading slash, and folders keep their trailing one.
 */
#include "PartPaths.h"

#include <vector>

namespace instrumentindex {

std::string resolvePart(std::string_view folder, std::string_view target)
{
    std::vector<std::string_view> segments;
    const auto addSegments = [&](std::string_view path) {
        while (!path.empty()) {
            const std::size_t slash = path.find('/');
            const std::string_view segment = path.substr(0, slash);
            if (segment == "..") {
                // With no segment left, ".." is dropped, so a name cannot climb above the root.
                // "xl/" with "../sheet.xml" pops xl and gives "sheet.xml".
                if (!segments.empty())
                    segments.pop_back();
            } else if (!segment.empty() && segment != ".") {
                segments.push_back(segment);
            }
            path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        }
    };
    if (target.empty() || target.front() != '/')
        addSegments(folder);
    addSegments(target);
    std::string name;
    for (const std::string_view segment : segments)
        name.append(name.empty() ? "" : "/").append(segment);
    return name;
}

std::string_view folderOf(std::string_view part)
{
    const std::size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
}

std::string relationshipsOf(std::string_view part)
{
    // The folder includes its slash, so its length is also where the file name starts; at the root
    // it is empty and the result begins with "_rels/".
    const std::string_view folder = folderOf(part);
    return std::string(folder) + "_rels/" + std::string(part.substr(folder.size())) + ".rels";
}

} // namespace instrumentindex

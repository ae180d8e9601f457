#pragma once

#include <span>
#include <string_view>

namespace catalogue {

// One node of a catalogue tree: its depth (0 for a root) and its text. A node's parent is the
// nearest node above it with a smaller depth; siblings follow one another in order.
struct TreeLine {
    int depth;
    std::string_view text;
};

// One written cell of a comparison grid; cells not listed stay empty.
struct GridCell {
    int row; // 0 is the header row
    int column;
    std::string_view text;
};

using Tree = std::span<const TreeLine>;

// A tree is well formed when it starts at a root and no node is deeper than one below its
// parent.
constexpr bool isWellFormed(Tree tree)
{
    if (tree.empty() || tree.front().depth != 0)
        return false;
    for (std::size_t i = 1; i < tree.size(); ++i)
        if (tree[i].depth < 0 || tree[i].depth > tree[i - 1].depth + 1)
            return false;
    return true;
}

} // namespace catalogue

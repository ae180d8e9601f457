/*
 * Breaks a list of tab sizes into rows, finds the row that must be in front, then turns rows and
 * widths into rectangles. The result depends on the arguments alone, so a caller can try out a
 * width without side effects.
 */
#include "TabLayout.h"

#include <algorithm>

TabLayout layOutTabs(const QList<QSize>& sizes, int width, int current)
{
    TabLayout layout;
    const int count = static_cast<int>(sizes.size());
    if (count == 0)
        return layout;

    for (const QSize& size : sizes)
        layout.rowHeight = std::max(layout.rowHeight, size.height());

    // Fill rows greedily, in tab order.
    QList<int> row;
    int rowWidth = 0;
    for (int i = 0; i < count; ++i) {
        // An empty row takes a tab of any width, so one wider than the strip gets its own row.
        if (!row.isEmpty() && rowWidth + sizes.at(i).width() > width) {
            layout.rows.append(row);
            row.clear();
            rowWidth = 0;
        }
        row.append(i);
        rowWidth += sizes.at(i).width();
    }
    layout.rows.append(row);

    // Row 0 stays in front when no row holds the current tab.
    int currentRow = 0;
    for (int r = 0; r < layout.rows.size(); ++r)
        if (layout.rows.at(r).contains(current))
            currentRow = r;

    const int rows = static_cast<int>(layout.rows.size());
    layout.tabRects.resize(count);
    for (int r = 0; r < rows; ++r) {
        const QList<int>& tabs = layout.rows.at(r);
        // With three rows and row 1 current, rows 1, 2 and 0 get distances 0, 1 and 2.
        const int distanceFromFront = (r - currentRow + rows) % rows;
        const int top = (rows - 1 - distanceFromFront) * layout.rowHeight;

        int natural = 0;
        for (int i : tabs)
            natural += sizes.at(i).width();
        // Several rows are stretched to the full width; a single row keeps its natural widths.
        const int extra = rows > 1 ? std::max(0, width - natural) : 0;

        int x = 0;
        int given = 0;
        for (int k = 0; k < tabs.size(); ++k) {
            const int i = tabs.at(k);
            int w = sizes.at(i).width();
            if (extra > 0) {
                // Tabs of 50 and 30 in a width of 101 leave 21 extra: 13 for the first, the
                // remaining 8 for the last.
                const int share = (k == tabs.size() - 1)
                                      ? extra - given
                                      : extra * sizes.at(i).width() / std::max(1, natural);
                given += share;
                w += share;
            }
            layout.tabRects[i] = QRect(x, top, w, layout.rowHeight);
            x += w;
        }
    }
    return layout;
}

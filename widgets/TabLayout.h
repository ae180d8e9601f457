#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where the tabs of a wrapping tab strip go, as a classic multi-line tab control places them:
// tabs fill rows in order, a tab starting a new row when it would not fit; with several rows
// each row is stretched to the full width (the extra shared in proportion to the tabs'
// widths, the last tab taking what rounding leaves); and the row holding the current tab is
// drawn at the bottom, next to the page, the rows after it above it in turn, those before it
// at the back.
struct TabLayout {
    QList<QRect> tabRects;  // by tab index
    QList<QList<int>> rows; // tab indices of each row, in reading order
    int rowHeight = 0;

    friend bool operator==(const TabLayout&, const TabLayout&) = default;
};

// `sizes`: each tab's natural size, in tab order; `width`: the strip's.
[[nodiscard]] TabLayout layOutTabs(const QList<QSize>& sizes, int width, int current);

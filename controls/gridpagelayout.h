#pragma once
// Page breaks of a printed grid: which rows (columns) start each page row
// (page column), from the sizes in printer dots. No widget needed.

#include <vector>

namespace controls {

struct PageBreaks {
    std::vector<int> starts; // first row (column) of every page row (column)
    int Count() const { return int(starts.size()); }
    // Last row (column) of page i (0-based), given the total count.
    int LastOf(int page, int total) const;
};

// sizes: size of every row (column) in dots; fixed: leading rows (columns)
// repeated on every page (counted only when repeatFixed); available: the
// printable height (width). Rows are added while the running height stays
// within available; a row that alone overfills a page stays alone on it.
// Only a row that actually follows a break opens a page: no page is opened
// after the last row.
PageBreaks ComputePageBreaks(const std::vector<int> &sizes, int fixed, bool repeatFixed, int available);

// Page n (1-based, across then down) as (page column, page row), both 1-based.
struct PagePos {
    int col = 1;
    int row = 1;
};
PagePos PageNumberToPos(int page, int pagesAcross);

} // namespace controls

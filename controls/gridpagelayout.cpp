/*
 * Splits a run of row or column sizes into pages in a single pass that records only where each
 * page starts, so a page's end is derived from the start of the next one.
 */
#include "controls/gridpagelayout.h"

#include <algorithm>

namespace controls {

int PageBreaks::LastOf(int page, int total) const
{
    if (page < 0 || page >= Count())
        return -1;
    return page + 1 < Count() ? starts[std::size_t(page) + 1] - 1 : total - 1;
}

PageBreaks ComputePageBreaks(const std::vector<int> &sizes, int fixed, bool repeatFixed, int available)
{
    PageBreaks out;
    const int count = int(sizes.size());
    fixed = std::clamp(fixed, 0, count);
    int fixedSize = 0;
    if (repeatFixed)
        for (int i = 0; i < fixed; ++i)
            fixedSize += sizes[std::size_t(i)];
    const int first = repeatFixed ? fixed : 0;
    // With no row left after the repeated ones, or no rows at all, one page still opens. Its start
    // lies past the last row, so its body is empty.
    if (first >= count) {
        out.starts.push_back(first);
        return out;
    }
    out.starts.push_back(first);
    int taken = 0, onPage = 0;
    for (int i = first; i < count; ++i) {
        const int total = fixedSize + taken + sizes[std::size_t(i)];
        if (total < available) {
            taken += sizes[std::size_t(i)];
            ++onPage;
        } else if (total == available || onPage == 0) {
            // The row ends its page (exactly full, or alone and cut off).
            if (i + 1 < count)
                out.starts.push_back(i + 1);
            taken = 0;
            onPage = 0;
        } else {
            out.starts.push_back(i);
            // Sizes 40, 40, 40 with 100 available: the third would make 120, so it opens the
            // second page and the starts are 0 and 2.
            taken = sizes[std::size_t(i)];
            onPage = 1;
            if (fixedSize + taken >= available) {
                if (i + 1 < count)
                    out.starts.push_back(i + 1);
                taken = 0;
                onPage = 0;
            }
        }
    }
    return out;
}

PagePos PageNumberToPos(int page, int pagesAcross)
{
    pagesAcross = std::max(pagesAcross, 1);
    page = std::max(page, 1);
    // Page 5 with 3 pages across gives column 2, row 2.
    return {(page - 1) % pagesAcross + 1, (page - 1) / pagesAcross + 1};
}

} // namespace controls

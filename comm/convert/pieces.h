// A large job cut into pieces of whole lines that are converted at once on
// threads of their own, and the sorted list lines of the pieces merged into
// one order, the same order one sort of all lines gives.
#pragma once

#include "comm/convert/converter.h"
#include "comm/convert/convutil.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace varrow::convert {

// Cuts text into `count` pieces of whole lines, about equal in size; a cut
// falls only after a LF (each piece but the last ends with one), so the lines
// of the pieces are the lines of the text. Fewer pieces when the text has
// fewer line feeds.
std::vector<std::string_view> cutAtLines(std::string_view text, size_t count);

// Runs work(i) for every i below count, each on a thread of its own (a single
// piece runs on the calling thread). While it waits, the calling thread calls
// tick() about every 50 ms. An exception of a piece is thrown again once all
// pieces have ended.
void runPieces(size_t count, const std::function<void(size_t)>& work, const std::function<void()>& tick = {});

// A list line with its CR LF and its folded key (of the line without them).
struct SortLine {
    FoldedKey key;
    std::string_view line;

    explicit SortLine(std::string_view withEnd)
        : key(withEnd.substr(0, withEnd.size() - 2)), line(withEnd)
    {
    }
    static bool less(const SortLine& a, const SortLine& b)
    {
        return FoldedKey::less(a.key, a.line.substr(0, a.line.size() - 2), b.key, b.line.substr(0, b.line.size() - 2));
    }
};

// Sorts count runs of lines as one list, as compareTextNoCase orders them,
// equal lines keeping their order: each run is filled (fill(i, run)) and
// sorted on a thread of its own, then neighbouring runs are merged, the
// earlier run's line first on a tie.
std::vector<SortLine> sortRuns(size_t count, const std::function<void(size_t, std::vector<SortLine>&)>& fill);

// Adds piece to the pieces to write; one that starts where the last ends
// joins it (fewer, longer writes).
inline void addJoined(std::vector<std::string_view>& pieces, std::string_view piece)
{
    if (!pieces.empty() && pieces.back().data() + pieces.back().size() == piece.data())
        pieces.back() = std::string_view(pieces.back().data(), pieces.back().size() + piece.size());
    else
        pieces.push_back(piece);
}

} // namespace varrow::convert

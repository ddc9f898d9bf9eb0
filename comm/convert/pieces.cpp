/*
 * Spreads work over threads: text is cut into pieces at line ends, work runs once per piece index,
 * and sorted runs are merged into one list. sortRuns goes through runPieces both to fill its runs
 * and for each round of merging. The workers of one runPieces call share a counter and the first
 * exception under one mutex; anything else the work touches must be kept apart by index.
 */
#include "comm/convert/pieces.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

namespace varrow::convert {

// With 8 threads, 10000 bytes and a minimum of 4000, the size allows 2 pieces, so 2 it is; fewer
// than 4000 bytes still give 1.
size_t PieceLimits::pieceCount(size_t bytes) const
{
    size_t most = threads > 0 ? size_t(threads) : std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
    const size_t bySize = minPieceBytes > 0 ? bytes / minPieceBytes : bytes;
    return std::max<size_t>(1, std::min(most, bySize));
}

// The views point into text, which must outlive them. Fewer than count may come back, but at least
// one, even for empty text.
std::vector<std::string_view> cutAtLines(std::string_view text, size_t count)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t i = 1; i < count && start < text.size(); ++i) {
        // For "aa\nbb\ncc\n" and count 3 the first target is 3, the LF found is at 5, and the next
        // cut would reach the end: two pieces.
        const size_t target = std::max(start, text.size() / count * i);
        const void* lf = std::memchr(text.data() + target, '\n', text.size() - target);
        if (!lf)
            break;
        const size_t end = size_t(static_cast<const char*>(lf) - text.data()) + 1;
        if (end >= text.size())
            break;
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

void runPieces(size_t count, const std::function<void(size_t)>& work, const std::function<void()>& tick)
{
    if (count == 0)
        return;
    if (count == 1) {
        work(0);
        return;
    }
    std::mutex lock;
    std::condition_variable ended;
    size_t left = count;
    std::exception_ptr failure;
    std::vector<std::thread> threads;
    threads.reserve(count);
    auto run = [&](size_t i) {
        // An exception leaving a thread's function would end the program, so it is kept for the
        // caller.
        std::exception_ptr caught;
        try {
            work(i);
        } catch (...) {
            caught = std::current_exception();
        }
        std::lock_guard<std::mutex> hold(lock);
        if (caught && !failure)
            failure = caught;
        if (--left == 0)
            ended.notify_all();
    };
    try {
        for (size_t i = 0; i < count; ++i)
            threads.emplace_back(run, i);
    } catch (...) {
        // No thread for the rest: they run here, one after the other.
        for (size_t i = threads.size(); i < count; ++i)
            run(i);
    }
    {
        std::unique_lock<std::mutex> hold(lock);
        // Checked under the lock, so a notification sent during tick is not missed.
        while (left > 0) {
            ended.wait_for(hold, std::chrono::milliseconds(50));
            if (left > 0 && tick) {
                // Released so that workers can finish while tick runs on the calling thread.
                hold.unlock();
                tick();
                hold.lock();
            }
        }
    }
    for (std::thread& t : threads)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

std::vector<SortLine> sortRuns(size_t count, const std::function<void(size_t, std::vector<SortLine>&)>& fill)
{
    if (count == 0)
        return {};
    std::vector<std::vector<SortLine>> runs(count);
    runPieces(count, [&](size_t i) {
        fill(i, runs[i]);
        std::stable_sort(runs[i].begin(), runs[i].end(), SortLine::less);
    });
    // Neighbours merged pairwise until one run is left; on a tie the line of
    // the earlier run comes first, as in one stable sort of all lines.
    while (runs.size() > 1) {
        std::vector<std::vector<SortLine>> merged((runs.size() + 1) / 2);
        runPieces(merged.size(), [&](size_t i) {
            // With 5 runs, index 2 has no partner and moves on unchanged: 5, 3, 2, 1.
            if (2 * i + 1 == runs.size()) {
                merged[i] = std::move(runs[2 * i]);
                return;
            }
            const std::vector<SortLine>& a = runs[2 * i];
            const std::vector<SortLine>& b = runs[2 * i + 1];
            std::vector<SortLine>& out = merged[i];
            out.reserve(a.size() + b.size());
            std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out), SortLine::less);
        });
        runs = std::move(merged);
    }
    return std::move(runs.front());
}

} // namespace varrow::convert

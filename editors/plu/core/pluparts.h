// Work over many lines or rows shared out to a few threads: the PLU table's
// reads, looks and saves of a large job.
#pragma once

#include "editors/plu/core/plufields.h"

#include "common/filelayer.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace plu {

// The character maps make their kanji look-up on first use: made before
// threads read the maps.
inline void prepareMaps(const PluContext &ctx)
{
    if (ctx.Chars)
        ctx.PcToEcr("\x81\x40");
}

// Many lines or rows of a job go to a thread for every 20,000 of them, at
// most as many as the processors this program may run on, and four.
constexpr std::size_t kLinesPerThread = 20000, kMostThreads = 4;

// How many parts count items are shared out in: one for every perThread of
// them, at most as many as the processors this program may run on and
// maxThreads.
inline std::size_t PartCount(std::size_t count, std::size_t perThread, std::size_t maxThreads)
{
    return std::clamp<std::size_t>(std::min(count / std::max<std::size_t>(perThread, 1), std::size_t(common::ProcessorsAllowed())), 1,
                                   std::max<std::size_t>(maxThreads, 1));
}

// work(k, from, to) for each part k of [0, count) in parts, the caller's
// thread taking the first, the others a thread each (or the caller's after
// its own where no thread can be had). Returns once every part is done; the
// first exception a part raised is raised again then.
template<class Work>
void InParts(std::size_t count, std::size_t parts, const Work &work)
{
    parts = std::max<std::size_t>(parts, 1);
    if (parts == 1) {
        work(std::size_t(0), std::size_t(0), count);
        return;
    }
    const std::size_t step = (count + parts - 1) / parts;
    std::vector<std::exception_ptr> failed(parts);
    const auto part = [&](std::size_t k) {
        try {
            work(k, std::min(count, k * step), std::min(count, (k + 1) * step));
        } catch (...) {
            failed[k] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    std::vector<std::size_t> here;   // parts no thread could be had for
    for (std::size_t k = 1; k < parts; ++k) {
        try {
            workers.emplace_back(part, k);
        } catch (const std::system_error &) {
            here.push_back(k);
        }
    }
    part(0);
    for (std::size_t k : here)
        part(k);
    for (std::thread &w : workers)
        w.join();
    for (const std::exception_ptr &e : failed)
        if (e)
            std::rethrow_exception(e);
}

} // namespace plu

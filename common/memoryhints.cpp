#include "common/memoryhints.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>

namespace common {

void ReleaseFreeMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

namespace {

// Whether the system gives huge pages to memory that asks for them.
bool hugePagesOffered()
{
    static const bool offered = [] {
        char mode[128] = {};
        FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
        if (!f)
            return false;
        const std::size_t n = std::fread(mode, 1, sizeof mode - 1, f);
        std::fclose(f);
        return n > 0 && std::strstr(mode, "[never]") == nullptr;
    }();
    return offered;
}

// The huge pages free at hand (blocks of 2 MiB and larger on the free lists),
// as the system tells them now.
std::size_t freeHugePages()
{
    FILE* f = std::fopen("/proc/buddyinfo", "re");
    if (!f)
        return 0;
    std::size_t pages = 0;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        // "Node 0, zone   Normal  n0 n1 ... n10": the counts of free blocks
        // of 2^k small pages; a huge page is 2^9 of them.
        const char* p = std::strstr(line, "zone");
        if (!p)
            continue;
        p += 4;
        while (*p == ' ')
            ++p;
        while (*p && *p != ' ')
            ++p;   // the zone's name
        for (int order = 0; order <= 20 && *p; ++order) {
            char* end = nullptr;
            const unsigned long count = std::strtoul(p, &end, 10);
            if (end == p)
                break;
            if (order >= 9)
                pages += std::size_t(count) << (order - 9);
            p = end;
        }
    }
    std::fclose(f);
    return pages;
}

} // namespace

void OfferHugePages(void* buffer, std::size_t size)
{
#if defined(MADV_HUGEPAGE)
    if (size < kHugePageBytes || !hugePagesOffered())
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(buffer) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(buffer) + size) & ~(kHugePageBytes - 1);
    if (end <= begin)
        return;
    // Room to spare: what others take meanwhile finds pages free too.
    const std::size_t wanted = (end - begin) / kHugePageBytes;
    if (freeHugePages() < wanted + wanted / 2 + 64)
        return;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)buffer;
    (void)size;
#endif
}

} // namespace common

// Hints to the system about the memory of large steps: what they freed handed
// back, and the buffers they fill given huge pages where that costs nothing.
#pragma once

#include <cstddef>

namespace common {

// The memory freed by a large step (a save of a whole job) handed back to the
// system, so that the program does not stay at the step's size.
void ReleaseFreeMemory();
// A large buffer about to be filled: its whole 2 MiB pages offered huge
// pages (one page fault where there would be 512), where the system has such
// pages free at hand. Where it has not, nothing is asked: finding them would
// mean compacting memory, which stalls the first touch far longer than the
// small pages' faults cost. Small buffers are left as they are.
void OfferHugePages(void* buffer, std::size_t size);
// The size of a huge page on the systems this runs on.
constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

} // namespace common

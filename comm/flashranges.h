// The flash ROM of a register model as parameter 2100 of its parameter file gives
// it, and the check of an update's start address against it. No widget.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace varrow {

struct FlashRange {
    uint32_t first = 0;
    uint32_t last = 0;
};

// "start:first-last[:first-last...]", numbers decimal or "$" hexadecimal.
struct FlashArea {
    uint32_t start = 0;
    std::vector<FlashRange> ranges;
};

inline constexpr uint32_t kUnreadableFlashNumber = 0xFFFFFF;

// A number of parameter 2100; one that cannot be read counts as $FFFFFF.
uint32_t FlashNumber(const QByteArray &text);
FlashArea ParseFlashArea(const QByteArray &text);

enum class FlashCheck { Inside, Odd, StartInvalid, EndOver };

struct FlashVerdict {
    FlashCheck check = FlashCheck::StartInvalid;
    FlashRange range;   // Inside: the first address of the start's range, the last of the end's
};

// An image of imageSize bytes written from address: even, and its start and end in
// the ranges (a later range overrides an earlier one).
FlashVerdict CheckFlashAddress(uint32_t address, uint64_t imageSize, const std::vector<FlashRange> &ranges);

} // namespace varrow

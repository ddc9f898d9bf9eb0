/*
 * Turns the text of a register's flash area into numbers and tests an image against them.
 * ParseFlashArea reads its numbers through FlashNumber, and CheckFlashAddress takes the resulting
 * ranges with an address and a size. Nothing is kept between calls.
 */
#include "comm/flashranges.h"

#include <QList>

namespace varrow {

// Empty text and values above 32 bits count as unreadable too: "$1F0" gives 496, "" gives $FFFFFF.
uint32_t FlashNumber(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    bool ok = false;
    const qulonglong value = t.startsWith('$') ? t.mid(1).toULongLong(&ok, 16) : t.toULongLong(&ok, 10);
    return ok && value <= 0xFFFFFFFFull ? uint32_t(value) : kUnreadableFlashNumber;
}

FlashArea ParseFlashArea(const QByteArray &text)
{
    FlashArea area;
    const QList<QByteArray> items = text.split(':');
    area.start = FlashNumber(items.value(0));
    for (qsizetype i = 1; i < items.size(); ++i) {
        if (items[i].trimmed().isEmpty())
            continue;
        const qsizetype dash = items[i].indexOf('-');
        FlashRange range;
        range.first = FlashNumber(dash < 0 ? items[i] : items[i].left(dash));
        // An item without a dash is a range that runs up to $FFFFFF.
        range.last = dash < 0 ? kUnreadableFlashNumber : FlashNumber(items[i].mid(dash + 1));
        area.ranges.push_back(range);
    }
    return area;
}

FlashVerdict CheckFlashAddress(uint32_t address, uint64_t imageSize, const std::vector<FlashRange> &ranges)
{
    FlashVerdict verdict;
    if (address % 2 != 0) {
        verdict.check = FlashCheck::Odd;
        return verdict;
    }
    // 64 bits keep the sum from wrapping. From $8000 a size of $8000 ends at $FFFF, the last byte
    // included.
    const uint64_t end = uint64_t(address) + imageSize - 1;
    bool startInside = false, endInside = false;
    for (const FlashRange &r : ranges) {
        if (r.first <= address && address <= r.last) {
            startInside = true;
            verdict.range.first = r.first;
        }
        if (r.first <= end && end <= r.last) {
            endInside = true;
            verdict.range.last = r.last;
        }
    }
    if (startInside && endInside)
        verdict.check = FlashCheck::Inside;
    else
        verdict.check = startInside ? FlashCheck::EndOver : FlashCheck::StartInvalid;
    return verdict;
}

} // namespace varrow

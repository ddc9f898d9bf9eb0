/*
 * Copies text into blocks that are never moved or grown, so a view handed out stays good while
 * more lines come. Keep does the copying and opens a new block when the current one lacks room;
 * Expect sizes that next block in advance; Append and TakeBlocks move whole blocks over from
 * another LineBlock without touching their bytes. They share one rule: free_ and room_ describe
 * the last entry of blocks_.
 */
#include "common/lineblock.h"

#include "common/memoryhints.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace common {

namespace {

// Blocks start small (a save of a line or two takes little) and double up to
// a few huge pages.
constexpr std::size_t kFirstBlock = std::size_t(64) << 10;
constexpr std::size_t kLargestBlock = 4 * kHugePageBytes;

} // namespace

void LineBlock::FreeBlock::operator()(char* bytes) const
{
    if (aligned)
        ::operator delete[](bytes, std::align_val_t(kHugePageBytes));
    else
        delete[] bytes;
}

std::string_view LineBlock::Keep(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    if (bytes.size() > room_) {
        next_ = next_ == 0 ? kFirstBlock : std::min(2 * next_, kLargestBlock);
        const std::size_t size = std::max(next_, bytes.size());
        // Rounding up to whole huge pages gives usable room: 3 MiB becomes 4 MiB, and room_ counts
        // it all. The offer comes before the first byte is written, since pages are assigned on
        // first touch. FreeBlock's flag must match the form of new used here.
        if (size >= kHugePageBytes) {
            const std::size_t whole = (size + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
            blocks_.emplace_back(static_cast<char*>(::operator new[](whole, std::align_val_t(kHugePageBytes))), FreeBlock{true});
            OfferHugePages(blocks_.back().get(), whole);
            room_ = whole;
        } else {
            blocks_.emplace_back(new char[size], FreeBlock{false});
            room_ = size;
        }
        free_ = blocks_.back().get();
    }
    std::memcpy(free_, bytes.data(), bytes.size());
    const std::string_view kept(free_, bytes.size());
    free_ += bytes.size();
    room_ -= bytes.size();
    return kept;
}

void LineBlock::Expect(std::size_t lines, std::size_t bytes)
{
    lines_.reserve(lines_.size() + lines);
    // For 3 MiB next_ becomes 1.5 MiB; below 128 KiB it stays as it is.
    const std::size_t half = std::min(bytes, kLargestBlock) / 2;   // Keep doubles it
    if (bytes > room_ && half >= kFirstBlock)
        next_ = std::max(next_, half);
}

void LineBlock::Append(LineBlock&& other)
{
    lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
    other.lines_.clear();
    TakeBlocks(std::move(other));
}

void LineBlock::TakeBlocks(LineBlock&& other)
{
    if (other.blocks_.empty())
        return;
    // The last block with room keeps taking lines.
    const bool theirs = other.room_ > room_;
    if (theirs) {
        blocks_.insert(blocks_.end(), std::make_move_iterator(other.blocks_.begin()),
                       std::make_move_iterator(other.blocks_.end()));
        free_ = other.free_;
        room_ = other.room_;
        next_ = std::max(next_, other.next_);
    } else {
        // These go before our last block, which free_ still points into.
        blocks_.insert(blocks_.end() - (blocks_.empty() ? 0 : 1), std::make_move_iterator(other.blocks_.begin()),
                       std::make_move_iterator(other.blocks_.end()));
    }
    other.blocks_.clear();
    other.lines_.clear();
    other.free_ = nullptr;
    other.room_ = 0;
    other.next_ = 0;
}

} // namespace common

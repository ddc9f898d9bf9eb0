// Lines kept one after another in a few large blocks of text, each seen as a
// view: a hundred thousand lines cost a handful of allocations, not one each,
// and their bytes are written once into memory laid out as they are read.
// A line's bytes stay where they were put for as long as the LineBlock (or
// the one that took its blocks) lives.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace common {

class LineBlock {
public:
    LineBlock() = default;
    LineBlock(LineBlock&&) noexcept = default;
    LineBlock& operator=(LineBlock&&) noexcept = default;
    LineBlock(const LineBlock&) = delete;
    LineBlock& operator=(const LineBlock&) = delete;

    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    std::string_view operator[](std::size_t i) const { return lines_[i]; }
    std::string_view front() const { return lines_.front(); }
    std::string_view back() const { return lines_.back(); }
    std::vector<std::string_view>::const_iterator begin() const { return lines_.begin(); }
    std::vector<std::string_view>::const_iterator end() const { return lines_.end(); }
    // The views in order; a caller may reorder them or drop some, and set one
    // to bytes Keep gave, never to bytes of another's.
    std::vector<std::string_view>& Views() { return lines_; }
    const std::vector<std::string_view>& Views() const { return lines_; }

    void reserve(std::size_t lines) { lines_.reserve(lines); }
    // About so many more lines of so many bytes in all to come: room for
    // their views, and a next block of their size (up to the largest), not
    // one doubled up to it from a small one.
    void Expect(std::size_t lines, std::size_t bytes);
    // A line after the others.
    void push_back(std::string_view line) { lines_.push_back(Keep(line)); }
    void resize(std::size_t n) { lines_.resize(n); }
    // The bytes copied into the blocks, not (yet) a line.
    std::string_view Keep(std::string_view bytes);
    // other's lines after these; its blocks are taken, its views stay true.
    void Append(LineBlock&& other);
    // other's blocks taken without its lines (views of them set into Views()
    // stay true).
    void TakeBlocks(LineBlock&& other);
    std::vector<std::string> Copy() const { return {lines_.begin(), lines_.end()}; }

private:
    std::vector<std::string_view> lines_;
    // Large blocks start on a huge page's bounds, so that all of them can
    // be given huge pages.
    struct FreeBlock {
        bool aligned = false;
        void operator()(char* bytes) const;
    };
    std::vector<std::unique_ptr<char[], FreeBlock>> blocks_;
    char* free_ = nullptr;   // room left in the last block
    std::size_t room_ = 0;
    std::size_t next_ = 0;   // the size of the next block
};

} // namespace common

#pragma once
// Shared enums and event types of the grid controls.

#include <Qt>

namespace controls {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// The horizontal Qt alignment of an alignment value.
inline Qt::AlignmentFlag HorizontalAlign(TAlignment a)
{
    return a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
}
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TImeMode { imDisable, imClose, imOpen, imDontCare };

enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};
using TGridOptions = unsigned;
constexpr TGridOptions DefaultGridOptions =
    goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

enum TGridDrawStateFlag : unsigned { gdSelected = 1u << 0, gdFocused = 1u << 1, gdFixed = 1u << 2 };
using TGridDrawState = unsigned;

// Fires an event handler; an exception from it counts as a refusal (false).
template <typename F>
bool Guarded(F &&f)
{
    try {
        f();
        return true;
    } catch (...) {
        return false;
    }
}

struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

} // namespace controls

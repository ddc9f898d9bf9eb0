/*
 * Converts key-top alignments between their numberings and stores the formatted lines of key tops.
 * Both stores flatten line and group, the classic one also the key code, into one vector that
 * starts out filled with cleared lines. They treat a bad index differently: TKeyImgDat throws,
 * while ClassicKeyImages returns null.
 */
#include "editors/keyboard/core/keyimage.h"

#include "common/charboundary.h"

#include <algorithm>
#include <stdexcept>

namespace keyboard {

int AlignmentToMemory(KeyAlignment a)
{
    switch (a) {
    case KeyAlignment::Left:
        return 0;
    case KeyAlignment::Right:
        return 1;
    case KeyAlignment::Centre:
        break;
    }
    return 2;
}

KeyAlignment AlignmentFromMemory(int code)
{
    return code == 0 ? KeyAlignment::Left : code == 1 ? KeyAlignment::Right : KeyAlignment::Centre;
}

int AlignmentToFile(KeyAlignment a)
{
    // Memory and file swap 1 and 2: memory code 1 is right and goes to the file as 2. Codes must
    // therefore pass through KeyAlignment and never be copied across.
    switch (a) {
    case KeyAlignment::Left:
        return 0;
    case KeyAlignment::Centre:
        return 1;
    case KeyAlignment::Right:
        break;
    }
    return 2;
}

std::optional<KeyAlignment> AlignmentFromFile(int code)
{
    switch (code) {
    case 0:
        return KeyAlignment::Left;
    case 1:
        return KeyAlignment::Centre;
    case 2:
        return KeyAlignment::Right;
    default:
        return std::nullopt;
    }
}

KeyAlignment AlignmentFromButton(int position) { return AlignmentFromFile(position).value_or(KeyAlignment::Left); }

std::string_view KeyTopTextCut(std::string_view text)
{
    // The result is a view into the caller's text and must not outlive it; setText copies it at
    // once.
    return text.substr(0, common::CharBoundary(text, kKeyTextMax));
}

void TKeyImgDat1::setText(std::string_view text) { Text = std::string(KeyTopTextCut(text)); }

TKeyImgDat1 ClearedKeyLine(int kanjiMode)
{
    // Only the font depends on the mode; the other fields come from the member defaults of
    // TKeyImgDat1.
    TKeyImgDat1 line;
    line.FontName = kanjiMode == 1 ? std::string(kGothicFontName) : std::string("Arial");
    return line;
}

TKeyImgDat::TKeyImgDat(int groups, int kanjiMode)
    : groups_(groups > 0 ? groups : 1), lines_(std::size_t(kKeyTopLines * groups_), ClearedKeyLine(kanjiMode))
{
}

std::size_t TKeyImgDat::index(int line, int group) const
{
    if (line < 1 || line > kKeyTopLines || group < 0 || group >= groups_)
        throw std::out_of_range("key-top line " + std::to_string(line) + " group " + std::to_string(group));
    return std::size_t((line - 1) * groups_ + group);
}

TKeyImgDat1& TKeyImgDat::line(int line, int group) { return lines_[index(line, group)]; }

const TKeyImgDat1& TKeyImgDat::line(int line, int group) const { return lines_[index(line, group)]; }

void TKeyImgDat::clear(int count, int kanjiMode)
{
    // Stopping at groups_ keeps a larger count from making line() throw.
    for (int group = 0; group < count && group < groups_; ++group) {
        for (int l = 1; l <= kKeyTopLines; ++l)
            line(l, group) = ClearedKeyLine(kanjiMode);
    }
}

ClassicKeyImages::ClassicKeyImages(int maxKeyCode, int kanjiMode)
    : maxKeyCode_(maxKeyCode < 0 ? -1 : std::min(maxKeyCode, kMaxKeyCodeLimit)),
      lines_(std::size_t(maxKeyCode_ + 1) * kLines * kGroups, ClearedKeyLine(kanjiMode))
{
}

TKeyImgDat1* ClassicKeyImages::at(int code, int line, int group)
{
    if (code < 0 || code > maxKeyCode_ || line < 0 || line >= kLines || group < 0 || group >= kGroups)
        return nullptr;
    return &lines_[(std::size_t(code) * kLines + std::size_t(line)) * kGroups + std::size_t(group)];
}

const TKeyImgDat1* ClassicKeyImages::at(int code, int line, int group) const
{
    // The cast is harmless because the other overload only computes an address and changes
    // nothing.
    return const_cast<ClassicKeyImages*>(this)->at(code, line, group);
}

void ClassicKeyImages::clear(int code, int count, int kanjiMode)
{
    for (int group = 0; group < count && group < kGroups; ++group) {
        for (int l = 1; l < kLines; ++l) {
            if (TKeyImgDat1* entry = at(code, l, group))
                *entry = ClearedKeyLine(kanjiMode);
        }
    }
}

}  // namespace keyboard

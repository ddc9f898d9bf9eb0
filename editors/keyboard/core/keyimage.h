// Key-top images: seven text lines per key, each with its own font, size,
// style, alignment and colours. The Vesh3 and Kelv families keep one
// TKeyImgDat per key name (4 or 5 groups, one per menu level); the classic
// family keeps one store indexed by key code, line and group.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keyboard {

// Alignment of a key-top line. Its number differs at each edge: memory and
// the drawing code use 0 left, 1 right, 2 centre; the key layout file and the
// panel's alignment buttons use 0 left, 1 centre, 2 right.
enum class KeyAlignment { Left, Right, Centre };

int AlignmentToMemory(KeyAlignment a);
// Any code but 0 and 1 is centre.
KeyAlignment AlignmentFromMemory(int code);
int AlignmentToFile(KeyAlignment a);
// nullopt for a code other than 0, 1, 2 (the reader then keeps the previous one).
std::optional<KeyAlignment> AlignmentFromFile(int code);
// The alignment buttons: 0 left, 1 centre, 2 right (any other: left).
KeyAlignment AlignmentFromButton(int position);

// Font style bits of a key-top line.
enum KeyFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

constexpr std::size_t kKeyTextMax = 16;  // bytes of a key-top line's text
constexpr int kKeyTopLines = 7;
constexpr int kKeyTopSizeTotal = 42;     // the sizes of a key's lines share 42nds

// The Gothic font of the double-byte text mode (kanji mode 1), in Shift-JIS.
inline constexpr std::string_view kGothicFontName = "\202l\202r \203S\203V\203b\203N";

struct TKeyImgDat1 {
    std::string Text;      // at most 16 bytes
    std::string FontName;  // bytes
    std::int32_t Size = 6; // share of the key top in 42nds
    std::uint8_t Style = 0;
    KeyAlignment Alignment = KeyAlignment::Centre;
    std::uint32_t Color = 0x000000;
    std::uint32_t BackColor = 0xFFFFFF;

    // Keeps at most 16 bytes, cut between characters of the code page.
    void setText(std::string_view text);
    friend bool operator==(const TKeyImgDat1&, const TKeyImgDat1&) = default;
};

// The start of a key-top text that the store keeps: at most 16 bytes, never
// half of a double-byte character.
std::string_view KeyTopTextCut(std::string_view text);

// A line as clearing leaves it: empty text, "Arial" (the Gothic font in kanji
// mode 1), size 6, no style, centred, black on white.
TKeyImgDat1 ClearedKeyLine(int kanjiMode);

// One key's image in the Vesh3 and Kelv families: lines 1 to 7, one line a group.
class TKeyImgDat {
public:
    explicit TKeyImgDat(int groups = 4, int kanjiMode = 0);

    std::int32_t KeyCode = 0;

    int groups() const { return groups_; }
    // line 1..7, group 0..groups-1; throws std::out_of_range outside.
    TKeyImgDat1& line(int line, int group);
    const TKeyImgDat1& line(int line, int group) const;
    // Resets groups 0..count-1 to cleared lines.
    void clear(int count, int kanjiMode);

private:
    std::size_t index(int line, int group) const;

    int groups_;
    std::vector<TKeyImgDat1> lines_;
};

// The classic family's store: [key code 0..maxKeyCode][line 0..7][group 0..3];
// line 0 carries nothing.
class ClassicKeyImages {
public:
    static constexpr int kGroups = 4;
    static constexpr int kLines = 8;

    // The largest key code a store holds: option 1221 cannot ask for more.
    static constexpr int kMaxKeyCodeLimit = 0xFFFF;

    ClassicKeyImages() = default;  // no store (no sheet allocated)
    ClassicKeyImages(int maxKeyCode, int kanjiMode);

    bool empty() const { return lines_.empty(); }
    int maxKeyCode() const { return maxKeyCode_; }
    // Null outside the store.
    TKeyImgDat1* at(int code, int line, int group);
    const TKeyImgDat1* at(int code, int line, int group) const;
    // Resets groups 0..count-1 of one key.
    void clear(int code, int count, int kanjiMode);

private:
    int maxKeyCode_ = -1;
    std::vector<TKeyImgDat1> lines_;
};

}  // namespace keyboard

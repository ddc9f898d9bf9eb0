// Byte-level encodings of the touch-screen and graphic-button records: 16-bit
// values as four hexadecimal digits low byte first, sizes and colours in
// hexadecimal, tagged TAB fields, button names padded with grave accents, and
// the first L, G, K values and the g field of a 9010 PLU line.
#pragma once

#include "common/services.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace touch {

// A colour as the layout files store it: 0x00BBGGRR.
using ColorRef = std::uint32_t;
constexpr ColorRef kButtonFace = 0xC0C0C0;
constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kYellow = 0x00FFFF;

constexpr char kNamePad = '\x60';     // grave accent filling a button name
constexpr char kLargeMark = '\xFF';   // last byte of a large-caption name

// "sw4": the low 16 bits as four upper-case hexadecimal digits, low byte first
// (0x0102 gives "0201").
std::string Sw4(int value);
// The inverse: characters 3, 4, 1, 2 form the number; 0 when they are no
// hexadecimal number or the text is not four characters.
int ReadSw4(std::string_view text);
// Upper-case hexadecimal with at least two digits.
std::string Hex2(int value);
// A whole hexadecimal text as a number; def when empty or not hexadecimal.
int HexValue(std::string_view text, int def);
// A whole decimal text as a number; def when it is none.
int DecValue(std::string_view text, int def);

// The value of the first TAB-separated field that begins with letter (the
// text after the letter up to the next TAB); found says whether there was one.
std::string_view TaggedField(std::string_view data, char letter, bool *found = nullptr);

// Calls fn(letter, value) for every TAB-separated field of data, in order.
template <typename Fn>
void ForEachTaggedField(std::string_view data, Fn &&fn)
{
    size_t start = 0;
    while (start <= data.size()) {
        size_t tab = data.find('\t', start);
        if (tab == std::string_view::npos)
            tab = data.size();
        const std::string_view field = data.substr(start, tab - start);
        if (!field.empty())
            fn(field[0], field.substr(1));
        start = tab + 1;
    }
}

// The register colour code in hexadecimal text to the stored colour, through
// the colour depth; def (already a ColorRef) when the text is no number.
using common::EcrColorDepth;
ColorRef EcrHexToColor(std::string_view hex, ColorRef def, EcrColorDepth depth);
ColorRef EcrCodeToColor(int code, EcrColorDepth depth);
// The stored colour back to the register code.
int ColorToEcrCode(ColorRef color, EcrColorDepth depth);
// The register code of a stored colour as upper-case hexadecimal, at least two digits.
std::string ColorToEcrHex(ColorRef color, EcrColorDepth depth);

// A button name of the job to its caption. The name is padded with grave
// accents to the caption length; 0xFF in its last place marks a large caption
// (large is set then and never cleared). Trailing pads, 0xFF and blanks go;
// in kanji mode 99 a double-byte character followed by the double-width code
// and a blank keeps that blank. The rest is converted to PC text.
std::string EdfNameToBtnCaption(std::string_view name, bool &large);
// The caption in register codes, padded with grave accents and cut to
// captionLength; a large caption gets 0xFF in its last place.
std::string BtnCaptionToEdfName(std::string_view caption, bool large, int captionLength);

// Size code of a position line: I (width) and W (height) in hexadecimal
// register pixels; 16 * (I div cell width) + (W div cell height), 0 when
// either is 0. Cell sizes are rounded first.
int SizeDataToBtnType(std::string_view line, double cellWidth, double cellHeight);

// The 9010 data with its g field set to the image number as four decimal
// digits; appended as TAB "g" digits when the line has none.
std::string SetPluGField(std::string_view data, int imageNo);

} // namespace touch

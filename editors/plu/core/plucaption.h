// The caption lines a save writes for renamed PLUs (with option 1220 "3"):
// - 9011: an existing caption line keeps everything before its X field and
//   takes the new caption; a PLU without one gets a new line;
// - the look-up PLU keys of the touch screens (each 5114 line followed by its
//   5107 key line): every screen with a key showing a renamed PLU is written
//   whole, its keys of renamed PLUs with the new caption, once.
#pragma once

#include "editors/plu/core/plufields.h"
#include "common/services.h"

#include <string>
#include <string_view>
#include <vector>

namespace plu {

// Views of the save's own strings, which outlive the caption pass.
struct RenamedPlu {
    std::string_view Code;      // as the grid holds it
    std::string_view Name;      // the caption line's name (the code when the name is empty)
    std::string_view KeyName;   // the name a look-up key shows (the name cell as it is)
};

// The renamed PLUs of a save: at holds their places in codes and names (the
// grid's rows in order). A look-up key shows the name as the cells hold it,
// the caption line the code for no name. Where one code is on several rows,
// the first renamed entry of the code takes the key name of its last row.
std::vector<RenamedPlu> RenamedPlus(const std::vector<std::string> &codes, const std::vector<std::string> &names,
                                    const std::vector<std::size_t> &at);

struct CaptionOptions {
    int Width = 16;          // caption width
    int KanjiMode = 0;
    int KeysPerScreen = 0;   // keys of one touch screen; <= 0 leaves the touch screens alone
    // The background (V) and text (W) colours of a new caption line, as the
    // job writes its colours (NewCaptionColours).
    std::string Back = "FC", Text = "00";
};

// A new caption line's colours (yellow text background, black text) in the
// job's colour depth, each as wide as its field of the job's record layout
// (widthV, widthW; 0: as the depth writes it), as every other writer of the
// record writes them.
void NewCaptionColours(common::EcrColorDepth depth, int widthV, int widthW, CaptionOptions &opt);

// The keys of one touch screen by options 1204 and 1214: 78; with 1204 set,
// 132 when 1214 is "1", else the number after the "," of 1204 (0 when there
// is none, which leaves the screens alone).
int TouchKeysPerScreen(std::string_view option1204, std::string_view option1214);

// The caption width of option 1207: its number, 16 when it is 0 or no number.
int CaptionWidth(std::string_view option1207);

// edfLines: the job file's lines (9011, 5114 with the line after it and 7004
// are looked at; 7004 through the job's record layout). The lines come in the
// job's order, then the new 9011 lines in the order of renamed.
std::vector<std::string> CaptionLines(const PluContext &ctx, const std::vector<RenamedPlu> &renamed,
                                      const std::vector<std::string_view> &edfLines, const CaptionOptions &opt);

} // namespace plu

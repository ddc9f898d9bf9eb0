// The records writer of the touch-screen editor: the screen's key, position,
// button, image-link, menu, clerk and macro records as job lines, appended to
// the .mod in one write. Flags are cleared and the main form's lists replaced
// only once the lines are in the file, so a failed write loses no edit.
#include "touchstate.h"

#include "app/core/merge.h"
#include "app/core/recordcompose.h"
#include "app/core/edffile.h"
#include "app/core/jobfamily.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/presetline.h"
#include "common/filelayer.h"

#include <QFile>

#include <cmath>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace touch {

using orvik::jobState;
using orvik::jobTables;

namespace {

// Builds one numbered job line: the code padded to four digits, a colon, the record number from 1,
// a slash, the data and CR LF. line(214, 7, "0") gives 0214:7/0. The 9010 and 9011 lines are keyed
// by a PLU code instead and are put together without it.
std::string line(int code, int n, const std::string &data)
{
    char head[24];
    std::snprintf(head, sizeof head, "%4.4d:%d/", code, n);
    return head + data + "\r\n";
}

// Swaps the job file's extension for the pending one. A dot counts only after the last slash, so
// /jobs.old/shop keeps its whole path as the base, while /jobs/shop.edf is cut to /jobs/shop.
std::string modPathOf(const std::string &edf)
{
    const size_t dot = edf.find_last_of('.');
    const size_t slash = edf.find_last_of('/');
    const std::string base = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? edf : edf.substr(0, dot);
    return base + orvik::SideFileExt(orvik::JobFileRole::Pending);
}

// Turns a failed append into an exception, which WriteModData relies on to put the layout files
// back. Empty text returns at once, so a save with nothing to write does not touch the file.
void append(const std::string &path, const std::string &bytes)
{
    if (bytes.empty())
        return;
    QString error;
    if (!common::AppendFileBytes(QFile::decodeName(QByteArray::fromStdString(path)), bytes, common::kModeShared, &error))
        throw std::runtime_error(error.toLocal8Bit().toStdString());
}

int number(const std::string &text) { return DecValue(text, 0); }

// Each line of the writer's text (lines ended by CR LF).
template <typename F> void eachLine(const std::string &lines, F f)
{
    // The callback gets views into lines and must not keep them past the life of that string. A
    // last line without CR LF is passed on too: end becomes the size, and at then lies two past
    // it, which ends the loop.
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find("\r\n", at);
        if (end == std::string::npos)
            end = lines.size();
        f(std::string_view(lines).substr(at, end - at));
        at = end + 2;
    }
}

} // namespace

// Gives a colour as hex text of the width the field list sets for that record's letter, padded
// with zeros on the left: 1F in a field of width 4 becomes 001F. Longer text is not cut, and when
// the list cannot be made or lacks the letter, the text stays as ColorToEcrHex gave it.
std::string TouchEditorState::ColourHex(int record, char letter, ColorRef colour) const
{
    std::string hex = ColorToEcrHex(colour, ColorDepth);
    std::vector<orvik::ParaField> fields;
    if (orvik::MakeParaFieldList(jobTables().Para, record, fields) == 0)
        for (const orvik::ParaField &f : fields)
            if (f.Letter == letter) {
                if (int(hex.size()) < f.Width)
                    hex.insert(0, size_t(f.Width) - hex.size(), '0');
                break;
            }
    return hex;
}

std::string TouchEditorState::positionText(int col, int row, int sizeCode) const
{
    const int x = int(std::trunc((col - 1) * CellWidth)) + OriginX;
    const int y = int(std::trunc((Rows - row) * CellHeight)) + OriginY;
    int width = 0, height = 0;
    if (IsSize(sizeCode)) {
        // A cell's size is truncated before it is multiplied, whereas the offsets above are
        // truncated after: with CellWidth 50.6, a two-cell button is 100 wide but the third column
        // starts at 101.
        width = int(std::trunc(CellWidth)) * (sizeCode >> 4);
        height = int(std::trunc(CellHeight)) * (sizeCode & 15);
    }
    return "H" + Sw4(x) + "\tV" + Sw4(y) + "\tI" + Hex2(width) + "\tW" + Hex2(height);
}

// The image-link blocks (5161-5163, 9010, 5160): the look-up writer has only
// the 9010 and 5160 blocks.
std::string TouchEditorState::imageLinkRecords(std::vector<std::function<void()>> &commit, bool lookUpOnly)
{
    // Without the image field in use no line is made and no commit step is queued, so the image
    // flags and change lists stay as they are.
    if (!jobState().PluGFieldUsed)
        return {};
    std::string out;
    auto &lists = jobTables().Lists;
    // Each changed entry is a zero-based index into images and goes out as record index plus one.
    // The step queued below runs after this function has returned; it may hold references because
    // they lead to members of the state and to a list in the job's tables, not to locals.
    auto funcBlock = [&](bool &flag, std::vector<std::string> &changed, std::vector<std::string> &images, int code,
                         orvik::NamedList &mainList, bool withCode) {
        if (!flag)
            return;
        for (const std::string &entry : changed) {
            const int i = number(entry);
            // A record's function is written as read; a further record takes the list's.
            std::string c = "0000";
            if (withCode && size_t(i) < FuncRecordCodes.size() && !FuncRecordCodes[size_t(i)].empty())
                c = FuncRecordCodes[size_t(i)];
            else if (withCode && size_t(i) < lists.GButtonFuncList5.items.size())
                c = Sw4(number(lists.GButtonFuncList5.items[size_t(i)]));
            const int image = size_t(i) < images.size() ? number(images[size_t(i)]) : 0;
            out += line(code, i + 1, "C" + c + "\tE" + Sw4(image));
        }
        // Clearing is queued, not done here, because allRecords runs this same code and must be
        // able to drop the steps.
        commit.push_back([&flag, &changed, &images, &mainList] {
            flag = false;
            changed.clear();
            orvik::ReplaceJobList(mainList, images);
        });
    };
    if (!lookUpOnly) {
        funcBlock(FuncImagesChanged, ChangedFuncImages, FuncImageList, 5161, lists.GButtonFuncList1, true);
        funcBlock(LookUpImagesChanged, ChangedLookUpImages, LookUpImageList, 5162, lists.GButtonFuncList2, false);
        funcBlock(CookingImagesChanged, ChangedCookingImages, CookingImageList, 5163, lists.GButtonFuncList3, false);
    }
    if (PluImagesChanged) {
        // The job's 9010 lines by their R code; the image at the PLU's place in the PLU list.
        std::unordered_map<std::string, std::string> lines;
        // The 9010 lines as the job holds them now, its waiting edits too.
        for (const auto &[key, l] : orvik::JobRecordsAsTheyStand(EdfFile, modPathOf(EdfFile), "9010:\r\n")) {
            const orvik::TPresetDat rec = orvik::ParsePresetLine(l);
            // The first line met for a PLU code is kept, as try_emplace ignores later ones; the
            // place map below treats duplicate codes in the PLU list the same way.
            if (rec.FileCode == 9010)
                lines.try_emplace(std::string(TaggedField(rec.Data, 'R')), std::string(l));
        }
        const auto &codes = lists.PluCodeList.items;
        std::unordered_map<std::string, size_t> place;
        for (size_t i = 0; i < codes.size(); ++i)
            place.try_emplace(codes[i], i);
        for (const std::string &code : ChangedPlus) {
            const auto l = lines.find(code);
            const auto p = place.find(code);
            // The new line is the job's own with the image set in it, so a PLU that has no 9010
            // line, or no place in the PLU list to take the image from, is passed over.
            if (l == lines.end() || p == place.end())
                continue;
            const int image = p->second < PluImageList.size() ? number(PluImageList[p->second]) : 0;
            const std::string data = l->second.substr(5);   // after "9010:"
            out += "9010:" + SetPluGField(data, image) + "\r\n";
        }
        commit.push_back([this, &lists] {
            PluImagesChanged = false;
            ChangedPlus.clear();
            orvik::ReplaceJobList(lists.PluGFieldList, PluImageList);
        });
    }
    if (ImageStyleChanged) {
        for (const std::string &entry : ChangedImageStyles) {
            const size_t i = size_t(number(entry));
            // The two style lists may differ in length, so each is checked by itself, and 92 or 00
            // is used where the index is past its end.
            const std::string back = i < ImageBackList.size() ? ImageBackList[i] : std::string("92");
            const std::string align = i < ImageAlignList.size() ? ImageAlignList[i] : std::string("00");
            out += line(5160, int(i) + 1, "O" + back + "\tB00\tF" + align);
        }
        commit.push_back([this, &lists] {
            ImageStyleChanged = false;
            ChangedImageStyles.clear();
            orvik::ReplaceJobList(lists.GButtonOList, ImageBackList);
            orvik::ReplaceJobList(lists.GButtonFList, ImageAlignList);
        });
    }
    return out;
}

// Makes lines from the change flags but clears none of them: what a save must clear is queued in
// commit. PLU captions may go to networkLines instead of the returned text. allRecords calls this
// with the flags set, so the tests here also decide which records NoteEdits can compare.
std::string TouchEditorState::screenRecords(std::string &networkLines, std::vector<std::function<void()>> &commit)
{
    std::string out;
    const orvik::TParaDat *keyDesc = orvik::FindParaDat(jobTables().Para, KeyRecord);
    const orvik::TParaDat *posDesc = orvik::FindParaDat(jobTables().Para, PosRecord);
    // Without a descriptor in the parameter file, the size of the layout table is the limit. The
    // caps bound the scans below, which index that table with n - 1.
    const int keyCap = keyDesc ? std::min(keyDesc->RecCount, kLayoutEntries) : kLayoutEntries;
    const int posCap = posDesc ? std::min(posDesc->RecCount, kLayoutEntries) : kLayoutEntries;
    const LayoutTable &table = *LayoutTablePtr;
    // Layout entries are numbered from 1. An entry outside the current grid is read from cell (0,
    // 0), and colRowOf gives 0, 0 for it; both need the same test to speak of the same cell.
    auto cellOf = [&](int n) -> const TTouchCell & {
        const LayoutCell lc = table[size_t(n - 1)];
        return lc.col <= Cols && lc.row <= Rows ? Cell(lc.col, lc.row) : Cell(0, 0);
    };
    auto colRowOf = [&](int n) {
        const LayoutCell lc = table[size_t(n - 1)];
        return lc.col <= Cols && lc.row <= Rows ? lc : LayoutCell{0, 0};
    };

    if (ButtonsChanged && (ScreenType == Reg || ScreenType == Reg2)) {
        for (int i = 0; i < LookUpKeyBtnList.BtnDataCount(); ++i) {
            const TBtnData *b = LookUpKeyBtnList.BtnDataItem(i);
            out += line(5122, i + 1, "O" + ColourHex(5122, 'O', b->BackColor) + "\tB"
                                         + ColourHex(5122, 'B', b->FontColor) + "\tN"
                                         + BtnCaptionToEdfName(b->Caption, b->Large, CaptionLength));
        }
        const auto &edfs = jobState().EdfList;
        // In a multi-site job whose first file is not the one edited, the PLU captions go to that
        // first file. networkEdf makes the same test to choose where WriteModData appends them, so
        // the two conditions must stay alike.
        const bool toNetwork = jobState().MultiSiteJob && !edfs.empty() && edfs.front().path != EdfFile;
        std::string &plus = toNetwork ? networkLines : out;
        for (int i = 0; i < PluBtnList.BtnDataCount(); ++i) {
            const TBtnData *b = PluBtnList.BtnDataItem(i);
            if (!b->Used)
                continue;
            plus += "9011:R" + b->SKey + "\tV" + ColourHex(9011, 'V', b->BackColor) + "\tW"
                + ColourHex(9011, 'W', b->FontColor) + "\tX" + BtnCaptionToEdfName(b->Caption, b->Large, CaptionLength)
                + "\r\n";
        }
    }
    if (ButtonsChanged && ScreenType != LookUp2) {
        // Up to the lines read, or further when a later cell holds a key.
        int last = KeyLineCount;
        // Searching down from the cap finds the highest such cell: with 60 lines read and a key
        // above 255 at entry 75, entries 1 to 75 are gone through; with none past 60, last stays
        // 60.
        for (int n = keyCap; n > last; --n)
            if (cellOf(n).KeyNo > 255) {
                last = n;
                break;
            }
        for (int n = 1; n <= std::min(last, kLayoutEntries); ++n) {
            const LayoutCell lc = colRowOf(n);
            const TBtnData *b = NumToPKeyImgDat(lc.col, lc.row);
            // An entry without a button is skipped without renumbering: n stays the layout entry,
            // so the later lines keep their record numbers.
            if (!b)
                continue;
            out += line(KeyRecord, n, "O" + ColourHex(KeyRecord, 'O', b->BackColor) + "\tB"
                                          + ColourHex(KeyRecord, 'B', b->FontColor) + "\tC" + Sw4(cellOf(n).KeyNo)
                                          + "\tN" + BtnCaptionToEdfName(b->Caption, b->Large, CaptionLength));
        }
    }
    out += imageLinkRecords(commit, false);
    if (CsLayout)
        for (int k = 1; k <= 14; ++k)
            if (ScreenColourChanged[size_t(k)]) {
                // Entry k goes to record k + 8, so 1 to 14 land on records 9 to 22 of 5106. The
                // step takes k by value, since the loop is over when it runs.
                out += line(5106, k + 8, "O" + ColourHex(5106, 'O', ScreenBackColor[size_t(k)]) + "\tB"
                                             + ColourHex(5106, 'B', ScreenFontColor[size_t(k)]));
                commit.push_back([this, k] { ScreenColourChanged[size_t(k)] = false; });
            }
    if (ScreenType != LookUp2 && PositionsChanged) {
        int last = PosLineCount;
        for (int n = posCap; n > last; --n)
            if (cellOf(n).SizeCode != 0) {
                last = n;
                break;
            }
        // Unlike the key lines, no entry up to last is left out here: one with size code 0 still
        // gets a line, with zero width and height.
        for (int n = 1; n <= std::min(last, kLayoutEntries); ++n) {
            const LayoutCell lc = colRowOf(n);
            out += line(PosRecord, n, positionText(lc.col, lc.row, cellOf(n).SizeCode) + "\tD0000");
        }
    }
    if (ScreenType == LookUp2) {
        std::vector<size_t> written;
        const size_t held = size_t(LkupRecordsHeld());
        for (size_t k = 0; k < ScreenKeyLines.size() && k < held; ++k) {
            // Mark 0 means the slot is unchanged. A slot that has no mark at all is written.
            if (k < ScreenChangeMarks.size() && ScreenChangeMarks[k] == "0")
                continue;
            written.push_back(k);
            const int n = int(k) + 1;
            out += line(PosRecord, n, k < ScreenPosLines.size() ? ScreenPosLines[k] : std::string());
            std::string key = ScreenKeyLines[k];
            if (TwoLayoutModel && n % 132 == 0) {
                const size_t s = size_t(n / 132 - 1);
                key += "\tF" + Hex2(s < ScreenKindList.size() ? number(ScreenKindList[s]) : 0);
            }
            out += line(KeyRecord, n, key);
        }
        // The slot numbers are copied into the step because written is local. Only the slots that
        // went out are marked unchanged; those past the held count keep their marks.
        commit.push_back([this, written] {
            for (size_t k : written)
                if (k < ScreenChangeMarks.size())
                    ScreenChangeMarks[k] = "0";
        });
    }
    bool menus = false;
    // One changed page is enough to send the lines of all five. allRecords sets the changed flags
    // but not the loaded ones, so a page that was not loaded cannot set this off there either.
    for (size_t p = 0; p < 5; ++p)
        menus = menus || (MenuLoaded[p] && MenuChanged[p]);
    // A model whose parameter file has no menu record keeps no menus: a line
    // of it would make the register refuse the whole job.
    if (menus && MenuPageSize > 0 && orvik::FindParaIndex(214) >= 0)
        for (size_t p = 0; p < 5; ++p)
            for (size_t i = 0; i < MenuList[p].size(); ++i) {
                const std::string &plu = MenuList[p][i];
                // Pages follow each other at MenuPageSize records: with a size of 50, page 2 and
                // place 3, both counted from zero, give record 2 * 50 + 3 + 1 = 104. An empty
                // place or the row of dashes still gets a line, with 0 as its PLU.
                out += line(214, int(p) * MenuPageSize + int(i) + 1,
                            plu.empty() || plu == "----------" ? std::string("0") : plu);
            }
    // Clerk and macro keys go out as whole tables. The loaded test matters most under allRecords,
    // which sets the changed flags even for a table that was not loaded.
    if (ClerkKeysLoaded && ClerkKeysChanged)
        for (size_t i = 0; i < ClerkKeyTable.size(); ++i)
            out += line(308, int(i) + 1, std::to_string(ClerkKeyTable[i]));
    if (MacroKeysLoaded && MacroKeysChanged)
        for (size_t i = 0; i < MacroKeyList.size(); ++i)
            out += line(5121, int(i) + 1, MacroKeyList[i]);
    commit.push_back([this] {
        Modified = ButtonsChanged = PositionsChanged = false;
        MenuChanged.fill(false);
        ClerkKeysChanged = MacroKeysChanged = false;
    });
    return out;
}

// Makes the records of the condiment and look-up screens. The PLU captions depend on
// ButtonsChanged, but the key records are made on every call, which is why WriteModData tests
// Modified before it comes here.
std::string TouchEditorState::lookUpRecords(std::vector<std::function<void()>> &commit)
{
    std::string out;
    if (ButtonsChanged)
        for (int i = 0; i < PluBtnList.BtnDataCount(); ++i) {
            const TBtnData *b = PluBtnList.BtnDataItem(i);
            if (!b->Used)
                continue;
            out += "9011:R" + b->SKey + "\tV" + ColourHex(9011, 'V', b->BackColor) + "\tW"
                + ColourHex(9011, 'W', b->FontColor) + "\tX" + BtnCaptionToEdfName(b->Caption, b->Large, CaptionLength)
                + "\r\n";
        }
    out += imageLinkRecords(commit, true);
    // names starts with the row of dashes, so record n sits at index n, whereas flags has no such
    // entry and holds it at n - 1. Both get one push for each item, even one whose data is empty,
    // to keep this alignment.
    std::vector<std::string> names{"----------"}, flags;
    for (int i = 0; i < LookUpPluList.Count(); ++i) {
        const TLookUpPLUData *item = LookUpPluList.GetItem(i);
        std::string data, flagText;
        for (const orvik::ParaField &f : KeyRecordFields) {
            if (f.Letter == 'F') {
                // Exactly the field's count of values (a record read with more keeps its first ones).
                std::string v = "F";
                // With a count of 3 and flags 1 and 16 this gives F01/10/00/: missing values are
                // filled with 0 and each value ends in a slash. flagText is the same text without
                // the F, as it goes into the job's flag list.
                for (int k = 0; k < f.Count; ++k)
                    v += Hex2(size_t(k) < item->Flags.size() ? item->Flags[size_t(k)] : 0) + "/";
                flagText = v.substr(1);
                data += v + "\t";
            } else if (f.Letter == 'I' || f.Letter == 'U') {
                std::string v(1, f.Letter);
                for (const std::string &s : item->Items)
                    v += s + "/";
                data += v + "\t";
            } else if (f.Letter == 'N') {
                data += "N" + orvik::PcToEcrText(item->Name) + "\t";
            }
        }
        // Each field above ends in a tab; the last tab is cut so that the record does not end in a
        // separator.
        if (!data.empty())
            data.pop_back();
        if (!data.empty())
            out += line(KeyRecord, i + 1, data);
        names.push_back(item->Name);
        flags.push_back(flagText);
    }
    // names and flags are copied, being local. With key record 7004 both the name and the flag
    // list are replaced; otherwise just the condiment group names are, and flags goes unused.
    commit.push_back([this, names, flags] {
        auto &lists = jobTables().Lists;
        if (KeyRecord == 7004) {
            orvik::ReplaceJobList(lists.LookUpPluNameList, names);
            orvik::ReplaceJobList(lists.LookUpPluFlagList, flags);
        } else {
            orvik::ReplaceJobList(lists.CondGroupNameList, names);
        }
        Modified = ButtonsChanged = false;
    });
    return out;
}

// Makes the image links, the tables and the colours, each part under its own flag. WriteModData
// does not test Modified before this call, so with no flag set the result is simply empty.
std::string TouchEditorState::tablePlanRecords(std::vector<std::function<void()>> &commit)
{
    std::string out;
    auto &lists = jobTables().Lists;
    const int cells = Cols * Rows;
    if (TableImagesChanged && jobState().PluGFieldUsed) {
        for (const std::string &entry : ChangedTableImages) {
            const int k = number(entry);
            // Changed entries count grid cells, and the last cell of each page is no table. With
            // 40 cells, entries 39 and 41 become tables 39 and 40. allRecords builds its entries
            // by the reverse sum, so the two must change together. The test on cells avoids a
            // division by zero.
            const int t = k - (cells > 0 ? k / cells : 0);
            const int image = t >= 1 && size_t(t - 1) < TableImageList.size() ? number(TableImageList[size_t(t - 1)]) : 0;
            out += line(5164, t, "C0000\tE" + Sw4(image));
        }
        commit.push_back([this, &lists] {
            TableImagesChanged = false;
            ChangedTableImages.clear();
            orvik::ReplaceJobList(lists.GButton5164List, TableImageList);
        });
    }
    if (ColourImagesChanged && jobState().PluGFieldUsed) {
        for (const std::string &entry : ChangedColourImages) {
            const int j = number(entry);
            // Colour entries are numbered from 1, so entry j reads list place j - 1; one outside
            // the list writes image 0.
            const int image = j >= 1 && size_t(j - 1) < ColourImageList.size() ? number(ColourImageList[size_t(j - 1)]) : 0;
            out += line(5165, j, "C0000\tE" + Sw4(image));
        }
        commit.push_back([this, &lists] {
            ColourImagesChanged = false;
            ChangedColourImages.clear();
            orvik::ReplaceJobList(lists.GButton5165List, ColourImageList);
        });
    }
    if (TablesChanged) {
        const int lc = Layout.cols, lr = Layout.rows;
        const int held = TableRecordsHeld();
        // p counts every position and t only the tables: with MaxKeys 40, position 40 is skipped
        // and position 41 is table 40. Once t passes held the loops run on but write nothing, so
        // no record goes beyond what TableRecordsHeld gives.
        int t = 1, p = 1;
        for (int page = 0; page < 8; ++page)
            for (int y = 1; y <= lr; ++y)
                for (int x = 1; x <= lc; ++x, ++p) {
                    if ((MaxKeys > 0 && p % MaxKeys == 0) || t > held)
                        continue;
                    // The layout may reach past the grid; a position outside it has key 0. Adding
                    // page * MaxKeys gives each page its own range of button codes.
                    const int key = x <= Cols && y <= Rows ? Cell(x, y).KeyNo : 0;
                    const TBtnData *b = TableBtnList.BtnDataItem(TableBtnList.IndexOfCode(page * MaxKeys + key));
                    std::string data;
                    if (b && !b->Caption.empty()) {
                        const std::string &cap = b->Caption;
                        // Takes what follows the letter up to the next space, or 0 when that is
                        // missing or empty. The caption C3 G1 T12 becomes T12, S3 and G1: the
                        // caption's C is written as the S field, and the T part runs on to the
                        // caption's end, spaces included.
                        auto field = [&](char letter) {
                            const size_t at = cap.find(letter);
                            if (at == std::string::npos)
                                return std::string("0");
                            const size_t end = cap.find(' ', at + 1);
                            std::string v = cap.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
                            return v.empty() ? std::string("0") : v;
                        };
                        const size_t tAt = cap.find('T');
                        data = (tAt == std::string::npos ? std::string("T0") : cap.substr(tAt)) + "\tS" + field('C')
                            + "\tG" + field('G');
                    } else {
                        data = "T0\tS0\tG0";
                    }
                    if (TablePlanImages) {
                        // Each page uses the same layout entries again: 8 columns by 5 rows leave
                        // 39 tables to a page, so table 40 takes entry 39 % 39 + 1 = 1. The lower
                        // limit of 1 keeps the remainder from dividing by zero.
                        const int entry = (t - 1) % std::max(1, lc * lr - 1) + 1;
                        const LayoutCell pos = (*LayoutTablePtr)[size_t(entry - 1)];
                        const int size = size_t(t - 1) < TableSizeList.size() ? number(TableSizeList[size_t(t - 1)]) : 0;
                        data += "\tH" + Sw4(int(std::trunc((pos.col - 1) * CellWidth)) + OriginX) + "\tV"
                            + Sw4(int(std::trunc((Rows - pos.row) * CellHeight)) + OriginY);
                        if (IsSize(size) || size == 0)
                            data += "\tI" + Hex2(IsSize(size) ? int(std::trunc(CellWidth)) * (size >> 4) : 0) + "\tW"
                                + Hex2(IsSize(size) ? int(std::trunc(CellHeight)) * (size & 15) : 0) + "\t";
                    }
                    out += line(5105, t, data);
                    ++t;
                }
    }
    if (TableColoursChanged) {
        // Maps a colour's record number to its button's place: 1 to 8 go down the first column
        // from row Layout.rows, the rest sit at fixed places. Colour 10 gives column 6, row 4;
        // with 12 columns its button code is 3 * 12 + 6 = 42. If the buttons move on the screen,
        // this must follow, or a record takes another button's colours.
        auto cellOfColour = [&](int c) -> LayoutCell {
            if (c <= 8)
                return {1, Layout.rows - c + 1};
            if (c <= 11)
                return {(c - 8) * 3, 4};
            if (c == 12)
                return {3, 6};
            if (c <= 18)
                return {c - 7, 6};
            return {c - 13, 7};
        };
        for (int c = 1; c <= ColourCount; ++c) {
            const LayoutCell cell = cellOfColour(c);
            const int code = (cell.row - 1) * Layout.cols + cell.col;
            const TBtnData *b = ColourBtnList.BtnDataItem(ColourBtnList.IndexOfCode(code));
            if (!b)
                continue;
            out += line(5106, c, "O" + ColourHex(5106, 'O', b->BackColor) + "\tB" + ColourHex(5106, 'B', b->FontColor));
        }
    }
    commit.push_back([this] { Modified = TablesChanged = TableColoursChanged = false; });
    return out;
}

// The screen's records as the writer makes them with every change flag set
// (nothing committed, no flag left changed).
std::string TouchEditorState::allRecords(std::string *network, bool pluButtons)
{
    // The flags are set aside, turned on for one run of the ordinary writers, and put back. A new
    // change flag that a writer tests has to be added to all three steps, or its records are
    // absent from the text NoteEdits compares, or the flag stays set.
    const bool modified = Modified, buttons = ButtonsChanged, positions = PositionsChanged, tables = TablesChanged,
               colours = TableColoursChanged, clerks = ClerkKeysChanged, macros = MacroKeysChanged;
    const auto menus = MenuChanged;
    const auto screenColours = ScreenColourChanged;
    const auto marks = ScreenChangeMarks;
    // Every image link of the lists (a PLU's link is noted by its list entry,
    // NoteEdits): the flags and the entries marked, put back after.
    const bool funcImages = FuncImagesChanged, lookUpImages = LookUpImagesChanged,
               cookingImages = CookingImagesChanged, pluImages = PluImagesChanged, styles = ImageStyleChanged,
               tableImages = TableImagesChanged, colourImages = ColourImagesChanged;
    std::vector<std::string> changedFunc, changedLookUp, changedCooking, changedPlus, changedStyles, changedTables,
        changedColours;
    // Moves the real change list into keep and refills it with one entry for each place; entry
    // turns a zero-based place into the number the writer expects in that list.
    auto allOf = [](std::vector<std::string> &changed, std::vector<std::string> &keep, size_t count, auto entry) {
        keep = std::move(changed);
        changed.clear();
        for (size_t i = 0; i < count; ++i)
            changed.push_back(std::to_string(entry(i)));
    };
    const int cells = Cols * Rows;
    allOf(ChangedFuncImages, changedFunc, FuncImageList.size(), [](size_t i) { return i; });
    allOf(ChangedLookUpImages, changedLookUp, LookUpImageList.size(), [](size_t i) { return i; });
    allOf(ChangedCookingImages, changedCooking, CookingImageList.size(), [](size_t i) { return i; });
    allOf(ChangedImageStyles, changedStyles, std::max(ImageBackList.size(), ImageAlignList.size()),
          [](size_t i) { return i; });
    // The reverse of the sum in tablePlanRecords: with 40 cells, place 39 becomes 39 + 1 + 39 / 39
    // = 41, which is read back as table 40. With one cell or none the count is 0, so that cells -
    // 1 never divides by zero.
    allOf(ChangedTableImages, changedTables, cells > 1 ? TableImageList.size() : 0,
          [cells](size_t i) { return int(i) + 1 + int(i) / (cells - 1); });
    allOf(ChangedColourImages, changedColours, ColourImageList.size(), [](size_t i) { return i + 1; });
    allOf(ChangedPlus, changedPlus, 0, [](size_t i) { return i; });
    FuncImagesChanged = LookUpImagesChanged = CookingImagesChanged = ImageStyleChanged = TableImagesChanged =
        ColourImagesChanged = true;
    PluImagesChanged = false;
    Modified.Restore(true);
    ButtonsChanged = PositionsChanged = TablesChanged = TableColoursChanged = true;
    ClerkKeysChanged = MacroKeysChanged = true;
    MenuChanged.fill(true);
    ScreenColourChanged.fill(true);
    // A mark of 0 would make screenRecords leave the slot out, so all are set for this run.
    for (std::string &m : ScreenChangeMarks)
        m = "1";
    // Every PLU button's caption line, not only those a save writes now (or none).
    std::vector<bool> used;
    for (int i = 0; i < PluBtnList.BtnDataCount(); ++i) {
        TBtnData *b = PluBtnList.BtnDataItem(i);
        used.push_back(b && b->Used);
        if (b)
            b->Used = pluButtons;
    }
    // The steps are collected and dropped: running them would replace the job's lists although
    // nothing has been written.
    std::vector<std::function<void()>> commit;
    std::string lines, networkLines;
    if (ScreenType == Condiment || ScreenType == LookUp)
        lines = lookUpRecords(commit);
    else if (ScreenType == TablePlan || ScreenType == TouchColor)
        lines = tablePlanRecords(commit);
    else
        lines = screenRecords(networkLines, commit);
    Modified.Restore(modified), ButtonsChanged = buttons, PositionsChanged = positions, TablesChanged = tables;
    TableColoursChanged = colours, ClerkKeysChanged = clerks, MacroKeysChanged = macros;
    MenuChanged = menus;
    ScreenColourChanged = screenColours;
    ScreenChangeMarks = marks;
    FuncImagesChanged = funcImages, LookUpImagesChanged = lookUpImages, CookingImagesChanged = cookingImages;
    PluImagesChanged = pluImages, ImageStyleChanged = styles, TableImagesChanged = tableImages;
    ColourImagesChanged = colourImages;
    ChangedFuncImages = std::move(changedFunc), ChangedLookUpImages = std::move(changedLookUp);
    ChangedCookingImages = std::move(changedCooking), ChangedPlus = std::move(changedPlus);
    ChangedImageStyles = std::move(changedStyles), ChangedTableImages = std::move(changedTables);
    ChangedColourImages = std::move(changedColours);
    for (int i = 0; i < PluBtnList.BtnDataCount() && size_t(i) < used.size(); ++i)
        if (TBtnData *b = PluBtnList.BtnDataItem(i))
            b->Used = used[size_t(i)];
    if (network)
        *network = std::move(networkLines);
    return lines;
}

// Sets the baseline NoteEdits compares with: the full text of the records, the character maps it
// was made through and the PLU images. WriteModData calls it after the commit steps, so that
// values just saved do not count as edits again.
void TouchEditorState::KeepLinesAsRead()
{
    madeNoted_ = allRecords(&networkMadeNoted_);
    // This is a copy, because NoteEdits needs the old maps after the job's own have changed.
    notedMaps_ = std::make_shared<const orvik::CharMaps>(jobTables().Chars);
    pluImagesNoted_ = PluImageList;
}

// Finds edits by making the full text again and comparing it with the text made before, which it
// then replaces. Edits from repeated calls gather in Noted and NetworkNoted until WriteModData
// clears them after a save.
void TouchEditorState::NoteEdits()
{
    // The grid of the look-up screen shown goes into its slots first.
    if (ScreenType == LookUp2)
        SaveLkUpScreenList(CurLkupScreen);
    // Made through the maps the kept lines were made through: a name nobody
    // edited makes the same bytes, whatever map the job took since.
    std::string network, made;
    // After the swap, now holds the job's own maps. Both the normal path and the catch swap them
    // back, since an exception would otherwise leave the whole job on the old ones.
    if (notedMaps_ && !jobTables().Chars.SameMaps(*notedMaps_)) {
        orvik::CharMaps now = *notedMaps_;
        std::swap(jobTables().Chars, now);
        try {
            made = allRecords(&network);
        } catch (...) {
            std::swap(jobTables().Chars, now);
            throw;
        }
        std::swap(jobTables().Chars, now);
    } else {
        made = allRecords(&network);
    }
    Noted.Note(madeNoted_, made);
    NetworkNoted.Note(networkMadeNoted_, network);
    // A PLU's image link: its record's g field, by the PLU's code.
    if (jobState().PluGFieldUsed) {
        const auto &codes = jobTables().Lists.PluCodeList.items;
        for (size_t i = 0; i < PluImageList.size() && i < codes.size(); ++i) {
            // An image that was not in the noted list counts as 0000. The two lines compared hold
            // just the PLU code and the g field, so they differ in that field alone, whatever else
            // the job's 9010 line contains.
            const std::string was = i < pluImagesNoted_.size() ? pluImagesNoted_[i] : std::string("0000");
            if (PluImageList[i] != was)
                Noted.Note("9010:R" + codes[i] + "\tg" + was + "\r\n", "9010:R" + codes[i] + "\tg" + PluImageList[i] + "\r\n");
        }
        pluImagesNoted_ = PluImageList;
    }
    madeNoted_ = std::move(made);
    networkMadeNoted_ = std::move(network);
}

// Gives the first file of a multi-site job when that is not the one edited, and otherwise empty
// text, which WriteModData takes as no network file.
std::string TouchEditorState::networkEdf() const
{
    const auto &edfs = jobState().EdfList;
    return jobState().MultiSiteJob && !edfs.empty() && edfs.front().path != EdfFile ? edfs.front().path : std::string();
}

// A key line of a hard PLU key that shows its PLU's button: it follows the
// PLU (its caption and colours), whatever the job's line held.
bool TouchEditorState::showsPluButton(std::string_view line) const
{
    char head[8];
    std::snprintf(head, sizeof head, "%4.4d:", KeyRecord);
    if (line.rfind(head, 0) != 0 || HardPluCount <= 0)
        return false;
    const size_t at = line.find("\tC");
    if (at == std::string_view::npos || line.size() < at + 6)
        return false;
    // The key number is stored low byte first: C2301 gives low 0x23 and high 0x01, so key 256 + 35
    // = 291. The -1 marks digits that cannot be read, and such a line is taken as showing no PLU
    // button.
    const int low = HexValue(line.substr(at + 2, 2), -1), high = HexValue(line.substr(at + 4, 2), -1);
    if (low < 0 || high < 0)
        return false;
    const int key = high * 256 + low;
    if (!InRange(key, HardPluBase, HardPluCount))
        return false;
    std::string code;
    // On a screen with PLU menus the key's place on the current page names the PLU; elsewhere its
    // number does: with HardPluBase 256, key 260 is PLU 5. Either code is padded before the
    // look-up among the buttons.
    if (JudgePluMenuDisplay(ScreenType)) {
        if (MenuPage < 0 || MenuPage >= 5)
            return false;
        const auto &page = MenuList[size_t(MenuPage)];
        const size_t i = size_t(key - HardPluBase);
        if (i >= page.size())
            return false;
        code = page[i];
    } else {
        code = std::to_string(key - HardPluBase + 1);
    }
    return PluBtnList.IndexOfName(PadPluCode(code)) >= 0;
}

// Reduces the writer's text to what goes into the pending file of edf. lines holds what the change
// flags call for and made the full text from allRecords. noted is added to on the way, so the call
// alters it. With no lines and no notes the job is not read at all.
std::string TouchEditorState::savedLines(const std::string &lines, const std::string &made, orvik::NotedEdits &noted,
                                         const std::string &edf) const
{
    if (lines.empty() && noted.empty())
        return {};
    const orvik::RecordsByKey job = orvik::JobRecordsAsTheyStand(edf, modPathOf(edf), made + lines);
    eachLine(lines, [&](std::string_view l) {
        if (l.size() < 5)
            return;
        const int code = DecValue(l.substr(0, 4), 0);
        const auto j = job.find(orvik::PendingKey(code, l));
        // A record the job lacks (a look-up screen made in memory) goes as
        // made; so does a hard PLU key's line the job holds off its PLU's
        // button, and a PLU's line with its image link (made from the job's
        // line as it stands now, the link over it in the job's field order).
        if (j == job.end() || (showsPluButton(l) && j->second != l) || code == 9010)
            noted.NoteWhole(l);
    });
    // Of the records the writer makes of what its flags say was edited, the
    // noted ones.
    return noted.Compose(job, made + lines, [](int code) { return code == 214 || code == 308 || code == 5121; }, lines);
}

// The order matters: the layout file is saved first because it can be put back, then the records
// are appended, which this function does not undo, and the commit steps come last.
void TouchEditorState::WriteModData()
{
    std::vector<std::function<void()>> commit;
    std::string lines, networkLines;
    const bool layoutType = *LayoutExtension(ScreenType) != '\0';
    // The layout file and its sibling as they were, put back when the records
    // cannot be appended: the files never hold a layout the job did not get.
    struct Kept {
        QString path;
        bool existed = false;
        std::string bytes;
    };
    std::vector<Kept> kept;
    if (ScreenType == Condiment || ScreenType == LookUp) {
        if (!Modified)
            return;
        lines = lookUpRecords(commit);
    } else if (ScreenType == TablePlan || ScreenType == TouchColor) {
        lines = tablePlanRecords(commit);
    } else {
        if (!Modified)
            return;
        if (layoutType) {
            const std::string file = DefaultLayoutFile();
            const std::string backup = EdfFile.substr(0, EdfFile.find_last_of('.')) + BackupExtension(ScreenType);
            const QString qfile = QFile::decodeName(QByteArray::fromStdString(file));
            const QString qbackup = QFile::decodeName(QByteArray::fromStdString(backup));
            if (QFile::exists(qfile)) {
                // QFile::copy does not overwrite, so an older backup left in place would make the
                // copy fail.
                common::RemoveWorkFile(qbackup);
                QFile::copy(qfile, qbackup);
            }
            QStringList paths{qfile};
            // Reg and Reg2 are a pair whose layout files share a base name and differ in
            // extension, so the other one's file is remembered as well.
            if (ScreenType == Reg || ScreenType == Reg2) {
                const std::string sibling = file.substr(0, file.find_last_of('.')) + LayoutExtension(ScreenType == Reg ? Reg2 : Reg);
                paths << QFile::decodeName(QByteArray::fromStdString(sibling));
            }
            for (const QString &p : paths) {
                // The bytes must be read before SaveBtnFile runs. A file that exists but cannot be
                // read stops the save here, as it could not be put back later; one that does not
                // exist is noted as such, to be removed again on failure.
                Kept k{p, QFile::exists(p), {}};
                if (k.existed && !common::ReadFileBytes(p, k.bytes))
                    throw std::runtime_error(QFile::encodeName(p).toStdString() + ": cannot be read");
                kept.push_back(std::move(k));
            }
            // screenRecords decides on the caption and key lines by ButtonsChanged, so the flag is
            // held across SaveBtnFile, whatever that call does to it.
            const bool buttons = ButtonsChanged;
            SaveBtnFile(file);
            ButtonsChanged = buttons;
        }
        lines = screenRecords(networkLines, commit);
    }
    // The fields the user changed, each over the job's record as it stands now.
    NoteEdits();
    // NoteEdits has to come first: it refreshes the two full texts passed here as well as the
    // notes the result is composed from.
    lines = savedLines(lines, madeNoted_, Noted, EdfFile);
    const std::string network = networkEdf();
    if (!network.empty())
        networkLines = savedLines(networkLines, networkMadeNoted_, NetworkNoted, network);
    try {
        append(modPathOf(EdfFile), lines);
    } catch (...) {
        // A layout that existed gets its old bytes back, and one that did not exist before this
        // save is removed. The exception then goes on to the caller.
        for (const Kept &k : kept) {
            if (k.existed)
                common::ReplaceFileAtomic(k.path, k.bytes, common::kModeShared, nullptr);
            else
                common::RemoveWorkFile(k.path);
        }
        throw;
    }
    if (!networkLines.empty())
        append(modPathOf(network), networkLines);
    // An append that throws leaves all of these unrun, the network file's included.
    for (auto &step : commit)
        step();
    // The job now holds what the window shows: the next edit is noted anew.
    Noted.clear();
    NetworkNoted.clear();
    KeepLinesAsRead();
}

} // namespace touch

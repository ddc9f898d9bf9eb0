// Touch layout files: a screen's grid cells and button captions and colours in
// a text file beside the job (one per screen: the job's touch layout files), read at
// set-up, rewritten before every save, opened and saved under any name.
// Every rewrite goes through the atomic replace, so a failed write leaves the
// file, its sibling and the other layout's section whole.
#include "touchcanvas.h"
#include "touchstate.h"

#include "app/core/edffile.h"
#include "app/core/jobfamily.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/merge.h"
#include "common/filelayer.h"
#include "common/inifile.h"

#include <QFile>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <stdexcept>

namespace touch {

using orvik::jobState;

namespace {

QString qpath(const std::string &p) { return QFile::decodeName(QByteArray::fromStdString(p)); }

bool exists(const std::string &p) { return QFile::exists(qpath(p)); }

std::vector<std::string> fileLines(const std::string &path)
{
    std::vector<std::string> out;
    QFile f(qpath(path));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = f.readAll();
    for (std::string_view l : orvik::SplitLines(std::string_view(bytes.constData(), size_t(bytes.size())), false))
        out.emplace_back(l);
    return out;
}

void writeLines(const std::string &path, const std::vector<std::string> &lines)
{
    std::string bytes;
    for (const std::string &l : lines)
        bytes += l + "\r\n";
    QString error;
    if (!common::ReplaceFileAtomic(qpath(path), bytes, common::kModeShared, &error))
        throw std::runtime_error(error.toLocal8Bit().toStdString());
}

std::string replaceExtension(const std::string &path, const char *ext)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    const std::string base = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
    return base + ext;
}

// A number of a layout file: decimal, or hexadecimal after "$"; def when unreadable.
int fileNumber(std::string_view text, int def)
{
    if (!text.empty() && text[0] == '$')
        return HexValue(text.substr(1), def);
    return DecValue(text, def);
}

// A look-up screen's item key (0x10nn, item nn of its look-up PLU).
bool isItemKey(int code) { return code >= 0x1000 && code <= 0x10FF; }

// The line with the value of its field tagged letter replaced (the line as it
// is when it has no such field).
std::string withTaggedField(const std::string &line, char letter, std::string_view value)
{
    size_t start = 0;
    while (start <= line.size()) {
        size_t tab = line.find('\t', start);
        if (tab == std::string::npos)
            tab = line.size();
        if (tab > start && line[start] == letter)
            return line.substr(0, start + 1) + std::string(value) + line.substr(tab);
        start = tab + 1;
    }
    return line;
}

std::string hexColor(ColorRef c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%8.8X", unsigned(c));
    return buf;
}

// After a layout file's cell lines: a key the grid held before that meets a
// key or lock the file placed falls apart into single keys on the cells the
// file left to it, and the file's keys cover their cells, so that no key
// overlaps another. Which keys break depends only on what the file placed:
// the layout written after an open, read over the same grid, comes out the
// same (a key of the grid's it meets breaks again, a single key it could not
// place stays single).
void settleFileKeys(TouchEditorState &st, const std::vector<TTouchCell> &before,
                    const std::set<std::pair<int, int>> &placed)
{
    const int cols = st.Cols, rows = st.Rows;
    auto at = [&](int c, int r) { return size_t(r) * size_t(cols + 1) + size_t(c); };
    auto spans = [&](int c, int r, int code, auto &&each) {
        for (int i = std::max(c, 1); i <= std::min(c + (code >> 4) - 1, cols); ++i)
            for (int j = std::max(r - (code & 15) + 1, 1); j <= std::min(r, rows); ++j)
                each(i, j);
    };
    // The cells under the file's keys and its locks.
    std::vector<bool> file(st.KeyGrid.size(), false);
    for (const auto &[pc, pr] : placed)
        spans(pc, pr, st.Cell(pc, pr).SizeCode, [&](int c, int r) { file[at(c, r)] = true; });
    for (int c = 1; c <= cols; ++c)
        for (int r = 1; r <= rows; ++r)
            if (st.Cell(c, r).SizeCode == 255 && before[at(c, r)].SizeCode != 255)
                file[at(c, r)] = true;
    for (int c = 1; c <= cols; ++c)
        for (int r = 1; r <= rows; ++r) {
            const int code = before[at(c, r)].SizeCode;
            if (!st.IsSize(code) || (placed.count({c, r}) && st.Cell(c, r).SizeCode == code))
                continue;
            bool met = false;
            spans(c, r, code, [&](int i, int j) { met = met || file[at(i, j)]; });
            if (met)
                spans(c, r, code, [&](int i, int j) {
                    if (!file[at(i, j)] && st.Cell(i, j).SizeCode != 255)
                        st.Cell(i, j).SizeCode = 0x11;
                });
        }
    for (const std::pair<int, int> &anchor : placed)
        spans(anchor.first, anchor.second, st.Cell(anchor.first, anchor.second).SizeCode, [&](int c, int r) {
            if (std::pair(c, r) != anchor)
                st.Cell(c, r).SizeCode = 0;
        });
}

// The lines of a layout file with the buttons the REG screens share (PLU and
// look-up key lines) replaced by shared: in a file without sections in the
// whole file, else in each section that holds such lines. Shared takes the
// place of the lines it replaces, before the first cooking key line or at the
// end. Lines that already agree come out byte for byte.
std::vector<std::string> withSharedButtons(const std::vector<std::string> &lines, const std::vector<std::string> &shared)
{
    auto isHeader = [](const std::string &l) { return l == "[CS]" || l == "[OT]"; };
    auto isShared = [](const std::string &l) { return !l.empty() && (l[0] == 'P' || l[0] == 'L'); };
    const bool sectioned = std::any_of(lines.begin(), lines.end(), isHeader);
    // The sections (by their header's index) that hold shared lines.
    std::set<size_t> holding;
    const size_t none = lines.size();
    for (size_t i = 0, header = none; i < lines.size(); ++i) {
        if (isHeader(lines[i]))
            header = i;
        else if (header != none && isShared(lines[i]))
            holding.insert(header);
    }
    std::vector<std::string> out;
    bool inside = !sectioned, placed = false;
    auto close = [&] {
        if (inside && !placed)
            out.insert(out.end(), shared.begin(), shared.end());
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        if (l.empty())
            continue;
        if (sectioned && isHeader(l)) {
            close();
            inside = holding.count(i) > 0;
            placed = false;
            out.push_back(l);
            continue;
        }
        if (inside && isShared(l))
            continue;
        if (inside && !placed && l[0] == 'K') {
            out.insert(out.end(), shared.begin(), shared.end());
            placed = true;
        }
        out.push_back(l);
    }
    close();
    return out;
}

// The screen's file among the job's touch layout files, in their order (-1:
// a screen without one).
int layoutVariant(int screenType)
{
    switch (screenType) {
    case Reg: return 0;
    case XZ1Z2: return 1;
    case SignOn: return 2;
    case Reg2: return 3;
    case LookUp2: return 4;
    default: return -1;
    }
}

} // namespace

const char *TouchEditorState::LayoutExtension(int screenType)
{
    const int variant = layoutVariant(screenType);
    return variant < 0 ? "" : orvik::SideFileExt(orvik::JobFileRole::TouchLayout, size_t(variant));
}

const char *TouchEditorState::BackupExtension(int screenType)
{
    return orvik::LayoutBackupExt(LayoutExtension(screenType));
}

std::string TouchEditorState::DefaultLayoutFile() const
{
    const char *ext = LayoutExtension(ScreenType);
    return *ext ? replaceExtension(EdfFile, ext) : std::string();
}

void TouchEditorState::ReadBtnFile()
{
    if (DefaultLayoutFile().empty())
        return;
    if (KeyboardType == 3) {
        // With PLU captions kept by the PLU editor, the records rule and the file is not read.
        std::string ini = replaceExtension(EdfFile, orvik::SideFileExt(orvik::JobFileRole::WindowList));
        const auto &edfs = jobState().EdfList;
        if (jobState().MultiSiteJob && !edfs.empty() && edfs.front().path != EdfFile)
            ini = replaceExtension(edfs.front().path, orvik::SideFileExt(orvik::JobFileRole::WindowList));
        common::IniDocument doc;
        doc.load(qpath(ini));
        if (doc.readString("TEditPluKelvForm", "PLU CAPTION", "0") != "0")
            return;
    }
    const std::string file = DefaultLayoutFile();
    if (!exists(file))
        return;
    // The screen as the job's records give it, as the writer makes it (the
    // PLUs' own caption lines rule over the file's already: not compared).
    const std::string made = allRecords(nullptr, false);
    const std::vector<TTouchCell> grid = KeyGrid;
    if (OpenBtnFile(file) != 0 || !recordsOverFile(made, grid))
        return;
    if (jobState().ReadOnly || (LayoutSwitching && !RereadScreens))
        return;
    try {
        SaveBtnFile(file);
    } catch (const std::exception &) {
        // The file keeps what it held; the window shows the job.
    }
}

bool TouchEditorState::recordsOverFile(const std::string &made, const std::vector<TTouchCell> &grid)
{
    const std::string read = allRecords(nullptr, false);
    if (read == made)
        return false;
    auto byRecord = [](const std::string &lines) {
        std::unordered_map<std::string, std::string_view> out;
        for (std::string_view l : orvik::SplitLines(lines, false))
            if (l.size() > 5)
                out.emplace(orvik::PendingKey(DecValue(l.substr(0, 4), 0), l), l);
        return out;
    };
    const auto before = byRecord(made), after = byRecord(read);
    // The records the file changed that the job holds (on the look-up
    // screen also a slot the window made or changed itself).
    std::vector<std::pair<int, std::string_view>> taken;   // record number, the line as made
    auto consider = [&](const std::string &key, std::string_view line, bool asMade) {
        const int code = DecValue(std::string_view(key).substr(0, 4), 0);
        if (code != KeyRecord && code != PosRecord && code != 5122)
            return;
        const int n = DecValue(std::string_view(key).substr(5, key.find('/') - 5), 0);
        const bool slotOfWindow = ScreenType == LookUp2 && n >= 1 && size_t(n) <= ScreenChangeMarks.size()
            && ScreenChangeMarks[size_t(n - 1)] == "1";
        if (jobRecords_.count(key) || slotOfWindow)
            taken.emplace_back(n, asMade ? line : std::string_view());
    };
    for (const auto &[key, line] : before)
        if (const auto a = after.find(key); a == after.end() || a->second != line)
            consider(key, line, true);
    for (const auto &[key, line] : after)
        if (!before.count(key))
            consider(key, line, false);
    if (taken.empty())
        return false;

    // The colours the file gave, kept where the record's colour is the same register colour.
    const std::vector<TBtnDataList *> lists{&FuncBtnList, &HardPluKeyList, &PluBtnList, &LookUpKeyBtnList,
                                            &CookingKeyBtnList};
    std::vector<std::vector<std::pair<ColorRef, ColorRef>>> colours;
    for (const TBtnDataList *l : lists) {
        colours.emplace_back();
        for (int i = 0; i < l->BtnDataCount(); ++i)
            colours.back().emplace_back(l->BtnDataItem(i)->FontColor, l->BtnDataItem(i)->BackColor);
    }
    const std::vector<std::string> marks = ScreenChangeMarks;
    ClearUsedMarks();
    const LayoutTable *table = LayoutTablePtr;
    for (const auto &[n, line] : taken) {
        if (ScreenType == LookUp2 || DecValue(line.substr(0, 4), 0) == 5122) {
            if (!line.empty())
                TakeRecordLine(line);
            continue;
        }
        // A key or its size as the job's record gave it, and the key's button.
        if (!table || !HasGrid() || n < 1 || n > kLayoutEntries)
            continue;
        const LayoutCell lc = (*table)[size_t(n - 1)];
        if (lc.col < 1 || lc.row < 1 || lc.col > Cols || lc.row > Rows)
            continue;
        const size_t at = size_t(lc.row) * size_t(Cols + 1) + size_t(lc.col);
        TTouchCell &cell = Cell(lc.col, lc.row);
        if (at < grid.size()) {
            cell.KeyNo = grid[at].KeyNo;
            cell.SizeCode = grid[at].SizeCode;
        }
        if (!line.empty() && DecValue(line.substr(0, 4), 0) == KeyRecord)
            BtnDataToBtnNum(line.substr(line.find('/') + 1));
    }
    for (size_t k = 0; k < lists.size(); ++k)
        for (int i = 0; i < lists[k]->BtnDataCount() && size_t(i) < colours[k].size(); ++i) {
            TBtnData *b = lists[k]->BtnDataItem(i);
            const auto [font, back] = colours[k][size_t(i)];
            if (b->FontColor != font && ColorToEcrHex(b->FontColor, ColorDepth) == ColorToEcrHex(font, ColorDepth))
                b->FontColor = font;
            if (b->BackColor != back && ColorToEcrHex(b->BackColor, ColorDepth) == ColorToEcrHex(back, ColorDepth))
                b->BackColor = back;
        }
    if (ScreenType == LookUp2) {
        ScreenChangeMarks = marks;
        LoadLkupScreen(CurLkupScreen);
    }
    return true;
}

std::vector<std::string> TouchEditorState::sharedButtonLines() const
{
    std::vector<std::string> out;
    for (int i = 0; i < PluBtnList.BtnDataCount(); ++i)
        out.push_back(BtnDataToStr('P', *PluBtnList.BtnDataItem(i)));
    for (int i = 0; i < LookUpKeyBtnList.BtnDataCount(); ++i)
        out.push_back(BtnDataToStr('L', *LookUpKeyBtnList.BtnDataItem(i)));
    return out;
}

std::string TouchEditorState::BtnDataToStr(char letter, const TBtnData &b) const
{
    char code[16];
    std::snprintf(code, sizeof code, "$%4.4X", unsigned(b.Code) & 0xFFFFu);
    return std::string(1, letter) + "C" + code + "\tS" + b.SKey + "\tN" + orvik::PcToEcrText(b.Caption) + "\tL"
        + (b.Large ? "1" : "0") + "\tF" + hexColor(b.FontColor) + "\tB" + hexColor(b.BackColor);
}

void TouchEditorState::StrToBtnData(TBtnDataList &list, std::string_view line, bool byPlu)
{
    std::vector<std::string_view> fields;
    ForEachTaggedField(line.substr(1), [&](char tag, std::string_view value) {
        (void)tag;
        fields.push_back(std::string_view(value.data() - 1, value.size() + 1));
    });
    size_t used = fields.size();
    TBtnData *b = nullptr;
    for (size_t i = 0; i < fields.size() && !b; ++i) {
        if (byPlu && fields[i][0] == 'S') {
            // The PLU's own caption line in the job is newer than the file:
            // the touch editor writes both, the PLU editor only the job's.
            if (PluCaptionsOfJob.count(std::string(fields[i].substr(1))))
                return;
            b = list.BtnDataItem(list.IndexOfName(std::string(fields[i].substr(1))));
            used = i;
            break;
        }
        if (!byPlu && fields[i][0] == 'C') {
            b = list.BtnDataItem(list.IndexOfCode(fileNumber(fields[i].substr(1), 0)));
            used = i;
            break;
        }
    }
    if (!b)
        return;
    for (size_t i = used + 1; i < fields.size(); ++i) {
        const std::string_view v = fields[i].substr(1);
        switch (fields[i][0]) {
        case 'B': b->BackColor = ColorRef(fileNumber(v, int(kButtonFace))); break;
        case 'F': b->FontColor = ColorRef(fileNumber(v, 0)); break;
        case 'L': b->Large = v == "1"; break;
        case 'N': b->Caption = orvik::EcrToPcText(v); break;
        default: break;
        }
    }
    // A caption as the caption edit takes it: cut to the caption width, and
    // not large when it fills the width.
    if (CaptionLength >= 0 && int(b->Caption.size()) > CaptionLength)
        b->Caption.resize(size_t(CaptionLength));
    if (b->Large && int(b->Caption.size()) >= CaptionLength)
        b->Large = false;
    b->Used = true;
}

void TouchEditorState::SetPointData(std::string_view line, std::set<std::pair<int, int>> &placed, bool covered)
{
    const size_t y = line.find('Y'), t = line.find('T'), n = line.find('N');
    if (y == std::string_view::npos || t == std::string_view::npos || n == std::string_view::npos || y > t || t > n)
        return;
    int col = fileNumber(line.substr(1, y - 1), 1);
    int row = fileNumber(line.substr(y + 1, t - y - 1), 1);
    const int size = fileNumber(line.substr(t + 1, n - t - 1), 1);
    const int key = fileNumber(line.substr(n + 1), 1);
    // A line outside the grid (a file of a larger screen) is refused.
    if (col < 1 || row < 1 || col > Cols || row > Rows || KeyGrid.empty())
        return;
    if (Cell(col, row).SizeCode == 255)
        return;
    // Nothing of the file lands on a key the file placed before it.
    auto meetsPlaced = [&](int w, int h) {
        for (const auto &[pc, pr] : placed) {
            const int code = Cell(pc, pr).SizeCode;
            if (col <= pc + (code >> 4) - 1 && pc <= col + w - 1 && row - h + 1 <= pr && pr - (code & 15) + 1 <= row)
                return true;
        }
        return false;
    };
    // A cell covered by a larger key carries no key of its own; such a line
    // counts only under a key the file placed (covered is false: the anchors'
    // pass, which leaves it for later).
    if (size == 0) {
        if (!covered)
            return;
        for (int c = col; c >= 1; --c)
            for (int r = row; r <= Rows; ++r) {
                const int code = Cell(c, r).SizeCode;
                if ((c == col && r == row) || !IsKeySize(code) || !placed.count({c, r}))
                    continue;
                if (col <= c + (code >> 4) - 1 && row >= r - (code & 15) + 1) {
                    Cell(col, row).SizeCode = 0;
                    Cell(col, row).KeyNo = key;
                    return;
                }
            }
        return;
    }
    if (covered)
        return;
    // A locked cell stays locked, whatever key it names.
    if (size == 255) {
        if (meetsPlaced(1, 1))
            return;
        Cell(col, row).SizeCode = 255;
        Cell(col, row).KeyNo = key;
        return;
    }
    if (NumToKeyName(key).empty())
        return;
    // A key passes the size buttons' checks: a size of the model, inside the
    // grid from its anchor (its bottom-left cell), over no locked cell. A key
    // the screen holds there already at that size (a size the job gave it
    // that the buttons do not offer) is the screen's own and passes too.
    const bool held = Cell(col, row).SizeCode == size && Cell(col, row).KeyNo == key;
    const CellRect keep = KeySel;
    KeySel = {col, row, col, row};
    const std::vector<int> offered = SizesOffered();
    KeySel = keep;
    if (!held && std::find(offered.begin(), offered.end(), size) == offered.end())
        return;
    const int w = size >> 4, h = size & 15;
    if (col + w - 1 > Cols || row - h + 1 < 1)
        return;
    for (int c = col; c < col + w; ++c)
        for (int r = row - h + 1; r <= row; ++r)
            if (Cell(c, r).SizeCode == 255)
                return;
    if (meetsPlaced(w, h))
        return;
    Cell(col, row).SizeCode = uint8_t(size);
    Cell(col, row).KeyNo = key;
    placed.insert({col, row});
}

void TouchEditorState::SetPointLines(const std::vector<std::string> &lines)
{
    // Keys and locks first, then the cells they cover: a covered cell's line
    // comes before its key's (the anchor is the key's bottom cell).
    std::set<std::pair<int, int>> placed;
    KeptByOpen.clear();
    const std::vector<TTouchCell> before = KeyGrid;
    for (const std::string &l : lines)
        SetPointData(l, placed, false);
    for (const std::string &l : lines)
        SetPointData(l, placed, true);
    settleFileKeys(*this, before, placed);
    for (int c = 1; c <= Cols && !KeyGrid.empty(); ++c)
        for (int r = 1; r <= Rows; ++r)
            if (IsSize(Cell(c, r).SizeCode) && !placed.count({c, r}) && Cell(c, r).KeyNo != 0)
                KeptByOpen.emplace_back(c, r);
}

std::vector<std::string> TouchEditorState::CellLines() const
{
    std::vector<std::string> out;
    char buf[48];  // room for any int and unsigned the format can be given
    for (int x = 1; x <= Cols; ++x)
        for (int y = 1; y <= Rows; ++y) {
            const TTouchCell &c = Cell(x, y);
            std::snprintf(buf, sizeof buf, "X%2.2dY%2.2dT$%2.2XN$%4.4X", x, y, unsigned(c.SizeCode),
                          unsigned(c.KeyNo) & 0xFFFFu);
            out.emplace_back(buf);
        }
    return out;
}

int TouchEditorState::OpenBtnFile(const std::string &fileName, bool markRead)
{
    QFile probe(qpath(fileName));
    if (!probe.open(QIODevice::ReadOnly))
        return 116;
    probe.close();
    const std::vector<std::string> lines = fileLines(fileName);
    int category = -1, model = -1;
    for (const std::string &l : lines) {
        if (l.rfind("MODEL:", 0) == 0 && model == -1)
            model = DecValue(std::string_view(l).substr(6), -1);
        const size_t at = l.find("CATEGORY:");
        if (at != std::string::npos) {
            category = DecValue(std::string_view(l).substr(at + 9), -1);
            break;
        }
    }
    if (category != ScreenType)
        return category == -1 ? 116 : 48;
    // Another model's screen has another grid and other keys: its cells would
    // land on the wrong keys, so its file is not opened.
    if (model != -1 && model != jobState().ModelCode)
        return 116;

    if (ScreenType == LookUp2) {
        if (lines.size() < 3 || lines[2].rfind("COUNT:", 0) != 0)
            return 0;
        const int n = DecValue(std::string_view(lines[2]).substr(6), -1);
        // Refused before anything changes: a count above the items held, or fewer lines than announced.
        if (n < 0 || n > int(ScreenKeyLines.size()) || lines.size() < 3 + 2 * size_t(n))
            return 116;
        if (ScreenPosLines.size() < size_t(n))
            ScreenPosLines.resize(size_t(n));
        if (ScreenChangeMarks.size() < size_t(n))
            ScreenChangeMarks.resize(size_t(n), "0");
        // The job's caption of a look-up item (its PLU's, which the PLU editor
        // renames) is newer than the file's: per screen, by the key's code.
        const size_t perScreen = size_t(std::max(1, ScreenKeysPerScreen()));
        std::map<std::pair<size_t, int>, std::string> jobCaptions;
        for (size_t k = 0; k < size_t(n); ++k)
            if (const int code = ReadSw4(TaggedField(ScreenKeyLines[k], 'C')); isItemKey(code)) {
                bool found = false;
                const std::string_view caption = TaggedField(ScreenKeyLines[k], 'N', &found);
                if (found)
                    jobCaptions.emplace(std::pair(k / perScreen, code), std::string(caption));
            }
        for (size_t k = 0; k < size_t(n); ++k) {
            const std::string &pos = lines[3 + k];
            std::string key = lines[3 + size_t(n) + k];
            const auto job = jobCaptions.find({k / perScreen, ReadSw4(TaggedField(key, 'C'))});
            if (job != jobCaptions.end())
                key = withTaggedField(key, 'N', job->second);
            // Read at set-up the items keep their marks, so what the job got
            // since the file was written stays unless the user stores a screen.
            if (markRead && (ScreenPosLines[k] != pos || ScreenKeyLines[k] != key))
                ScreenChangeMarks[k] = "1";
            ScreenPosLines[k] = pos;
            ScreenKeyLines[k] = key;
        }
        for (size_t i = 3 + 2 * size_t(n); i < lines.size(); ++i) {
            const std::string &l = lines[i];
            if (l.empty())
                continue;
            switch (l[0]) {
            case 'P': StrToBtnData(PluBtnList, l, true); break;
            case 'L': StrToBtnData(LookUpKeyBtnList, l, false); break;
            case 'K': StrToBtnData(CookingKeyBtnList, l, false); break;
            default: break;
            }
        }
        // The shown screen is loaded again from its slots.
        if (n > 0)
            LoadLkupScreen(CurLkupScreen);
        return 0;
    }

    const std::string mine = CsChosen ? "[CS]" : "[OT]";
    bool inSection = !TwoLayoutModel;
    std::vector<std::string> cells;
    for (const std::string &l : lines) {
        if (l.empty())
            continue;
        if (TwoLayoutModel) {
            if (l == "[CS]" || l == "[OT]") {
                if (l == mine) {
                    inSection = true;
                    continue;
                }
                if (inSection)
                    break;
                continue;
            }
            if (!inSection && l[0] != 'M' && l[0] != 'C')
                continue;
        }
        switch (l[0]) {
        case 'F': StrToBtnData(FuncBtnList, l, false); break;
        case 'H': StrToBtnData(HardPluKeyList, l, false); break;
        case 'K': StrToBtnData(CookingKeyBtnList, l, false); break;
        case 'L': StrToBtnData(LookUpKeyBtnList, l, false); break;
        case 'P': StrToBtnData(PluBtnList, l, true); break;
        case 'X': cells.push_back(l); break;
        default: break;
        }
    }
    SetPointLines(cells);
    return 0;
}

void TouchEditorState::SaveBtnFile(const std::string &fileName)
{
    const std::string bak = replaceExtension(fileName, orvik::SideFileExt(orvik::JobFileRole::LayoutAside));
    std::vector<std::string> previous;
    if (TwoLayoutModel && exists(fileName))
        previous = fileLines(fileName);

    std::vector<std::string> out{"MODEL:" + std::to_string(jobState().ModelCode), "CATEGORY:" + std::to_string(ScreenType)};
    auto plusLookUpsCooking = [&](std::vector<std::string> &dest) {
        for (std::string &l : sharedButtonLines())
            dest.push_back(std::move(l));
        for (int i = 0; i < CookingKeyBtnList.BtnDataCount(); ++i)
            dest.push_back(BtnDataToStr('K', *CookingKeyBtnList.BtnDataItem(i)));
    };
    if (ScreenType == LookUp2) {
        SaveLkUpScreenList(CurLkupScreen);
        out.push_back("COUNT:" + std::to_string(ScreenKeyLines.size()));
        for (size_t k = 0; k < ScreenKeyLines.size(); ++k)
            out.push_back(k < ScreenPosLines.size() ? ScreenPosLines[k] : std::string());
        for (const std::string &k : ScreenKeyLines)
            out.push_back(k);
        plusLookUpsCooking(out);
    } else {
        const std::string mine = CsChosen ? "[CS]" : "[OT]", other = CsChosen ? "[OT]" : "[CS]";
        std::vector<std::string> own;
        if (TwoLayoutModel)
            own.push_back(mine);
        for (std::string &l : CellLines())
            own.push_back(std::move(l));
        for (int i = 0; i < FuncBtnList.BtnDataCount(); ++i)
            own.push_back(BtnDataToStr('F', *FuncBtnList.BtnDataItem(i)));
        if (ScreenType == Reg || ScreenType == Reg2)
            plusLookUpsCooking(own);
        // The other layout's section of the previous file, where it was: the
        // buttons both layouts share (their records are one) as this
        // layout's, so that the other layout reads what the job holds.
        std::vector<std::string> kept;
        bool otherFirst = false, copying = false, seenMine = false;
        for (const std::string &l : previous) {
            if (l == other) {
                copying = true;
                otherFirst = !seenMine;
            } else if (l == mine) {
                copying = false;
                seenMine = true;
            }
            if (copying)
                kept.push_back(l);
        }
        if (ScreenType == Reg || ScreenType == Reg2)
            kept = withSharedButtons(kept, sharedButtonLines());
        out.insert(out.end(), otherFirst ? kept.begin() : own.begin(), otherFirst ? kept.end() : own.end());
        out.insert(out.end(), otherFirst ? own.begin() : kept.begin(), otherFirst ? own.end() : kept.end());
    }
    if (TwoLayoutModel && !previous.empty())
        writeLines(bak, previous);
    writeLines(fileName, out);
    if (TwoLayoutModel && !previous.empty())
        common::RemoveWorkFile(qpath(bak));

    // The REG screen and its second page share their PLU and look-up key buttons.
    if (ScreenType == Reg || ScreenType == Reg2) {
        const std::string sibling = replaceExtension(fileName, LayoutExtension(ScreenType == Reg ? Reg2 : Reg));
        if (!exists(sibling))
            return;
        writeLines(sibling, withSharedButtons(fileLines(sibling), sharedButtonLines()));
    }
}

} // namespace touch

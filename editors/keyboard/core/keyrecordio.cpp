// The keyboard records of a job: read in one pass, placed on the key sheet,
// and written back as record lines for the job's pending edits. Every line
// stays under the record number it carries.
#include "editors/keyboard/core/keyboardjob.h"

#include "app/core/edffile.h"
#include "app/core/jobfamily.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/plufilterfields.h"
#include "app/core/presetline.h"
#include "common/filelayer.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace keyboard {

using orvik::jobState;

namespace {

// Record numbers beyond this are no place of any list.
constexpr int kMaxRecordNumber = 65536;

// The whole text must be hexadecimal: "1F" gives 31, while "", "1G" and anything above 0x7FFFFFFF
// give 0.
int hexValue(std::string_view text)
{
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() && value <= 0x7FFFFFFF ? int(value)
                                                                                                       : 0;
}

// Text that is empty, has other characters after the digits or does not fit an int counts as 0.
int decimalValue(std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// digits is the least width, not a limit: 0x1F with 4 gives "001F", but 0x1FF with 2 gives "1FF".
std::string hexText(unsigned value, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

std::string_view lastTwo(std::string_view data) { return data.size() > 2 ? data.substr(data.size() - 2) : data; }

void appendLine(std::string& out, int code, int n, std::string_view data)
{
    char head[32];
    // Builds the head of a record line: code 204 and record 5 give "0204:5/". The code is padded
    // to four digits, the record number is not.
    std::snprintf(head, sizeof head, "%04d:%d/", code, n);
    out += head;
    out += data;
    out += "\r\n";
}

// Only a list that was both read and changed is written, and then whole. Gaps in it are skipped
// without closing up, so entry i is still written as record i + 1. With headerAsZero, a line of
// ten dashes goes out as "0".
void appendList(std::string& out, int code, const RecordList& list, bool headerAsZero)
{
    if (!list.Loaded || !list.Modified)
        return;
    for (std::size_t i = 0; i < list.lines.size(); ++i) {
        if (!list.has(i))
            continue;
        const std::string& data = list.lines[i];
        appendLine(out, code, int(i + 1), headerAsZero && data == "----------" ? std::string_view("0") : data);
    }
}

// Progress at most every 1 % of the lines and 50 ms.
class Progress {
public:
    // With 250 lines every second one may report; below 200 lines the step is 1, and the max keeps
    // it from being 0, which the modulo in at() could not take.
    explicit Progress(std::size_t total) : step_(std::max<std::size_t>(1, total / 100))
    {
        jobState().Progress.range(0, int(std::min<std::size_t>(total, INT32_MAX)));
    }
    // Puts the display back to 0 however the reading ends, by return or by exception.
    ~Progress() { jobState().Progress.position(0); }
    void at(std::size_t i)
    {
        // The cheap test comes first, so the clock is not asked for each line of a large job.
        if (i % step_ != 0)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(50))
            return;
        last_ = now;
        jobState().Progress.position(int(std::min<std::size_t>(i, INT32_MAX)));
    }

private:
    std::size_t step_;
    std::chrono::steady_clock::time_point last_ {};
};

}  // namespace

// ---- sheet set-ups -------------------------------------------------------------------

SheetCell ApplyDisplaySetup(KeySheet& sheet, PositionTableId table)
{
    // Sets cells that carry no key to their shape and returns the cell SetKeyDat keeps as
    // FirstCell. It must run before the position table is applied, because shapes from the table
    // then replace those set here.
    const int cols = sheet.cols(), rows = sheet.rows();
    // Cells off the sheet are ignored, so the blocks below need no check against small sheets.
    const auto mark = [&](int c, int r, std::uint8_t shape = ksOutside) {
        if (TKeyCell* cell = sheet.cell(c, r))
            cell->Shape = shape;
    };
    // Both ends belong to the block; when an end lies before its start, nothing is marked.
    const auto block = [&](int c1, int c2, int r1, int r2) {
        for (int c = c1; c <= c2; ++c)
            for (int r = r1; r <= r2; ++r)
                mark(c, r);
    };
    const auto frame = [&] {
        block(1, cols, 1, 1);
        block(1, cols, rows, rows);
        block(1, 1, 1, rows);
        block(cols, cols, 1, rows);
    };
    const auto strokeMorv60 = [&] {
        // The wide key takes two cells: its shape goes on the right one and the cell to the left
        // of it is marked as having no key of its own.
        mark(cols - 1, rows - 1, ksDoubleLeft);
        mark(cols - 2, rows - 1, ksNoKey);
        frame();
    };
    const auto strokeFosk57 = [&] {
        block(1, cols, 1, 2);
        block(1, cols, rows, rows);
        block(1, 1, 1, rows);
        block(cols, cols, 1, rows);
    };

    if (!table.stroke) {
        switch (table.layout) {
        case KeyLayout::Morv60:
        case KeyLayout::Fosk57:
            return {1, 1};
        case KeyLayout::Morv40:
        case KeyLayout::Yant56:
        case KeyLayout::Drib54:
            // In the top four rows only the five columns from cols - 6 to cols - 2 stay: on a
            // sheet of 16 columns, 10 to 14 stay while 1 to 9 and 15 to 16 are marked outside.
            block(cols - 1, cols, 1, 4);
            block(1, cols - 7, 1, 4);
            return {1, 5};
        case KeyLayout::Kelv:
            block(1, 11, 1, 4);
            return {1, 5};
        case KeyLayout::Wend5h:
            block(1, 11, 1, 2);
            return {1, 3};
        }
        return {1, 1};
    }
    switch (table.layout) {
    case KeyLayout::Morv60:
        strokeMorv60();
        return {2, 2};
    case KeyLayout::Kelv:
        strokeMorv60();
        // On top of the frame shared with Morv60, rows 2 to 4 are taken out up to column 10, so
        // the first key lies in row 5.
        block(2, 10, 2, 4);
        return {2, 5};
    case KeyLayout::Morv40:
    case KeyLayout::Yant56:
    case KeyLayout::Drib54:
        block(1, cols, 1, 3);
        block(1, cols, rows, rows);
        block(1, 1, 1, rows);
        block(5, 5, 1, rows);
        block(cols, cols, 1, rows);
        // Has to follow the block over column 5: it turns the rows from 4 to the last but one from
        // outside into cells without a key, while the rows above and the bottom one stay outside.
        for (int r = 4; r <= rows - 1; ++r)
            mark(5, r, ksNoKey);
        return {2, 4};
    case KeyLayout::Fosk57:
        strokeFosk57();
        return {2, 3};
    case KeyLayout::Wend5h:
        strokeFosk57();
        block(1, 10, 3, 3);
        return {2, 4};
    }
    return {1, 1};
}

// ---- reading -------------------------------------------------------------------------

void KeyboardJob::putRecord(int code, int n, std::string_view data)
{
    // Sorts one record into the list it belongs to, for the file reader and for the user's noted
    // edits alike. Codes that no list takes are dropped without notice.
    const int companion = family_->companionRecord(kind_);
    if (code == RecordCode && RecordCode != 0) {
        if (n < 1 || n > kPositionEntries)
            return;
        // The data is kept twice: raw as read, for lines that go back unchanged, and in KeyRecList
        // in a form recordKeyCode can read as plain hexadecimal whatever the codec.
        Records.KeyRecRaw.put(n, data);
        switch (family_->keyCodec()) {
        case KeyCodec::Hex2: Records.KeyRecList.put(n, data); break;
        case KeyCodec::Hex2Companion: Records.KeyRecList.put(n, lastTwo(data)); break;
        // Decoded and written anew with the high digits first, so that hexValue reads this codec
        // like the others.
        case KeyCodec::Hex4LowFirst: Records.KeyRecList.put(n, hexText(unsigned(family_->decodeKeyCode(data)), 4)); break;
        }
        return;
    }
    // The companion record holds the second half of a key code for families that split it; 0
    // stands for no such record.
    if (code == companion && companion != 0) {
        if (n >= 1 && n <= kPositionEntries) {
            Records.KeyExtRaw.put(n, data);
            Records.KeyExtList.put(n, lastTwo(data));
        }
        return;
    }
    if (n < 1 || n > kMaxRecordNumber)
        return;
    const int pageSize = Ranges.MenuPageSize;
    RecordList* list = nullptr;
    if (familyId() != FamilyId::Kelv) {
        switch (code) {
        case 204: list = &Records.Rec204List; break;
        case 205: list = &Records.Rec205List; break;
        case 206: list = &Records.Rec206List; break;
        case 207: list = &Records.Rec207List; break;
        case 305: list = &Records.Rec305List; break;
        case 212: list = &Records.Rec212List; break;
        case 210: list = &Records.Rec210List; break;
        case 211: list = &Records.Rec211List; break;
        default: break;
        }
    } else if (code == 214) {
        // Record numbers run on across the menu pages. With a page size of 50, record 120 goes to
        // page 119 / 50 = 2, counted from 0, as entry 119 % 50 + 1 = 20. Numbers beyond the last
        // menu level are dropped.
        if (pageSize > 0 && (n - 1) / pageSize < kMenuLevels)
            Records.MenuPageList[std::size_t((n - 1) / pageSize)].put((n - 1) % pageSize + 1, data);
        return;
    } else if (code == 5121) {
        list = &Records.MacroList;
    } else if (code == 308) {
        // ReadEdf sizes this list by the number of clerk keys, so records past that number are
        // ignored.
        if (n <= int(Records.Rec308Values.size()))
            Records.Rec308Values[std::size_t(n - 1)] = decimalValue(data);
        return;
    }
    if (list)
        list->put(n, data);
}

bool KeyboardJob::ReadEdf(const std::string& edfPath)
{
    const FamilyId f = familyId();
    // The old records go before the file is opened, so a false return does not bring them back;
    // TakeJobAsItStands keeps a copy for that reason.
    Records = KeyboardRecords {};
    if (f == FamilyId::Kelv) {
        // Starts all values at 0, so a clerk key without a record still has one.
        Records.Rec308Values.assign(std::size_t(std::max(0, Ranges.ClerkKeyCount)), 0);
        Records.Rec308Loaded = true;
    }
    std::optional<orvik::EdfLines> file;
    try {
        file.emplace(edfPath);
    } catch (const orvik::EdfIoError&) {
        return false;
    }

    const bool classicLike = f != FamilyId::Kelv;
    const orvik::PluFilterFields filterFields(orvik::jobTables().PluParaList);
    Progress progress(file->size());
    orvik::TPresetDat rec;
    for (std::size_t i = 0; i < file->size(); ++i) {
        progress.at(i);
        orvik::ParsePresetLine((*file)[i], rec);
        const int code = rec.FileCode;
        const int n = rec.RecNo;
        const std::string& data = rec.Data;
        // Lines for which the parser gives no record code are passed over.
        if (code == 0)
            continue;
        if (code == 9001 && classicLike) {
            if (auto a = filterFields.Value(data, 'L')) {
                // The A and B lists grow together, so the same index in both belongs to the same
                // record.
                Records.PluGroupAList.push_back(std::move(*a));
                Records.PluGroupBList.push_back(*filterFields.Value(data, 'L', 1));
            }
            continue;
        }
        if (code == 9010 && !classicLike) {
            // Each of the three fields is optional and goes to its own list, so the lists may
            // differ in length.
            if (auto l = filterFields.Value(data, 'L'))
                Records.PluGroupList.push_back(std::move(*l));
            if (auto g = filterFields.Value(data, 'G'))
                Records.PluCategoryList.push_back(std::move(*g));
            if (auto k = filterFields.Value(data, 'K'))
                Records.PluKpList.push_back(std::move(*k));
            continue;
        }
        putRecord(code, n, data);
    }

    if (f == FamilyId::Kelv && Ranges.ArrangeCount > 0 && Ranges.ArrangeCount <= kMaxRecordNumber) {
        // Builds the empty macro: two steps give "M0000/0000/". The step count is capped at 4096.
        std::string pad = "M";
        for (int s = 0; s < Ranges.ArrangeSteps && s < 4096; ++s)
            pad += "0000/";
        // Fills up from after the last record read: with 3 lines and an ArrangeCount of 10,
        // records 4 to 10 are added. Gaps among the lines read stay gaps.
        for (int n = int(Records.MacroList.lines.size()) + 1; n <= Ranges.ArrangeCount; ++n)
            Records.MacroList.put(n, pad);
    }
    return true;
}

// ---- placing --------------------------------------------------------------------------

void KeyboardJob::SetKeyDat()
{
    // Without key records the sheet and FirstCell stay as they are.
    if (!Records.KeyRecList.Loaded)
        return;
    // Builds the sheet anew in a fixed order: the family's blank sheet, then the display set-up,
    // then the keys from the records. Earlier changes to the sheet are lost.
    Sheet = family_->GetKeyMemory(kind_, KeyboardType);
    const SheetSetup setup = family_->setup(kind_, KeyboardType);
    FirstCell = {1, 1};
    if (Sheet.empty() || !setup.positions)
        return;
    FirstCell = ApplyDisplaySetup(Sheet, *setup.positions);
    const KeyPositionTable& table = PositionTable(*setup.positions);
    for (std::size_t i = 0; i < Records.KeyRecList.lines.size() && i < table.size(); ++i) {
        const std::optional<int> code = recordKeyCode(i);
        // A record missing from the job, or one without a place in the table, leaves its cell as
        // the set-up made it.
        if (!code || !table[i].positioned())
            continue;
        TKeyCell* cell = Sheet.cell(table[i].col, table[i].row);
        if (!cell)
            continue;
        cell->Shape = std::uint8_t(table[i].shape);
        cell->KeyCode = *code;
    }
}

std::optional<int> KeyboardJob::recordKeyCode(std::size_t i) const
{
    const RecordList& keys = Records.KeyRecList;
    // No record gives nothing, which is not the same as a record that holds code 0.
    if (!keys.has(i))
        return std::nullopt;
    int code = hexValue(keys.lines[i]);
    if (family_->keyCodec() == KeyCodec::Hex2Companion) {
        // A key record without its companion is read as if the companion were "FF", so the second
        // half is 255.
        const std::string& ext = Records.KeyExtList.has(i) ? Records.KeyExtList.lines[i] : std::string("FF");
        // The two-digit key data only says which kind of key it is, and the companion gives the
        // number. With a PluKeyBase of 257, data "01" equals 257 - 256, and companion "05" makes
        // the code 5 + 257 - 1 = 261. Look-up keys work alike with their own base; other codes
        // stand as read.
        if (code == Ranges.PluKeyBase - 256)
            code = hexValue(ext) + Ranges.PluKeyBase - 1;
        else if (code == Ranges.LookUpKeyBase - 511)
            code = hexValue(ext) + Ranges.LookUpKeyBase - 1;
    }
    return code;
}

bool KeyboardJob::TakeJobAsItStands(const std::string& edfPath, bool* keysChanged)
{
    if (keysChanged)
        *keysChanged = false;
    // The user's edits, noted as the window shows them now, go over the job read again.
    const bool held = Modified;
    // Must come before ReadEdf, which throws away the records the edits are found in.
    if (held)
        NoteEdits();
    const KeyboardRecords before = Records;
    // Remembered so that only keys whose record changed in the job are placed again. A key the
    // user moved on the sheet stays where the job's record is the same as before.
    std::vector<std::optional<int>> codesBefore;
    for (std::size_t i = 0; i < Records.KeyRecList.lines.size(); ++i)
        codesBefore.push_back(recordKeyCode(i));
    if (!ReadEdf(edfPath)) {
        // On failure the window goes on with the records it had, and the sheet has not been
        // touched yet.
        Records = before;
        return false;
    }
    const SheetSetup setup = family_->setup(kind_, KeyboardType);
    // Stays null for a keyboard without positions or sheet; place then does nothing, while the
    // records are still taken over.
    const KeyPositionTable* table = setup.positions && !Sheet.empty() ? &PositionTable(*setup.positions) : nullptr;
    // The cell of key record entry i shows the key the record gives.
    auto place = [&](std::size_t i) {
        const std::optional<int> code = recordKeyCode(i);
        if (!table || !code || i >= table->size() || !(*table)[i].positioned())
            return;
        TKeyCell* cell = Sheet.cell((*table)[i].col, (*table)[i].row);
        // A cell that already shows the code does not count as changed, so keysChanged tells only
        // of visible differences. Shapes are left as they are.
        if (!cell || cell->KeyCode == *code)
            return;
        cell->KeyCode = *code;
        if (keysChanged)
            *keysChanged = true;
    };
    // Records new to the job lie beyond codesBefore or had no code there, so they are placed too.
    for (std::size_t i = 0; i < Records.KeyRecList.lines.size(); ++i)
        if (!(i < codesBefore.size() && codesBefore[i] == recordKeyCode(i)))
            place(i);
    if (held) {
        // Each list the user changed stays changed; each record the user
        // changed shows the user's fields over the job's.
        KeyboardRecords& r = Records;
        const std::vector<std::pair<RecordList*, const RecordList*>> lists {
            {&r.Rec204List, &before.Rec204List}, {&r.Rec205List, &before.Rec205List}, {&r.Rec206List, &before.Rec206List},
            {&r.Rec207List, &before.Rec207List}, {&r.MacroList, &before.MacroList},   {&r.Rec305List, &before.Rec305List},
            {&r.Rec212List, &before.Rec212List}, {&r.Rec210List, &before.Rec210List}, {&r.Rec211List, &before.Rec211List}};
        // The lists come fresh from the file with flags of their own, so the user's flags are
        // carried over; without them RecordLines would leave those lists out.
        for (const auto& [now, was] : lists)
            now->Modified = was->Modified;
        for (std::size_t l = 0; l < r.MenuPageList.size(); ++l)
            r.MenuPageList[l].Modified = before.MenuPageList[l].Modified;
        r.Rec308Modified = before.Rec308Modified;
        r.CharTableModified = before.CharTableModified;
        // The job as read together with its pending file, so that an edit goes over the latest
        // state of a record and not over the one in the main file.
        const orvik::RecordsByKey job =
            orvik::JobRecordsAsTheyStand(edfPath, orvik::SideFilePath(edfPath, orvik::JobFileRole::Pending));
        for (const std::string& key : Noted.Keys()) {
            const auto j = job.find(key);
            // An edited record that the job no longer has, or never had, is composed from the
            // user's edit alone.
            const std::string line =
                Noted.Over(key, j == job.end() ? std::optional<std::string_view>() : std::optional<std::string_view>(j->second));
            const orvik::TPresetDat rec = orvik::ParsePresetLine(line);
            putRecord(rec.FileCode, rec.RecNo, rec.Data);
            // Key records and companions show on the sheet, so their cell is placed again. For a
            // split code either half may change the key, hence the test for both codes.
            if ((rec.FileCode == RecordCode || rec.FileCode == family_->companionRecord(kind_)) && rec.RecNo >= 1)
                place(std::size_t(rec.RecNo - 1));
        }
    }
    ForgetPluIndex();
    const bool keys = KeysModified;
    // Makes the merged state the new base for NoteEdits, so what came in from the job is not taken
    // for an edit of the user.
    KeepLinesAsRead();
    Modified.Restore(held);
    // The keys stay marked only if the job was held as changed at the start; otherwise the mark is
    // dropped.
    KeysModified = held && keys;
    return true;
}

// ---- writing --------------------------------------------------------------------------

std::string KeyboardJob::keyRecordLines() const
{
    // Writes the key record back from the sheet, not from the lists. It gives nothing unless key
    // records were read, the keys were changed and the keyboard has a record code and positions.
    std::string out;
    if (!Records.KeyRecList.Loaded || !KeysModified || RecordCode == 0)
        return out;
    const SheetSetup setup = family_->setup(kind_, KeyboardType);
    if (!setup.positions)
        return out;
    const KeyPositionTable& table = PositionTable(*setup.positions);
    const bool vesh3 = family_->keyCodec() == KeyCodec::Hex2Companion;
    const RecordList& raw = Records.KeyRecRaw;
    // Companion lines are gathered apart, so that they all follow the key lines.
    std::string companion;
    for (std::size_t i = 0; i < raw.lines.size() && i < table.size(); ++i) {
        // Only records the job had are written; a key on a cell whose record was missing adds
        // none.
        if (!raw.has(i))
            continue;
        const int n = int(i + 1);
        const TKeyCell* cell = table[i].positioned() ? Sheet.cell(table[i].col, table[i].row) : nullptr;
        if (!cell) {
            // No cell of its own: the line goes back as it was read.
            appendLine(out, RecordCode, n, raw.lines[i]);
            if (vesh3 && Records.KeyExtRaw.has(i))
                appendLine(companion, family_->companionRecord(kind_), n, Records.KeyExtRaw.lines[i]);
            continue;
        }
        const int code = cell->KeyCode;
        if (!vesh3) {
            appendLine(out, RecordCode, n, family_->encodeKeyCode(code));
            continue;
        }
        const KeyKind kind = KindOfKeyCode(Ranges, familyId(), code);
        // Keys that are neither PLU nor look-up keys carry their code in the mark, with a negative
        // one as 0, and 255 as companion.
        unsigned mark = unsigned(std::max(code, 0)), ext = 255;
        if (kind == KeyKind::Plu) {
            // The reverse of recordKeyCode: with a PluKeyBase of 257, code 261 gives the mark 257
            // / 256 = 1 and the companion 261 % 256 = 5, written as "01" and "05".
            mark = unsigned(Ranges.PluKeyBase) / 256;
            ext = unsigned(code) % 256;
        } else if (kind == KeyKind::LookUp) {
            mark = unsigned(Ranges.LookUpKeyBase) / 256;
            ext = unsigned(code) % 512;
        }
        appendLine(out, RecordCode, n, hexText(mark, 2));
        appendLine(companion, family_->companionRecord(kind_), n, hexText(ext, 2));
    }
    return out + companion;
}

std::string KeyboardJob::RecordLines() const
{
    // The changed records as lines ready for the pending edits, key records first. The flags
    // decide what is included, and nothing is cleared here; that is left to the callers.
    std::string out = keyRecordLines();
    const KeyboardRecords& r = Records;
    if (familyId() != FamilyId::Kelv) {
        appendList(out, 204, r.Rec204List, true);
        appendList(out, 205, r.Rec205List, true);
        appendList(out, 206, r.Rec206List, true);
        appendList(out, 305, r.Rec305List, false);
        appendList(out, 207, r.Rec207List, false);
        appendList(out, 210, r.Rec210List, false);
        appendList(out, 211, r.Rec211List, false);
        appendList(out, 212, r.Rec212List, false);
        return out;
    }
    const int pageSize = Ranges.MenuPageSize;
    // One changed page is enough to write all the pages, since together they make up the one
    // record 214.
    const bool menusChanged = std::any_of(r.MenuPageList.begin(), r.MenuPageList.end(),
                                          [](const RecordList& l) { return l.Loaded && l.Modified; });
    if (menusChanged && pageSize > 0) {
        for (int level = 0; level < kMenuLevels; ++level) {
            const RecordList& page = r.MenuPageList[std::size_t(level)];
            for (std::size_t i = 0; i < page.lines.size() && int(i) < pageSize; ++i) {
                if (!page.has(i))
                    continue;
                const std::string& data = page.lines[i];
                // The reverse of the split in putRecord: page 2, entry 19 and a page size of 50
                // give 2 * 50 + 19 + 1 = 120.
                appendLine(out, 214, level * pageSize + int(i) + 1, data == "----------" ? std::string_view("0") : data);
            }
        }
    }
    if (r.Rec308Loaded && r.Rec308Modified) {
        // Goes out whole, zeros included, once one value was changed.
        for (int n = 1; n <= Ranges.ClerkKeyCount && n <= int(r.Rec308Values.size()); ++n)
            appendLine(out, 308, n, std::to_string(r.Rec308Values[std::size_t(n - 1)]));
    }
    appendList(out, 5121, r.MacroList, false);
    return out;
}

std::string KeyboardJob::allRecordLines()
{
    // The lines as they would be if everything loaded had been changed. Such a text does not
    // depend on the flags, so two of them made at different times can be compared to find the
    // edits.
    KeyboardRecords& r = Records;
    std::vector<RecordList*> lists {&r.Rec204List, &r.Rec205List, &r.Rec206List, &r.Rec207List, &r.MacroList,
                                    &r.Rec305List, &r.Rec212List, &r.Rec210List, &r.Rec211List};
    for (RecordList& l : r.MenuPageList)
        lists.push_back(&l);
    // The flags have to be read before markAll overwrites them, and they go back in the same order
    // of lists.
    std::vector<bool> flags;
    for (const RecordList* l : lists)
        flags.push_back(l->Modified);
    const bool modified = Modified, keys = KeysModified, clerks = r.Rec308Modified;
    markAll();
    std::string lines = RecordLines();
    for (std::size_t i = 0; i < lists.size(); ++i)
        lists[i]->Modified = flags[i];
    Modified.Restore(modified);
    KeysModified = keys;
    r.Rec308Modified = clerks;
    return lines;
}

// Sets the base that the next NoteEdits compares with. To be called when the records match the
// job, or else existing edits would go unnoticed.
void KeyboardJob::KeepLinesAsRead() { madeNoted_ = allRecordLines(); }

void KeyboardJob::NoteEdits()
{
    // Compares the lines of now with those of the last call. The base then moves on, so a
    // following call sees only what changed since.
    std::string made = allRecordLines();
    Noted.Note(madeNoted_, made);
    madeNoted_ = std::move(made);
}

void KeyboardJob::ClearModifiedFlags()
{
    Modified = false;
    KeysModified = false;
    KeyboardRecords& r = Records;
    for (RecordList* l : {&r.Rec204List, &r.Rec205List, &r.Rec206List, &r.Rec207List, &r.MacroList, &r.Rec305List,
                          &r.Rec212List, &r.Rec210List, &r.Rec211List})
        l->Modified = false;
    for (RecordList& l : r.MenuPageList)
        l.Modified = false;
    r.Rec308Modified = false;
    // For Kelv the flag stays, as WriteModData still has to look after the symbol table and clears
    // it itself.
    if (familyId() != FamilyId::Kelv)
        r.CharTableModified = false;
}

void KeyboardJob::MarkAllModified()
{
    markAll();
    Modified = true;
}

// Lists that were not read stay unmarked, so that a missing record is not written as an empty one.
// The flag of the symbol table is not touched.
void KeyboardJob::markAll()
{
    Modified.Restore(true);
    KeysModified = true;
    KeyboardRecords& r = Records;
    for (RecordList* l : {&r.Rec204List, &r.Rec205List, &r.Rec206List, &r.Rec207List, &r.MacroList, &r.Rec305List,
                          &r.Rec212List, &r.Rec210List, &r.Rec211List})
        l->Modified = l->Loaded;
    for (RecordList& l : r.MenuPageList)
        l.Modified = l.Loaded;
    r.Rec308Modified = r.Rec308Loaded;
}

// Writes the changed lists whole, without the noting of single records that WriteModData does. On
// failure the flags stay set, so the caller can try again.
bool KeyboardJob::WriteRecordLines(const std::string& modPath, std::string* error)
{
    const std::string lines = RecordLines();
    QString reason;
    // One write, taken back whole when it fails; no line, no file.
    if (!lines.empty() && !common::AppendFileBytes(QFile::decodeName(QByteArray::fromStdString(modPath)), lines, common::kModeShared,
                                 &reason)) {
        if (error)
            *error = reason.toLocal8Bit().toStdString();
        return false;
    }
    ClearModifiedFlags();
    return true;
}

}  // namespace keyboard

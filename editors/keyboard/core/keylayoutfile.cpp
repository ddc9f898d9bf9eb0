// Key layout files: the whole key sheet, every key top and the print boxes
// in one text file beside the job (the flat keyboard's or the stroke
// keyboard's key layout file), and the save of a job's keyboard in full.
#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/core/keyedit.h"

#include "app/core/jobfamily.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/recordcompose.h"
#include "common/filelayer.h"

#include <algorithm>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace keyboard {

namespace {

QString qpath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The whole text must be a decimal number: "12" and "-5" are read, while "", "12 " and "+5" give
// nothing, as from_chars takes neither blanks nor a plus sign.
std::optional<long long> number(std::string_view text)
{
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

// A number that is readable but does not fit 32 bits also falls back to def, so the cast to int
// cannot wrap.
int numberOr(std::string_view text, int def)
{
    const auto v = number(text);
    return v && *v >= INT32_MIN && *v <= INT32_MAX ? int(*v) : def;
}

// A colour as the file holds it: a signed 32-bit number.
std::uint32_t colourOr(std::string_view text, std::uint32_t def)
{
    const auto v = number(text);
    // Both spellings of a colour with its top bit set are taken: -1 and 4294967295 each become
    // 0xFFFFFFFF.
    return v && *v >= INT32_MIN && *v <= UINT32_MAX ? std::uint32_t(*v) : def;
}

void appendNumber(std::string& out, long long v)
{
    // The longest value, the smallest long long, takes 20 characters with its sign, so to_chars
    // cannot run out of room and its error code needs no check.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

// Appended piece by piece: a classic layout holds thousands of these lines.
void appendDLine(std::string& out, int code, int line, const TKeyImgDat1& d)
{
    out += 'D';
    appendNumber(out, code);
    out += ',';
    appendNumber(out, line);
    out += ':';
    // The byte count goes before the text because the text may hold commas itself: "A,B" is
    // written as 3,A,B, and the reader cuts three bytes instead of searching for a comma.
    appendNumber(out, static_cast<long long>(d.Text.size()));
    out += ',';
    out += d.Text;
    out += ',';
    out += d.FontName;
    out += ',';
    appendNumber(out, d.Size);
    // The order bold, italic, underline, strike-out has to match the bits array in OpenKeyLytText,
    // since the file tells the flags apart by place alone.
    for (std::uint8_t bit : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        out += (d.Style & bit) ? ",1" : ",0";
    out += ',';
    appendNumber(out, AlignmentToFile(d.Alignment));
    out += ',';
    appendNumber(out, std::int32_t(d.Color));
    out += ',';
    // The last field has no comma after it; the reader takes whatever is left of the line as the
    // back colour.
    appendNumber(out, std::int32_t(d.BackColor));
    out += "\r\n";
}

// Cuts the next field off rest up to sep; false when sep is missing.
bool field(std::string_view& rest, char sep, std::string_view& out)
{
    // When sep is missing, rest and out stay as they were. On success out is a view into the
    // caller's bytes, so it is good only as long as they are.
    const std::size_t at = rest.find(sep);
    if (at == std::string_view::npos)
        return false;
    out = rest.substr(0, at);
    rest.remove_prefix(at + 1);
    return true;
}

// The extension of the job's key layout file: the flat keyboard's, the
// stroke keyboard's.
const char* layoutExtension(bool stroke)
{
    return orvik::SideFileExt(orvik::JobFileRole::KeyLayout, stroke ? 1 : 0);
}

std::string withExtension(const std::string& edfPath, const char* ext)
{
    // A dot before the last slash belongs to a folder: "/jobs.d/week" gets the extension appended,
    // while "/jobs.d/week.edf" has ".edf" replaced.
    const std::size_t slash = edfPath.find_last_of('/');
    const std::size_t dot = edfPath.find_last_of('.');
    const std::string base = dot == std::string::npos || (slash != std::string::npos && dot < slash)
        ? edfPath
        : edfPath.substr(0, dot);
    return base + ext;
}

// The existing file of that name whatever the case of its extension, else
// the name as given.
std::string existingOr(const std::string& path)
{
    // On a file system that tells case apart, a job copied from elsewhere may carry its extension
    // in other letters. A folder of that name does not count, and the name given back for a
    // missing file is the one a save then creates.
    const QFileInfo info(qpath(path));
    QString found;
    if (common::FindPathNoCase(info.absolutePath(), info.fileName(), found) && QFileInfo(found).isFile())
        return QFile::encodeName(found).toStdString();
    return path;
}

bool isFile(const std::string& path) { return QFileInfo(qpath(path)).isFile(); }

// A copy made only where no file of that name exists yet.
bool copyExclusive(const std::string& from, const std::string& to)
{
    std::string bytes;
    if (!common::ReadFileBytes(qpath(from), bytes))
        return false;
    // O_EXCL makes the check and the creation one step, so a file that appears in between is not
    // overwritten.
    const int fd = ::open(QFile::encodeName(qpath(to)).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    bool ok = true;
    // A single write may take fewer bytes than asked, so the loop goes on from done until all are
    // out.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal that interrupts the call before anything is written is no failure; the same
            // piece is tried again.
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        done += std::size_t(n);
    }
    // The close stands first in the expression so that the descriptor is released even after a
    // failed write. Its own result counts too, since some file systems report a write error only
    // there.
    ok = ::close(fd) == 0 && ok;
    // A partial copy has to go: WriteModData leaves an existing backup alone and would keep the
    // broken one for good.
    if (!ok)
        ::unlink(QFile::encodeName(qpath(to)).constData());
    return ok;
}

}  // namespace

// Only the boxes the file spoke of replace the caller's; a box left unset by a short or absent S
// line keeps its earlier state.
LayoutBoxes LayoutReadResult::applied(LayoutBoxes before) const
{
    if (boxes[0])
        before.PrintSymbols = *boxes[0];
    if (boxes[1])
        before.PrintUpper = *boxes[1];
    if (boxes[2])
        before.PrintLower = *boxes[2];
    return before;
}

// ---- writing ------------------------------------------------------------------------

std::string KeyboardJob::KeyLayoutText(const LayoutBoxes& boxes, int modelCode) const
{
    // OpenKeyLytText has no case for this line and passes over it, so the model code is written
    // here but not checked on reading.
    std::string out = "MODEL:" + std::to_string(modelCode) + "\r\n";
    // Three digits for the boxes, then the keyboard type: boxes on, off, on and type 2 give
    // "S1012". The reader uses the three digits and ignores what follows.
    out += std::string("S") + (boxes.PrintSymbols ? '1' : '0') + (boxes.PrintUpper ? '1' : '0')
        + (boxes.PrintLower ? '1' : '0') + std::to_string(KeyboardType) + "\r\n";
    // Columns and rows count from 1, in the file as on the sheet.
    for (int c = 1; c <= Sheet.cols(); ++c) {
        for (int r = 1; r <= Sheet.rows(); ++r) {
            const TKeyCell& cell = Sheet.at(c, r);
            out += "X" + std::to_string(c) + "Y" + std::to_string(r) + "T" + std::to_string(int(cell.Shape)) + "N"
                + std::to_string(cell.KeyCode) + "\r\n";
        }
    }
    // One block of key tops is written for each loaded menu level, so with no level loaded the
    // text ends after the X lines.
    int blocks = 0;
    for (int level = 0; level < menuLevels(); ++level) {
        const RecordList* list = menuList(level);
        blocks += list && list->Loaded ? 1 : 0;
    }
    // Only PLU keys take their picture from the block's own group. The others use group 0 and
    // repeat the same lines in each block.
    const auto isPlu = [&](int code) { return KindOfKeyCode(Ranges, familyId(), code) == KeyKind::Plu; };
    for (int j = 0; j < blocks; ++j) {
        if (familyId() == FamilyId::Classic) {
            for (int code = 0; code <= ClassicImages.maxKeyCode(); ++code) {
                const int group = isPlu(code) ? j : 0;
                for (int line = 1; line <= kKeyTopLines; ++line) {
                    if (const TKeyImgDat1* d = ClassicImages.at(code, line, group))
                        appendDLine(out, code, line, *d);
                }
            }
        } else {
            const auto writeList = [&](const KeyNameList& list) {
                for (const KeyNameEntry& e : list) {
                    const int group = isPlu(e.image.KeyCode) ? j : 0;
                    // A PLU key with fewer groups than there are blocks is left out of the later
                    // ones, since line() must not be asked for a group the image lacks.
                    if (group >= e.image.groups())
                        continue;
                    for (int line = 1; line <= kKeyTopLines; ++line)
                        appendDLine(out, e.image.KeyCode, line, e.image.line(line, group));
                }
            };
            if (familyId() == FamilyId::Vesh3) {
                writeList(KeyNames);
            } else {
                writeList(PluKeyList);
                writeList(LookUpKeyList);
                writeList(CookingKeyList);
                writeList(FuncKeyList);
            }
        }
        // Closes the block. The reader counts these lines to know which group the following D
        // lines belong to, so one is written even when the block is empty.
        out += "Z0\r\n";
    }
    return out;
}

bool KeyboardJob::SavKeyLytFile(const std::string& path, const LayoutBoxes& boxes, int modelCode,
                                std::string* error) const
{
    // The error text is set only on failure, and the caller may pass null when the reason is of no
    // interest.
    QString reason;
    if (common::ReplaceFileAtomic(qpath(path), KeyLayoutText(boxes, modelCode), common::kModeShared, &reason))
        return true;
    if (error)
        *error = reason.toLocal8Bit().toStdString();
    return false;
}

// ---- reading ------------------------------------------------------------------------

LayoutReadResult KeyboardJob::OpenKeyLytText(std::string_view bytes)
{
    // Each line is judged alone: one that cannot be read is skipped and the rest still count.
    // Values go straight into the job's sheet and images, so a caller who may refuse the file must
    // keep copies, as OpenKeyLytFileWhole does.
    LayoutReadResult result;
    const bool classic = familyId() == FamilyId::Classic;
    const int groupSlots = family_->imageGroups();
    // The range is checked before the cast to int. A classic keyboard takes codes from 0 to
    // MaxKeyCode; the other families take only codes they have an image for.
    const auto known = [&](long long code) {
        if (code < INT32_MIN || code > INT32_MAX)
            return false;
        if (classic)
            return code >= 0 && code <= Ranges.MaxKeyCode;
        return NumToPKeyImgDat(int(code)) != nullptr;
    };
    int group = 0;
    // Lives across lines: a D line whose alignment number means nothing takes the alignment of the
    // last line that had a valid one, or left at the start.
    KeyAlignment lastAlignment = KeyAlignment::Left;

    for (std::string_view line : common::SplitLineViews(bytes)) {
        if (line.empty())
            continue;
        switch (line.front()) {
        case 'D': {
            std::string_view rest = line.substr(1), keyText, lineText, lenText;
            if (!field(rest, ',', keyText))
                break;
            const auto keyValue = number(keyText);
            // An unreadable key number counts as 0 and must then pass known() like any other.
            const long long key = keyValue.value_or(0);
            if (!known(key))
                break;
            if (!field(rest, ':', lineText) || !field(rest, ',', lenText))
                break;
            const int lineNo = numberOr(lineText, 1);
            const int length = numberOr(lenText, 1);
            // After the length, "3,A,B,Arial," has left "A,B,Arial,"; byte 3 must be the comma
            // that ends the text. The test against the size comes before the index so that a
            // length too large never reads past the line.
            if (length < 0 || std::size_t(length) >= rest.size() || rest[std::size_t(length)] != ',')
                break;  // the text runs past the line, or no comma ends it
            TKeyImgDat1 d;
            d.setText(rest.substr(0, std::size_t(length)));
            rest.remove_prefix(std::size_t(length) + 1);
            std::string_view font, size, flags[4], align, colour;
            if (!field(rest, ',', font) || !field(rest, ',', size))
                break;
            // All fields are cut before anything is stored, so a line that breaks off in the
            // middle leaves the key top as it was.
            bool ok = true;
            for (auto& f : flags)
                ok = ok && field(rest, ',', f);
            if (!ok || !field(rest, ',', align) || !field(rest, ',', colour))
                break;
            d.FontName = std::string(font);
            // A size is a share of the key top in 42nds, as a typed one.
            const auto sizeValue = number(size);
            // Out-of-range sizes are pulled to the nearest end, so -4 becomes 0; only an
            // unreadable size becomes 8.
            d.Size = sizeValue ? int(std::clamp<long long>(*sizeValue, 0, kKeyTopSizeTotal)) : 8;
            const std::uint8_t bits[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
            d.Style = 0;
            for (int i = 0; i < 4; ++i) {
                if (numberOr(flags[i], 0) != 0)
                    d.Style |= bits[i];
            }
            if (const auto a = AlignmentFromFile(numberOr(align, 1)))
                lastAlignment = *a;
            d.Alignment = lastAlignment;
            d.Color = colourOr(colour, 0);
            d.BackColor = colourOr(rest, 0xFFFFFF);
            // Line numbers outside 1 to kKeyTopLines are dropped, and so are the D lines of blocks
            // beyond the groups this family keeps.
            if (lineNo < 1 || lineNo > kKeyTopLines || group >= groupSlots)
                break;
            // Stays null when the key has no image for this group. For the families with key lists
            // that is the normal case for an image with one group, whose repeated lines in later
            // blocks are passed over here.
            TKeyImgDat1* target = nullptr;
            if (classic) {
                target = ClassicImages.at(int(key), lineNo, group);
            } else if (TKeyImgDat* img = NumToPKeyImgDat(int(key)); img && group < img->groups()) {
                target = &img->line(lineNo, group);
            }
            if (!target)
                break;
            *target = d;
            // Set by a key top that really reached the job. X and S lines do not set it, so a file
            // with a sheet alone still counts as nothing stored.
            result.stored = true;
            break;
        }
        case 'S':
            // "S10" turns the first box on and the second off and leaves the third unset, which
            // applied() reads as no change.
            for (std::size_t i = 0; i < 3; ++i) {
                if (i + 1 < line.size())
                    result.boxes[i] = line[i + 1] == '1';
            }
            break;
        case 'X': {
            std::string_view rest = line.substr(1), colText, rowText, shapeText;
            if (!field(rest, 'Y', colText) || !field(rest, 'T', rowText) || !field(rest, 'N', shapeText))
                break;
            // A column or row beyond the sheet lands on its last one, and an unreadable number
            // counts as 1. Values below 1 are not raised; the null check on the cell deals with
            // them.
            const int col = std::min(numberOr(colText, 1), Sheet.cols());
            const int row = std::min(numberOr(rowText, 1), Sheet.rows());
            const int shape = numberOr(shapeText, 1);
            const auto keyValue = number(rest);
            const long long key = keyValue ? *keyValue : 1;
            if (!known(key))
                break;
            if (TKeyCell* cell = Sheet.cell(col, row)) {
                cell->KeyCode = int(key);
                // The sheet holds a shape in one byte, so only the low eight bits count: 257 would
                // be stored as 1.
                cell->Shape = std::uint8_t(shape & 0xFF);
            }
            break;
        }
        case 'Z':
            // The next group begins only at "Z0"; other Z lines leave the count alone.
            if (line.size() > 1 && line[1] == '0')
                ++group;
            break;
        default:
            break;
        }
    }
    return result;
}

LayoutReadResult KeyboardJob::OpenKeyLytFile(const std::string& path)
{
    std::string bytes;
    // An unreadable file gives the empty result, with stored false and no boxes set, and the job
    // is untouched.
    if (!common::ReadFileBytes(qpath(path), bytes))
        return {};
    return OpenKeyLytText(bytes);
}

LayoutReadResult KeyboardJob::OpenKeyLytFileWhole(const std::string& path)
{
    // The reader writes into the job as it goes; what it touched comes back
    // when the file is refused.
    const KeySheet sheet = Sheet;
    const ClassicKeyImages classic = ClassicImages;
    // All five lists are kept whatever the family, which spares this method from knowing which of
    // them the reader touches.
    const KeyNameList keyNames = KeyNames, func = FuncKeyList, plu = PluKeyList, lookUp = LookUpKeyList,
                      cooking = CookingKeyList;
    LayoutReadResult result = OpenKeyLytFile(path);
    // Refused means that no key top was stored. Cells set by X lines go back as well, and the
    // fresh result drops the boxes, so the caller sees no trace of the file.
    if (!result.stored) {
        Sheet = sheet;
        ClassicImages = classic;
        KeyNames = keyNames;
        FuncKeyList = func;
        PluKeyList = plu;
        LookUpKeyList = lookUp;
        CookingKeyList = cooking;
        result = LayoutReadResult{};
    }
    return result;
}

std::string KeyboardJob::LayoutPathOf(const std::string& edfPath) const
{
    return existingOr(withExtension(edfPath, layoutExtension(stroke())));
}

// The backup's extension is derived from the layout's, so the flat and the stroke keyboard each
// get their own.
std::string KeyboardJob::BackupPathOf(const std::string& edfPath) const
{
    return existingOr(withExtension(edfPath, orvik::LayoutBackupExt(layoutExtension(stroke()))));
}

void KeyboardJob::ReadKeyFile(const std::string& edfPath, LayoutBoxes& boxes)
{
    const std::string layout = LayoutPathOf(edfPath);
    // Without a layout file the defaults are used, and the boxes stay as the caller passed them.
    if (!isFile(layout)) {
        ReadKeyFileDefaults();
        return;
    }
    // Cleared before reading, because the file need not name each key; one it leaves out would
    // otherwise keep the picture of the job before.
    if (familyId() == FamilyId::Classic) {
        ClassicImages = ClassicKeyImages(Ranges.MaxKeyCode, KanjiMode);
    } else {
        for (KeyNameList* list : {&KeyNames, &FuncKeyList, &PluKeyList, &LookUpKeyList, &CookingKeyList}) {
            for (KeyNameEntry& e : *list)
                KeyDataClear(e.image);
        }
        // Function keys are set from their own names again after the clearing, so the file only
        // has to overrule them.
        for (KeyNameEntry& e : FuncKeyList)
            DefKeyData(e.name, e.image, 0);
    }
    boxes = OpenKeyLytFile(layout).applied(boxes);
    // The file written again where the job's keys ruled over it: it places
    // them so at the next open too.
    if (recordKeysOverFile() && !orvik::jobState().ReadOnly)
        SavKeyLytFile(layout, boxes, orvik::jobState().ModelCode);
    // What follows is for this family alone: look-up keys the file left without text are given the
    // name from the job's table.
    if (familyId() != FamilyId::Vesh3)
        return;
    const auto& names = orvik::jobTables().Lists.LookUpPluNameList;
    for (KeyNameEntry& e : KeyNames) {
        if (e.kind != KeyKind::LookUp)
            continue;
        // The search stops at the first line that holds text; a key with one filled line keeps
        // what the file gave it.
        bool empty = true;
        for (int line = 1; line <= kKeyTopLines && empty; ++line)
            empty = e.image.line(line, 0).Text.empty();
        // The key's number among the look-up keys, counted from 1: the code LookUpKeyBase + 4
        // gives 5. It is used as the index as it stands, so items[0] is not read here.
        const int c = e.image.KeyCode - Ranges.LookUpKeyBase + 1;
        if (empty && names.made && c >= 1 && c < int(names.items.size()))
            DefKeyData(names.items[std::size_t(c)], e.image, 0);
    }
}

bool KeyboardJob::recordKeysOverFile()
{
    // The job's key records win over the codes in the layout file, while the file's shapes stay
    // where a key is visible. Returns true when at least one cell changed, which is the caller's
    // sign to write the file again.
    const SheetSetup setup = family_->setup(kind_, KeyboardType);
    if (Sheet.empty() || !setup.positions)
        return false;
    const KeyPositionTable& table = PositionTable(*setup.positions);
    bool changed = false;
    for (std::size_t i = 0; i < Records.KeyRecList.lines.size() && i < table.size(); ++i) {
        const std::optional<int> code = recordKeyCode(i);
        if (!code || !table[i].positioned())
            continue;
        const int col = table[i].col, row = table[i].row;
        TKeyCell* cell = Sheet.cell(col, row);
        // Cells that already agree are left alone, so a matching file is not rewritten. A cell
        // marked ksOutside takes no key whatever the record says.
        if (!cell || cell->KeyCode == *code || cell->Shape == ksOutside)
            continue;
        cell->KeyCode = *code;
        // A key the file had covered by a larger one, or taken off the
        // sheet, is seen again: the larger key falls apart into single ones.
        if (cell->Shape == ksNoKey)
            ResSelKeyTyp(Sheet, col, row);
        // Splitting the larger key may leave this cell without a key, for instance when no larger
        // key covers it; then it takes the shape from the position table.
        if (cell->Shape == ksNoKey)
            cell->Shape = std::uint8_t(table[i].shape);
        changed = true;
    }
    return changed;
}

// ---- the save -----------------------------------------------------------------------

bool KeyboardJob::WriteModData(const std::string& edfPath, const std::string& modPath, const std::string& ecmPath,
                               const LayoutBoxes& boxes, int modelCode, std::string* error)
{
    // Nothing changed means nothing to write, and this counts as success.
    if (!Modified)
        return true;
    const std::string layout = LayoutPathOf(edfPath);
    if (isFile(layout)) {
        // The first layout is kept as the backup; a backup already there stays.
        const std::string backup = BackupPathOf(edfPath);
        // A link is tried first and a copy is the fallback. Neither result decides about the save,
        // which goes on without a backup if both fail.
        if (!isFile(backup) && !common::LinkFileAtomic(qpath(layout), qpath(backup)))
            copyExclusive(layout, backup);
    }
    // The layout is written before any record. If this fails, no record line has been added and
    // the changed flags still stand, so the save can be repeated.
    if (!SavKeyLytFile(layout, boxes, modelCode, error))
        return false;
    SaveKeyChar();
    // Only the records the user changed, each applied to the record as the
    // job holds it now (its waiting edits too); a list the user changed goes
    // whole, its other records as the job holds them.
    NoteEdits();
    const std::string& made = madeNoted_;
    // The test handed to Compose answers false for these two record codes, so the key record and
    // its companion do not count among the noted ones.
    const int keyRecord = RecordCode, companion = family_->companionRecord(kind_);
    // Of the records the flags say were edited, the noted ones.
    const std::string lines = Noted.Compose(orvik::JobRecordsAsTheyStand(edfPath, modPath, made), made,
                                            [&](int code) { return code != keyRecord && code != companion; },
                                            RecordLines());
    QString reason;
    // A save of the layout alone leaves no empty pending file beside the job.
    if (!lines.empty() && !common::AppendFileBytes(qpath(modPath), lines, common::kModeShared, &reason)) {
        if (error)
            *error = reason.toLocal8Bit().toStdString();
        return false;
    }
    // The job holds what the window shows: the next edit is noted anew.
    Noted.clear();
    // The symbols come last, and a failure here leaves Modified set, so another save is not turned
    // away by the check at the top.
    if (Records.CharTableModified && !Symbols.write(ecmPath, error))
        return false;
    ClearModifiedFlags();
    // ClearModifiedFlags leaves this flag standing for the Kelv family, so it is cleared here,
    // once the table is written.
    Records.CharTableModified = false;
    return true;
}

}  // namespace keyboard

/*
 * Holds the parts of graphic-button editing that need no window: grid and picture geometry,
 * checking and swapping picture files, and the links from PLUs and functions to images.
 * SlotPictures saves a slot's old file before its first replacement, and then either Commit drops
 * the saved copies or Restore puts them back. GButtonLinks notes each change once as it is made,
 * and ModText writes only the noted ones as job lines. Names and codes may occur twice, and
 * lookups settle on the first occurrence.
 */
#include "gbutton.h"

#include "touchcodec.h"
#include "touchstate.h"

#include "common/filelayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

namespace touch {

namespace {

QString qp(const std::string &path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Copies source over dest in one step (dest keeps its old bytes on failure).
bool copyOver(const std::string &source, const std::string &dest, std::string &error)
{
    std::string bytes;
    // The source is read completely before dest is touched, so an unreadable source cannot damage
    // it.
    if (!common::ReadFileBytes(qp(source), bytes)) {
        error = "Cannot read " + source;
        return false;
    }
    QString why;
    if (!common::ReplaceFileAtomic(qp(dest), bytes, common::kModeShared, &why)) {
        error = why.isEmpty() ? "Cannot write " + dest : why.toLocal8Bit().toStdString();
        return false;
    }
    return true;
}

// Reads a little-endian number; the caller must have checked that all its bytes exist. A 4-byte
// value with the top bit set comes back negative, which the size check in CheckBmpHeader rejects.
int readLe(std::string_view b, size_t at, int bytes)
{
    unsigned v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= unsigned((unsigned char)b[at + size_t(i)]) << (8 * i);
    return bytes == 2 ? int(v & 0xFFFF) : int(v);
}

} // namespace

// ---- cells -------------------------------------------------------------------------

PicturePos PlacePicture(int left, int top, int cellW, int cellH, int picW, int picH, int slotW, int slotH,
                        std::string_view align)
{
    // A picture that fills the slot in both directions sits at the fixed margin of 4, and align
    // has no effect on it.
    if (picW >= slotW && picH >= slotH)
        return {left + 4, top + 4};
    // Smaller pictures are centred vertically. Only "01" centres them across as well: a picture 40
    // wide in a cell 80 wide starts at left + 20, and with any other value at left + 4.
    const int y = top + (cellH - picH) / 2;
    if (align == "01")
        return {left + (cellW - picW) / 2, y};
    return {left + 4, y};
}

int ImageGridColumns(int clientWidth, int imageWidth)
{
    const int cell = imageWidth + 8;
    // A width of 500 with images 72 wide gives 500 / 80 = 6 columns. The result is at least 1, so
    // callers can divide by it.
    return std::max(1, clientWidth / std::max(cell, 1));
}

int ImageGridRows(int imageCount, int columns)
{
    columns = std::max(columns, 1);
    // One extra cell is counted for number 0, and the division rounds up: 100 images in 6 columns
    // are 101 cells and need 17 rows.
    return (std::max(imageCount, 0) + 1 + columns - 1) / columns;
}

std::string ImageNoText(int n)
{
    char digits[16];
    // Clamping keeps the text at exactly four digits: 7 gives "0007", -3 gives "0000" and 12345
    // gives "9999".
    std::snprintf(digits, sizeof digits, "%04d", std::clamp(n, 0, 9999));
    return digits;
}

// ---- replacement pictures ------------------------------------------------------------

BmpCheck CheckBmpHeader(std::string_view bytes, int maxW, int maxH)
{
    // The order of the checks decides which message the user sees. Each length check comes before
    // the first read that needs those bytes.
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return BmpCheck::NotBitmap;
    if (bytes.size() < 26)
        return BmpCheck::NotBitmap;
    const int w = readLe(bytes, 18, 4), h = readLe(bytes, 22, 4);
    // Zero and negative sizes fail here, so the arithmetic below works with positive numbers only.
    if (w > maxW || h > maxH || w <= 0 || h <= 0)
        return BmpCheck::BadSize;
    if (bytes.size() < 30)
        return BmpCheck::NotBitmap;
    const int bits = readLe(bytes, 28, 2);
    if (bits > 8)
        return BmpCheck::NotColor256;
    // The file holds its headers, its palette and its pixels.
    if (bytes.size() < 54)
        return BmpCheck::NotBitmap;
    // Sizes are held in 64 bits, so huge header values cannot wrap round and pass the length
    // check.
    const uint64_t offset = unsigned(readLe(bytes, 10, 4)), infoSize = unsigned(readLe(bytes, 14, 4));
    const uint64_t compression = unsigned(readLe(bytes, 30, 4)), imageSize = unsigned(readLe(bytes, 34, 4));
    const uint64_t colours = unsigned(readLe(bytes, 46, 4));
    // A colour count of 0 means the full palette for the depth: 8 bits give 256 entries, or 1024
    // bytes.
    const uint64_t palette = 4 * (colours != 0 ? colours : (uint64_t(1) << std::max(bits, 1)));
    // Rows are padded to whole 4-byte units: 50 pixels at 8 bits are 400 bits, and (400 + 31) / 32
    // * 4 gives 52 bytes.
    const uint64_t stride = (uint64_t(w) * uint64_t(std::max(bits, 1)) + 31) / 32 * 4;
    const uint64_t pixels = compression == 0 ? stride * uint64_t(h) : imageSize;
    // Pixels start at the stated offset or after headers and palette, whichever is later. With an
    // offset of 1078, 40 rows of 52 bytes need 3158 bytes in all.
    if (uint64_t(bytes.size()) < std::max(offset, 14 + infoSize + palette) + pixels)
        return BmpCheck::BadSize;
    return BmpCheck::Ok;
}

const char *BmpCheckMessage(BmpCheck check)
{
    switch (check) {
    case BmpCheck::NotBitmap: return "This file is not Bitmap file.";
    case BmpCheck::BadSize: return "Invalid file size.";
    case BmpCheck::NotColor256: return "This file is not 256 color.";
    case BmpCheck::Ok: break;
    }
    // Reached for Ok, which has no message.
    return "";
}

bool SlotPictures::Replace(const std::string &name, const std::string &chosenFile, std::string &error)
{
    const std::string slot = folder_ + name;
    // Only the first replacement of a slot saves its file, so Restore goes back to the state
    // before all changes and not to the previous picture.
    if (!hadFile_.count(name)) {
        const bool had = QFileInfo::exists(qp(slot));
        if (had) {
            if (!QDir().mkpath(qp(TempFolder()))) {
                error = "Cannot make " + TempFolder();
                return false;
            }
            if (!copyOver(slot, TempFolder() + name, error))
                return false;
        }
        // Noted only once the backup has succeeded; after a failed backup the slot is untouched
        // and the next attempt tries again.
        hadFile_[name] = had;
        order_.push_back(name);
    }
    // Choosing the slot's own file needs no copy. Two missing files both have an empty canonical
    // path and would compare equal, hence the extra existence test.
    if (QFileInfo(qp(slot)).canonicalFilePath() == QFileInfo(qp(chosenFile)).canonicalFilePath() &&
        QFileInfo::exists(qp(slot)))
        return true;
    // The program folder comes without the image folder: the first picture makes it.
    if (!QDir().mkpath(qp(folder_))) {
        error = "Cannot make the folder " + folder_;
        return false;
    }
    return copyOver(chosenFile, slot, error);
}

bool SlotPictures::removeTempFolder(std::string &error)
{
    QDir temp(qp(TempFolder()));
    if (!temp.exists())
        return true;
    if (!temp.removeRecursively()) {
        error = "Cannot remove " + TempFolder();
        return false;
    }
    return true;
}

// Lists the replaced slots in the order of their first change, as absolute paths, and leaves out
// names that have no file now.
std::vector<std::string> SlotPictures::SentFiles() const
{
    std::vector<std::string> sent;
    for (const std::string &name : order_)
        if (QFileInfo::exists(qp(folder_ + name)))
            sent.push_back(QFile::encodeName(QFileInfo(qp(folder_ + name)).absoluteFilePath()).toStdString());
    return sent;
}

bool SlotPictures::Commit(std::string &error)
{
    // The notes are cleared only when the copies are gone, so a failed Commit can be called again.
    // After a successful one, the next Replace saves a new backup.
    if (!removeTempFolder(error))
        return false;
    hadFile_.clear();
    order_.clear();
    return true;
}

// Puts each changed slot back independently, so one failure does not stop the others. Slots that
// fail stay noted for another call.
bool SlotPictures::Restore(std::string &error)
{
    std::vector<std::string> left;
    for (const std::string &name : order_) {
        const std::string slot = folder_ + name, copy = TempFolder() + name;
        bool ok = true;
        if (hadFile_[name]) {
            // The copy is deleted only after it has been written back, so a failed write leaves it
            // available for a retry.
            ok = copyOver(copy, slot, error) && common::RemoveWorkFile(qp(copy));
            if (!ok && error.empty())
                error = "Cannot remove " + copy;
        } else if (QFileInfo::exists(qp(slot)) && !common::RemoveWorkFile(qp(slot))) {
            error = "Cannot remove " + slot;
            ok = false;
        }
        if (ok)
            hadFile_.erase(name);
        else
            left.push_back(name);
    }
    order_ = left;
    // The folder must stay while some slots still need their copies.
    if (!left.empty())
        return false;
    return removeTempFolder(error);
}

// ---- links and attributes --------------------------------------------------------------

void LinkList::Set(int index, const std::string &image)
{
    if (index < 0)
        return;
    if (size_t(index) >= Images.size())
        Images.resize(size_t(index) + 1, "0000");
    Images[size_t(index)] = image;
    if (changedSet.insert(index).second)
        Changed.push_back(index);
    Dirty = true;
}

std::string GButtonLinks::NoAttrReason(int image) const
{
    // Empty text means there is nothing to object to, which includes image 0, no image.
    if (image <= 0 || HasAttrRecord(image))
        return {};
    return "Image " + std::to_string(image) + " takes no colour or position: the model holds them for images 1 to "
           + std::to_string(AttrRecords) + ".";
}

std::string GButtonLinks::ImageColor(int image) const
{
    // Images count from 1 and the list from 0; an image beyond the list has colour "92".
    return image >= 1 && size_t(image) <= ImageColors.size() ? ImageColors[size_t(image - 1)] : "92";
}

std::string GButtonLinks::ImageAlign(int image) const
{
    return image >= 1 && size_t(image) <= ImageAligns.size() ? ImageAligns[size_t(image - 1)] : "00";
}

// Expects an image of at least 1, which callers settle through HasAttrRecord. Both lists are grown
// because one 5160 line carries colour and position together.
void GButtonLinks::markAttr(int image)
{
    if (ImageColors.size() < size_t(image))
        ImageColors.resize(size_t(image), "92");
    if (ImageAligns.size() < size_t(image))
        ImageAligns.resize(size_t(image), "00");
    if (attrSet_.insert(image - 1).second)
        AttrChanged.push_back(image - 1);
    AttrDirty = true;
}

void GButtonLinks::SetImageColor(int image, const std::string &hex)
{
    if (!HasAttrRecord(image))
        return;
    // Has to come before the assignment, as it makes sure the element exists.
    markAttr(image);
    ImageColors[size_t(image - 1)] = hex;
}

void GButtonLinks::TogglePosition(int image)
{
    if (!HasAttrRecord(image))
        return;
    markAttr(image);
    std::string &a = ImageAligns[size_t(image - 1)];
    // Only "00" turns into "01"; any other value goes back to "00".
    a = a == "00" ? "01" : "00";
}

void GButtonLinks::LinkPlu(int row, int image)
{
    if (row < 0 || size_t(row) >= Plu.Names.size())
        return;
    Plu.Set(row, ImageNoText(image));
    // Changes are noted by code and not by row, because TakePluRows can replace the rows while
    // links are still unsaved.
    if (size_t(row) < PluCodes.size() && pluChangedSet_.insert(PluCodes[size_t(row)]).second)
        PluChanged.push_back(PluCodes[size_t(row)]);
}

bool GButtonLinks::LinkFunc(int row, int image)
{
    // A row without a record cannot be linked, and false tells the caller so.
    if (row < 0 || size_t(row) >= Func.Names.size() || FuncRecordOfRow(row) < 0)
        return false;
    Func.Set(row, ImageNoText(image));
    return true;
}

int GButtonLinks::FuncRecordOfRow(int row) const
{
    if (row < 0)
        return -1;
    // Rows beyond the pairing table stand for the record of the same number; inside it, -1 marks a
    // row without a record.
    return size_t(row) < FuncRecords.size() ? FuncRecords[size_t(row)] : row;
}

// Matches the function rows with the job's records by function code, then takes each row's image
// from its record. The previous pairing and images are discarded.
void GButtonLinks::PairFuncRows(const std::vector<std::string> &recordImages)
{
    std::unordered_map<int, int> recordOfCode;   // first record holding a code
    for (size_t r = 0; r < FuncRecordCodes.size(); ++r)
        if (!FuncRecordCodes[r].empty())
            recordOfCode.try_emplace(ReadSw4(FuncRecordCodes[r]), int(r));
    FuncRecords.assign(Func.Names.size(), -1);
    Func.Images.assign(Func.Names.size(), "0000");
    for (size_t i = 0; i < Func.Names.size(); ++i) {
        const int code = i < FuncCodes.size() ? DecValue(FuncCodes[i], -1) : -1;
        const auto it = recordOfCode.find(code);
        int r = it != recordOfCode.end() ? it->second : -1;
        // An unmatched row keeps its own position only when it lies beyond the records' codes.
        // With 3 codes, unmatched row 4 gets record 4, while unmatched row 1 gets -1.
        if (r < 0 && i >= FuncRecordCodes.size())
            r = int(i);
        FuncRecords[i] = r;
        if (r >= 0 && size_t(r) < recordImages.size())
            Func.Images[i] = recordImages[size_t(r)];
    }
}

// Overlays the changed rows on a copy of the records' images; records no changed row refers to
// keep what was passed in.
std::vector<std::string> GButtonLinks::FuncRecordImages(std::vector<std::string> recordImages) const
{
    for (const int i : Func.Changed) {
        const int r = FuncRecordOfRow(i);
        if (r < 0 || size_t(i) >= Func.Images.size())
            continue;
        if (size_t(r) >= recordImages.size())
            recordImages.resize(size_t(r) + 1, "0000");
        recordImages[size_t(r)] = Func.Images[size_t(i)];
    }
    return recordImages;
}

namespace {
int firstIndexByName(std::unordered_map<std::string, int> &index, const std::vector<std::string> &names,
                     const std::string &name)
{
    // Built on first use and then reused, so it must be cleared when the names change, as
    // TakePluRows does for the PLUs. Walking backwards lets the first of equal names overwrite the
    // later ones.
    if (index.empty())
        for (size_t i = names.size(); i-- > 0;)
            index[names[i]] = int(i);
    auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
}
} // namespace

int GButtonLinks::FuncIndexByName(const std::string &name) const
{
    // An unknown name gives row 0 here, whereas PluIndexByName gives -1.
    return std::max(0, firstIndexByName(funcByName_, Func.Names, name));
}

int GButtonLinks::PluIndexByName(const std::string &name) const
{
    return firstIndexByName(pluByName_, Plu.Names, name);
}

// Builds the change text from the noted changes only: attributes first, then functions, look-ups,
// cooking and PLUs. Nothing is cleared, so it can be called again with the same result if nextLine
// starts over.
std::string GButtonLinks::ModText(const std::function<bool(std::string_view &line)> &nextLine,
                                 std::vector<std::string> *dropped) const
{
    std::string out;
    auto line = [&](int code, int recNo, const std::string &data) {
        out += std::to_string(code) + ":" + std::to_string(recNo) + "/" + data + "\r\n";
    };
    // Image 3 with colour "92" and position "01" gives "5160:3/O92", a tab, "B00", a tab and
    // "F01".
    if (AttrDirty)
        for (int i : AttrChanged)
            if (HasAttrRecord(i + 1))
                line(5160, i + 1, "O" + ImageColor(i + 1) + "\tB00\tF" + ImageAlign(i + 1));
    auto image = [](const LinkList &l, int i) {
        return size_t(i) < l.Images.size() ? DecValue(l.Images[size_t(i)], 0) : 0;
    };
    if (Func.Dirty)
        for (int i : Func.Changed) {
            // The row's record, its function written as read.
            const int r = FuncRecordOfRow(i);
            if (r < 0)
                continue;
            std::string c;
            if (size_t(r) < FuncRecordCodes.size())
                c = FuncRecordCodes[size_t(r)];
            // A record without a code of its own takes the code of the row.
            if (c.empty())
                c = Sw4(size_t(i) < FuncCodes.size() ? DecValue(FuncCodes[size_t(i)], 0) : 0);
            line(5161, r + 1, "C" + c + "\tE" + Sw4(image(Func, i)));
        }
    if (LookUp.Dirty)
        for (int i : LookUp.Changed)
            line(5162, i + 1, "C0000\tE" + Sw4(image(LookUp, i)));
    if (Cook.Dirty)
        for (int i : Cook.Changed)
            line(5163, i + 1, "C0000\tE" + Sw4(image(Cook, i)));
    // PLU lines are rewritten from the existing job lines, so without nextLine this part is
    // skipped and dropped stays as it was.
    if (Plu.Dirty && !PluChanged.empty() && nextLine) {
        // The first 9010 line of each changed code, by its position among the 9010 lines.
        std::unordered_map<std::string, std::pair<int, std::string>> found;
        for (const std::string &c : PluChanged)
            found.emplace(c, std::pair<int, std::string>{-1, {}});
        size_t pending = found.size();
        std::string_view l;
        int j = 0;
        // Stops reading as soon as every changed code has its line, so the job need not be read to
        // its end.
        while (pending > 0 && nextLine(l)) {
            if (l.substr(0, 5) != "9010:")
                continue;
            const size_t r = l.find('R');
            if (r != std::string_view::npos) {
                const size_t tab = l.find('\t', r);
                // The code runs from after the R to the next tab, or to the end of the line when
                // there is none.
                const std::string code(l.substr(r + 1, tab == std::string_view::npos ? l.npos : tab - r - 1));
                auto it = found.find(code);
                if (it != found.end() && it->second.first < 0) {
                    // The line is copied, so its text no longer depends on the view that the next
                    // call replaces.
                    it->second = {j, std::string(l)};
                    --pending;
                }
            }
            // Counts every 9010 line, including those that match no changed code, since the
            // position is a place among all of them.
            ++j;
        }
        // The image is the one set for the PLU's row (the row of its code,
        // which is also the line's place among the 9010 lines of the job).
        std::unordered_map<std::string, int> rowOf;
        for (size_t i = PluCodes.size(); i-- > 0;)
            if (found.count(PluCodes[i]))
                rowOf[PluCodes[i]] = int(i);
        for (const std::string &c : PluChanged) {
            const auto &[at, text] = found[c];
            if (at < 0) {
                // A code without a line writes nothing.
                if (dropped)
                    dropped->push_back(c);
                continue;
            }
            auto row = rowOf.find(c);
            // Only the image field goes through SetPluGField; the line's position stands in for
            // the row when the code has no row.
            out += SetPluGField(text, image(Plu, row == rowOf.end() ? at : row->second));
            out += "\r\n";
        }
    }
    return out;
}

// Swaps in a new set of PLU rows and carries the unsaved links over by code, since a PLU may have
// moved to another row. Returns the codes that no longer exist, whose links are lost.
std::vector<std::string> GButtonLinks::TakePluRows(PluRows rows)
{
    // Built before rows.Codes is moved away below.
    std::unordered_map<std::string, size_t> rowOf;
    for (size_t i = rows.Codes.size(); i-- > 0;)
        rowOf[rows.Codes[i]] = i;
    // The user's links by code, as the rows now hold them.
    std::vector<std::pair<std::string, std::string>> mine;
    std::unordered_map<std::string, size_t> oldRow;
    for (size_t i = PluCodes.size(); i-- > 0;)
        oldRow[PluCodes[i]] = i;
    // The links must be collected before the old codes and images are overwritten. A link set back
    // to "0000" is carried over as well.
    for (const std::string &code : PluChanged)
        if (const auto o = oldRow.find(code); o != oldRow.end() && o->second < Plu.Images.size())
            mine.emplace_back(code, Plu.Images[o->second]);
    PluCodes = std::move(rows.Codes);
    Plu.Names = std::move(rows.Names);
    Plu.Images = std::move(rows.Images);
    Plu.Images.resize(Plu.Names.size(), "0000");
    PluGroupNos = std::move(rows.Groups);
    PluCategoryNos = std::move(rows.Categories);
    PluKpNos = std::move(rows.Kps);
    // The cached name index refers to the old rows and would return wrong positions.
    pluByName_.clear();
    Plu.ClearChanges();
    PluChanged.clear();
    pluChangedSet_.clear();
    std::vector<std::string> gone;
    for (const auto &[code, image] : mine) {
        const auto r = rowOf.find(code);
        if (r == rowOf.end()) {
            gone.push_back(code);
            continue;
        }
        // Marks the link as changed again at its new row, so ModText still writes it.
        Plu.Set(int(r->second), image);
        if (pluChangedSet_.insert(code).second)
            PluChanged.push_back(code);
    }
    return gone;
}

// Drops only the notes of what changed; images, colours and positions keep their current values.
void GButtonLinks::ClearChanges()
{
    AttrChanged.clear();
    attrSet_.clear();
    AttrDirty = false;
    for (LinkList *l : {&Plu, &Func, &LookUp, &Cook})
        l->ClearChanges();
    PluChanged.clear();
    pluChangedSet_.clear();
}

// Tells whether the last line about this code in the file is its deletion. An empty code or an
// unreadable file gives false.
bool PluDeletionWaits(const QString &modFile, std::string_view code)
{
    std::string text;
    if (code.empty() || !common::ReadFileBytes(modFile, text))
        return false;
    // A last line without a line end may be only partly written, so it is cut off; text without
    // any line end becomes empty.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') {
        const size_t end = text.find_last_of("\r\n");
        text.resize(end == std::string::npos ? 0 : end + 1);
    }
    const std::string deletion = "9010:V" + std::string(code);
    // The tab ends the code, so a record for 123 is not taken for one of 12.
    const std::string record = "9010:R" + std::string(code) + "\t";
    bool waits = false;
    // Later lines override earlier ones: a deletion followed by a new record for the same code no
    // longer waits.
    for (std::string_view line : common::SplitLineViews(text)) {
        if (line == deletion)
            waits = true;
        else if (line.substr(0, record.size()) == record)
            waits = false;
    }
    return waits;
}

int FilterTarget(char kind, int index, int itemCount)
{
    if (kind == 'G')
        return index;
    // For kinds other than 'G' the last item stands for 0 and the others move up by one: of 5
    // items, index 4 gives 0 and index 0 gives 1.
    return index + 1 == itemCount ? 0 : index + 1;
}

} // namespace touch

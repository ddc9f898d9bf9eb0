// The graphic-button images without a window: where a picture sits in its
// grid cell, the image grid's shape, the checks a replacement picture must
// pass, the links and attributes the image editor changes with the lines a
// save appends, and the replaced pictures of the slots kept safe until the
// edits are saved or dropped. The image editor and the image picker share it.
#pragma once

#include <functional>
#include <map>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QString;

namespace touch {

// ---- cells -------------------------------------------------------------------------

struct PicturePos {
    int x = 0, y = 0;
    bool operator==(const PicturePos &) const = default;
};

// Where a picture of picW x picH goes in a cell (left, top, width, height)
// of a set whose slots are slotW x slotH: a full-size picture (or larger)
// at the 4-pixel inset corner; a smaller one centred when align is "01",
// else 4 pixels from the left edge, centred vertically.
PicturePos PlacePicture(int left, int top, int cellW, int cellH, int picW, int picH, int slotW, int slotH,
                        std::string_view align);

// Columns of the image grid: as many cells of imageW + 8 as the width holds
// (at least one); rows: enough for the cells of images 0 .. count.
int ImageGridColumns(int clientWidth, int imageWidth);
int ImageGridRows(int imageCount, int columns);

// An image number as the lists keep it: four decimal digits ("0000" no image).
std::string ImageNoText(int n);

// ---- replacement pictures ------------------------------------------------------------

enum class BmpCheck { Ok, NotBitmap, BadSize, NotColor256 };
// The header checks of a picture file's bytes: "BM", the width and height
// (bytes 18-25, signed little-endian) at most maxW x maxH, the bits per pixel
// (bytes 28-29) at most 8. A file too short for a field fails as no bitmap.
BmpCheck CheckBmpHeader(std::string_view bytes, int maxW, int maxH);
const char *BmpCheckMessage(BmpCheck check);

// The slots whose pictures were replaced since the last save. The first
// replacement of a slot keeps its former file in the temp folder ("temp/"
// of the image folder); later ones never overwrite that copy; a slot that
// had no file is remembered as such. Commit lists the replaced slots' files
// and empties the temp folder; Restore puts the former files back (and
// removes pictures of slots that had none). No picture is lost on a failed
// copy: a slot is replaced only after its former file is safe, and a copy is
// deleted only after it is back in place; otherwise the error is returned
// and the files stay where they are.
class SlotPictures {
public:
    explicit SlotPictures(std::string imageFolder = {}) : folder_(std::move(imageFolder)) {}
    void SetFolder(std::string imageFolder) { folder_ = std::move(imageFolder); }
    const std::string &Folder() const { return folder_; }
    std::string TempFolder() const { return folder_ + "temp/"; }

    // Copies the chosen file into slot file `name` (a name in the image folder).
    bool Replace(const std::string &name, const std::string &chosenFile, std::string &error);
    // The full paths of the replaced slots' files that exist, in first-replaced
    // order: what a save lists for sending.
    std::vector<std::string> SentFiles() const;
    // After a save: the former files are dropped and the temp folder removed.
    // False when it cannot be (the slots then stay tracked).
    bool Commit(std::string &error);
    bool Restore(std::string &error);
    bool Pending() const { return !order_.empty(); }
    const std::vector<std::string> &Names() const { return order_; }

private:
    std::string folder_;
    std::map<std::string, bool> hadFile_;   // slot file name -> a former file is in temp/
    std::vector<std::string> order_;
    bool removeTempFolder(std::string &error);
};

// ---- links and attributes --------------------------------------------------------------

// One link kind: row names, the image of each row and the rows changed.
struct LinkList {
    std::vector<std::string> Names, Images;
    std::vector<int> Changed;                // indexes in order of first change
    std::unordered_set<int> changedSet;
    bool Dirty = false;
    void Set(int index, const std::string &image);   // marks the index changed
    void ClearChanges() { Changed.clear(); changedSet.clear(); Dirty = false; }
};

// What the graphic-button image editor edits: the images' colours and
// positions (record 5160), the links of functions, look-up PLUs and cooking
// instructions (5161-5163) and of PLUs (the g field of their 9010 line).
class GButtonLinks {
public:
    std::vector<std::string> ImageColors, ImageAligns;   // image n at n - 1
    std::vector<int> AttrChanged;
    bool AttrDirty = false;
    LinkList Plu, Func, LookUp, Cook;
    std::vector<std::string> PluCodes;    // code of PLU row i
    std::vector<std::string> FuncCodes;   // function code of row i (decimal)
    // The C field of each 5161 record of the job as read (record n at n - 1),
    // and the record index of each function row (-1: none), by PairFuncRows.
    std::vector<std::string> FuncRecordCodes;
    std::vector<int> FuncRecords;
    std::vector<std::string> PluChanged;  // PLU codes in order of first change
    // First values of the L, G and K fields of every 9010 line, in file order
    // (empty for a line without the field).
    std::vector<std::string> PluGroupNos, PluCategoryNos, PluKpNos;

    // The images that have a 5160 record: the model's record count (the
    // images after it take no colour or position).
    int AttrRecords = std::numeric_limits<int>::max();
    bool HasAttrRecord(int image) const { return image >= 1 && image <= AttrRecords; }
    // Why an image takes no colour or position; empty when it takes them.
    std::string NoAttrReason(int image) const;

    // An image without a 5160 line reads as colour "92" and position "00".
    std::string ImageColor(int image) const;
    std::string ImageAlign(int image) const;
    // Both change nothing for an image without a record (HasAttrRecord).
    void SetImageColor(int image, const std::string &hex);
    // "01" after "00", "00" after anything else.
    void TogglePosition(int image);

    void LinkPlu(int row, int image);   // row index into Plu
    // False (nothing changes) for a row without a record.
    bool LinkFunc(int row, int image);
    void LinkLookUp(int row, int image) { LookUp.Set(row, ImageNoText(image)); }
    void LinkCook(int row, int image) { Cook.Set(row, ImageNoText(image)); }
    // Pairs each function row with its record: the record that holds the
    // row's function code; a function no record holds takes the record at
    // the row's own place when that lies past the records read, else none.
    // Func.Images becomes the images of the rows' records (recordImages:
    // the images by record, the main form's list).
    void PairFuncRows(const std::vector<std::string> &recordImages);
    // The images by record with the rows' images put in at their records.
    std::vector<std::string> FuncRecordImages(std::vector<std::string> recordImages) const;
    // The record index of a function row (its own place before PairFuncRows).
    int FuncRecordOfRow(int row) const;
    // The index of the first function row with that name; 0 when none.
    int FuncIndexByName(const std::string &name) const;
    int PluIndexByName(const std::string &name) const;

    bool Dirty() const { return AttrDirty || Plu.Dirty || Func.Dirty || LookUp.Dirty || Cook.Dirty; }
    // The lines a save appends, in the order 5160, 5161, 5162, 5163, 9010;
    // each ends with CR LF. The 9010 lines are those of the job (nextLine
    // gives them one by one, false at the end; only asked when PLUs changed).
    // dropped gets the changed PLU codes no line of nextLine holds (a PLU
    // deleted since the window read it): their links are not written.
    std::string ModText(const std::function<bool(std::string_view &line)> &nextLine,
                        std::vector<std::string> *dropped = nullptr) const;
    // The PLU rows as the job now holds them: their codes, names, images and
    // filter values, with the user's unsaved links laid over them by code.
    // Returns the codes of links whose PLU the job no longer holds (those
    // links are gone).
    struct PluRows {
        std::vector<std::string> Codes, Names, Images, Groups, Categories, Kps;
    };
    std::vector<std::string> TakePluRows(PluRows rows);
    // After a successful save: the changed-lists emptied, the flags cleared.
    void ClearChanges();

    // The filter values of a kind: 'L' groups, 'G' categories, 'K' kitchen printers.
    const std::vector<std::string> &FilterValues(char kind) const
    {
        return kind == 'L' ? PluGroupNos : kind == 'G' ? PluCategoryNos : PluKpNos;
    }

private:
    std::unordered_set<int> attrSet_;
    std::unordered_set<std::string> pluChangedSet_;
    mutable std::unordered_map<std::string, int> funcByName_, pluByName_;
    void markAttr(int image);
};

// Whether the edits that wait beside the job (its pending file modFile) end
// with the deletion of the PLU of code: the next save takes the PLU away,
// and with it any image linked to it. A last line without its line end is a
// write cut short: no edit.
bool PluDeletionWaits(const QString &modFile, std::string_view code);

// The filter target of a combo box entry: group and kitchen printer take
// index + 1 with the last entry ("No Linked to ...") as 0; categories their
// index.
int FilterTarget(char kind, int index, int itemCount);

} // namespace touch

// PLU record lines and grid cells, for both series: a line's fields read into
// the cells of a row, a row written back as a record line in the layout's
// order, the deletion and RAM option lines, and the caption text of a name.
#pragma once

#include "controls/gridstore.h"
#include "editors/plu/core/plufields.h"

#include <array>
#include <functional>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plu {

// A row's cells (index = grid column, size ColumnCount); column 0 the status.
using Row = std::vector<std::string>;

// Puts the data text of one record line (after "9010:" or "9001:") into row
// and sets its status "0". Unknown letters are skipped; a multi-value field
// fills at most its own cells (extra values are dropped).
void ReadPluData(const PluContext &ctx, std::string_view data, Row &row);

using NameBytes = std::vector<std::pair<char, std::string>>;

// Reads the record lines of one context, the rule of each field letter and
// the character table looked up once for all lines: the cells ReadPluData
// gives, written straight into a grid store's row, and the name fields
// LossyNames gives. The context must outlive the reader.
class PluRowReader {
public:
    explicit PluRowReader(const PluContext &ctx);
    // Row r of store, whose cells are empty, from the data of a record line
    // (after "9010:" or "9001:"); lossy gets the row's LossyNames.
    void Read(std::string_view data, controls::GridStore &store, int r, NameBytes &lossy);
    // Read into a row just made, before anything reads it (GridStore::FillRow).
    void ReadNewRow(std::string_view data, controls::GridStore &store, int r, NameBytes &lossy);
    void Read(std::string_view data, Row &row);
    // The cells of the fields of letters only (each as Read gives it) of a
    // record line's data, each handed to put(col, text); the others not read.
    void ReadLetters(std::string_view data, const std::array<bool, 256> &letters,
                     const std::function<void(int col, std::string_view text)> &put);
    // One field of a record line (its letter and value, up to a TAB) into the
    // cells of its entry in row r of store, which are emptied first; false,
    // nothing put, where the letter has no column. lossy (when given) gets
    // the field's LossyNames appended.
    bool ReadField(std::string_view field, controls::GridStore &store, int r, NameBytes *lossy = nullptr);
    // The same into a row's cells at hand (cells[c] column c; those past its
    // end not put): the texts stay until the next field is read.
    bool ReadField(std::string_view field, std::vector<std::string_view> &cells, NameBytes *lossy = nullptr);
    // Whether row r of store shows data as Read would leave it in a row of
    // empty cells (the status unchanged, every cell Read fills with its
    // text, the others empty), without putting anything; code gets the text
    // Read gives column codeCol (empty where none), lossy the row's
    // LossyNames.
    bool Shows(std::string_view data, const controls::GridStore &store, int r, int codeCol, std::string &code,
               NameBytes &lossy);

private:
    template <class Put> void readFields(std::string_view data, Put &&put, NameBytes *lossy);
    template <class Put> void readName(char letter, std::string_view bytes, Put &&put, NameBytes *lossy);
    template <class Put> bool readField(std::string_view field, Put &&put, NameBytes *lossy);

    const PluContext &ctx_;
    std::array<const orvik::PluParaEntry *, 256> entry_{};   // a letter's first entry with a column
    std::array<int, 256> cells_{};
    // The register codes that stand for one PC character and come back from
    // it, whatever stands beside them; plain_[b] is 0 for the others.
    std::array<char, 256> plain_{};
    // The PC bytes of a register kanji code (lead and trail byte) that
    // comes back from them whatever stands beside it; null for the others.
    // Each code is looked up as it is first met.
    const char *kanjiPair(std::uint8_t lead, std::uint8_t trail);
    struct KanjiPair {
        std::uint8_t state = 0;   // 0 not looked up, 1 comes back, 2 does not
        char pc[2] = {};
    };
    std::vector<KanjiPair> kanji_;
    std::string scratch_;
    std::vector<signed char> shown_;   // Shows: per column, 0 not filled, 1 as the row has it, -1 not
    std::vector<std::string_view> rowCells_;   // Shows: the row's cells
    controls::RowWriter writer_;       // a row's cells as read, written at once
    struct FieldCell {
        int col;
        std::uint32_t at, size;   // in fieldText_
    };
    std::vector<FieldCell> fieldCells_;   // ReadField: the cells of one field
    std::string fieldText_;
};

// The record line of a row ("9010:..." / "9001:..."), fields in the layout's
// order. For a large-register row whose status carries a stock change the S
// field holds the stock; newStatus is the row's status once written ("81"
// after "C1", "0" after "41", else unchanged); may be nullptr.
//
// readNames: the name fields (N, n, U) as the job held them, letter and record
// bytes; a name cell that still shows what its bytes show (trailing blanks
// aside) is written with those bytes, so that codes the character table does
// not map ("?" in the cell) are not turned into "?" when another field of the
// row is saved or the name comes back unchanged from a workbook.
std::string WritePluLine(const PluContext &ctx, const Row &row, std::string *newStatus = nullptr,
                         const NameBytes *readNames = nullptr);

// Names in register codes as PluContext::PcToEcr gives them, the code of
// each character that converts alone looked up once. The context must
// outlive the encoder.
class NameEncoder {
public:
    explicit NameEncoder(const PluContext &ctx);
    void Append(std::string_view text, std::string &out) const;

private:
    const PluContext &ctx_;
    // The register code of a PC character that converts alone, whatever
    // stands beside it; 0 for the others.
    std::array<char, 256> code_{};
};

// Writes the record lines of one context as WritePluLine does, the fields
// to write and the register code of each plain character looked up once for
// all rows. The context must outlive the writer.
class PluRowWriter {
public:
    explicit PluRowWriter(const PluContext &ctx);
    // The line of row r of store (its cells past the context's columns count
    // as empty) appended to line.
    void Write(const controls::GridStore &store, int r, std::string &line, std::string *newStatus = nullptr,
               const NameBytes *readNames = nullptr);
    void Write(const Row &row, std::string &line, std::string *newStatus = nullptr,
               const NameBytes *readNames = nullptr);
    // The field of letter as Write writes it of a row's cells (cells[c]
    // column c, the status at 0; those past its end empty): the letter and
    // its value appended to out; false, out as it was, where Write writes no
    // such field.
    bool WriteField(char letter, const std::vector<std::string_view> &cells, std::string &out,
                    const NameBytes *readNames = nullptr);
    // The character maps the rows were read with, when they are no longer the
    // context's (a map window changed them): readNames are then looked at
    // through these, so a name cell that still shows what its bytes showed
    // keeps them. nullptr (the default): the context's maps.
    void KeepNamesReadWith(const PluContext *readCtx) { readCtx_ = readCtx; }
    // A row's name fields in the register codes of readCtx where its text
    // gives them back (the bytes an unedited name was read with), with the
    // lossy names as read; for KeepNamesReadWith.
    static NameBytes NamesAsRead(const PluContext &readCtx, const controls::GridStore &store, int r,
                                 const NameBytes *lossy);

private:
    template <class Cell> void write(Cell &&cell, std::string &line, std::string *newStatus, const NameBytes *readNames);
    template <class Cell>
    bool writeEntry(const orvik::PluParaEntry &e, Cell &&cell, std::string &status, std::string &line,
                    const NameBytes *readNames);
    template <class Cell> bool writeLarge(const orvik::PluParaEntry &e, Cell &&cell, std::string &status, std::string &line);
    template <class Cell> bool writeClassic(const orvik::PluParaEntry &e, Cell &&cell, std::string &line);
    void price(std::string_view cell, int width, std::string &line);

    const PluContext &ctx_;
    const PluContext *readCtx_ = nullptr;
    std::string prefix_;                                 // "9010:" / "9001:"
    std::vector<const orvik::PluParaEntry *> fields_;    // the entries written, in layout order
    NameEncoder names_;
    std::vector<std::string_view> cells_;                // the cells of the row written
};

// Whether a field of a record line (its letter and value) is what
// PluRowWriter writes of the cells PluRowReader reads of it, told without
// reading it: a large register's price field whose every value is its
// entry's width of digits, as the writer makes them. False says nothing.
bool WrittenAsRead(const PluContext &ctx, std::string_view field);

// The name fields of a record line's data whose bytes the cell text would not
// give back (an unmapped code read as "?"); empty for most lines.
NameBytes LossyNames(const PluContext &ctx, std::string_view data);

std::string DeletionLine(const PluContext &ctx, std::string_view code);   // "9010:V" + code
std::string RamOptionLine(int optionIndex);                               // "9901:1/" + index

// The classic stock field text of a stock cell ("" when the cell is empty:
// no S field). Written with "." whatever the cell's separator.
std::string ClassicStockText(std::string_view cell, char separator, bool option1180);

// A name as a key caption of width W: the name's first W characters in
// register codes, blanks to W, trailing blanks as "`"; with kanji mode 99 the
// double-byte layout of CvtKoreanFormat.
std::string CaptionText(const PluContext &ctx, std::string_view name, int width, int kanjiMode);
// The same through an encoder of the context (many captions in a row).
std::string CaptionText(const NameEncoder &names, std::string_view name, int width, int kanjiMode);
// Lays a caption out so that no double-byte character straddles bytes 8 and 9.
std::string CvtKoreanFormat(std::string_view text);

} // namespace plu

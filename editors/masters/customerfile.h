// The customer file (record 6501) without a widget: the grid's columns from
// the layout and the column-order option, a record line into cells and back,
// the comparison form of customer numbers, and the inactive bits.
#pragma once

#include "app/core/paratable.h"
#include "app/core/recordcompose.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace editors::customer {

inline constexpr int kRecordCode = 6501;

// The layout, every entry its own item (five A entries are five address
// lines), each item's first grid column in Extra (-1: none). Grid column 0
// is the change mark; the columns from 1 follow order: R, N, G and S one
// column each, F its Count, and at the first A every A item in layout order.
struct Plan {
    std::vector<orvik::ParaField> Items;
    int ColumnCount = 1;  // with column 0
    int StatusCol = -1;
    // Per column from 1: the item and, for F, the value (1..Count; 0 else).
    std::vector<int> ItemOfColumn;
    std::vector<int> ValueOfColumn;
    int AddressNo(int item) const;  // 1.. for A items, 0 else
    int FirstItem(char letter) const;
    int Column(char letter, int value = 1) const;  // -1 without one
    std::vector<int> AddressColumns() const;
};
Plan MakePlan(const std::vector<orvik::ParaField>& layout, std::string_view order);

// The letters the customer editor shows.
bool KnownLetter(char letter);

// A line's data into cells (PC text) of columns 1..: R, N, G and A whole,
// consecutive A fields to successive A items, S and F split at "/". The text
// of every field read is kept in raw, per item: items without a column (and
// letters the editor does not know) are written back from it as read, and an
// R, N, A or G cell that still shows what was read writes the bytes read
// (codes outside the character map stay as they are).
void ReadLine(const Plan& plan, std::string_view data, std::vector<std::string>& cells, std::vector<std::string>& raw,
              std::vector<bool>& present);
// The raw and present of ReadLine alone, without the cells.
void ReadFields(const Plan& plan, std::string_view data, std::vector<std::string>& raw, std::vector<bool>& present);
// How a job's customer records hold their fields, as its records show it:
// per item, whether a name or address line is filled with blanks to its
// width; whether each flag value is followed by "/" ("F00/00/") or only
// those between values ("F00"). New records follow it.
struct RecordForm {
    std::vector<bool> Padded;  // per item; false where no record tells
    bool FlagSlash = true;
};
// The form of the records whose raw fields (as ReadLine keeps them) are
// given one after the other: each field takes the form of the first record
// that tells it (a name of the full width without a blank at its end does not).
class RecordFormReader {
public:
    explicit RecordFormReader(const Plan& plan);
    void Add(const std::vector<std::string>& raw, const std::vector<bool>& present);
    // Whether every field's form is known (no further record is needed).
    bool Done() const;
    const RecordForm& Form() const { return form_; }

private:
    const Plan& plan_;
    RecordForm form_;
    std::vector<bool> known_;
};
// The text of a new record's name or address cell in the job's form: filled
// with blanks to the item's width (in register codes) when the form pads it.
std::string InForm(const RecordForm& form, const Plan& plan, int item, std::string text);

// "6501:" and the fields in layout order, TAB-joined, values not padded;
// F values each followed by "/" in the form's way (a record read keeps its
// own way). A field whose cells still show what was read is written as read.
std::string WriteLine(const Plan& plan, const std::vector<std::string>& cells, const std::vector<std::string>& raw,
                      const std::vector<bool>& present, const RecordForm& form = {});

// A customer's fields its user changed, in register codes as the user's text
// made them: each an orvik::FieldEdit whose Index is the item, the field
// whole (Bytes the field with its letter) or, of the flags' list, one value
// the user changed (the first with the field's letter). A save and the job
// shown anew lay only these over the record as the job holds it.
using NotedFields = std::vector<orvik::FieldEdit>;

// Notes the user's change of item: was, the field's value (after its letter)
// as the window showed it before the change (nullopt: the record had none);
// now, as the cells make it (ItemField). The flags are noted value by value:
// another program's change of another flag byte stays. Any other field is
// noted whole.
void NoteField(NotedFields& noted, const Plan& plan, int item, std::optional<std::string_view> was,
               std::string_view now);

// The value of item's field (after its letter, in register codes) that the
// cells show: a name or address line without its blanks at the end, then in
// the job's form (InForm), whatever route filled the cell; flag values
// each after "/" as the record read (raw, present) ends them, or the form's way.
std::string ItemField(const Plan& plan, int item, const std::vector<std::string>& cells, const RecordForm& form,
                      const std::vector<std::string>& raw, const std::vector<bool>& present);

// The record data (after "6501:") of data, the record as the job holds it
// (empty: a customer the window made), with the noted fields laid over it:
// every other field keeps its bytes and its place, letters the layout does
// not know included, and of a list only the values noted change; a noted
// field the record lacks goes after the fields of the items before it in the
// layout (a value noted of a list the record lacks goes nowhere).
std::string ComposeFields(const Plan& plan, std::string_view data, const NotedFields& noted);

// A customer line's stamp: a hash of its key (the first field) and one of its
// record data (after "6501:"). Two blocks whose stamps match in order hold the
// same customers in the same order; a line whose key stamp matches and whose
// data stamp does not is that customer changed.
struct LineStamp {
    std::size_t key = 0, data = 0;
};
LineStamp StampOf(std::string_view data);
// The data stamp alone (StampOf(data).data).
std::size_t DataStamp(std::string_view data);

// A name or address line as its box shows it: the blanks that fill it to its
// width left out.
std::string Unpadded(std::string_view text);

// The comparison form of a customer number: in register codes, blanks,
// # $ % & ' * - . / : < > ? @ and code 127 dropped ("12-34" = "1234").
std::string NumberFiler(std::string_view number);
// The key customers are told apart by: the NumberFiler form, and a number of
// digits only by its value ("1", "0001" and "00000001" are one customer).
std::string NumberKey(std::string_view number);
// The NumberKey forms of a whole customer file, kept small: the keys given
// at once (Assign) in one sorted array, each a short text held in place;
// those inserted after it in a hash set beside it until the next Assign.
class NumberSet {
public:
    void Assign(std::vector<std::string> keys);
    void Insert(const std::string& key);
    bool Contains(const std::string& key) const;
    void Clear();

private:
    std::vector<std::string> sorted_;
    std::unordered_set<std::string> added_;
};
// A number of digits only by its value ("00000007" is "7"); any other as it is.
std::string NumberValue(std::string_view number);
// Two numbers of digits only of one value ("7" and "00000007").
bool SameNumberValue(std::string_view a, std::string_view b);
// A number or group of digits only in the register's full width: zeros in
// front up to width ("7" of width 8 is "00000007"); any other text, and an
// empty one, as it is.
std::string FullWidth(std::string_view text, int width);

// A customer number as every way into the window takes it (the add box, a
// sheet): the separators NumberFiler passes over dropped ("12-34" is 1234),
// full-width digits read as digits, zeros in front beyond the field's width
// dropped, then in full width (FullWidth). Empty with the fault when what is
// left is no number of digits, or more digits than the field holds: the
// send would refuse such a customer, or hold another one.
enum class NumberFault { None, NotDigits, TooLong };
std::string TakeNumber(std::string_view text, int width, NumberFault& fault);

// The status byte (two hexadecimal digits) has a bit of mask.
bool Inactive(std::string_view status, int mask);
// The status byte with mask's bits cleared when any is set, set otherwise.
std::string ToggleInactive(std::string_view status, int mask);

// An imported value in the form of its field (letter, width): A and N
// filled with blanks or cut to the width, R cut, G cut with non-digits made
// "0", R and G of digits then in full width (FullWidth), F two characters
// ("5" gives "05", longer ones their first two). The text is PC text;
// characters below 32 become "?".
std::string CheckCustomerFileData(std::string_view text, char letter, int width);
// The value a column no pair filled gets: "00" for the group and the flags.
std::string SetInitData(char letter);

}  // namespace editors::customer

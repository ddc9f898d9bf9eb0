/*
 * Converts customer records between their stored form, tab-separated fields that each open with a
 * letter, and the rows of cells a grid shows. MakePlan decides which layout item gets which
 * columns, and the other functions work by that plan, with raw and present running parallel to its
 * Items. ReadLine fills the cells but keeps the bytes read as well, so that WriteLine can give
 * back unchanged fields exactly. Single edits take another path: ItemField makes the new bytes,
 * NoteField records them as edits, and ComposeFields lays those over a record's line. The number
 * functions bring customer numbers to one comparable form, which NumberSet relies on for its
 * lookups.
 */
#include "editors/masters/customerfile.h"

#include "app/core/jobtables.h"
#include "app/core/masterrecord.h"
#include "common/codepage.h"
#include "common/keycode.h"
#include "common/services.h"

#include <algorithm>
#include <functional>

namespace editors::customer {

// The letters that can have grid columns. A field of another letter gets none from MakePlan, and
// ReadLine and WriteLine carry it through as raw bytes.
bool KnownLetter(char letter) { return std::string_view("RNAGSF").find(letter) != std::string_view::npos; }

int Plan::FirstItem(char letter) const
{
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Items[i].Letter == letter)
            return int(i);
    return -1;
}

// Counts the A items up to and including this one, so the result starts at 1: in a layout R, N, A,
// A item 3 gives 2. Zero means the item is out of range or no A item.
int Plan::AddressNo(int item) const
{
    if (item < 0 || std::size_t(item) >= Items.size() || Items[std::size_t(item)].Letter != 'A')
        return 0;
    int n = 0;
    for (int i = 0; i <= item; ++i)
        n += Items[std::size_t(i)].Letter == 'A' ? 1 : 0;
    return n;
}

// Value counts from 1, and anything lower is taken as 1: a flag field starting at column 5 has its
// third value in column 7. The upper end is not checked here, so the caller keeps value within the
// field's count.
int Plan::Column(char letter, int value) const
{
    const int i = FirstItem(letter);
    if (i < 0 || Items[std::size_t(i)].Extra < 0)
        return -1;
    return Items[std::size_t(i)].Extra + std::max(value, 1) - 1;
}

std::vector<int> Plan::AddressColumns() const
{
    std::vector<int> out;
    for (const orvik::ParaField& f : Items)
        if (f.Letter == 'A' && f.Extra >= 0)
            out.push_back(f.Extra);
    return out;
}

namespace {

// Fields written back byte for byte while their cell shows what was read.
bool KeptAsRead(char letter) { return letter == 'R' || letter == 'N' || letter == 'A' || letter == 'G'; }

// Empty text does not count as digits. NumberValue depends on that when it computes size() - 1.
bool allDigits(std::string_view t)
{
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Two groups of digits of one value ("1" and "01").
bool sameGroup(std::string_view a, std::string_view b)
{
    // Compares the text after its leading zeros, not a converted integer, so long numbers cannot
    // overflow. Text of zeros alone becomes empty, which makes "0" and "000" equal.
    auto value = [](std::string_view t) {
        const std::size_t first = t.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : t.substr(first);
    };
    return allDigits(a) && allDigits(b) && value(a) == value(b);
}

// A flag field takes one column per value, and at least one even when its count is zero.
int cellsOf(const orvik::ParaField& f) { return f.Letter == 'F' ? std::max(f.Count, 1) : 1; }

// The first count values of a flag field ("00/0A/" gives 00 and 0A), in
// PC text as the grid's cells hold them; missing ones empty.
std::vector<std::string> flagValues(std::string_view field, int count)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (int k = 0; k < count; ++k) {
        // A start one past the end means the last value has been taken. A start equal to the size
        // is still a value, the empty one behind a closing slash: "00/0A/" with a count of 4 gives
        // 00, 0A and two empty texts.
        if (start > field.size()) {
            out.emplace_back();
            continue;
        }
        const std::size_t slash = field.find('/', start);
        out.push_back(orvik::EcrToPcText(field.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start)));
        start = slash == std::string_view::npos ? field.size() + 1 : slash + 1;
    }
    return out;
}

// The item each field of a line goes to (-1: none): a letter's first item,
// and consecutive A fields to successive A items. Empty fields go nowhere
// and leave the run of A fields as it was.
std::vector<int> itemsOfFields(const Plan& plan, const std::vector<std::string>& fields)
{
    // With the layout R, N, A, A, a line of the fields R, N, A, A, A gives 0, 1, 2, 3, -1: the
    // third A finds no item left. An A field that follows a field of another letter starts again
    // at the first A item.
    std::vector<int> out(fields.size(), -1);
    int lastA = -1;  // the A item the previous field went to
    bool previousA = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].empty())
            continue;
        const char letter = fields[i][0];
        if (letter < 'A' || letter > 'Z') {
            previousA = false;
            continue;
        }
        int item = plan.FirstItem(letter);
        if (letter == 'A' && previousA) {
            item = -1;
            // While no A field has found an item, lastA is -1 and the sum wraps to 0, so the
            // search covers the whole layout.
            for (std::size_t k = std::size_t(lastA) + 1; k < plan.Items.size(); ++k)
                if (plan.Items[k].Letter == 'A') {
                    item = int(k);
                    break;
                }
        }
        previousA = letter == 'A';
        if (letter == 'A' && item >= 0)
            lastA = item;
        out[i] = item;
    }
    return out;
}

}  // namespace

// Columns are handed out in the sequence of order, starting at 1. Items R, N, A, A and F with two
// values under the order "RNAF" get columns 1, 2, 3, 4 and 5 to 6, and ColumnCount becomes 7.
// Items whose letter order leaves out keep Extra at -1 and are not shown.
Plan MakePlan(const std::vector<orvik::ParaField>& layout, std::string_view order)
{
    Plan plan;
    plan.Items = layout;
    // Extra holds an item's first column from here on. The reset makes -1 mean "not placed", which
    // the check for repeated letters below needs.
    for (orvik::ParaField& f : plan.Items)
        f.Extra = -1;
    int next = 1;
    // Both vectors are indexed by column, so they must grow together with next.
    auto place = [&](int item, int value) {
        plan.ItemOfColumn.push_back(item);
        plan.ValueOfColumn.push_back(value);
        ++next;
    };
    plan.ItemOfColumn.push_back(-1);  // column 0
    plan.ValueOfColumn.push_back(0);
    for (char letter : order) {
        if (!KnownLetter(letter))
            continue;
        const int first = plan.FirstItem(letter);
        // A letter named twice in order is placed only the first time.
        if (first < 0 || plan.Items[std::size_t(first)].Extra >= 0)
            continue;
        // One A in order places every A item side by side, in layout order.
        if (letter == 'A') {
            for (std::size_t i = 0; i < plan.Items.size(); ++i)
                if (plan.Items[i].Letter == 'A') {
                    plan.Items[i].Extra = next;
                    place(int(i), 0);
                }
            continue;
        }
        orvik::ParaField& f = plan.Items[std::size_t(first)];
        f.Extra = next;
        if (letter == 'S')
            plan.StatusCol = next;
        const int n = cellsOf(f);
        // Flag values are numbered from 1; a column that holds a whole field has value 0.
        for (int k = 0; k < n; ++k)
            place(first, letter == 'F' ? k + 1 : 0);
    }
    plan.ColumnCount = next;
    return plan;
}

// Gives the bytes of each item without its letter and without making cells. When two fields of a
// line go to the same item, the later one wins.
void ReadFields(const Plan& plan, std::string_view data, std::vector<std::string>& raw, std::vector<bool>& present)
{
    raw.assign(plan.Items.size(), std::string());
    present.assign(plan.Items.size(), false);
    const std::vector<std::string> fields = common::SplitTabText(data);
    const std::vector<int> items = itemsOfFields(plan, fields);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (items[i] < 0)
            continue;
        raw[std::size_t(items[i])] = fields[i].substr(1);
        present[std::size_t(items[i])] = true;
    }
}

void ReadLine(const Plan& plan, std::string_view data, std::vector<std::string>& cells, std::vector<std::string>& raw,
              std::vector<bool>& present)
{
    cells.assign(std::size_t(plan.ColumnCount), std::string());
    raw.assign(plan.Items.size(), std::string());
    present.assign(plan.Items.size(), false);
    const std::vector<std::string> fields = common::SplitTabText(data);
    const std::vector<int> items = itemsOfFields(plan, fields);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int item = items[i];
        if (item < 0)
            continue;
        const std::string& field = fields[i];
        const char letter = field[0];
        const std::string_view value = std::string_view(field).substr(1);
        const orvik::ParaField& f = plan.Items[std::size_t(item)];
        // A field without a column leaves no cell, but its bytes are kept so that WriteLine can
        // put them back.
        if (f.Extra < 0 || !KnownLetter(letter)) {
            raw[std::size_t(item)] = std::string(value);
            present[std::size_t(item)] = true;
            continue;
        }
        present[std::size_t(item)] = true;
        raw[std::size_t(item)] = std::string(value);
        if (letter == 'F' || letter == 'S') {
            std::vector<std::string_view> pieces;
            std::size_t start = 0;
            for (;;) {
                const std::size_t slash = value.find('/', start);
                pieces.push_back(value.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
                if (slash == std::string_view::npos)
                    break;
                start = slash + 1;
            }
            // A closing slash ends the last value and does not start another: "00/0A/" splits into
            // 00, 0A and an empty piece, which goes. A wholly empty value stays as its single
            // piece.
            if (pieces.size() > 1 && pieces.back().empty())
                pieces.pop_back();
            // Values beyond the field's columns get no cell; they remain in raw.
            const std::size_t n = std::min(pieces.size(), std::size_t(cellsOf(f)));
            for (std::size_t k = 0; k < n; ++k)
                cells[std::size_t(f.Extra) + k] = orvik::EcrToPcText(pieces[k]);
        } else {
            cells[std::size_t(f.Extra)] = orvik::EcrToPcText(value);
        }
    }
}

// Items marked known here are those Add has nothing to learn from: all but the N and A items and
// the first flag item. Without the marks Done could not become true.
RecordFormReader::RecordFormReader(const Plan& plan) : plan_(plan)
{
    form_.Padded.assign(plan.Items.size(), false);
    known_.assign(plan.Items.size(), false);
    bool flags = false;
    for (std::size_t i = 0; i < plan.Items.size(); ++i) {
        const char letter = plan.Items[i].Letter;
        // Only the fields the form tells something of are waited for.
        if (letter == 'F' && !flags)
            flags = true;
        else if (letter != 'N' && letter != 'A')
            known_[i] = true;
    }
}

// Learns the form from one record at a time; a settled item is not looked at again. For a name of
// width 10, "ABC" settles it as not padded, and "ABC" with seven blanks settles it as padded. A
// name that fills all ten places with no blank at the end tells nothing, so the item waits for
// another record.
void RecordFormReader::Add(const std::vector<std::string>& raw, const std::vector<bool>& present)
{
    for (std::size_t i = 0; i < plan_.Items.size() && i < raw.size() && i < present.size(); ++i) {
        if (known_[i] || !present[i])
            continue;
        const orvik::ParaField& f = plan_.Items[i];
        const std::string& value = raw[i];
        if (f.Letter == 'F') {
            form_.FlagSlash = !value.empty() && value.back() == '/';
            known_[i] = true;
        } else if (int(value.size()) < f.Width || value.size() > std::size_t(std::max(f.Width, 0))) {
            known_[i] = true;  // not padded
        } else if (!value.empty() && value.back() == ' ') {
            form_.Padded[i] = true;
            known_[i] = true;
        }
    }
}

// May still be false after the last record, for example when every name fills its width. Such an
// item keeps Padded at false.
bool RecordFormReader::Done() const
{
    return std::all_of(known_.begin(), known_.end(), [](bool k) { return k; });
}

std::string InForm(const RecordForm& form, const Plan& plan, int item, std::string text)
{
    if (item < 0 || std::size_t(item) >= form.Padded.size() || !form.Padded[std::size_t(item)])
        return text;
    const std::size_t width = std::size_t(std::max(plan.Items[std::size_t(item)].Width, 0));
    // The width is compared with the length in the register's text, since that is what the record
    // stores. A name of 7 bytes in a field of 10 gets three blanks; longer text is not cut.
    const std::size_t held = orvik::PcToEcrText(text).size();
    if (held < width)
        text.append(width - held, ' ');
    return text;
}

// Fields come out in layout order, whatever order the line had when it was read.
std::string WriteLine(const Plan& plan, const std::vector<std::string>& cells, const std::vector<std::string>& raw,
                      const std::vector<bool>& present, const RecordForm& form)
{
    std::string out = std::to_string(kRecordCode) + ":";
    bool first = true;
    auto cell = [&](int col) -> std::string {
        // A row shorter than the plan reads as empty cells.
        return col >= 0 && std::size_t(col) < cells.size() ? cells[std::size_t(col)] : std::string();
    };
    for (std::size_t i = 0; i < plan.Items.size(); ++i) {
        const orvik::ParaField& f = plan.Items[i];
        std::string field(1, f.Letter);
        if (f.Extra >= 0 && KnownLetter(f.Letter)) {
            if (f.Letter == 'F') {
                // The values as read while they show what was read; else each
                // after "/", the last one too where the record (or, for a new
                // one, the job's form) ends its values so.
                const bool read = i < present.size() && present[i];
                // Starting from whether the field was read keeps the loop from indexing was when
                // it is empty.
                bool same = read;
                const std::vector<std::string> was = read ? flagValues(raw[i], cellsOf(f)) : std::vector<std::string>();
                std::string values;
                for (int k = 0; k < cellsOf(f); ++k) {
                    values += (k > 0 ? "/" : "") + orvik::PcToEcrText(cell(f.Extra + k));
                    same = same && was[std::size_t(k)] == cell(f.Extra + k);
                }
                if (read ? !raw[i].empty() && raw[i].back() == '/' : form.FlagSlash)
                    values += '/';
                // Taking raw matters where the cells cannot show the difference: "00" read into a
                // field of two values shows 00 and an empty cell, and goes back as "00", not
                // "00/".
                field += same ? raw[i] : values;
            } else if (i < present.size() && present[i] && KeptAsRead(f.Letter) &&
                       (orvik::EcrToPcText(raw[i]) == cell(f.Extra) ||
                        (f.Letter == 'G' && sameGroup(orvik::EcrToPcText(raw[i]), cell(f.Extra))))) {
                field += raw[i];  // unchanged: the bytes read
            } else {
                // Reached also for a shown field the record did not have, which is then written
                // even when its cell is empty, as the letter alone.
                field += orvik::PcToEcrText(cell(f.Extra));
            }
        } else if (i < present.size() && present[i]) {
            field += raw[i];
        } else {
            // Neither shown nor read: the item leaves no field, which is why the tab below depends
            // on first and not on i.
            continue;
        }
        if (!first)
            out += '\t';
        out += field;
        first = false;
    }
    return out;
}

// Returns the bytes without the letter, which NoteField adds. Unlike WriteLine, it builds a shown
// field from its cells even when they are unchanged; raw then only tells whether flag values end
// in a slash.
std::string ItemField(const Plan& plan, int item, const std::vector<std::string>& cells, const RecordForm& form,
                      const std::vector<std::string>& raw, const std::vector<bool>& present)
{
    if (item < 0 || std::size_t(item) >= plan.Items.size())
        return {};
    const orvik::ParaField& f = plan.Items[std::size_t(item)];
    auto cell = [&](int col) -> std::string {
        return col >= 0 && std::size_t(col) < cells.size() ? cells[std::size_t(col)] : std::string();
    };
    if (f.Extra < 0)
        return std::size_t(item) < raw.size() ? raw[std::size_t(item)] : std::string();
    switch (f.Letter) {
    case 'F': {
        std::string values;
        for (int k = 0; k < cellsOf(f); ++k)
            values += (k > 0 ? "/" : "") + orvik::PcToEcrText(cell(f.Extra + k));
        const bool read = std::size_t(item) < present.size() && present[std::size_t(item)];
        if (read ? !raw[std::size_t(item)].empty() && raw[std::size_t(item)].back() == '/' : form.FlagSlash)
            values += '/';
        return values;
    }
    case 'N':
    case 'A':
        // Typed, imported or added: the job's one form of the field.
        return orvik::PcToEcrText(InForm(form, plan, item, Unpadded(cell(f.Extra))));
    default:
        return orvik::PcToEcrText(cell(f.Extra));
    }
}

// No former value means the record lacked the field, and the edit gets empty old bytes. A field
// that was there but empty gets its letter alone as old bytes, so the two cases stay apart.
void NoteField(NotedFields& noted, const Plan& plan, int item, std::optional<std::string_view> was,
               std::string_view now)
{
    if (item < 0 || std::size_t(item) >= plan.Items.size())
        return;
    const char letter = plan.Items[std::size_t(item)].Letter;
    const std::string field = letter + std::string(now);
    std::vector<orvik::FieldEdit> changed;
    // Flags with a known former value are compared value by value, so that ComposeFields can
    // change one of them and leave the record's others as they are.
    if (letter == 'F' && was)
        changed = orvik::FieldValuesChanged(letter, item, letter + std::string(*was), field);
    else
        changed.push_back({letter, item, field, was ? letter + std::string(*was) : std::string()});
    orvik::AddFieldEdits(noted, std::move(changed));
}

// Data comes without the record code. Fields that belong to no layout item stay where they are,
// and with empty data the line is built from the noted edits alone.
std::string ComposeFields(const Plan& plan, std::string_view data, const NotedFields& noted)
{
    std::vector<std::string> fields = data.empty() ? std::vector<std::string>() : common::SplitTabText(data);
    std::vector<int> itemOf = itemsOfFields(plan, fields);
    for (const orvik::FieldEdit& edit : noted) {
        const int item = edit.Index;
        if (item < 0 || std::size_t(item) >= plan.Items.size())
            continue;
        const auto at = std::find(itemOf.begin(), itemOf.end(), item);
        // A value of zero or more addresses a single entry of a list. If the record has no such
        // field, the edit is passed over.
        if (edit.Value >= 0) {
            // One value of the list, over the record's own.
            if (at != itemOf.end())
                if (std::optional<std::string> laid =
                        orvik::WithListValue(fields[std::size_t(at - itemOf.begin())], edit.Value, edit.Bytes))
                    fields[std::size_t(at - itemOf.begin())] = std::move(*laid);
            continue;
        }
        std::string field = edit.Bytes;
        if (at != itemOf.end()) {
            fields[std::size_t(at - itemOf.begin())] = std::move(field);
            continue;
        }
        // After the last field of an item before it in the layout.
        std::size_t place = 0;
        // With the items R, N, A, G and a line holding R, N, G, a new A field gets place 2,
        // between N and G. If no earlier item is on the line, it goes to the front.
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (itemOf[i] >= 0 && itemOf[i] < item)
                place = i + 1;
        fields.insert(fields.begin() + long(place), std::move(field));
        // itemOf must shift along with fields, or later edits would find the wrong field.
        itemOf.insert(itemOf.begin() + long(place), item);
    }
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += '\t';
        out += fields[i];
    }
    return out;
}

// The standard promises equal hashes for equal bytes only within one run of the program, so a
// stamp is not a value to store. Different data can share a stamp.
std::size_t DataStamp(std::string_view data) { return std::hash<std::string_view>{}(data); }

LineStamp StampOf(std::string_view data)
{
    // The first stamp covers the text up to the first tab, the second the whole line. Without a
    // tab both cover the same text.
    return {std::hash<std::string_view>{}(data.substr(0, data.find('\t'))), DataStamp(data)};
}

// Removes blanks at the end only; text of blanks alone becomes empty.
std::string Unpadded(std::string_view text)
{
    const std::size_t end = text.find_last_not_of(' ');
    return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::string NumberFiler(std::string_view number)
{
    // Separators are recognised in the register's text, hence the conversion there and back around
    // the removal.
    std::string ecr = orvik::PcToEcrText(number);
    std::erase_if(ecr, [](char c) { return common::KeyCodeSeparator(c); });
    return orvik::EcrToPcText(ecr);
}

// With width 4, "12" becomes "0012", "001234" becomes "1234", and "12345" is TooLong. Any fault
// returns an empty text. A width of 0 sets no limit and adds no zeros.
std::string TakeNumber(std::string_view text, int width, NumberFault& fault)
{
    fault = NumberFault::None;
    const std::optional<std::string> taken =
        common::KeyCodeTaken(common::KeyKind::Customer, common::DecodeText(text));
    if (!taken) {
        fault = NumberFault::NotDigits;
        return {};
    }
    // A view into taken, which must outlive it; FullWidth copies the digits before the function
    // returns.
    std::string_view number = *taken;
    // Zeros in front beyond the field name the same customer; any other
    // extra digit would make another one of it.
    while (width > 0 && int(number.size()) > width && number.front() == '0')
        number.remove_prefix(1);
    if (width > 0 && int(number.size()) > width) {
        fault = NumberFault::TooLong;
        return {};
    }
    return FullWidth(number, width);
}

std::string NumberKey(std::string_view number)
{
    // Separators must go first: with one inside, the text is not all digits and NumberValue would
    // leave its leading zeros.
    return NumberValue(NumberFiler(number));
}

// False for anything but digits, even for two identical texts or two empty ones.
bool SameNumberValue(std::string_view a, std::string_view b) { return sameGroup(a, b); }

// Replaces the whole set with one sorted vector, which Contains searches by halving. Sorting also
// has to come before unique, which removes only neighbouring duplicates.
void NumberSet::Assign(std::vector<std::string> keys)
{
    // Swapping with a temporary gives the memory back, which clear() need not do.
    std::unordered_set<std::string>().swap(added_);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    keys.shrink_to_fit();
    sorted_ = std::move(keys);
}

// Later keys go to added_, so the sorted vector is not shifted for each one. The check keeps a key
// from being held in both places.
void NumberSet::Insert(const std::string& key)
{
    if (!Contains(key))
        added_.insert(key);
}

// Keys are compared as plain text, so "01" and "1" are different here; callers pass keys in the
// form NumberKey makes.
bool NumberSet::Contains(const std::string& key) const
{
    return std::binary_search(sorted_.begin(), sorted_.end(), key) || added_.count(key) > 0;
}

void NumberSet::Clear()
{
    std::vector<std::string>().swap(sorted_);
    std::unordered_set<std::string>().swap(added_);
}

std::string NumberValue(std::string_view number)
{
    std::string v(number);
    if (allDigits(v)) {
        const std::size_t first = v.find_first_not_of('0');
        // Text of zeros alone keeps its last one: "007" becomes "7" and "000" becomes "0".
        v.erase(0, first == std::string::npos ? v.size() - 1 : first);
    }
    return v;
}

// Only adds zeros and never cuts: "12" at width 4 becomes "0012". Empty text and text with other
// characters come back unchanged, so a missing number does not turn into zeros.
std::string FullWidth(std::string_view text, int width)
{
    std::string t(text);
    if (allDigits(t) && int(t.size()) < width)
        t.insert(0, std::size_t(width) - t.size(), '0');
    return t;
}

// One set bit of the mask is enough.
bool Inactive(std::string_view status, int mask)
{
    return (orvik::FlagByteOf(status) & mask) != 0;
}

std::string ToggleInactive(std::string_view status, int mask)
{
    int v = orvik::FlagByteOf(status);
    // With several bits in the mask, any one of them set clears them all; otherwise all are set.
    // Bits outside the mask stay: mask 04 turns 05 into 01 and back.
    v = (v & mask) ? (v & ~mask) : (v | mask);
    return orvik::WithFlagByte(status, std::uint8_t(v & 0xFF));
}

// Brings text to the form its field's cell holds. A letter without a case of its own, such as a
// blank, gets only the replacement of control characters, and width then plays no part.
std::string CheckCustomerFileData(std::string_view text, char letter, int width)
{
    std::string t(text);
    for (char& c : t)
        if (static_cast<unsigned char>(c) < 32)
            c = '?';
    const std::size_t w = std::size_t(std::max(width, 0));
    switch (letter) {
    case 'A':
    case 'N':
        // Both pads and cuts, so the result has exactly the field's width.
        t.resize(w, ' ');
        break;
    case 'R':
        if (t.size() > w)
            t.resize(w);
        t = FullWidth(t, width);
        break;
    case 'G':
        // The front digits survive the cut, and what is no digit then becomes 0: at width 2, "123"
        // gives "12" and "A5" gives "05". Empty text stays empty, as FullWidth adds nothing to it.
        if (t.size() > w)
            t.resize(w);
        for (char& c : t)
            if (c < '0' || c > '9')
                c = '0';
        t = FullWidth(t, width);
        break;
    case 'F':
        // A flag value has two characters whatever width says: "A" gives "0A", empty text "00",
        // and "0A1" is cut to "0A". Whether they are hexadecimal digits is not checked here.
        if (t.size() < 2)
            t.insert(0, 2 - t.size(), '0');
        else
            t.resize(2);
        break;
    default:
        break;
    }
    return t;
}

// The starting text is "00" whatever the width of a group field; the other letters start empty.
std::string SetInitData(char letter) { return letter == 'G' || letter == 'F' ? "00" : std::string(); }

}  // namespace editors::customer

/*
 * Turns user actions into count changes, runs the memory sums on them and keeps the results for
 * display. The counts live only as the texts in fields_, so every sum parses them afresh, while
 * memory_ carries sizes, addresses and results from one step to the next. Settings come from the
 * ini section named after the chosen model and must be read before ResetAll, which builds the
 * starting state from them. Setting a text runs spinChange again, and busy_ stops that nested run
 * from starting another update.
 */
#include "sizmet/planner.h"

#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/services.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace sizmet {

namespace {

constexpr int kNumberBuffer = 4;  // "Number" and "MemoryNum"
constexpr int kValueBuffer = 51;  // names, board texts and model values
constexpr int kMostModelRows = 15;

const char* const kIniName = "sizmet.ini";

// Holds Busy for a scope and gives back what it was.
class BusyHold {
public:
    // Giving back the old value instead of false lets one hold sit inside another without ending
    // it early.
    explicit BusyHold(bool& busy) : busy_(busy), was_(busy) { busy_ = true; }
    ~BusyHold() { busy_ = was_; }
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

private:
    bool& busy_;
    bool was_;
};

// ResetAll assigns these whole, which also enables the Volmar button again after TPlanButtonClick
// has disabled it.
ReserveButton volmarOff() { return {"Volmar Not Used", true, false, true}; }
ReserveButton tcpOff() { return {"TCP Function Not Used", true, false, true}; }

QString bytesText(const std::string& bytes) { return common::DecodeText(bytes); }

}  // namespace

// The value is built with its sign from the first digit on, so the lowest 64-bit number can be
// read too: "-12" goes 0, -1, -12. Empty text, a lone sign and "12x" all give 0.
std::int64_t CountOfText(const std::string& text)
{
    std::size_t pos = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        pos = 1;
    }
    if (pos == text.size())
        return 0;
    std::int64_t value = 0;
    bool beyond = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9')
            return 0;
        const int digit = c - '0';
        // After an overflow the value is no longer used, but the loop goes on, because a later
        // character that is no digit must still turn the result into 0.
        if (!beyond && (__builtin_mul_overflow(value, 10, &value)
                        || __builtin_add_overflow(value, negative ? -digit : digit, &value)))
            beyond = true;
    }
    if (beyond)
        return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return value;
}

Planner::Planner(QString iniPath) : iniPath_(std::move(iniPath)), volmar_(volmarOff()), tcp_(tcpOff())
{
    // The fields as the window's layout starts them, before the first sums.
    for (int k = 0; k < kItemCount; ++k) {
        fields_[k].text = std::to_string(kItems[k].lowest);
        fields_[k].minimum = kItems[k].lowest;
        fields_[k].maximum = kItems[k].layoutMax;
        // spinChange compares against itemMax, so it needs a usable limit even before CalcMaximums
        // has run.
        memory_.itemMax[k] = kItems[k].layoutMax;
    }
}

// ---- The ini file -----------------------------------------------------------------------

void Planner::configError(const QString& text)
{
    if (onConfigError)
        onConfigError(text);
}

bool Planner::loadIni(common::IniDocument& doc, QString& path)
{
    path = iniPath_;
    // When the search finds nothing, path still gets the expected location, so the error message
    // can name a file.
    if (path.isEmpty() && !common::FindPathNoCase(common::ProgramFolder(), QString::fromLatin1(kIniName), path))
        path = common::ProgramFilePath(QString::fromLatin1(kIniName));
    if (!QFileInfo(path).isFile() || !doc.load(path)) {
        configError(QStringLiteral("The planner file %1 is missing or cannot be read.").arg(path));
        return false;
    }
    return true;
}

// Leaves value untouched on failure. The number is parsed from the text limited by size, while the
// message quotes the entry as doc.value gives it.
bool Planner::readNumber(const common::IniDocument& doc, const QString& path, const std::string& section,
                         const char* key, int size, std::int64_t& value)
{
    const std::optional<std::string> held = doc.value(section, key);
    const std::string text = doc.readString(section, key, {}, size);
    const QString where = QStringLiteral("%1: section [%2], key %3").arg(path, bytesText(section), QString::fromLatin1(key));
    if (!held || text.empty()) {
        configError(where + QStringLiteral(" is missing or empty; it must hold a whole number."));
        return false;
    }
    const std::optional<int> number = common::DecimalValue(text);
    if (!number) {
        configError(where + QStringLiteral(" holds \"%1\", which is not a whole number.").arg(bytesText(*held)));
        return false;
    }
    value = *number;
    return true;
}

bool Planner::ReadModelList()
{
    common::IniDocument doc;
    QString path;
    if (!loadIni(doc, path))
        return false;
    std::int64_t number = 0;
    if (!readNumber(doc, path, "Model", "Number", kNumberBuffer, number))
        return false;
    // Cleared only after the number was read, so a failed read keeps the old list. A number of 0
    // or less gives an empty list.
    models_.clear();
    for (std::int64_t n = 1; n <= number; ++n)
        models_.push_back(doc.readString("Model", "Model" + std::to_string(n), {}, kValueBuffer));
    // Same as the smaller of the list size and 15: 14 models give 14, 20 give 15.
    dropDownCount_ = models_.size() > 14 ? kMostModelRows : int(models_.size());
    return true;
}

// modelIndex_ starts at -1 and chooseModel does not check its index, so the range is tested here
// before the list is used.
std::string Planner::modelSection() const
{
    return modelIndex_ >= 0 && modelIndex_ < int(models_.size()) ? models_[modelIndex_] : std::string();
}

bool Planner::ReadModelSettings()
{
    common::IniDocument doc;
    QString path;
    if (!loadIni(doc, path))
        return false;
    const std::string section = modelSection();
    // Each value is kept as it is read: an error leaves those read so far.
    for (int k = 0; k < kItemCount; ++k) {
        if (!readNumber(doc, path, section, kItems[k].sizeKey, kValueBuffer, memory_.itemSize[k]))
            return false;
    }
    for (int k = 0; k < kItemCount; ++k) {
        if (!readNumber(doc, path, section, kItems[k].maxKey, kValueBuffer, memory_.itemDefaultMax[k]))
            return false;
    }
    // The chain stops at the first key that fails, so one call reports at most one error.
    return readNumber(doc, path, section, "ADDITION_SIZE", kValueBuffer, memory_.additionSize)
           && readNumber(doc, path, section, "DEFAULTSTANDARD_SIZE", kValueBuffer, memory_.standardEnd)
           && readNumber(doc, path, section, "StartAddress", kValueBuffer, memory_.startAddress)
           && readNumber(doc, path, section, "EndAddress", kValueBuffer, memory_.endAddress)
           && readNumber(doc, path, section, "GAP_TYPE", kValueBuffer, memory_.gapType);
}

bool Planner::ReadBoardList()
{
    common::IniDocument doc;
    QString path;
    if (!loadIni(doc, path))
        return false;
    const std::string section = modelSection();
    // Unlike the model list, this one is emptied before the number is read, so a failure leaves no
    // boards of the former model behind.
    boards_.clear();
    std::int64_t number = 0;
    if (!readNumber(doc, path, section, "MemoryNum", kNumberBuffer, number))
        return false;
    for (std::int64_t n = 1; n <= number; ++n)
        boards_.push_back(doc.readString(section, "Memory" + std::to_string(n), {}, kValueBuffer));
    return true;
}

// ---- Steps ----------------------------------------------------------------------------------

Counts Planner::counts() const
{
    Counts c {};
    for (int k = 0; k < kItemCount; ++k)
        c[k] = count(k);
    return c;
}

void Planner::notAccepted()
{
    if (onNotAccepted)
        onNotAccepted();
}

void Planner::setText(int k, const std::string& text)
{
    // As the edit's change event: only a text that differs is a change.
    if (fields_[k].text == text)
        return;
    fields_[k].text = text;
    spinChange(k);
}

void Planner::CalcLayout() { sizmet::CalcLayout(memory_, counts()); }

void Planner::CalcMaximums()
{
    sizmet::CalcMaximums(memory_, counts());
    for (int k = 0; k < kItemCount; ++k) {
        const std::int64_t most = memory_.itemMax[k];
        fields_[k].maximum = most;
        // The label's first number is how many more records could be added: a maximum of 500 with
        // a count of 120 shows "380 / 500".
        fields_[k].label = std::to_string(SatSub(most, count(k))) + " / " + std::to_string(most);
    }
}

void Planner::ShowTotal()
{
    total_ = TotalText(memory_);
    // A full memory fills the gauge whatever its maximum is.
    gaugePosition_ = MemoryFull(memory_) ? gaugeMaximum_ : SatAdd(memory_.usedBytes, memory_.reserve());
}

// The order matters: CalcLayout sets the gap and the end address, CalcMaximums uses both and
// renews usedBytes, and ShowTotal reads the result.
void Planner::runSums()
{
    CalcLayout();
    CalcMaximums();
    ShowTotal();
}

void Planner::CheckItemValue(int k)
{
    // The new count is weighed with the gap of the last layout, since CalcLayout runs only after
    // this check.
    memory_.usedBytes = SatAdd(RecordBytes(memory_, counts()), memory_.gapBytes);
    if (count(k) < kItems[k].lowest)
        setCount(k, kItems[k].lowest);
    if (count(k) > memory_.itemDefaultMax[k] || memory_.room() < memory_.usedBytes) {
        notAccepted();
        // itemMax still holds the limit from the last sums, so a refused count drops to the
        // largest value that was on offer.
        setCount(k, memory_.itemMax[k]);
    }
}

void Planner::updateItem(int k)
{
    // An empty text is left alone so that a field can be cleared while typing; spinExit fills it
    // in later.
    if (busy_ || fields_[k].text.empty())
        return;
    BusyHold hold(busy_);
    CheckItemValue(k);
    runSums();
}

// Runs for typed texts and for those set by the planner itself, so the limit test holds even while
// busy_ is set.
void Planner::spinChange(int k)
{
    if (count(k) > memory_.itemMax[k]) {
        notAccepted();
        // This runs spinChange once more with a count equal to itemMax, which passes the test.
        // That nested run does the update, so this one returns.
        setCount(k, memory_.itemMax[k]);
        return;
    }
    updateItem(k);
    // Once a count was taken, the spin buttons stop at 1 until the next reset.
    if (kItems[k].lowest == 0)
        fields_[k].minimum = 1;
}

void Planner::spinExit(int k)
{
    // Setting the text already runs the change handler; the updateItem below also covers a field
    // left with its text unchanged.
    if (fields_[k].text.empty())
        setCount(k, kItems[k].lowest);
    updateItem(k);
}

void Planner::editText(int k, const std::string& text)
{
    // A maxLength of 0 means no limit. With a limit of 3, "1234" is cut to "123" before it is
    // compared with the old text.
    const int most = kItems[k].maxLength;
    setText(k, most > 0 && int(text.size()) > most ? text.substr(0, std::size_t(most)) : text);
}

// Needs the sizes and addresses from ReadModelSettings. It drops both reserves and the board, then
// sets every count to its lowest value.
void Planner::ResetAll()
{
    memory_.volmarUsed = memory_.tcpUsed = false;
    volmar_ = volmarOff();
    tcp_ = tcpOff();
    memory_.smallestSize = *std::min_element(memory_.itemSize.begin(), memory_.itemSize.end());
    memory_.baseEnd = memory_.standardEnd;
    memory_.boardIndex = 0;
    // Must come before runSums, because CalcLayout replaces the end address read from the ini file
    // with one derived from the standard end.
    gaugeMaximum_ = SatSub(memory_.endAddress, memory_.startAddress);
    {
        // The start values are set as one change, not as thirteen updates.
        BusyHold hold(busy_);
        for (int k = 0; k < kItemCount; ++k)
            setCount(k, kItems[k].lowest);
    }
    // Done after the counts are set, since spinChange raises the minimum of an item whose lowest
    // count is 0 to 1.
    for (int k = 0; k < kItemCount; ++k)
        fields_[k].minimum = kItems[k].lowest;
    runSums();
}

// A failed read returns before ResetAll, so no sums are run and the fields keep their layout
// values.
void Planner::FormCreate()
{
    memory_.volmarUsed = memory_.tcpUsed = false;
    if (!ReadModelList())
        return;
    modelIndex_ = 0;
    memory_.boardIndex = 0;
    if (!ReadModelSettings() || !ReadBoardList())
        return;
    ResetAll();
    busy_ = false;
}

void Planner::chooseModel(int index)
{
    modelIndex_ = index;
    ComboModelChange();
}

void Planner::ComboModelChange()
{
    if (!ReadModelSettings())
        return;
    // Resetting before the boards are read means that a bad board entry still leaves the new
    // model's counts and sums in place.
    ResetAll();
    if (!ReadBoardList())
        return;
    memory_.boardIndex = 0;
}

// The index also serves as a multiplier in BoardEnd: 0 is standard memory alone, and each step
// adds additionSize bytes.
void Planner::chooseBoard(int index)
{
    memory_.boardIndex = index;
    CombboardsChange();
}

// Also run by both reserve buttons, because a changed reserve moves the end address just as a
// board does.
void Planner::CombboardsChange()
{
    memory_.endAddress = BoardEnd(memory_);
    // BoardEnd has taken the reserve off; adding it back makes the gauge span the whole memory,
    // matching ShowTotal, which counts the reserve as used.
    gaugeMaximum_ = SatSub(SatAdd(memory_.endAddress, memory_.reserve()), memory_.startAddress);
    {
        // Counts too large for the smaller memory are cut down, item by item in
        // table order; clerks keep theirs.
        BusyHold hold(busy_);
        for (int k = 0; k < kItemCount && memory_.room() < memory_.usedBytes; ++k) {
            const std::int64_t value = k == Clerks ? count(k) : ModifyValue(memory_, counts(), k);
            // The limit is set before the text, or spinChange could refuse the value and report
            // it. CalcLayout then renews usedBytes, so the loop stops at the first item that makes
            // the rest fit.
            memory_.itemMax[k] = value;
            setCount(k, value);
            CalcLayout();
        }
    }
    CalcMaximums();
    ShowTotal();
}

void Planner::volmarbuttonClick()
{
    if (!volmar_.enabled)
        return;
    // Giving the reserve back needs no check, while taking it does. VolmarFits is asked before the
    // flag is set, as reserve() would count it from then on.
    if (memory_.volmarUsed) {
        memory_.volmarUsed = false;
        volmar_.caption = "Volmar Not Used";
        volmar_.labelVisible = false;
    } else if (VolmarFits(memory_)) {
        memory_.volmarUsed = true;
        volmar_.caption = "Volmar Used";
        volmar_.labelEnabled = volmar_.labelVisible = true;
    } else {
        notAccepted();
    }
    CombboardsChange();
}

// volmarUsed is left as it is while TCP is on. reserve() then counts TCP alone, and switching TCP
// off brings the Volmar reserve back if it was in use.
void Planner::TPlanButtonClick()
{
    if (memory_.tcpUsed) {
        memory_.tcpUsed = false;
        tcp_.caption = "TCP Function Not Used";
        tcp_.labelVisible = false;
        volmar_.enabled = volmar_.labelEnabled = true;
    } else if (TcpFits(memory_)) {
        memory_.tcpUsed = true;
        tcp_.caption = "TCP Function Used";
        tcp_.labelVisible = true;
        volmar_.enabled = volmar_.labelEnabled = false;
    } else {
        notAccepted();
    }
    CombboardsChange();
}

void Planner::ResetbuttonClick()
{
    // Reads the ini file again, so edited sizes take effect; the model and board lists stay, and
    // ResetAll returns to board 0.
    if (!ReadModelSettings())
        return;
    ResetAll();
}

}  // namespace sizmet

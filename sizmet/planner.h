// The memory planner's window state and handlers, without a widget. The
// window (and plannertool) forward each user action to one of the handlers
// and then show what the planner holds: each field's text, range and label,
// the two lists, the reserve buttons, the total line and the gauge.
//
// As in the window, every text a step sets runs that field's change handler;
// Busy keeps those nested runs from starting a second update.
#pragma once

#include "sizmet/plannersums.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace common {
class IniDocument;
}

namespace sizmet {

// One count field as the window shows it.
struct CountField {
    std::string text;
    std::int64_t minimum = 0;  // smallest value of the spin buttons
    std::int64_t maximum = 0;  // largest value of the spin buttons (ItemMax)
    std::string label;         // "<free> / <largest>"
};

// A reserve button and its label.
struct ReserveButton {
    std::string caption;
    bool enabled = true;
    bool labelVisible = false;
    bool labelEnabled = true;
};

// The planner's one message.
inline constexpr const char* kNotAccepted = "Not Accepted.";

// The count a field's text stands for: its decimal value; a text that is no
// integer counts as 0, digits beyond the 64-bit range as its largest value.
std::int64_t CountOfText(const std::string& text);

class Planner {
public:
    // iniPath: the planner ini file; empty finds "sizmet.ini" (any letter
    // case) in the program folder at every read.
    explicit Planner(QString iniPath = {});

    // Called at the moment the window shows "Not Accepted." (kNotAccepted).
    std::function<void()> onNotAccepted;
    // Called with the text of a configuration error in the ini file.
    std::function<void(const QString&)> onConfigError;

    // ---- Handlers ------------------------------------------------------------
    void FormCreate();
    // Change handler of field k: its text has just changed.
    void spinChange(int k);
    // Exit handler of field k: the field is left.
    void spinExit(int k);
    // The user replaces the whole text of field k in one change (cut to what
    // the field takes); the change handler runs when the text differs.
    void editText(int k, const std::string& text);
    // The user picks entry index of the model or board list.
    void chooseModel(int index);
    void chooseBoard(int index);
    void ComboModelChange();
    void CombboardsChange();
    void volmarbuttonClick();  // ignored while the button is disabled
    void TPlanButtonClick();
    void ResetbuttonClick();

    // The fields' own handler names, as the window binds them.
    void spinClerksChange() { spinChange(Clerks); }
    void spinPLUsChange() { spinChange(PLUs); }
    void spinHeadersChange() { spinChange(Headers); }
    void spinLinesChange() { spinChange(Lines); }
    void spinEjfChange() { spinChange(EJF); }
    void spinLookChange() { spinChange(Look); }
    void spinAttendanceChange() { spinChange(Attendance); }
    void spinCustomerBillChange() { spinChange(CustomerBill); }
    void spinCustomerFileChange() { spinChange(CustomerFile); }
    void spinCondimentChange() { spinChange(Condiment); }
    void spinMixAndMatchChange() { spinChange(MixAndMatch); }
    void spinTPlanLocChange() { spinChange(TPlanLoc); }
    void spinTPlanTableChange() { spinChange(TPlanTable); }
    void spinClerksExit() { spinExit(Clerks); }
    void spinPLUsExit() { spinExit(PLUs); }
    void spinHeadersExit() { spinExit(Headers); }
    void spinLinesExit() { spinExit(Lines); }
    void spinEJFExit() { spinExit(EJF); }
    void spinLookExit() { spinExit(Look); }
    void spinAttendanceExit() { spinExit(Attendance); }
    void spinCustomerBillExit() { spinExit(CustomerBill); }
    void spinCustomerFileExit() { spinExit(CustomerFile); }
    void spinCondimentExit() { spinExit(Condiment); }
    void spinMixAndMatchExit() { spinExit(MixAndMatch); }
    void spinTPlanLocExit() { spinExit(TPlanLoc); }
    void spinTPlanTableExit() { spinExit(TPlanTable); }

    // ---- What the window shows ------------------------------------------------
    const CountField& field(int k) const { return fields_[k]; }
    const std::vector<std::string>& modelList() const { return models_; }
    int modelIndex() const { return modelIndex_; }
    int dropDownCount() const { return dropDownCount_; }
    const std::vector<std::string>& boardList() const { return boards_; }
    int boardIndex() const { return memory_.boardIndex; }
    const ReserveButton& volmarButton() const { return volmar_; }
    const ReserveButton& tcpButton() const { return tcp_; }
    const std::string& totalText() const { return total_; }
    GaugeValues gauge() const { return GaugeFor(gaugePosition_, gaugeMaximum_); }

    const MemoryState& memory() const { return memory_; }
    bool busy() const { return busy_; }

private:
    // Reading the ini file; false after a configuration error (reported).
    bool ReadModelList();
    bool ReadModelSettings();
    bool ReadBoardList();
    bool loadIni(common::IniDocument& doc, QString& path);
    bool readNumber(const common::IniDocument& doc, const QString& path, const std::string& section,
                    const char* key, int size, std::int64_t& value);
    void configError(const QString& text);

    void ResetAll();
    void CheckItemValue(int k);
    void updateItem(int k);  // the item's update step
    void runSums();          // CalcLayout, CalcMaximums, ShowTotal
    void CalcLayout();
    void CalcMaximums();
    void ShowTotal();
    void setText(int k, const std::string& text);  // runs the change handler
    void setCount(int k, std::int64_t value) { setText(k, std::to_string(value)); }
    void notAccepted();
    Counts counts() const;
    std::int64_t count(int k) const { return CountOfText(fields_[k].text); }
    std::string modelSection() const;

    QString iniPath_;
    MemoryState memory_;
    std::array<CountField, kItemCount> fields_;
    std::vector<std::string> models_;
    std::vector<std::string> boards_;
    int modelIndex_ = -1;
    int dropDownCount_ = 0;
    ReserveButton volmar_;
    ReserveButton tcp_;
    std::string total_;
    std::int64_t gaugePosition_ = 0;
    std::int64_t gaugeMaximum_ = 0;
    bool busy_ = false;
};

}  // namespace sizmet

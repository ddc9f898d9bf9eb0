// plannertool: drives the memory planner's handlers from the command line (a
// test aid). It starts as the sizmet window starts, applies each action as
// the window handles that user action, and prints what the window would show.
//   plannertool INI [ACTION ...]
//     model=N | board=N      the user picks entry N (0-based) of that list
//     NAME=TEXT              the user replaces the text of count field NAME, then leaves it
//     volmar | tcp | reset   a click on volmarbutton, TPlanButton or Resetbutton
// Output: "message<TAB>Not Accepted." at each message, then the final state.
// Exit status: 0 done, 2 bad arguments, 3 a configuration error in INI.

#include "common/filelayer.h"
#include "common/services.h"
#include "sizmet/planner.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kOk = 0;
constexpr int kBadArguments = 2;
constexpr int kConfigError = 3;

void writeLine(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

int usage()
{
    std::cerr << "usage: plannertool INI [model=N | board=N | NAME=TEXT | volmar | tcp | reset ...]\n";
    return kBadArguments;
}

int fieldIndex(const std::string& name)
{
    for (int k = 0; k < sizmet::kItemCount; ++k) {
        if (name == sizmet::kItems[k].control)
            return k;
    }
    return -1;
}

// One action on the command line, checked before anything runs.
struct Action {
    enum Kind { Model, Board, Field, Volmar, Tcp, Reset } kind = Reset;
    int index = 0;     // list entry or field
    std::string text;  // the field's new text
};

bool parseAction(const std::string& arg, Action& action)
{
    if (arg == "volmar" || arg == "tcp" || arg == "reset") {
        action.kind = arg == "volmar" ? Action::Volmar : arg == "tcp" ? Action::Tcp : Action::Reset;
        return true;
    }
    const auto eq = arg.find('=');
    if (eq == std::string::npos)
        return false;
    const std::string name = arg.substr(0, eq);
    const std::string value = arg.substr(eq + 1);
    if (name == "model" || name == "board") {
        const std::optional<int> n = common::DecimalValue(value, false);
        if (!n || *n < 0)
            return false;
        action.kind = name == "model" ? Action::Model : Action::Board;
        action.index = *n;
        return true;
    }
    action.kind = Action::Field;
    action.index = fieldIndex(name);
    action.text = value;
    return action.index >= 0;
}

// The user's action as the window handles it; false for an index outside its list.
bool apply(sizmet::Planner& planner, const Action& action)
{
    switch (action.kind) {
    case Action::Model:
        if (action.index >= int(planner.modelList().size()))
            return false;
        planner.chooseModel(action.index);
        return true;
    case Action::Board:
        if (action.index >= int(planner.boardList().size()))
            return false;
        planner.chooseBoard(action.index);
        return true;
    case Action::Field:
        planner.editText(action.index, action.text);
        planner.spinExit(action.index);
        return true;
    case Action::Volmar:
        planner.volmarbuttonClick();
        return true;
    case Action::Tcp:
        planner.TPlanButtonClick();
        return true;
    case Action::Reset:
        planner.ResetbuttonClick();
        return true;
    }
    return false;
}

std::string listText(const std::vector<std::string>& list, int index)
{
    return index >= 0 && index < int(list.size()) ? list[index] : std::string();
}

void printState(const sizmet::Planner& planner)
{
    writeLine("model\t" + listText(planner.modelList(), planner.modelIndex()));
    writeLine("board\t" + listText(planner.boardList(), planner.boardIndex()));
    for (int k = 0; k < sizmet::kItemCount; ++k) {
        const sizmet::CountField& field = planner.field(k);
        writeLine(std::string(sizmet::kItems[k].control) + "\t" + field.text + "\t" + field.label);
    }
    const sizmet::ReserveButton& volmar = planner.volmarButton();
    writeLine("volmarbutton\t" + volmar.caption + "\t" + (volmar.enabled ? "enabled" : "disabled"));
    writeLine("TPlanButton\t" + planner.tcpButton().caption);
    writeLine("total\t" + planner.totalText());
    const sizmet::GaugeValues gauge = planner.gauge();
    writeLine("gauge\t" + std::to_string(gauge.position) + "\t" + std::to_string(gauge.maximum));
}

}  // namespace

int main(int argc, char* argv[])
{
    common::IgnoreFileSizeLimitSignal();
    if (argc < 2 || argv[1][0] == '\0')
        return usage();
    std::vector<Action> actions;
    for (int i = 2; i < argc; ++i) {
        Action action;
        if (!parseAction(argv[i], action))
            return usage();
        actions.push_back(action);
    }

    sizmet::Planner planner(QString::fromLocal8Bit(argv[1]));
    bool failed = false;
    planner.onNotAccepted = [&] {
        if (!failed)
            writeLine(std::string("message\t") + sizmet::kNotAccepted);
    };
    planner.onConfigError = [&](const QString& text) {
        if (!failed)
            writeLine("config error\t" + text.toLocal8Bit().toStdString());
        failed = true;
    };

    planner.FormCreate();
    for (const Action& action : actions) {
        if (failed)
            break;
        if (!apply(planner, action)) {
            std::fflush(stdout);
            std::cerr << "plannertool: index outside its list\n";
            return kBadArguments;
        }
    }
    if (failed) {
        std::fflush(stdout);
        return kConfigError;
    }
    printState(planner);
    std::fflush(stdout);
    return kOk;
}

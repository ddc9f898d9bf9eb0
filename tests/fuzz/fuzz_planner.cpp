// The memory planner: a planner ini, then a short script of the user's actions
// (one a line, as plannertool takes them: model=N, board=N, NAME=TEXT for a
// count field, volmar, tcp, reset) run through sizmet's handlers. Input: the
// ini, then the script after a "\n====\n" line.
#include "fuzzcommon.h"

#include "sizmet/planner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const std::string_view data(reinterpret_cast<const char *>(bytes), size);
    const auto p = fuzz::parts(data, 2);
    const std::string ini = fuzz::path("sizmet.ini");
    fuzz::write(ini, p[0]);
    sizmet::Planner planner(QString::fromStdString(ini));
    planner.onConfigError = [](const QString &) {};
    planner.FormCreate();

    std::string_view script = p[1];
    int actions = 0;
    while (!script.empty() && actions++ < 32) {
        const size_t nl = script.find('\n');
        const std::string line(script.substr(0, nl));
        script = nl == std::string_view::npos ? std::string_view() : script.substr(nl + 1);
        const size_t eq = line.find('=');
        const std::string name = line.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        if (line == "volmar") {
            planner.volmarbuttonClick();
        } else if (line == "tcp") {
            planner.TPlanButtonClick();
        } else if (line == "reset") {
            planner.ResetbuttonClick();
        } else if (name == "model" || name == "board") {
            const int n = std::atoi(value.c_str());
            const auto &list = name == "model" ? planner.modelList() : planner.boardList();
            if (n < 0 || n >= int(list.size()))
                continue;
            if (name == "model")
                planner.chooseModel(n);
            else
                planner.chooseBoard(n);
        } else {
            for (int k = 0; k < sizmet::kItemCount; ++k) {
                if (name != sizmet::kItems[k].control)
                    continue;
                planner.editText(k, value);
                planner.spinExit(k);
            }
        }
        fuzz::check(!planner.busy(), "every handler ends its update");
    }
    (void)planner.totalText();
    (void)planner.gauge();
    fuzz::clear();
    return 0;
}

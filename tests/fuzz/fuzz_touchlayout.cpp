// Touch layout files (.tlr, .tlx, .tls, .tr2, .tll) read as the touch-screen
// editors read them beside a job: a copy of a bundled large-register sample is
// opened, the input lies beside it as the screen's layout file, the editor sets
// up (which reads the file) and then opens the same file as its Open button
// does. Input: one byte choosing the sample and screen, then the layout file.
// After the open no key overlaps another; the layout the editor then saves,
// read beside the job again, saves the same.
#include "samplejob.h"

#include "editors/touch/core/touchstate.h"

#include <iterator>
#include <optional>
#include <vector>

#include <unistd.h>

using namespace touch;

namespace {

struct Case {
    const char *base;
    int model;
    int screen;
};
const Case kCases[] = {
    {"ORVK203", 203, Reg},    {"ORVK203", 203, Reg2},   {"ORVK203", 203, SignOn}, {"ORVK210", 210, Reg},
    {"ORVK210", 210, XZ1Z2},  {"ORVK210", 210, SignOn}, {"ORVK210", 210, Reg2},   {"ORVK220", 220, Reg},
    {"ORVK220", 220, LookUp2},
};

std::string saved(TouchEditorState &st, const std::string &file)
{
    st.SaveBtnFile(file);
    return fuzz::read(file);
}

// The editor of a case as it stands before its layout file is read. The job
// and its model's tables are the same for every input: they are read once,
// and each set-up beside a layout file starts from a copy.
const TouchEditorState &setUpJob(std::size_t index, const std::string &edfPath)
{
    static std::optional<TouchEditorState> editors[std::size(kCases)];
    if (!editors[index]) {
        editors[index].emplace(kCases[index].screen);
        fuzz::check(editors[index]->SetupJob(edfPath) == SetupOk, "the sample job sets up");
    }
    return *editors[index];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t index = bytes[0] % std::size(kCases);
    const Case &c = kCases[index];
    const std::string edfPath = fuzz::openSampleTables(c.base, c.model);
    if (edfPath.empty())
        std::abort();
    const std::string layout = fuzz::path("JOB") + TouchEditorState::LayoutExtension(c.screen);
    fuzz::write(layout, std::string_view(reinterpret_cast<const char *>(bytes) + 1, size - 1));

    // Two editors a case, assigned over the last input's: the same shape each
    // time, so their lists keep their memory.
    static std::optional<TouchEditorState> editors[2][std::size(kCases)];
    TouchEditorState &st = fuzz::assign(editors[0][index], setUpJob(index, edfPath));
    st.SetupLayout();
    const int opened = st.OpenBtnFile(layout, true);
    fuzz::check(opened == 0 || opened == 48 || opened == 116, "opening a layout file gives 0, 48 or 116");
    // After the open every cell lies under one key at most, inside the grid,
    // and a key's cells but its anchor are covered.
    std::vector<int> owners(st.KeyGrid.size(), 0);
    for (int col = 1; col <= st.Cols && !st.KeyGrid.empty(); ++col)
        for (int row = 1; row <= st.Rows; ++row)
            if (const int code = st.Cell(col, row).SizeCode; st.IsSize(code))
                for (int i = col; i < col + (code >> 4); ++i)
                    for (int j = row - (code & 15) + 1; j <= row; ++j)
                        fuzz::check(i <= st.Cols && j >= 1 && ++owners[size_t(j) * size_t(st.Cols + 1) + size_t(i)] == 1
                                        && (st.Cell(i, j).SizeCode == 0) == (i != col || j != row),
                                    "no key overlaps another");
    const std::string written = saved(st, layout);
    if (std::getenv("FUZZ_SHOW"))
        std::fprintf(stderr, "%s %d: open %d, %zu bytes written\n", c.base, c.screen, opened, written.size());
    if (std::getenv("FUZZ_SEED_OUT"))
        fuzz::write(std::getenv("FUZZ_SEED_OUT"), written);

    // The written file, read beside the job again, is written the same.
    TouchEditorState &again = fuzz::assign(editors[1][index], setUpJob(index, edfPath));
    again.SetupLayout();
    fuzz::check(saved(again, layout) == written, "a written layout reads back the same");
    ::unlink(layout.c_str());
    return 0;
}

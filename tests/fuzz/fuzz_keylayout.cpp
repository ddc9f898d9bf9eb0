// Key layout files (.klf, .kls) read as the keyboard editors read them beside a
// job: a sample job of the model is opened as the editor opens it, with the input
// as the layout file beside it. Input: one byte choosing the editor (flat or
// stroke sheet of a classic, a Vesh3 or a Kelv model), then the layout file. The
// file read back as written gives the same file again.
#include "samplejob.h"

#include "editors/keyboard/core/keyboardjob.h"

#include <iterator>
#include <optional>

#include <unistd.h>

using namespace keyboard;

namespace {

struct Case {
    const char *base;
    int model;
    const char *className;
};
const Case kCases[] = {
    {"ORV101", 101, "TEditFlatKey"},        {"ORV101", 101, "TEditStrokeKey"},
    {"ORV150", 150, "TEditFlatKeyVesh3"},   {"ORV150", 150, "TEditStrokeKeyVesh3"},
    {"ORVK203", 203, "TEditFlatKeyKelv"},   {"ORVK210", 210, "TEditStrokeKeyKelv"},
};

// The job of a case as it stands before its layout file is read. The job
// file, its model's tables and the symbols are the same for every input:
// they are read once, and each read of a layout file starts from a copy.
const KeyboardJob &openedJob(std::size_t index, const std::string &edfPath)
{
    static std::optional<KeyboardJob> jobs[std::size(kCases)];
    if (!jobs[index]) {
        auto job = KeyboardJob::ofClass(kCases[index].className);
        fuzz::check(job && job->OpenJobData(edfPath), "the sample job opens");
        jobs[index] = std::move(job);
    }
    return *jobs[index];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t index = bytes[0] % std::size(kCases);
    const Case &c = kCases[index];
    const std::string edfPath = fuzz::openSampleTables(c.base, c.model, c.className);
    if (edfPath.empty())
        std::abort();
    // Two jobs a case, assigned over the last input's: the same shape each
    // time, so their lists keep their memory.
    static std::optional<KeyboardJob> jobs[2][std::size(kCases)];
    KeyboardJob &job = fuzz::assign(jobs[0][index], openedJob(index, edfPath));
    const std::string layout = fuzz::path(job.stroke() ? "JOB.kls" : "JOB.klf");
    fuzz::write(layout, std::string_view(reinterpret_cast<const char *>(bytes) + 1, size - 1));
    LayoutBoxes boxes;
    job.OpenKeyTops(edfPath, boxes);
    const std::string written = job.KeyLayoutText(boxes, c.model);
    if (std::getenv("FUZZ_SHOW"))
        std::fprintf(stderr, "%s %d %s: %zu bytes\n", c.base, c.model, c.className, written.size());
    if (std::getenv("FUZZ_SEED_OUT"))
        fuzz::write(std::getenv("FUZZ_SEED_OUT"), written);
    // The written file, read beside the job again, is written the same.
    fuzz::write(layout, written);
    KeyboardJob &again = fuzz::assign(jobs[1][index], openedJob(index, edfPath));
    LayoutBoxes boxesAgain;
    again.OpenKeyTops(edfPath, boxesAgain);
    fuzz::check(again.KeyLayoutText(boxesAgain, c.model) == written, "a written layout reads back the same");
    ::unlink(layout.c_str());
    return 0;
}

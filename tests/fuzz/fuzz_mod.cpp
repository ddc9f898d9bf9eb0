// Pending edits merged into a job: the input is a job's lines, a line
// "====", and the .mod (without that line the input is the .mod and the job
// is a small fixed one). The merge ends with 0 or 102; after 0 the backup
// holds the old job, the .mod is gone, the job has its trailer and the send
// file ends with every record line of the .mod (a record code and ":" as the
// record line parser reads them, no control character but TAB); the others
// are counted as left out, except empty lines and a line with a control
// character that the job holds as it is (a window's row read from a damaged
// line of the job, written back unchanged). A last line without its line end
// is named as cut and merged nowhere; with no record line to merge the job
// stays as it was.
#include "fuzzcommon.h"

#include <algorithm>

#include "app/core/edffile.h"
#include "app/core/merge.h"
#include "app/core/presetline.h"

namespace {
const char *const kJob = "0101:1/00\r\n0101:2/01\r\n5001:1/NCASH\tF00\r\n"
                         "9001:R000010\tNITEM 1\tL01/00\tP000100/000101\tS0.000\r\n"
                         "9001:R000020\tNITEM 2\tL02/00\tP000200/000201\tS0.000\r\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    std::string_view job, mod;
    fuzz::split(std::string_view(reinterpret_cast<const char *>(bytes), size), job, mod);
    if (mod.empty() && job.find("\n====\n") == std::string_view::npos) {
        mod = job;
        job = kJob;
    }
    const std::string edf = fuzz::path("job.edf"), modFile = fuzz::path("job.mod"), sed = fuzz::path("job.sed");
    const std::string oldJob = std::string(job) + orvik::EdfTrailer(203);
    fuzz::write(edf, oldJob);
    fuzz::write(modFile, mod);
    orvik::MergeReport report;
    const int rc = orvik::MergeModIntoJob(edf, modFile, sed, 203, {}, &report);
    fuzz::check(rc == 0 || rc == 102, "merge result");
    if (rc == 0 && !mod.empty()) {
        fuzz::check(!QFile::exists(QString::fromStdString(modFile)), "the .mod is merged");
        // A last line without its line end is a cut write: named, never merged.
        std::string_view whole = mod;
        std::vector<std::string> cut;
        if (whole.back() != '\n' && whole.back() != '\r') {
            const size_t end = whole.find_last_of("\r\n");
            const size_t start = end == std::string_view::npos ? 0 : end + 1;
            cut.emplace_back(whole.substr(start));
            whole = whole.substr(0, start);
        }
        fuzz::check(report.cutLines == cut, "a cut last line is named");
        const std::vector<std::string_view> jobLines = orvik::SplitLines(oldJob);
        std::string expected;
        long long leftOut = 0;
        for (std::string_view line : orvik::SplitLines(whole, false)) {
            bool plain = true;
            for (const char c : line)
                plain = plain && (static_cast<unsigned char>(c) >= 0x20 || c == '\t');
            if (plain && line.find(':') != std::string_view::npos && orvik::ParsePresetLine(line).FileCode > 0)
                expected.append(line).append("\r\n");
            else if (!line.empty() && (plain || std::find(jobLines.begin(), jobLines.end(), line) == jobLines.end()))
                ++leftOut;
        }
        fuzz::check(fuzz::read(sed) == expected, "the send file holds the .mod's record lines");
        fuzz::check(report.leftOut == leftOut, "the lines left out are counted");
        if (expected.empty()) {
            fuzz::check(fuzz::read(edf) == oldJob, "nothing to merge leaves the job as it was");
        } else {
            fuzz::check(fuzz::read(fuzz::path("job.~ed")) == oldJob, "the backup is the old job");
            int model = 0;
            fuzz::check(orvik::ReadEDFStatus(model, edf) == 0 && model == 203, "the job has its trailer");
        }
    }
    fuzz::clear();
    return 0;
}

// Record lines and job files: the line parser, the trailer, the line reader
// and the finishing rewrite. A finished file always carries its trailer.
#include "fuzzcommon.h"

#include "app/core/edffile.h"
#include "app/core/presetline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const std::string_view data(reinterpret_cast<const char *>(bytes), size);
    orvik::TPresetDat rec;
    for (std::string_view line : orvik::SplitLines(data, true)) {
        orvik::ParsePresetLine(line, rec);
        (void)orvik::LineCode(line);
        (void)orvik::FinishEdfLine(line);
    }
    const std::string file = fuzz::path("job.edf");
    fuzz::write(file, data);
    int model = -1;
    const int rc = orvik::ReadEDFStatus(model, file);
    fuzz::check(rc == 0 || rc == 102, "status is 0 or 102");
    fuzz::check(rc == 0 ? model >= 0 && model <= 9999 : model == 0, "model of the status");
    orvik::EdfLines lines(file);
    fuzz::check(lines.exists(), "the file is read");
    orvik::FinishEdfFile(203, file);
    fuzz::check(orvik::ReadEDFStatus(model, file) == 0 && model == 203, "a finished file has its trailer");
    // A control code inside a line becomes a blank, so an end mark inside a
    // line no longer ends the file: the finished file holds every received line.
    fuzz::check(orvik::EdfLines(file).size() == orvik::ReceivedJobLines(data).size(), "finishing keeps every line");
    fuzz::clear();
    return 0;
}

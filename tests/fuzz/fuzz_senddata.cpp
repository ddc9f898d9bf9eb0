// A job file converted to the send data of either series (first byte "C"
// classic, else large), with the converter's small fixture models. The job
// ends with a result code and leaves no work file behind.
#include "fuzzcommon.h"

#include "comm/convert/converter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    using namespace varrow::convert;
    std::string_view data(reinterpret_cast<const char *>(bytes), size);
    const bool classic = !data.empty() && data.front() == 'C';
    if (!data.empty())
        data.remove_prefix(1);
    const std::string fixtures = ORVIK_SOURCE_DIR "/tests/convert/data/";
    Converter cv(classic ? std::string() : fixtures + "large.pnt");
    cv.jobType = JobToSendData;
    cv.modelCode = classic ? 42 : 250;
    const std::string para = fixtures + (classic ? "classic.par" : "large.par");
    cv.findParaFile = [para](int) { return para; };
    cv.workDir = QFile::encodeName(fuzz::scratch().path()).toStdString();
    cv.inPath = fuzz::path("job.edf");
    fuzz::write(cv.inPath, data);
    cv.outPath = fuzz::path("send.tmp");
    cv.outPath2 = fuzz::path("sub.tmp");
    fuzz::write(cv.outPath, "");
    fuzz::write(cv.outPath2, "");
    cv.stJob();
    if (std::getenv("FUZZ_SHOW_RESULT"))
        std::fprintf(stderr, "result %d\n", cv.resultCode);
    fuzz::check(QDir(fuzz::scratch().path()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty(),
                "no work file is left");
    fuzz::clear();
    return 0;
}

// Report data: a report file linked against a fixed site file, its EDFs and
// the parameter files of one large-register and one classic model (both
// families of the report link), the report name lines, and the report file as
// the FTP receive reads it. A failed link leaves no output and no work file.
#include "fuzzcommon.h"

#include "comm/site/reportlink.h"
#include "common/filelayer.h"
#include "common/services.h"

namespace {

// Fixture files lie in a subfolder because fuzz::clear() removes only the files directly in the
// scratch folder, so they outlive each input.
QString fixed(const char *name) { return fuzz::scratch().filePath(QStringLiteral("fixed/") + QLatin1String(name)); }
std::string fixedPath(const char *name) { return QFile::encodeName(fixed(name)).toStdString(); }

void writeFixture()
{
    // The fixture is the same for every input, so it is written once per process and later calls
    // return at once.
    static bool written = false;
    if (written)
        return;
    written = true;
    // fuzz::write() aborts when a file cannot be opened and creates no folders, so both levels
    // must exist before the first write.
    QDir(fuzz::scratch().path()).mkpath(QStringLiteral("fixed/site"));
    fuzz::write(fixedPath("p210.par"),
                "; large register\r\n%1001,0\r\n%1400,F1P1xxxxxxx\r\n"
                "+7:0,1,0,1,1,0:Financial\r\n+9:0,3,0,2,2,0:Two periods\r\n+5:0,1,0,5,5,0:PLU\r\n"
                "#9010,1,2,3,4,R6_6:N20_20\r\n"
                "@01,D,0,13:101\r\n@02,D,0,13:1301\r\n@05,D,0,13:9101\r\n@06,D,0,13:+,103,1301,265\r\n"
                "@07,X,0,13:231:4,1401:2\r\n@08,Z,0,13:102\r\n@09,D,1,0:101\r\n@09,D,1,1:102\r\n"
                "@10,D,0,13:6400\r\n@20,D,0,13:7000:3\r\n@$15,D,0,13:323:0\r\n@$16,D,0,13:324:0\r\n"
                "@$13,C,0,13:103\r\n@$13,D,1,13:102\r\n@$13,D,0,13:101\r\n@$0B,D,0,13:1102\r\n@12,D,0,13:2101\r\n"
                "&1301,1,0,Special Dept\tx\r\n&1301,2,0,No tab here\r\n&1301,3,1,ignored\tx\r\n");
    fuzz::write(fixedPath("p150.par"),
                "+1:0,1,0,1,1,0:Fin\r\n+2:0,3,0,2,2,0:Two\r\n"
                "@01,A,0,13:101\r\n@02,A,0,13:1301\r\n@03,A,0,13:9101\r\n@04,A,0,13:1304\r\n@05,A,0,13:5003\r\n"
                "@06,A,0,13:225\r\n@10,A,0,13:9201\r\n@11,A,0,13:6502\r\n@07,A,0,13:5017\r\n@08,A,0,13:9901\r\n"
                "@09,A,0,13:5018\r\n");
    // The two networks name models 210 and 150, the two numbers findParaFile below answers, and
    // their EdfFiles are the two files written next under site/.
    fuzz::write(fixedPath("site.sgp"),
                "[SiteGroup]\r\nSiteCount=1\r\n[Site1]\r\nID=1\r\nName=Shop\r\nPoSNetworkCount=2\r\nLocationCount=1\r\n"
                "Location1=1,\"Main\"\r\n[PoSNetwork1-1]\r\nID=2\r\nName=Front\r\nModel=210\r\nSeparator=$2C\r\n"
                "EdfFiles=front.edf\r\nEcrCount=2\r\n[ECR1-1-1]\r\nID=3\r\nName=Till 1\r\nIRCID=7\r\n[ECR1-1-2]\r\nID=6\r\n"
                "Name=Till 3\r\nIRCID=7\r\n[ECR1-2-1]\r\nID=5\r\nName=Till 2\r\nIRCID=9\r\n[PoSNetwork1-2]\r\nID=4\r\n"
                "Name=Back\r\nModel=150\r\nSeparator=$2F\r\nEdfFiles=back.edf\r\nEcrCount=1\r\n");
    // The literal is split after \x1A because a hex escape takes every hex digit that follows;
    // joined, the digits 0210 would become part of the escape.
    fuzz::write(fixedPath("site/front.edf"), "8003:1/NFood\tR1\r\n8003:2/NDrink\r\n0401:1/From 0401\r\n"
                                             "9010:R000123\tNApple\r\n9010:R000456\tNPear\tV1\r\n"
                                             "7010:1/J08000\tNRate 8\r\n101:1/80\r\n\x1A" "0210");
    fuzz::write(fixedPath("site/back.edf"), "8003:1/NBread\r\n9001:R0042\tNMilk\r\n7001:1/NAnna\tJ1250\r\n");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    using namespace varrow::site::report;
    const std::string_view data(reinterpret_cast<const char *>(bytes), size);
    writeFixture();
    const std::string report = fuzz::path("report.txt");
    fuzz::write(report, data);

    std::vector<std::string> lines;
    // The name line parser is tried on each line by itself first, so it sees lines whether or not
    // the link would get as far as reading them.
    common::ReadTextLines(QString::fromStdString(report), lines);
    for (const std::string &line : lines) {
        const common::TReportData r = common::ParseReportDataLine(line);
        fuzz::check(r.Title.size() <= 255, "a report title of at most 255 bytes");
    }

    LinkServices services;
    services.findParaFile = [](int model) {
        // A model other than the two of the fixture gets an empty path.
        return model == 210 ? fixedPath("p210.par") : model == 150 ? fixedPath("p150.par") : std::string();
    };
    // Work files go to the top of the scratch folder, which is where the check after the run looks
    // for them.
    services.tempFolder = QFile::encodeName(fuzz::scratch().path()).toStdString();
    services.hostFolder = fixedPath("");
    // The output is not created here, and clear() removed that of the previous input, so a file
    // found after a failed run was left by this run.
    const std::string output = fuzz::path("out.txt");
    ReportLink link(fixedPath("site.sgp"), output, services);
    const int rc = link.run(report);
    fuzz::check(rc == 0 || !QFile::exists(QString::fromStdString(output)), "a failed link leaves no output");
    // This must come before clear(), which would delete a leftover work file and let the check
    // pass every time.
    fuzz::check(QDir(fuzz::scratch().path()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty(),
                "no work file is left");
    fuzz::clear();
    return 0;
}

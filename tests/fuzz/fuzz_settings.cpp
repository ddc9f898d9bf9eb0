// A settings file (.pnt) read as the register jobs read it: the port, the
// window font and value separator, the terminal address of the frames, the
// [Ports] link and FTP settings and the names made from them.
#include "fuzzcommon.h"

#include "comm/jobs/comif.h"
#include "comm/settingdialogs.h"
#include "common/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    using namespace varrow;
    fuzz::application();
    const std::string_view data(reinterpret_cast<const char *>(bytes), size);
    const std::string file = fuzz::path("job.pnt");
    fuzz::write(file, data);
    const QString path = QString::fromStdString(file);

    const link::PortSettings port = link::ReadPortSettings(path);
    fuzz::check(port.portNo >= 1 && port.portNo <= 8, "a port from Com1 to Com8");
    fuzz::check(port.dataBits == 7 || port.dataBits == 8, "7 or 8 data bits");
    fuzz::check(port.stopBits == 1 || port.stopBits == 2, "1 or 2 stop bits");
    fuzz::check(port.baudRate >= 600 && port.baudRate <= 115200, "a baud rate of the list");

    jobs::TComIF job(path);   // the window font and the value separator
    job.ModelCode = 210;
    job.Command = 'X';
    job.SubCode = 99;
    link::FrameParams p = job.Params();
    fuzz::check(p.id1.size() <= 1 && p.id2.size() <= 8, "a terminal address of at most 1 and 8 bytes");
    (void)link::MakeSelection(p);

    common::IniDocument ini;
    ini.load(path);
    jobs::ReadPortsSettings(job, ini);
    jobs::ReadFtpSettings(job, ini);
    for (const QString &name : {job.ReportName(), job.PcServerName()})
        fuzz::check(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')), "a file name names no folder");
    fuzz::check(job.BranchDigits().size() == 4, "a branch of four digits");
    (void)job.LongFtpUser();
    (void)TSetOption::parseSeparator(ini.readString("Other", "Separator", "$2C"));
    (void)TSetTermAdd::validAddress(QString::fromLocal8Bit(job.ID1), QString::fromLocal8Bit(job.ID2));
    fuzz::clear();
    return 0;
}

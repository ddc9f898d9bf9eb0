#include "comm/site/reportlink.h"

#include "comm/site/sitedata.h"
#include "comm/site/siteini.h"
#include "comm/site/sitetree.h"
#include "common/services.h"
#include "common/filelayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace varrow::site::report {

namespace {

QString qpath(const std::string &p) { return QString::fromLocal8Bit(p.c_str()); }
std::string spath(const QString &p) { return p.toLocal8Bit().toStdString(); }

std::string quotedField(const std::string &value)
{
    std::string out = "\"";
    for (char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

int hexCode(const std::string &text)
{
    if (text.size() != 2)
        return -1;
    const int hi = common::HexDigitValue(text[0]), lo = common::HexDigitValue(text[1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// The separator of a network: "$2C" hexadecimal, or a decimal code; 0 when neither.
int separatorCode(const std::string &text)
{
    if (text.size() > 1 && text[0] == '$') {
        int value = 0;
        for (size_t i = 1; i < text.size(); ++i) {
            const int d = common::HexDigitValue(text[i]);
            if (d < 0)
                return 0;
            value = value * 16 + d;
        }
        return value;
    }
    return decimalOr(text, 0);
}

bool largeModel(int model) { return model >= 200 && model <= 399; }

// The fields of a header line as comma text: split at commas outside double quotes; a
// quoted part loses its quotes and reads two quotes inside it as one.
std::vector<std::string> splitHeader(const std::string &line)
{
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
            out.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// A header line with all its fields, the last (the connection) a number, and its
// quotes closed: one that lacks only its line end still names its register and report.
bool wholeHeader(const std::string &line)
{
    if (line.compare(0, 2, "#1") != 0 || std::count(line.begin(), line.end(), '"') % 2 != 0)
        return false;
    const std::vector<std::string> fields = splitHeader(line);
    const std::string &last = fields.back();
    return fields.size() == 11 && !last.empty()
        && std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process's file mode mask, read without changing it (the library may share the
// process with threads that create files); 022 when it cannot be read.
mode_t processUmask()
{
    std::vector<std::string> lines;
    if (common::ReadTextLines(QStringLiteral("/proc/self/status"), lines))
        for (const std::string &line : lines)
            if (line.rfind("Umask:", 0) == 0)
                return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    return 022;
}

std::string withExtension(const std::string &path, const char *ext)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    return base + ext;
}

// Whether the file's last line has no line end: a report whose writing was cut short
// (a full disk, a link that broke off) ends in a part of a line. A file that ends in
// the end mark 0x1A was written to its end.
// The byte-order mark some editors put before a UTF-8 text is no part of the report.
void skipUtf8Mark(std::string &line)
{
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
}

bool endsInCutLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0 || !f.seek(f.size() - 1))
        return false;
    char last = 0;
    return f.getChar(&last) && last != '\n' && last != '\r' && last != '\x1a';
}

} // namespace

ReportLink::ReportLink(std::string siteGroupFile, std::string outputFile, LinkServices services)
    : SiteGroupFile(std::move(siteGroupFile)), OutputFile(std::move(outputFile)), services_(std::move(services))
{
}

ReportLink::~ReportLink()
{
    if (outFd_ >= 0)
        ::close(outFd_);
    if (!writeTo_.empty())
        std::remove(writeTo_.c_str());
}

int ReportLink::run(const std::string &reportFile)
{
    lastEdf_.clear();
    std::string bytes;
    if (!SiteGroupFile.empty() && common::ReadFileBytes(qpath(SiteGroupFile), bytes)) {
        const SiteIni options(QByteArray(bytes.data(), qsizetype(bytes.size())));
        // The four decimal counts are read and not used by the link.
        (void)options.readInt("Value_Options", "Value_NoOfDecimal", 2);
        (void)options.readInt("Value_Options", "Qty_NoOfDecimal", 3);
        (void)options.readInt("Value_Options", "Count_NoOfDecimal", 0);
        (void)options.readInt("Value_Options", "Cover_NoOfDecimal", 0);
        ShowMissingEdf = options.readBool("Value_Options", "NoEdfErr_Display", false);
    }
    // The lines go to a temporary file beside the output, renamed over it when the
    // link succeeded and gave lines. A link that failed on the report, or gave no line,
    // deletes the output: an older one would be read as this report's. The report
    // itself, named as the output, is never deleted.
    struct stat in {}, out {};
    const bool outputIsReport = ::stat(reportFile.c_str(), &in) == 0 && ::stat(OutputFile.c_str(), &out) == 0
        && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
    int result = LinkReportFile(reportFile);
    if (outFd_ >= 0) {
        if (!flushOutput() || ::fsync(outFd_) != 0)
            outFailed_ = true;
        if (::close(outFd_) != 0)
            outFailed_ = true;
        outFd_ = -1;
    }
    if (result == 0 && outFailed_)
        result = 30;
    bool placed = false;
    if (result == 0 && !writeTo_.empty()) {
        if (::rename(writeTo_.c_str(), OutputFile.c_str()) == 0) {
            writeTo_.clear();
            placed = true;
        } else {
            result = 30;
        }
    }
    if (!writeTo_.empty()) {
        std::remove(writeTo_.c_str());
        writeTo_.clear();
    }
    // A fault of the disk while the link wrote (30) is not the report's: as every
    // rewrite that fails, it leaves the older output as it was.
    if (!placed && result != 30 && !outputIsReport && !OutputFile.empty())
        std::remove(OutputFile.c_str());
    return result;
}

// A new file beside the output (".NAME.XXXXXX", as the atomic rewrites name theirs) with
// the output's permissions, or those of a new file; -1 when it cannot be made.
int ReportLink::openBesideOutput()
{
    const QFileInfo info(qpath(OutputFile));
    std::string name = spath(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return -1;
    writeTo_ = name;
    struct stat st {};
    const mode_t mode = ::stat(OutputFile.c_str(), &st) == 0 ? mode_t(st.st_mode & 07777) : mode_t(0666 & ~processUmask());
    ::fchmod(fd, mode);
    return fd;
}

bool ReportLink::flushOutput()
{
    const char *p = outBuffer_.data();
    size_t left = outBuffer_.size();
    while (left > 0) {
        const ssize_t n = ::write(outFd_, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= size_t(n);
    }
    outBuffer_.clear();
    return true;
}

void ReportLink::AppendReportLine(const std::string &line)
{
    if (outFd_ < 0 && !outFailed_) {
        outFd_ = openBesideOutput();
        if (outFd_ < 0)
            outFailed_ = true;
    }
    if (outFd_ < 0 || outFailed_)
        return;
    outBuffer_ += line;
    outBuffer_ += "\r\n";
    if (outBuffer_.size() >= kOutputBuffer && !flushOutput())
        outFailed_ = true;
}

void ReportLink::WriteReportItem(const TReportData &r)
{
    const TEcrData *e = ecr(r.EcrIndex);
    std::string line = "%" + std::to_string(e ? e->SiteId : 0) + "," + std::to_string(e ? e->NetworkId : 0) + ","
        + std::to_string(e ? e->EcrId : 0) + "," + std::to_string(r.ItemGroup) + "," + std::to_string(r.ItemSub) + ","
        + quotedField(r.ItemNumber) + "," + quotedField(r.ItemName) + "," + std::to_string(r.Period) + ","
        + quotedField(r.Value1) + "," + quotedField(r.Value2) + "," + quotedField(r.Value3) + "," + quotedField(r.Value4);
    AppendReportLine(line);
}

const ModelPara &ReportLink::modelPara(int model)
{
    auto &slot = paraByModel_[model];
    if (!slot)
        slot = std::make_unique<ModelPara>(readModelPara(services_.findParaFile ? services_.findParaFile(model) : std::string()));
    return *slot;
}

// ---- The file --------------------------------------------------------------------------------

int ReportLink::convertRegisterFile(const std::string &reportFile, bool cut, std::string &readFrom, std::string &tempFile)
{
    std::vector<std::string> lines;
    common::ReadTextLines(qpath(reportFile), lines);
    if (SiteGroupFile.empty())
        return 203;
    if (!lines.empty())
        skipUtf8Mark(lines[0]);
    if (lines.empty() || lines[0].compare(0, 2, "FF") != 0)
        return 200;
    // A header line cut short may name another register or report.
    if (cut && lines.size() <= 2)
        return 200;
    if (cut) {
        leaveOutCutLine(lines.back());
        lines.pop_back();
    }
    const ByteList first = splitCommaText(QByteArray::fromStdString(lines[0]));
    const ByteList second = lines.size() > 1 ? splitCommaText(QByteArray::fromStdString(lines[1])) : ByteList();
    if (first.size() < 5 || second.size() < 5 || first[2].isEmpty())
        return 200;
    const char letter = first[2][0];
    const int number = decimalOr(first[2].mid(1).toStdString(), -1);
    const int ircId = decimalOr(second[4].toStdString(), -1);
    if (number < 0 || ircId < 0)
        return 200;
    // The first register of a large-register network with that machine number.
    std::string bytes;
    common::ReadFileBytes(qpath(SiteGroupFile), bytes);
    const SiteIni ini(QByteArray(bytes.data(), qsizetype(bytes.size())));
    const int sites = SiteCountOf(ini);
    QByteArray netSec, ecrSec, siteSec;
    bool found = false;
    for (int s = 1; s <= sites && !found; ++s) {
        const int nets = NetCountOf(ini, s);
        for (int n = 1; n <= nets && !found; ++n) {
            const QByteArray sec = netSection(s, n);
            const int count = EcrCountOf(ini, s, n);
            if (count <= 0 || ini.readInt(sec, "Model", 0) < 200)
                continue;
            for (int e = 1; e <= count && !found; ++e) {
                if (ini.readInt(ecrSection(s, n, e), "IRCID", 0) == ircId) {
                    found = true;
                    siteSec = siteSection(s);
                    netSec = sec;
                    ecrSec = ecrSection(s, n, e);
                }
            }
        }
    }
    const int model = found ? ini.readInt(netSec, "Model", 0) : 0;
    if (!found || model == 0)
        return 202;
    // The header names the register by the ID keys of its sections.
    const std::string header = "#1," + std::to_string(ini.readInt(siteSec, "ID", -1)) + ","
        + std::to_string(ini.readInt(netSec, "ID", -1)) + "," + std::to_string(ini.readInt(ecrSec, "LocationID", 0)) + ","
        + std::to_string(ini.readInt(ecrSec, "ID", -1)) + "," + std::to_string(model) + "," + quotedField(SiteGroupFile) + ","
        + quotedField(first[3].toStdString() + " " + first[4].toStdString()) + "," + letter + "," + std::to_string(number) + ",3";
    const QString temp = common::MakeTempFile(qpath(services_.tempFolder));
    if (temp.isEmpty())
        return 30;
    tempFile = spath(temp);
    std::string text = header + "\r\n";
    for (size_t i = 2; i < lines.size(); ++i)
        text += lines[i] + "\r\n";
    if (!common::ReplaceFileAtomic(temp, text))
        return 30;
    readFrom = tempFile;
    return 0;
}

int ReportLink::LinkReportFile(const std::string &reportFile)
{
    if (!QFileInfo(qpath(reportFile)).isFile())
        return 201;
    int result = 0;
    std::string readFrom = reportFile, tempFile;
    bool cut = endsInCutLine(qpath(reportFile));
    {
        common::LineReader reader(qpath(reportFile));
        std::string first;
        const bool hasFirst = reader.readLine(first);
        skipUtf8Mark(first);
        const bool rep = QFileInfo(qpath(reportFile)).suffix().compare(QLatin1String("rep"), Qt::CaseInsensitive) == 0;
        if (hasFirst && !first.empty() && first[0] != '#' && rep) {
            result = convertRegisterFile(reportFile, cut, readFrom, tempFile);
            cut = false;  // the converted file is whole
        }
    }
    if (result == 0) {
        const int64_t lines = common::CountFileLines(qpath(readFrom));
        if (services_.range)
            services_.range(lines);
        common::LineReader reader(qpath(readFrom));
        std::string line, next;
        int ecrPos = 0, model = 0;
        int64_t handled = 0;
        // One line ahead: the last one, when cut short, is left out.
        bool has = reader.readLine(line);
        skipUtf8Mark(line);
        headerTaken_ = false;
        lineTaken_ = false;
        while (result == 0 && has) {
            const bool more = reader.readLine(next);
            if (!more && cut && !wholeHeader(line)) {
                leaveOutCutLine(line);
                // A header cut short may name another register or report: nothing
                // after it can be linked.
                if (line.compare(0, 2, "#1") == 0)
                    result = 200;
                break;
            }
            result = DispatchReportLine(line, ecrPos, model);
            line.swap(next);
            has = more;
            if (services_.position && (++handled & 0x3FF) == 0)
                services_.position(handled);
        }
        if (services_.position)
            services_.position(lines);
        // A report of which no line could be taken (not a report, or one in another
        // encoding) is no report: an empty output would be read as an empty day.
        if (result == 0 && !lineTaken_)
            result = 200;
    }
    if (!tempFile.empty())
        common::RemoveWorkFile(qpath(tempFile));
    maps_.Free();
    return result;
}

// A last line without its line end is a part of a line: its item would link with a cut
// code or amount, so it is left out, and the user is told which it was.
void ReportLink::leaveOutCutLine(const std::string &line)
{
    if (services_.cutLine)
        services_.cutLine(line);
}

// ---- Lines -----------------------------------------------------------------------------------

int ReportLink::DispatchReportLine(std::string line, int &ecrPos, int &model)
{
    if (line.empty())
        return 0;
    if (line[0] == '#') {
        AppendReportLine(line);
        if (line.size() < 2 || line[1] != '1')
            return 0;
        const int result = ParseReportHeader(line, ecrPos, model);
        if (result == 0) {
            LoadEcrReportContext(ecrPos);
            headerTaken_ = true;
            lineTaken_ = true;
        }
        return result;
    }
    if (line[0] == '%') {
        AppendReportLine(line);
        lineTaken_ = true;
        return 0;
    }
    // A data line names no register of its own: without a register header before
    // it, it cannot be linked (a header of "#" alone, a file of another kind).
    if (!headerTaken_)
        return 200;
    if (!largeModel(model)) {
        if (ReportNumber == 79) {
            if (line.find("60FF/") == std::string::npos && line.find("61FF/") == std::string::npos)
                ExpandItem(false, 0x60, line, ecrPos);
        } else if (line.size() > 3) {
            if (line[0] == 'X' || line[0] == 'Z')
                line.erase(0, 3);
            const int code = hexCode(line.substr(0, 2));
            line.erase(0, 2);
            ExpandItem(false, code, line, ecrPos);
        }
        return 0;
    }
    const size_t sep = line.find(ReportSeparator);
    if (sep != 2) {
        const int result = ParseInlineReportHeader(line);
        if (result != 0)
            return result;
    }
    const auto special = [&](const char *x, const char *z, const char *d, int code) {
        size_t at = line.find(x);
        if (at != std::string::npos)
            line.erase(0, at + 3);
        else if ((at = line.find(z)) != std::string::npos)
            line.erase(0, at + 3);
        const std::string head = line.substr(0, 3);
        if (head != std::string(d) + ReportSeparator && head != std::string("E1") + ReportSeparator)
            ExpandItem(true, code, line, ecrPos);
    };
    if (ReportNumber == 99) {
        special("X99", "Z99", "D1", 0xD1);
    } else if (ReportNumber == 96) {
        special("X96", "Z96", "D6", 0xD6);
    } else {
        const size_t at = line.find(ReportSeparator);
        const int code = hexCode(line.substr(0, at));
        line.erase(0, at == std::string::npos ? std::string::npos : at + 1);
        ExpandItem(true, code, line, ecrPos);
    }
    return 0;
}

int ReportLink::ParseReportHeader(const std::string &line, int &ecrPos, int &model)
{
    const std::vector<std::string> f = splitHeader(line);
    const auto at = [&](size_t n) { return n < f.size() ? f[n] : std::string(); };
    const int site = decimalOr(at(1), -1), net = decimalOr(at(2), -1), reg = decimalOr(at(4), -1);
    model = decimalOr(at(5), -1);
    if (site == -1 || net == -1 || reg == -1)
        return 200;
    const std::string sitePath = at(6);
    const std::string stamp = at(7);
    int kind = 0;
    if (f.size() > 8) {
        const std::string letter = at(8);
        kind = letter == "X" ? 1 : letter == "Z" ? 2 : letter == "F" ? 3 : 0;
        if (kind != 0) {
            ReportLetter = letter[0];
            ReportNumber = decimalOr(at(9), 0);
            ReportSource = decimalOr(at(10), 0);
        }
    }
    // A relative site file path is taken from the output file's folder.
    QString path = qpath(sitePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(path).isRelative())
        path = QFileInfo(qpath(OutputFile)).absoluteDir().filePath(path);
    const int loaded = EcrList.Load(spath(QDir::cleanPath(path)));
    if (loaded != 0)
        return loaded;
    ecrPos = EcrList.IndexOfIds(site, net, reg);
    if (ecrPos < 0)
        return 206;
    const TEcrData &record = *EcrList.item(ecrPos);
    const ModelPara &para = modelPara(record.Model);
    if (para.found) {
        if (!RepNumList.Loaded || RepNumList.Model != record.Model)
            RepNumList.assign(record.Model, para);
        if (!RepContList.Loaded || RepContList.Model != record.Model)
            RepContList.assign(record.Model, para);
    }
    if (ReportStamp.empty()) {
        const int code = separatorCode(record.Separator);
        ReportSeparator = char(code != 0 ? code : largeModel(record.Model) ? 44 : 47);
        ReportStamp = stamp;
    }
    if (kind != 0) {
        ReportKind = RepNumList.KindOf(kind, ReportNumber);
        ReportCode = RepNumList.CodeOf(kind, ReportNumber);
    }
    return 0;
}

int ReportLink::ParseInlineReportHeader(std::string &line)
{
    const size_t sep = line.find(ReportSeparator);
    int result = 0;
    if (ReportCode == 0) {
        std::string head;
        if (sep != std::string::npos) {
            const size_t from = sep >= 5 ? sep - 5 : 0;
            head = line.substr(from, std::min<size_t>(3, sep - from));
        }
        if (head.size() != 3) {
            result = 1;
        } else {
            const int kind = head[0] == 'F' ? 3 : head[0] == 'X' ? 1 : head[0] == 'Z' ? 2 : 0;
            const int number = decimalOr(head.substr(1), -1);
            if (kind == 0 || number < 0 || head.substr(1).find_first_not_of("0123456789") != std::string::npos) {
                result = 200;
            } else {
                ReportLetter = head[0];
                ReportNumber = number;
                ReportSource = 1;
                ReportKind = RepNumList.KindOf(kind, number);
                ReportCode = RepNumList.CodeOf(kind, number);
            }
        }
    }
    if (sep != std::string::npos && sep >= 2)
        line.erase(0, sep - 2);
    return result;
}

// ---- Report contents ----------------------------------------------------------------------------

int ReportLink::ExpandItem(bool large, int code, std::string data, int ecrPos)
{
    std::string contents = RepContList.FindContents(code, ReportLetter, ReportSource, ReportKind);
    int counter = -1;
    std::string pending;
    const auto takeCall = [&contents] {
        const size_t comma = contents.find(',');
        std::string call = contents.substr(0, comma);
        contents.erase(0, comma == std::string::npos ? std::string::npos : comma + 1);
        return call;
    };
    while (!contents.empty()) {
        if (contents[0] == '+') {
            contents.erase(0, contents.size() > 1 && contents[1] == ',' ? 2 : 1);
            pending = field(data);
            const int k = decimalOr(pending, 1);
            std::string last;
            for (int n = 0; n < k && !contents.empty(); ++n)
                last = takeCall();
            contents = last;
            counter = 0;
        }
        const std::string call = takeCall();
        int t = 0, s = 0;
        const size_t colon = call.find(':');
        if (colon != std::string::npos) {
            t = decimalOr(call.substr(0, colon), 0);
            s = decimalOr(call.substr(colon + 1), 0);
            if (counter == -1) {
                pending = field(data);
                counter = decimalOr(pending, 0);
            }
        } else {
            t = decimalOr(call, 0);
        }
        const bool numberFromData = (t >= 9100 && t <= 9199) || (t >= 9400 && t <= 9599) || (large && (t == 2002 || t == 6400));
        if (numberFromData && pending.empty())
            pending = field(data);
        if (large)
            FormatLargeReportItem(t, s, counter, ecrPos, data, pending);
        else
            FormatClassicReportItem(t, s, counter, ecrPos, data, pending);
    }
    return 0;
}

// ---- Names of the current register ----------------------------------------------------------

void ReportLink::LoadEcrReportContext(int ecrPos)
{
    const TEcrData *record = ecr(ecrPos);
    if (!record)
        return;
    para_ = &modelPara(record->Model);
    textMode_ = decimalOr(para_->param(1001), 0);
    currentModel_ = record->Model;
    if (record->EdfFile == lastEdf_)
        return;
    names_.clear();
    lastEdf_.clear();
    std::vector<std::string> lines;
    if (!record->EdfFile.empty() && common::ReadTextLines(qpath(record->EdfFile), lines, common::LineEnd::StopAtCtrlZ)) {
        // The job's character maps; the library links none of orvik's code,
        // so these mirror the table of a job's side files (app/core/jobfamily.cpp).
        maps_.LoadEcrMap(record->Model, withExtension(record->EdfFile, ".ecm"));
        const std::string kcm = withExtension(record->EdfFile, ".kcm");
        if (QFileInfo(qpath(kcm)).isFile()) {
            const std::string ranges = para_->param(1240);
            if (!ranges.empty())
                maps_.LoadKanjiMap(kcm, ranges, services_.hostFolder);
        }
        if (services_.range)
            services_.range(int64_t(lines.size()));
        readNameLists(lines, *para_, maps_, textMode_, ReportSeparator, ReportNumber, names_);
        lastEdf_ = record->EdfFile;
        if (services_.position)
            services_.position(0);
    } else {
        maps_.LoadEcrMap(record->Model, std::string());
        if (ShowMissingEdf && services_.missingEdf)
            services_.missingEdf();
    }
    ParaDataList.assign(*para_);
}

std::string ReportLink::name(int type, const std::string &number)
{
    NameContext ctx;
    ctx.names = &names_;
    ctx.para = para_;
    ctx.maps = &maps_;
    ctx.textMode = textMode_;
    ctx.reportNumber = ReportNumber;
    ctx.zoneSecondTime = para_ && TestParaFlagCondition(para_->param(1402), names_.FlagRecords);
    return GetReportItemName(ctx, type, number);
}

std::string ReportLink::pluWidthCode(const std::string &code)
{
    const size_t width = !names_.PluCodes.empty() ? names_.PluCodes.front().size() : size_t(std::max(ParaDataList.FindField(9010, 'R').width, 0));
    return code.size() < width ? std::string(width - code.size(), '0') + code : code;
}

} // namespace varrow::site::report

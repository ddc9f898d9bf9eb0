#include "app/core/sitesend.h"

#include "app/core/edffile.h"
#include "app/core/jobfamily.h"
#include "app/core/merge.h"
#include "app/core/presetline.h"
#include "app/core/siteedf.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/texttable.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <tuple>

namespace orvik {

namespace {

QString qp(const std::string &path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string canonical(const std::string &path)
{
    const QString c = QFileInfo(qp(path)).canonicalFilePath();
    return c.isEmpty() ? std::string() : QFile::encodeName(c).toStdString();
}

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

// Comma text: fields split at commas outside double quotes; a quoted field reads two quotes as one.
std::vector<std::string> splitFields(const std::string &line)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else if (c != '\r' && c != '\n') {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

std::vector<std::string> readLines(const std::string &path)
{
    std::string bytes;
    common::ReadFileBytes(qp(path), bytes);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string jobLine(const EdfListEntry &e, char command, const std::string &file, const char *caption)
{
    return std::to_string(e.data.SiteId) + "," + std::to_string(e.data.NetworkId) + "," + std::to_string(e.data.EcrId) + ","
        + command + ",0,\"\"," + quotedField(file) + ",-1,\"" + caption + "\",0,0";
}

bool appendTo(const std::string &jobFile, const std::string &text, QString *error)
{
    return common::AppendFileBytes(qp(jobFile), text, common::kModePrivate, error);
}

// A new temporary file (the program folder's, or the user's own); empty, with
// error set, when none can be made.
QString newTempFile(QString *error) { return common::MakeTempFile({}, error); }

void removeAll(const std::vector<QString> &files)
{
    for (const QString &file : files)
        if (!file.isEmpty())
            common::RemoveWorkFile(file);
}

// A file's length before an append, to take the append back.
struct FileMark {
    QString path;
    bool existed = false;
    qint64 size = 0;
    explicit FileMark(const QString &file) : path(file)
    {
        const QFileInfo info(file);
        existed = info.exists();
        size = existed ? info.size() : 0;
    }
    void restore() const
    {
        if (existed)
            QFile::resize(path, size);
        else
            common::RemoveWorkFile(path);
    }
};

// Reads an EDF whole; false, with error naming the file and why, when it cannot be read.
bool readSource(const std::string &source, std::string &bytes, QString *error)
{
    const QString path = qp(source);
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, qt_error_string(ENOENT));
        return false;
    }
    if (common::ReadFileBytes(path, bytes))
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, qt_error_string(errno));
    return false;
}

// Whether a register's EDF can be sent: a file that opens, holds something and
// whose end mark gives the network's model (a failed copy leaves an empty file, and
// another model's job would reach the register as records it reads otherwise).
// error names the file and why not.
bool sendable(const std::string &source, int model, QString *error)
{
    const QString path = qp(source);
    const QFileInfo info(path);
    QString why;
    if (!info.exists()) {
        why = qt_error_string(ENOENT);
    } else if (info.isDir()) {
        why = qt_error_string(EISDIR);
    } else {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            why = f.errorString();
        } else if (f.size() == 0) {
            why = common::FormText(10, 903, 24);
        } else {
            int fileModel = 0;
            if (ReadEDFStatus(fileModel, source) != 0 || fileModel <= 0)
                why = common::FormText(10, 903, 25).arg(model);
            else if (fileModel != model)
                why = common::FormText(10, 903, 26).arg(fileModel).arg(model);
            else
                return true;
        }
    }
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return false;
}

int idOf(const common::IniDocument &ini, const std::string &section, int def)
{
    bool ok = false;
    const int id = QByteArray::fromStdString(ini.readString(section, "ID")).trimmed().toInt(&ok);
    return ok ? id : def;
}

using RegisterIds = std::tuple<int, int, int>;  // site, network, register

// The registers the site file holds, by the IDs a job line addresses them by, as the
// site run finds them: in the first site with a site ID, in its first network with a
// network ID.
std::set<RegisterIds> heldRegisters(const common::IniDocument &ini)
{
    std::set<RegisterIds> held;
    std::set<int> sites;
    const int siteCount = SiteSectionCount(ini, "SiteGroup", "SiteCount", "Site");
    for (int s = 1; s <= siteCount; ++s) {
        const std::string site = "Site" + std::to_string(s);
        const int siteId = idOf(ini, site, -1);
        if (!ini.hasSection(site) || !sites.insert(siteId).second)
            continue;
        std::set<int> nets;
        const int netCount = SiteSectionCount(ini, site, "PoSNetworkCount", "PoSNetwork" + std::to_string(s) + "-");
        for (int n = 1; n <= netCount; ++n) {
            const std::string net = "PoSNetwork" + std::to_string(s) + "-" + std::to_string(n);
            const int netId = idOf(ini, net, n);
            if (!ini.hasSection(net) || !nets.insert(netId).second)
                continue;
            const int ecrCount = SiteSectionCount(ini, net, "EcrCount", "ECR" + std::to_string(s) + "-" + std::to_string(n) + "-");
            for (int k = 1; k <= ecrCount; ++k) {
                const std::string ecr = "ECR" + std::to_string(s) + "-" + std::to_string(n) + "-" + std::to_string(k);
                if (ini.hasSection(ecr))
                    held.emplace(siteId, netId, idOf(ini, ecr, 1));
            }
        }
    }
    return held;
}

} // namespace

bool SendableJobFile(const std::string &path, int model, QString *error)
{
    return sendable(path, model, error);
}

std::vector<UnsentRegister> UnsendableRegisters(const std::vector<EdfListEntry> &edfList, const std::string &siteFile,
                                                int model)
{
    common::IniDocument ini;
    const bool siteRead = ini.load(qp(siteFile)) && ini.hasSection("SiteGroup");
    const std::set<RegisterIds> held = siteRead ? heldRegisters(ini) : std::set<RegisterIds>();
    std::vector<UnsentRegister> out;
    for (size_t i = 1; i < edfList.size(); ++i) {
        const TEcrData &d = edfList[i].data;
        UnsentRegister r;
        r.entry = i;
        r.inSite = !siteRead || held.count({d.SiteId, d.NetworkId, d.EcrId}) > 0;
        if (r.inSite && sendable(edfList[i].path, model, &r.error))
            continue;
        out.push_back(r);
    }
    return out;
}

std::string SiteSendLine(const EdfListEntry &e, const std::string &sedPath, char command)
{
    return jobLine(e, command, sedPath, "Send Preset Data");
}

std::vector<std::string> SendSkipCodes(const std::string &value)
{
    std::vector<std::string> codes;
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find(',', start);
        if (end == std::string::npos)
            end = value.size();
        const std::string entry = value.substr(start, end - start);
        const std::string code = entry.substr(0, entry.find('_'));
        if (!code.empty())
            codes.push_back(code);
        start = end + 1;
    }
    return codes;
}

bool AppendEdfToTmpFile(const std::string &target, const std::string &source, const std::vector<std::string> &skip,
                        QString *error)
{
    std::string bytes;
    if (!readSource(source, bytes, error))
        return false;
    const size_t mark = bytes.find('\x1a');
    if (mark != std::string::npos)
        bytes.resize(mark);
    const std::string_view all(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos
            && std::find(skip.begin(), skip.end(), line.substr(0, colon)) != skip.end())
            continue;
        out.append(line).append("\r\n");
    }
    return appendTo(target, out, error);
}

std::set<std::string> WriteEdfAllList(const std::vector<EdfListEntry> &edfList, const std::vector<std::string> &skip,
                                      const std::string &jobFile, QString *error, const std::set<size_t> &leaveOut)
{
    // Every copy is made whole before the job file names one: an EDF that cannot be
    // read or a copy that cannot be written stops the send with its error, and the
    // copies made so far go. A register left out has no copy (an empty name).
    std::vector<QString> copies;
    const auto fail = [&] {
        removeAll(copies);
        return std::set<std::string>();
    };
    for (size_t i = 0; i < edfList.size(); ++i) {
        if (i > 0 && leaveOut.count(i)) {
            copies.emplace_back();
            continue;
        }
        const QString copy = newTempFile(error);
        if (copy.isEmpty())
            return fail();
        copies.push_back(copy);
        if (!AppendEdfToTmpFile(QFile::encodeName(copy).toStdString(), edfList[i].path, skip, error))
            return fail();
    }
    std::set<std::string> written;
    std::string out;
    for (size_t i = 0; i < copies.size(); ++i) {
        if (copies[i].isEmpty())
            continue;
        if (!common::FileHasData(copies[i])) {
            common::RemoveWorkFile(copies[i]); // named by no line
            copies[i].clear();
            continue;
        }
        if (i == 0) {
            // The copy is already lines ended by CR LF: its bytes go to every register's copy.
            std::string network;
            if (!common::ReadFileBytes(copies[0], network)) {
                if (error)
                    *error = QStringLiteral("%1: %2").arg(copies[0], qt_error_string(errno));
                return fail();
            }
            for (size_t r = 1; r < copies.size(); ++r)
                if (!copies[r].isEmpty() && !common::AppendFileBytes(copies[r], network, common::kModePrivate, error))
                    return fail();
            common::RemoveWorkFile(copies[0]);
            copies[0].clear();
            continue;
        }
        const std::string path = QFile::encodeName(copies[i]).toStdString();
        out += SiteSendLine(edfList[i], path, 'V') + "\r\n";
        written.insert(canonical(path));
    }
    if (!appendTo(jobFile, out, error))
        return fail();
    return written;
}

namespace {

// The record lines of an EDF up to its end mark, the last one ended, read into
// bytes (whose room is used again from one file to the next).
void readRecordText(const std::string &path, std::string &bytes)
{
    common::ReadFileBytes(qp(path), bytes);
    const size_t mark = bytes.find('\x1a');
    if (mark != std::string::npos)
        bytes.resize(mark);
    if (!bytes.empty() && bytes.back() != '\n')
        bytes += "\r\n";
}

} // namespace

std::set<std::string> WritePartialSendList(const std::vector<EdfListEntry> &edfList, const SendSelection &selection,
                                           const std::string &jobFile, QString *error, const std::set<size_t> &leaveOut)
{
    std::set<std::string> written;
    if (edfList.empty() || selection.empty())
        return written;
    // Every register takes the network's lines after its own: its selection is made of
    // the register's selected lines and the network's, selected once.
    // Each register's data are written from the pieces of the two EDFs' bytes, with no
    // copy of them made in between.
    std::string networkText, ecrText;
    readRecordText(edfList[0].path, networkText);
    const SelectedEdfData network = SelectSendEdfData(networkText, selection);
    std::vector<QString> files;
    const auto fail = [&] {
        removeAll(files);
        return std::set<std::string>();
    };
    std::string out;
    std::vector<std::string_view> pieces;
    for (size_t i = 1; i < edfList.size(); ++i) {
        if (leaveOut.count(i))
            continue;
        readRecordText(edfList[i].path, ecrText);
        const SelectedEdfData ecr = SelectSendEdfData(ecrText, selection);
        JoinSendEdfPieces(ecr, network, pieces);
        if (std::all_of(pieces.begin(), pieces.end(), [](std::string_view p) { return p.empty(); }))
            continue;
        const QString file = newTempFile(error);
        if (file.isEmpty())
            return fail();
        files.push_back(file);
        // A temporary file of its own (made empty, mode 0600): no atomic replace needed.
        if (!common::AppendFilePieces(file, pieces, common::kModePrivate, error))
            return fail();
        const std::string path = QFile::encodeName(file).toStdString();
        out += SiteSendLine(edfList[i], path, 'V') + "\r\n";
        written.insert(canonical(path));
    }
    if (!appendTo(jobFile, out, error))
        return fail();
    return written;
}

bool WriteTimeList(const std::vector<EdfListEntry> &edfList, const std::string &jobFile, QString *error)
{
    std::string out;
    for (size_t i = 1; i < edfList.size(); ++i)
        out += jobLine(edfList[i], 'T', std::string(), "Send Time & Date Data") + "\r\n";
    return appendTo(jobFile, out, error);
}

namespace {

// The network's pending lines go to every register's send file; the network's send
// file is deleted only when every register took them. On the first failure the appends
// made so far are taken back (a later send gives no register the lines twice) and the
// network's send file stays.
bool shareNetworkLines(const std::vector<EdfListEntry> &edfList, QString *error)
{
    const QString sed = qp(SideFilePath(edfList[0].path, JobFileRole::SendData));
    if (!common::FileHasData(sed))
        return true;
    std::vector<FileMark> done;
    const auto takeBack = [&] {
        for (const FileMark &mark : done)
            mark.restore();
        return false;
    };
    for (size_t r = 1; r < edfList.size(); ++r) {
        const QString target = qp(SideFilePath(edfList[r].path, JobFileRole::SendData));
        FileMark mark(target);
        if (!common::AppendTextFile(target, sed, error))
            return takeBack();
        done.push_back(mark);
    }
    QFile network(sed);
    if (!network.remove()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(sed, network.errorString());
        return takeBack();
    }
    return true;
}

} // namespace

std::set<std::string> WriteSendList(const std::vector<EdfListEntry> &edfList, const std::string &jobFile, bool second,
                                    QString *error, const std::set<size_t> &leaveOut)
{
    std::set<std::string> written;
    if (edfList.empty() || !shareNetworkLines(edfList, error))
        return written;
    std::string out;
    for (size_t i = 1; i < edfList.size(); ++i) {
        const std::string path = SideFilePath(edfList[i].path, JobFileRole::SendData);
        if (leaveOut.count(i) || !common::FileHasData(qp(path)))
            continue;
        out += SiteSendLine(edfList[i], path, second ? 'G' : 'V') + "\r\n";
        written.insert(canonical(path));
    }
    if (!appendTo(jobFile, out, error))
        return {};
    return written;
}

bool CleanJobFile(const std::string &jobFile, const std::set<std::string> &written)
{
    std::string out;
    for (const std::string &line : readLines(jobFile)) {
        const std::vector<std::string> f = splitFields(line);
        bool ok = false;
        const int status = f.size() >= 8 ? QByteArray::fromStdString(f[7]).trimmed().toInt(&ok) : -1;
        if (!ok || status != 0) {
            out += line + "\r\n";
            continue;
        }
        const std::string c = f.size() >= 7 ? canonical(f[6]) : std::string();
        if (!c.empty() && written.count(c))
            common::RemoveWorkFile(qp(f[6]));
    }
    common::ReplaceFileAtomic(qp(jobFile), out, common::kModePrivate);
    return !out.empty();
}

namespace {

// The registers of the job file's lines whose status passes the test, each once, in file order.
template <class Test> std::vector<FailedRegister> registersOfLines(const std::string &jobFile, Test test)
{
    std::vector<FailedRegister> out;
    for (const std::string &line : readLines(jobFile)) {
        const std::vector<std::string> f = splitFields(line);
        if (f.size() < 8)
            continue;
        auto number = [](const std::string &text, bool *ok) { return QByteArray::fromStdString(text).trimmed().toInt(ok); };
        bool ok[4] = {};
        const FailedRegister r{number(f[0], &ok[0]), number(f[1], &ok[1]), number(f[2], &ok[2]), number(f[7], &ok[3])};
        if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || !test(r.status))
            continue;
        const bool seen = std::any_of(out.begin(), out.end(), [&](const FailedRegister &o) {
            return o.siteId == r.siteId && o.netId == r.netId && o.ecrId == r.ecrId;
        });
        if (!seen)
            out.push_back(r);
    }
    return out;
}

} // namespace

std::vector<FailedRegister> FailedRegisters(const std::string &jobFile)
{
    return registersOfLines(jobFile, [](int status) { return status > 0; });
}

std::vector<FailedRegister> UnrunRegisters(const std::string &jobFile)
{
    return registersOfLines(jobFile, [](int status) { return status < 0; });
}

bool DropSentLines(const std::string &jobFile)
{
    std::string out;
    for (const std::string &line : readLines(jobFile)) {
        const std::vector<std::string> f = splitFields(line);
        if (f.size() >= 7 && !f[6].empty() && !QFileInfo::exists(qp(f[6])))
            continue;
        out += line + "\r\n";
    }
    common::ReplaceFileAtomic(qp(jobFile), out, common::kModePrivate);
    return !out.empty();
}

std::string GetParaIdxText(const std::string &programDir, int number)
{
    std::vector<std::string> lines;
    common::ReadTextLines(common::ResolvePathNoCase(qp(programDir), QStringLiteral("para/para.idx")), lines);
    const std::string head = "T" + std::to_string(number) + ":";
    for (const std::string &line : lines) {
        if (line.empty() || line[0] != 'T')
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        bool ok = false;
        const int n = QByteArray::fromStdString(line.substr(1, colon - 1)).trimmed().toInt(&ok);
        if (ok && n == number)
            return StripComment(std::string_view(line).substr(colon + 1));
    }
    return {};
}

bool ModelListHas(const std::string &list, int model)
{
    for (const QByteArray &item : QByteArray::fromStdString(list).split(',')) {
        bool ok = false;
        const int code = item.trimmed().toInt(&ok);
        if (ok && code == model)
            return true;
    }
    return false;
}

} // namespace orvik

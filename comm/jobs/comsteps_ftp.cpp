// The large-register jobs by FTP: send to the register or through the PC server,
// report and data fetch, date set, and the bitmap upload to the PC server.
//
// The caller's data file is only ever read: every upload sends a copy in the
// library's folder, and every download lands in a temporary file there.
#include "comm/jobs/comsteps.h"

#include "comm/services.h"
#include "comm/varrow.h"
#include "common/filelayer.h"
#include "common/ui/errorbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>
#include <vector>

namespace varrow::jobs {

using namespace varrow::link;

namespace {

constexpr int kMaxBranch = 9999;

// A report line the register adds for itself, not part of the data.
bool isRegisterLine(const std::string &line) { return line.rfind("FF", 0) == 0 || line.rfind("@@", 0) == 0; }

void appendLine(std::string &out, const std::string &line)
{
    out += line;
    out += "\r\n";
}

bool writeBytes(const QString &path, const std::string &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// A copy of source in a new temporary file of the library's folder; empty when
// it could not be made. With StopAtCtrlZ the copy ends before a trailer mark.
QString temporaryCopy(const QString &source, common::LineEnd stop)
{
    std::string bytes;
    if (!common::ReadFileBytes(source, bytes))
        return QString();
    if (stop == common::LineEnd::StopAtCtrlZ) {
        const size_t mark = bytes.find('\x1a');
        if (mark != std::string::npos)
            bytes.resize(mark);
    }
    const QString copy = makeTempFile();
    if (copy.isEmpty())
        return copy;
    if (!writeBytes(copy, bytes)) {
        common::RemoveWorkFile(copy);
        return QString();
    }
    return copy;
}

// Upload copies of earlier runs that were left behind in the library's folder.
void removeUploadLeftovers()
{
    const QDir folder(libraryFolder());
    for (const QString &name : folder.entryList({QStringLiteral("Upd~*.tmp")}, QDir::Files))
        common::RemoveWorkFile(folder.filePath(name));
}

} // namespace

// ---- names and logins ----

QString TComSteps::BranchDigits() const
{
    bool ok = false;
    const int branch = BranchNo.trimmed().toInt(&ok, 10);
    return QString::asprintf("%04d", ok && branch >= 0 && branch <= kMaxBranch ? branch : 1);
}

QString TComSteps::MachineDigits() const { return QString::asprintf("%03d", MachineNo); }

QByteArray TComSteps::LongFtpUser() const { return ID1 + (BranchDigits() + MachineDigits()).toLatin1(); }

QString TComSteps::PcServerName() const
{
    return QStringLiteral("UPD") + BranchDigits() + QLatin1Char('.') + MachineDigits();
}

QString TComSteps::ReportName() const
{
    return QString::asprintf("%c%02d_", Command, SubCode) + BranchDigits() + MachineDigits() + QStringLiteral(".REP");
}

// ---- sending ----

void TComSteps::SendDataFileKelvFtp()
{
    if (Status != 0)
        return;
    ShowGauge(int(std::min<qint64>(QFileInfo(DataPath).size(), INT_MAX)));
    removeUploadLeftovers();
    Status = VARROW_FTP_ERROR;
    if (UseFtp)
        sendToRegisterFtp();
    if (UsePcServer && Status != 0 && !Aborted())
        sendThroughPcServer();
    // One upload attempt per route: the step's own retries do not apply here.
    Finished = true;
}

// "UPD" and the data file's name, first with the long user, then with ID1 alone.
void TComSteps::sendToRegisterFtp()
{
    const QString copy = temporaryCopy(DataPath, sendTextEnd());
    if (copy.isEmpty()) {
        Status = VARROW_RECEIVE_FILE_MISSING;
        return;
    }
    const QString remote = QStringLiteral("UPD") + QFileInfo(DataPath).fileName();
    ClearStatus();
    FtpFilePut(copy, remote, IPAddress, LongFtpUser(), ID2, PortNo, Passive);
    // A server that went silent during the transfer is not asked again under the short user.
    if (Status != 0 && !Aborted() && !FtpTimedOut) {
        ClearStatus();
        FtpFilePut(copy, remote, IPAddress, ID1, ID2, PortNo, Passive);
    }
    common::RemoveWorkFile(copy);
}

// The PC server keeps one file per register: what it holds, then the data file's
// lines. Only the server's "no such file" answer means it holds nothing; any other
// failed or cut download ends the send with nothing uploaded, since an upload
// would replace the lines the server still holds.
void TComSteps::sendThroughPcServer()
{
    const QString name = PcServerName();
    const QString work = makeTempFile();
    if (work.isEmpty()) {
        Status = VARROW_RECEIVE_FILE_MISSING;
        return;
    }
    ClearStatus();
    PcFtpFileGet(name, work, PcHost, PcUserName, PcPassword);
    std::string merged;
    if (Status == 0 && !common::ReadFileBytes(work, merged))
        Status = VARROW_FTP_ERROR;
    if (Aborted() || (Status != 0 && !RemoteFileMissing)) {
        common::RemoveWorkFile(work);
        return;
    }
    // Here the server held the downloaded lines, or no file at all.
    const bool held = Status == 0;
    const std::string queue = merged;
    if (held && !merged.empty() && merged.back() != '\n' && merged.back() != '\r')
        merged += "\r\n";
    std::vector<std::string> lines;
    common::ReadTextLines(DataPath, lines, sendTextEnd());
    for (const std::string &line : lines)
        appendLine(merged, line);
    if (!writeBytes(work, merged)) {
        Status = VARROW_RECEIVE_FILE_MISSING;
        common::RemoveWorkFile(work);
        return;
    }
    ClearStatus();
    Finished = false;
    PcFtpFilePut(work, name, PcHost, PcUserName, PcPassword);
    common::RemoveWorkFile(work);
    // An upload that never logged in left the server's file as it was: nothing to put
    // back, and the result is the login's.
    if (Status != 0 && PcPutReached)
        restorePcServerQueue(name, held ? &queue : nullptr);
}

// A cut or failed upload of the merged file may have left part of it on the PC
// server: the server gets its queue back as it was downloaded (deleted when it held
// none), so a retry merges from it once. When that fails too, the downloaded queue
// is kept beside the data file and the result says so (Abort stays the result).
void TComSteps::restorePcServerQueue(const QString &name, const std::string *queue)
{
    QString local;
    if (queue) {
        local = makeTempFile();
        if (!local.isEmpty() && !writeBytes(local, *queue)) {
            common::RemoveWorkFile(local);
            local.clear();
        }
    }
    const bool restored
        = (!queue || !local.isEmpty()) && PcFtpRestore(local, name, PcHost, PcUserName, PcPassword);
    if (!local.isEmpty())
        common::RemoveWorkFile(local);
    if (restored)
        return;
    if (queue) {
        const QDir folder = QFileInfo(DataPath).absoluteDir();
        QString kept = folder.filePath(name);
        for (int n = 1; QFileInfo::exists(kept); ++n)
            kept = folder.filePath(name + QLatin1Char('.') + QString::number(n));
        writeBytes(kept, *queue);
    }
    if (!Aborted())
        Status = VARROW_FTP_QUEUE_NOT_RESTORED;
}

// ---- receiving ----

void TComSteps::ReportReceiveKelvFtp()
{
    const char command = Command;
    const int subCode = SubCode;
    // The register's data as a whole comes as report X 90.
    if ((Command == 'Q' || Command == 'W') && SubCode == 9999) {
        Command = 'X';
        SubCode = 90;
    }
    const QString remote = ReportName();
    Command = command;
    SubCode = subCode;

    const QString local = makeTempFile();
    if (local.isEmpty()) {
        Status = VARROW_RECEIVE_FILE_MISSING;
        return;
    }
    ClearStatus();
    FtpFileGet(remote, local, IPAddress, LongFtpUser(), ID2, PortNo, Passive);
    if (Status != 0 && !Aborted() && !FtpTimedOut) {
        ClearStatus();
        FtpFileGet(remote, local, IPAddress, ID1, ID2, PortNo, Passive);
    }
    if (Status == 0) {
        std::vector<std::string> lines;
        common::ReadTextLines(local, lines);
        std::string out;
        for (const std::string &line : lines)
            if (!isRegisterLine(line))
                appendLine(out, line);
        if (!common::ReplaceFileAtomic(DataPath, out))
            Status = VARROW_RECEIVE_FILE_MISSING;
    }
    // A failed fetch leaves the data file as it was (an older report of the same name).
    common::RemoveWorkFile(local);
}

// ---- date and time ----

void TComSteps::DateSetKelvFtp()
{
    if (Status != 0)
        return;
    const QString target = DataPath;
    DataPath = makeTempFile();
    if (DataPath.isEmpty()) {
        Status = VARROW_RECEIVE_FILE_MISSING;
    } else {
        const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss")).toLatin1();
        const QByteArray line = QByteArray("190") + Separator + '1' + Separator + now + "\r\n";
        if (writeBytes(DataPath, line.toStdString()))
            SendDataFileKelvFtp();
        else
            Status = VARROW_RECEIVE_FILE_MISSING;
        common::RemoveWorkFile(DataPath);
    }
    DataPath = target;
}

// ---- bitmaps to the PC server ----

void TComSteps::CtBmpSend()
{
    if (!UsePcServer)
        return;
    ShowGauge(0);
    ShowAnimation(0);
    std::vector<std::string> lines;
    common::ReadTextLines(DataPath, lines);
    QStringList files;
    for (const std::string &line : lines) {
        const QString file = QFile::decodeName(QByteArray::fromStdString(line));
        if (!file.isEmpty() && QFileInfo(file).isFile())
            files << file;
    }
    BmpMode = true;
    SetTransferBlink(true);
    QStringList sent;
    common::ui::NoteFilesSent({});
    if (!files.isEmpty()) {
        ShowGauge(int(files.size()));
        ClearStatus();
        PcFtpConnect(PcHost, PcUserName, PcPassword);
        if (Status == 0) {
            for (const QString &file : files) {
                const QString name = QFileInfo(file).fileName();
                // The server's own copy of a bitmap of that name, to put back should the
                // upload be cut: a cut bitmap would be shown as a broken picture.
                const QString old = makeTempFile();
                const bool hadOld = !old.isEmpty() && PcFtpFileGet_2(name, old);
                PcFtpFilePut_2(file, name);
                if (Status != 0) {
                    PcFtpRestore(hadOld ? old : QString(), name, PcHost, PcUserName, PcPassword);
                    if (!old.isEmpty())
                        common::RemoveWorkFile(old);
                    break;
                }
                if (!old.isEmpty())
                    common::RemoveWorkFile(old);
                sent << name;
                AdvanceGauge(1);
            }
            PcFtpDisConnect();
        }
    }
    if (Status != 0)
        common::ui::NoteFilesSent(sent);
    SetTransferBlink(false);
    BmpMode = false;
}

} // namespace varrow::jobs

// The site run: preparation of the job lines, the walk over networks and registers,
// one job line at a time, and the after-processing of what was received.
#include "comm/site/siterunner.h"

#include "comm/services.h"
#include "comm/site/treeops.h"
#include "comm/varrow.h"
#include "common/filelayer.h"
#include "common/inifile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>

#include <filesystem>

Q_LOGGING_CATEGORY(lcSiteRun, "varrow.site", QtWarningMsg)

namespace varrow::site {

namespace {

QString pathOf(const QByteArray &name) { return QFile::decodeName(name); }
QByteArray nativeOf(const QString &path) { return QFile::encodeName(path); }

bool linkFailed(int status) { return status == link::status::PortOpen || (status >= 6 && status <= 12); }

bool groupJob(char letter, int32_t model) { return letter == 'V' || letter == 'G' || (letter == 'P' && !largeModel(model)); }

// The letter the link gets: report jobs that go through the report link afterwards
// are received as the plain reports.
char linkLetter(char letter)
{
    switch (letter) {
    case 'E': return 'F';
    case 'H': return 'X';
    case 'J': return 'Z';
    default: return letter;
    }
}

bool reportLetter(char letter) { return letter == 'F' || letter == 'X' || letter == 'Z'; }

// A separator given as a decimal number or "$" and hexadecimal digits; a comma otherwise.
char separatorOf(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    bool ok = false;
    const int value = t.startsWith('$') ? t.mid(1).toInt(&ok, 16) : t.toInt(&ok, 10);
    return ok ? char(value) : ',';
}

void writeTerminalAddress(const QString &settings, const TECRData &ecr)
{
    common::IniDocument ini;
    ini.load(settings);
    ini.setValue("TerminalAddress", "ID1", ecr.ID1.toStdString());
    ini.setValue("TerminalAddress", "ID2", ecr.ID2.toStdString());
    ini.save(settings);
}

// Moves from onto to in one step, replacing what is there (to is a work file of
// this run's own, or the job's target): the name is never free in between, so
// another program making its work files in the folder cannot take it. Copies
// where a rename cannot (another file system).
bool moveFile(const QString &from, const QString &to)
{
    std::error_code error;
    const std::filesystem::path source(nativeOf(from).toStdString()), target(nativeOf(to).toStdString());
    std::filesystem::rename(source, target, error);
    if (!error)
        return true;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        return false;
    common::RemoveWorkFile(from);
    return true;
}

// Received bytes whose after-processing failed (result): what a register sent cannot
// always be had again (a Z report is cleared), so they stay, as received. A report
// the link refused keeps the job's file name (or goes beside it, when the link left a
// file there); register data that did not convert go beside the job's file, as
// "NAME (received)", since they are not what the name promises. The log names the file.
void keepReceived(const QString &temp, const QString &file, int result, bool underJobsName)
{
    QString kept;
    if (underJobsName && !QFileInfo::exists(file) && QFile::rename(temp, file)) {
        kept = file;
    } else {
        std::string bytes;
        if (common::ReadFileBytes(temp, bytes))
            kept = common::KeepAsNewFile(file, bytes, QStringLiteral("received"));
        if (!kept.isEmpty())
            common::RemoveWorkFile(temp);
        else
            kept = temp;
    }
    qCWarning(lcSiteRun).noquote() << QStringLiteral("The received data could not be used (%1); they are kept as received in %2")
                                          .arg(QString::number(result), kept);
}

} // namespace

QByteArray ReportHeaderLine(int32_t siteID, int32_t netID, int32_t locationID, int32_t ecrID, int model,
                            const QString &siteFile, const QString &dataFile, int header, char letter, int sub,
                            int connectType)
{
    const QString full = QFileInfo(siteFile).absoluteFilePath();
    const QString site = header == 1 ? QDir(QFileInfo(dataFile).absolutePath()).relativeFilePath(full) : full;
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    const QString stamp = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), QLocale::LongFormat);
    QByteArray line = "#1," + QByteArray::number(siteID) + ',' + QByteArray::number(netID) + ','
        + QByteArray::number(locationID) + ',' + QByteArray::number(ecrID) + ',' + QByteArray::number(model) + ','
        + quoted(nativeOf(site)) + ',' + quoted(stamp.toLocal8Bit()) + ',';
    line += letter;
    line += ',' + QByteArray::number(sub) + ',' + QByteArray::number(connectType);
    return line;
}

TComIfSite::TComIfSite(const QString &siteFile, QObject *parent) : TComIF(QString(), parent), SiteFile(siteFile) {}

TComIfSite::~TComIfSite()
{
    // A part that ran deleted its file and left the list; what is left belongs to a group
    // that did not run (a network that could not be reached, a walk that was aborted).
    for (const QString &file : generatedFiles_)
        common::RemoveWorkFile(file);
}

void TComIfSite::FormCreate()
{
    LoadSiteTree(SiteFile, true, 3, NetTree);
    // The lines the run owns: those it read (groups collapsed as they were read).
    NetTree.forEach([this](SiteNode &node) {
        if (node.kind == NodeKind::Register && node.ecr)
            loadedLines_[node.ecr.get()] = node.ecr->Jobs.size();
    });
    BuildLocationTree(NetTree, LocTree);
    CheckJobDataBefore();
}

void TComIfSite::Run()
{
    ComJob();
    CheckJobDataAfter();
    saveTree();
}

void TComIfSite::imagesChanged()
{
    if (imagesChanged_ && ImagesChanged)
        ImagesChanged();
    imagesChanged_ = false;
}

void TComIfSite::saveTree()
{
    // Another program may have saved the file since the run read it: only the queues
    // and the networks' error status are the run's to write.
    SaveSiteQueues(SiteFile, NetTree, [this](const TECRData &ecr) {
        const auto it = loadedLines_.find(&ecr);
        return it == loadedLines_.end() ? qsizetype(0) : it->second;
    });
    unsaved_ = false;
}

void TComIfSite::saveChangedTree()
{
    if (unsaved_)
        saveTree();
}

void TComIfSite::setJobImage(SiteNode &ecr, int k, int image)
{
    if (k >= 0)
        imagesChanged_ = images_.setJobImage(ecr, size_t(k), image) || imagesChanged_;
}

void TComIfSite::setJobLine(JobLines &jobs, int i, const TComJob &job)
{
    const QByteArray line = FormatComJobLine(job);
    if (jobs[i] == line)
        return;
    jobs.set(i, line);
    unsaved_ = true;
}

int TComIfSite::JobItemCount(const SiteNode &network)
{
    int count = 0;
    for (const auto &ecr : network.children) {
        if (!ecr->ecr)
            continue;
        for (const QByteArray &line : ecr->ecr->Jobs) {
            const ByteList fields = splitCommaText(line);
            const int32_t file = fields.size() > 3 ? numberOr(fields[3], -1) : -1;
            if (file != 1 && !(file >= 6 && file <= 12))
                ++count;
        }
    }
    return count;
}

// ---- before the walk ----------------------------------------------------------

void TComIfSite::expandGroup(SiteNode &ecr, const SiteNode &net, int line, char generated)
{
    JobLines &jobs = ecr.ecr->Jobs;
    TComJob group = ParseComJobLine(jobs[line]);
    group.Sub = 0;
    int r = checkDataFile(pathOf(group.FileName));
    if (group.Status != 0 && r == 0) {
        const QString settings = makeTempFile();
        WriteNetSettings(net, settings);
        const QString subFile = makeTempFile();
        const QString sendFile = makeTempFile();
        const QString companion = companionName(subFile);
        if (!QFileInfo::exists(companion))
            QFile(companion).open(QIODevice::WriteOnly);
        r = ecr_Convert_Preset_SendData(net.net->Model, group.FileName.constData(), nativeOf(sendFile).constData(),
                                        nativeOf(subFile).constData(), nativeOf(settings).constData(), HostWnd);
        const QString files[3] = {subFile, companion, sendFile};
        const int32_t subs[3] = {90, generated == 'G' ? 90 : 91, generated == 'G' ? 91 : 99};
        for (int n = 0; n < 3; ++n) {
            if (checkDataFile(files[n]) == 0 && r == 0) {
                ++group.Sub;
                TComJob part;
                part.Cmd = generated;
                part.Sub = subs[n];
                part.FileName = nativeOf(files[n]);
                part.Status = -1;
                part.Caption = group.Caption;
                jobs.insert(line + group.Sub, FormatComJobLine(part));
                generatedFiles_ << pathOf(part.FileName);
            } else {
                common::RemoveWorkFile(files[n]);
            }
        }
        common::RemoveWorkFile(settings);
    }
    if (r != 0) {
        if (group.Status != 0)
            unmadeGroups_.emplace(ecr.ecr.get(), group.FileName);
        group.Status = r;
    }
    jobs.set(line, FormatComJobLine(group));
}

void TComIfSite::CheckJobDataBefore()
{
    NetTree.forEach([this](SiteNode &node) {
        if (node.kind != NodeKind::Register || !node.ecr || !node.parent || !node.parent->net)
            return;
        const SiteNode &net = *node.parent;
        JobLines &jobs = node.ecr->Jobs;
        for (int n = int(jobs.size()) - 1; n >= 0; --n) {
            TComJob job = ParseComJobLine(jobs[n]);
            const bool checked = job.Cmd == 'O' || job.Cmd == 'S' || job.Cmd == 'P';
            if (checked) {
                const int r = checkDataFile(pathOf(job.FileName));
                if (r != 0) {
                    job.Status = r;
                    jobs.set(n, FormatComJobLine(job));
                }
            }
            if (job.Cmd == 'V' || (job.Cmd == 'P' && !largeModel(net.net->Model)))
                expandGroup(node, net, n, 'S');
            else if (job.Cmd == 'G')
                expandGroup(node, net, n, 'G');
        }
    });
}

// ---- the walk -----------------------------------------------------------------

void TComIfSite::ComJob()
{
    SettingsPath = makeTempFile();
    ClearStatus();
    int result = 0;
    bool portOpen = false;
    bool stopped = false;
    int32_t siteID = 0, netID = 0;
    const TNetData *net = nullptr;
    SiteNode *netNode = nullptr;
    images_.attach(NetTree, LocTree);
    imagesChanged_ = false;
    if (ImagesChanged)
        ImagesChanged();

    NetTree.forEach([&](SiteNode &node) {
        if (stopped)
            return;
        if (node.kind == NodeKind::Site && node.site) {
            siteID = node.site->ID;
        } else if (node.kind == NodeKind::Network && node.net) {
            net = node.net.get();
            netNode = &node;
            ClearStatus();
            LineGone = false;
            if (JobItemCount(node) > 0) {
                node.selected = true;
                WriteNetSettings(node, SettingsPath);
                netID = net->ID;
                Separator = separatorOf(net->Separator);
                AdapterNo = net->MasterID;
                ConnectType = net->ConnectType;
                if (ConnectType == 1) {
                    const TECRData *master = nullptr;
                    for (const auto &ecr : node.children)
                        if (ecr->ecr && ecr->ecr->ID == net->MasterID) {
                            master = ecr->ecr.get();
                            break;
                        }
                    if (!master && !node.children.empty())
                        master = node.children.front()->ecr.get();
                    if (master)
                        writeTerminalAddress(SettingsPath, *master);
                }
                ModelCode = net->Model;
                if (ConnectType != 3) {
                    if (portOpen) {
                        PortClose();
                        portOpen = false;
                    }
                    try {
                        portOpen = PortOpen();
                    } catch (...) {
                        Status = link::status::PortOpen;
                    }
                    if (portOpen && Status == 0)
                        ConnectModem();
                    if (portOpen && Status == 0 && ConnectType == 2)
                        HobrinConnectCheck();
                }
                if (linkFailed(Status)) {
                    node.net->ErrorStatus = QByteArray::number(Status);
                    saveTree();
                    if (portOpen) {
                        PortClose();
                        portOpen = false;
                    }
                } else if (node.net->ErrorStatus.trimmed().toInt() != 0) {
                    // The link was made this time: an error of an earlier run no longer holds.
                    node.net->ErrorStatus = "0";
                    saveTree();
                }
            }
        } else if (node.kind == NodeKind::Register && node.ecr && net) {
            if (linkFailed(Status) || LineGone) {
                for (size_t k = 0; k < node.jobs.size(); ++k)
                    setJobImage(node, int(k), ImgJobFailed);
                imagesChanged();
            } else {
                const int failed = runRegister(node, *net, siteID, netID);
                if (result == 0)
                    result = failed;
                // The port's device went away: the network's other jobs are not run
                // and the network says so, as for a port that did not open.
                if (LineGone && netNode && netNode->net) {
                    netNode->net->ErrorStatus = QByteArray::number(link::status::PortOpen);
                    saveTree();
                }
            }
        }
        // The run's result is its first failure (a later job that succeeds does not
        // hide it); Abort always wins.
        if (result == 0)
            result = Status;
        if (Status == link::status::Abort) {
            result = Status;
            stopped = true;
        }
    });

    if (portOpen)
        PortClose();
    common::RemoveWorkFile(SettingsPath);
    Status = result;
}

int TComIfSite::runRegister(SiteNode &node, const TNetData &net, int32_t siteID, int32_t netID)
{
    int failed = 0;
    TECRData &ecr = *node.ecr;
    if (ConnectType == 0)
        writeTerminalAddress(SettingsPath, ecr);
    MachineNo = ecr.IRCID;
    const int32_t ecrID = ecr.ID;
    const int32_t locationID = ecr.LocationID;
    UseFtp = ConnectType == 3 && net.FTP == "1";
    BranchNo = QString::fromLocal8Bit(net.Branch);
    IPAddress = QString::fromLocal8Bit(ecr.IPAddress);
    PortNo = QString::fromLocal8Bit(ecr.PortNo);
    Passive = ecr.PASVMode;
    ID1 = ecr.ID1;
    ID2 = ecr.ID2;
    UsePcServer = ConnectType == 3 && net.PCServe;
    PcHost = QString::fromLocal8Bit(net.HOST);
    PcUserName = QString::fromLocal8Bit(net.UserName);
    PcPassword = QString::fromLocal8Bit(net.Password);

    JobLines &jobs = ecr.Jobs;
    int i = 0;
    int k = 0;
    while (i < int(jobs.size()) && Status != link::status::Abort && !LineGone) {
        if (JobStarted)
            JobStarted(node, k);
        setJobImage(node, k, ImgJobRunning);
        imagesChanged();
        TComJob job = ParseComJobLine(jobs[i]);
        if (groupJob(job.Cmd, net.Model)) {
            ++i;
            const int count = job.Sub;
            if (count > 0) {
                job.Status = -1;
                for (int m = 0; m < count && i < int(jobs.size()) && Status != link::status::Abort && !LineGone; ++m) {
                    TComJob part = StJob(ParseComJobLine(jobs[i]), siteID, netID, locationID, ecrID);
                    setJobLine(jobs, i, part);
                    ++i;
                    // The name is free from now on: another program may make a file of
                    // that name, which the run's end must leave alone.
                    const QString ran = pathOf(part.FileName);
                    common::RemoveWorkFile(ran);
                    generatedFiles_.removeAll(ran);
                    if (job.Status < 1)
                        job.Status = Status;
                }
                if (Status != link::status::Abort)
                    Status = job.Status;
                setJobLine(jobs, i - 1, job);
            } else if (unmadeGroups_.count({&ecr, job.FileName})) {
                // Its files were never made: the register gets nothing of it.
                Status = job.Status;
            }
        } else {
            job = StJob(job, siteID, netID, locationID, ecrID);
            setJobLine(jobs, i, job);
            ++i;
        }
        if (failed == 0)
            failed = Status;
        setJobImage(node, k, Status == 0 ? ImgJobDone : ImgJobFailed);
        imagesChanged();
        saveChangedTree();
        ++k;
    }
    return failed;
}

void TComIfSite::runHandler()
{
    switch (Command) {
    case 'C': ClearRequest(); break;
    case 'D':
    case 'Q':
    case 'W': DataReceive(); break;
    case 'F':
    case 'X':
    case 'Z': GetReport(); break;
    case 'G': FlashDownload(); break;
    case 'O': FlashUpdate(); break;
    case 'P':
    case 'S':
    case 'V': DataSend(); break;
    case 'T': DateSet(); break;
    default: Finished = true; break;
    }
}

TComJob TComIfSite::StJob(TComJob job, int32_t siteID, int32_t netID, int32_t locationID, int32_t ecrID)
{
    Finished = false;
    ClearStatus();
    ProcessMessages();
    Command = linkLetter(job.Cmd);
    SubCode = job.Sub;
    QByteArray text = job.Text;
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    JobText = text;
    // The path is used whole: a shortened path would name another file.
    DataPath = pathOf(job.FileName);
    if (job.Status == 0)
        return job;

    const bool report = reportLetter(Command);
    if (report && job.Append != 0)
        DataPath = makeTempFile();
    while (!Finished && Status == 0) {
        ProcessMessages();
        runHandler();
    }
    if (report)
        reportJob(job, siteID, netID, locationID, ecrID);

    job.Status = Status;
    Pause(Command == 'T' ? jobs::jobTimings().siteDatePause : jobs::jobTimings().siteJobPause);
    return job;
}

void TComIfSite::reportJob(const TComJob &job, int32_t siteID, int32_t netID, int32_t locationID, int32_t ecrID)
{
    const QString target = pathOf(job.FileName);
    if (job.Header != 0 && Status == 0) {
        const QString temp = makeTempFile();
        const QByteArray header = ReportHeaderLine(siteID, netID, locationID, ecrID, ModelCode, namedSiteFile(), target,
                                                   job.Header, Command, job.Sub, ConnectType)
            + "\r\n";
        QFile out(temp);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.write(header);
            out.close();
        }
        common::AppendTextFile(temp, DataPath);
        // The report keeps the mode its receive gave it (the folder's usual mode), not
        // the work file's, which is its owner's alone.
        QFile::setPermissions(temp, QFile::permissions(DataPath));
        if (!moveFile(temp, DataPath))
            common::RemoveWorkFile(temp);
    }
    if (job.Append != 0) {
        if (Status == 0)
            common::AppendTextFile(target, DataPath);
        common::RemoveWorkFile(DataPath);
    }
}

// ---- after the walk -----------------------------------------------------------

void TComIfSite::CheckJobDataAfter()
{
    // A job whose after-processing failed is a failed job of the run: the run's
    // result is not 0 when the walk's was.
    int failed = 0;
    NetTree.forEach([this, &failed](SiteNode &node) {
        if (node.kind != NodeKind::Register || !node.ecr || !node.parent || !node.parent->net)
            return;
        const SiteNode &net = *node.parent;
        JobLines &jobs = node.ecr->Jobs;
        for (int n = int(jobs.size()) - 1; n >= 0; --n) {
            TComJob job = ParseComJobLine(jobs[n]);
            const QString file = pathOf(job.FileName);
            if (job.Cmd == 'E' || job.Cmd == 'H' || job.Cmd == 'J') {
                int r = checkDataFile(file);
                if (job.Status == 0 && r == 0) {
                    const QString temp = makeTempFile();
                    moveFile(file, temp);
                    r = Site_ReportLinkSgp(nativeOf(temp).constData(), job.FileName.constData(),
                                           nativeOf(namedSiteFile()).constData(), HostWnd);
                    if (r == 0)
                        common::RemoveWorkFile(temp);
                    else
                        keepReceived(temp, file, r, true);
                }
                if (r != 0 && job.Status == 0) {
                    job.Status = r;
                    failed = r;
                }
                jobs.set(n, FormatComJobLine(job));
            } else if (job.Cmd == 'W' || (job.Cmd == 'Q' && !largeModel(net.net->Model))) {
                job.Sub = 0;
                int r = checkDataFile(file);
                if (job.Status == 0 && r == 0) {
                    const QString settings = makeTempFile();
                    WriteNetSettings(net, settings);
                    const QString temp = makeTempFile();
                    moveFile(file, temp);
                    r = ecr_Convert_Hex_Preset(net.net->Model, nativeOf(temp).constData(), job.FileName.constData(),
                                               nativeOf(settings).constData(), HostWnd);
                    if (r == 0)
                        common::RemoveWorkFile(temp);
                    else
                        keepReceived(temp, file, r, false);
                    common::RemoveWorkFile(settings);
                }
                if (r != 0 && job.Status == 0)
                    failed = r;
                if (r != 0)
                    job.Status = r;
                jobs.set(n, FormatComJobLine(job));
            }
        }
    });
    if (Status == 0)
        Status = failed;
}

} // namespace varrow::site

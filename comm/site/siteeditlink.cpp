// The site editor's link actions: the port and option dialogs of the library on a
// temporary settings file, the modem setup of the register's modem, and the status
// check of a network's registers on a temporary copy of the edited configuration.
#include "comm/comset.h"
#include "common/filelayer.h"
#include "comm/dialogkit.h"
#include "comm/hooks.h"
#include "comm/services.h"
#include "comm/settingdialogs.h"
#include "comm/site/siteedit.h"
#include "controls/ecrnameedit.h"
#include "comm/site/sitequeue.h"
#include "comm/varrow.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <string>

namespace varrow::site {

namespace {

std::string bytes(const QByteArray &value) { return value.toStdString(); }

// A key the file does not hold leaves the field as it was. The link actions fill the file from the
// network's record first, so a setting the dialog leaves alone comes back with the value it went
// in with.
void readBack(const common::IniDocument &ini, const char *section, const char *key, QByteArray &field)
{
    if (const std::optional<std::string> value = ini.value(section, key))
        field = QByteArray::fromStdString(*value);
}

// Files removed when the scope ends, whatever ends it.
struct Removed {
    QStringList files;
    // Runs on every way out of the caller, early returns included. The callers declare it ahead of
    // the blocks that open a dialog or a file, so those are closed before the files go.
    ~Removed()
    {
        for (const QString &file : files)
            common::RemoveWorkFile(file);
    }
};

// Writes the temporary settings file of a link action.
QString writeSettings(const QWidget &window, const TNetData &net, bool ports, bool siteCom, bool other)
{
    // The file belongs to the caller, which has to hand the returned path to its Removed at once.
    const QString path = makeTempFile();
    common::IniDocument ini;
    ini.setValue("Font", "Name", toBytes(window.font().family()));
    ini.setValue("Font", "Size", std::to_string(window.font().pointSize()));
    if (ports) {
        ini.setValue("Ports", "PORT", bytes(net.PORT));
        ini.setValue("Ports", "BaudRate", bytes(net.BaudRate));
        ini.setValue("Ports", "DataLen", bytes(net.DataLen));
        ini.setValue("Ports", "Parity", bytes(net.Parity));
        ini.setValue("Ports", "Stop", bytes(net.Stop));
    }
    // Only the port dialog asks for this mark; the modem setup sends the same port keys without
    // it.
    if (siteCom)
        ini.setValue("Ports", "SiteCom", "1");
    if (other)
        ini.setValue("Other", "Separator", bytes(net.Separator));
    ini.save(path);
    return path;
}

QList<QByteArray> readLines(const QString &path)
{
    QFile f(path);
    QList<QByteArray> lines;
    // A file that cannot be opened gives an empty list, so the status text then holds no register
    // lines.
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    // Line ends may be LF or CR LF, and empty lines are dropped: "a\r\nb\r\n" splits into "a\r",
    // "b\r" and "", and the result is "a" and "b".
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

} // namespace

// The settings file is the only way between the record and the dialog: the port values are written
// to it, the dialog works on the path, and the keys are read back into the record. The result of
// exec() is not looked at; what the file holds afterwards decides.
void TEdit_SiteForm::Net_CommBtnClick()
{
    TNetData *net = currentNet();
    if (!net)
        return;
    Removed removed;
    const QString path = writeSettings(*this, *net, true, true, false);
    removed.files << path;
    {
        // The inner block ends the dialog before the file is read, so whatever it does on
        // destruction is over by then.
        TComSet dialog(this, path, net->Model);
        dialog.exec();
    }
    // Events still waiting after the dialog, such as repaints, are handled before the record
    // changes.
    QApplication::processEvents();
    common::IniDocument ini;
    ini.load(path);
    readBack(ini, "Ports", "PORT", net->PORT);
    readBack(ini, "Ports", "BaudRate", net->BaudRate);
    readBack(ini, "Ports", "DataLen", net->DataLen);
    readBack(ini, "Ports", "Parity", net->Parity);
    readBack(ini, "Ports", "Stop", net->Stop);
}

// Takes the same way through the file as Net_CommBtnClick, but with the separator as the only
// value that goes out and comes back.
void TEdit_SiteForm::Net_NetOpBtnClick()
{
    TNetData *net = currentNet();
    if (!net)
        return;
    Removed removed;
    const QString path = writeSettings(*this, *net, false, false, true);
    removed.files << path;
    {
        TSetOption dialog(this, path);
        dialog.exec();
    }
    QApplication::processEvents();
    common::IniDocument ini;
    ini.load(path);
    readBack(ini, "Other", "Separator", net->Separator);
}

void TEdit_SiteForm::Net_ModemSetBtnClick()
{
    TNetData *net = currentNet();
    // Connection type 3 gets no modem command, nor does a node without a network record.
    if (!net || net->ConnectType == 3)
        return;
    Removed removed;
    const QString path = writeSettings(*this, *net, true, false, false);
    removed.files << path;
    // The command is the text now in the edit field, not the one stored in the record, closed with
    // CR LF. The port it goes to is described by the temporary file, so that file has to exist
    // until the call returns.
    const int32_t status =
        sendModemCommand(QByteArray::fromStdString(Net_ModemSetupEdt->Bytes()) + "\r\n", path, formText(1, 3, 35));
    // A port that does not open is said, as the modem setting dialog says it; the user
    // would otherwise take the register's modem for set.
    if (status == VARROW_PORT_OPEN)
        common::ui::DialogService::error(this, Net_ModemSetBtn->text().remove(QLatin1Char('&')),
                                         withPortFault(formText(1, 900, 2)));
}

void TEdit_SiteForm::Net_StsChkBtnClick()
{
    TNetData *net = currentNet();
    // The check needs at least one register below the network and a site record above it, because
    // the site's ID opens each job line.
    if (!net || CurrentNode->children.empty() || !CurrentNode->parent || !CurrentNode->parent->site)
        return;
    const SiteNode &netNode = *CurrentNode;
    Removed removed;
    const QString reportFile = makeTempFile();
    const QString jobFile = makeTempFile();
    const QString siteFile = makeTempFile();
    // A copy's backup goes before the copy: once the copy goes, both names may be another run's.
    removed.files << reportFile << jobFile << backupFileName(siteFile) << siteFile;

    TComJob job;
    job.Cmd = 'X';
    job.Sub = 1;
    job.FileName = QFile::encodeName(reportFile);
    // A negative status reads as text item 5 in statusCheckText, apart from 0 and from the
    // positive codes.
    job.Status = -1;
    job.Caption = formTextBytes(1, 12, 1);
    job.Append = 1;
    job.Header = 1;
    // The rest of the line is the same for each register, so it is formatted once and only the
    // three leading IDs are put before it. For site 2 and network 1 with registers 1 and 2, the
    // lines start with "2,1,1," and "2,1,2,".
    const QByteArray jobLine = FormatComJobLine(job);
    const QByteArray prefix = QByteArray::number(CurrentNode->parent->site->ID) + ',' + QByteArray::number(net->ID) + ',';
    QByteArray jobs;
    for (const auto &ecr : netNode.children)
        if (ecr->ecr)
            jobs += prefix + QByteArray::number(ecr->ecr->ID) + ',' + jobLine + "\r\n";
    {
        // The block closes the file, and so flushes it, before the run is given its name.
        QFile f(jobFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        f.write(jobs);
    }

    // This result stands when the copy cannot be saved or cleared, since the run is then skipped.
    // The copy is written from the tree in memory, so edits not yet saved take part in the check.
    int32_t result = VARROW_FILE_MISSING;
    if (SaveSiteTree(siteFile, tree_) && ComJobDataClear(siteFile) == 0)
        result = runSiteJobFile(siteFile, jobFile, intptr_t(winId()));
    const QString title = formText(1, 12, 2);
    // Any result other than 0 shows the detailed text, built from the job file as it reads after
    // the run. The port fault is taken only when the port did not open.
    if (result == 0)
        common::ui::DialogService::information(this, title, formText(1, 12, 3));
    else
        common::ui::DialogService::error(
            this, title,
            statusCheckText(result, readLines(jobFile), netNode,
                            result == VARROW_PORT_OPEN ? common::ui::TakePortFault() : QString()));
}

QString TEdit_SiteForm::statusCheckText(int32_t result, const QList<QByteArray> &jobLines, const SiteNode &netNode,
                                        const QString &portFault)
{
    // What went wrong first, then the register lines.
    QString text;
    if (result != 0) {
        // The form's own text for the code comes first, then the library's; when both are empty
        // the code gets no line.
        QString code = formText(10, 901, result);
        if (code.isEmpty())
            code = QString::fromLatin1(varrow_result_text(result));
        if (!code.isEmpty())
            text += code + QLatin1Char('\n');
        if (!portFault.isEmpty())
            text += portFault + QLatin1Char('\n');
    }
    for (const QByteArray &line : jobLines) {
        const ByteList fields = splitCommaText(line);
        // The status is the eighth field, so a shorter line cannot be read.
        if (fields.size() < 8)
            continue;
        const int32_t ecrID = numberOr(fields[2], -1);
        // A status that is no number counts as -1. The texts are item 4 for 0, item 5 below 0 and
        // item 6 above 0, so a status of 3 gives item 6.
        const int32_t status = numberOr(fields[7], -1);
        const int item = status == 0 ? 4 : status < 0 ? 5 : 6;
        // The line carries just the register's ID, so the name is looked up in the network; an ID
        // not found there adds nothing.
        for (const auto &ecr : netNode.children)
            if (ecr->ecr && ecr->ecr->ID == ecrID)
                text += fromBytes(ecr->ecr->Name.toStdString()) + formText(1, 12, item) + QLatin1Char('\n');
    }
    return text;
}

} // namespace varrow::site

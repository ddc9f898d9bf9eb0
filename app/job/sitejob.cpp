// Opening a register network of a site file as a multi-site job: the job's EDF list
// from the site file, or the contents dialog and the split of a source EDF.
#include "app/core/paratable.h"
#include "common/filelayer.h"
#include "app/core/siteedf.h"
#include "app/core/sitesend.h"
#include "app/dialogs/editcontentselectform.h"
#include "app/job/jobcontroller_p.h"
#include "common/codepage.h"

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

namespace job {

namespace {

QString siteSectionFromLibrary(const QString& sgpFile, QWidget* window)
{
    char buf[256] = {};
    const QByteArray name = QFile::encodeName(sgpFile);
    if (Site_Select_Section(name.constData(), 1, buf, 255, window ? intptr_t(window->winId()) : 0) != 0)
        return QString();
    return QString::fromLatin1(buf);
}

QString nativePath(const std::string& path) { return QDir::toNativeSeparators(qpath(path)); }

// Why the network's stored job files do not open as its job: one line per file (the
// network's, and the first register's when records are kept per register).
QStringList storedFileProblems(const std::vector<orvik::EdfListEntry>& list, const orvik::SiteNetwork& net)
{
    QStringList out;
    const size_t checked = net.perEcrContents.empty() ? 1 : 2;
    for (size_t i = 0; i < list.size() && i < checked; ++i) {
        QString why;
        if (!orvik::SendableJobFile(list[i].path, net.model, &why))
            out << QDir::toNativeSeparators(why);
    }
    return out;
}

// A job file the split writes over, kept aside before it.
struct KeptFile {
    std::string path, aside;
    bool named = false;  // named in the question (it holds data, or the site file does not name it)
};

// Puts every kept file back in its place and removes the files the split made where
// there were none: the network's files are as they were before.
void putBack(const std::vector<orvik::EdfListEntry>& list, const std::vector<KeptFile>& kept)
{
    for (const orvik::EdfListEntry& e : list) {
        const auto k = std::find_if(kept.begin(), kept.end(), [&e](const KeptFile& f) { return f.path == e.path; });
        struct stat file {}, aside {};
        if (k == kept.end())
            common::RemoveWorkFile(qpath(e.path));
        else if (::stat(k->path.c_str(), &file) == 0 && ::stat(k->aside.c_str(), &aside) == 0
                 && file.st_dev == aside.st_dev && file.st_ino == aside.st_ino)
            common::RemoveWorkFile(qpath(k->aside));  // never replaced: the copy is a second name of the file
        else
            ::rename(k->aside.c_str(), k->path.c_str());
    }
}

// Before the split writes the network's files (list: paths in the job folder): the
// files there that hold data, or that the site file does not name as the network's (a
// network deleted earlier may have left them), are named and the user is asked; No
// leaves every file as it is. On Yes every file there is kept aside first (kept), so
// that a split that fails can put them back; the named ones stay kept, under the
// names the question gives. False when nothing may be written.
bool keepReplacedFiles(QWidget* window, const orvik::SiteNetwork& net, const std::vector<orvik::EdfListEntry>& list,
                       const QString& command, std::vector<KeptFile>& kept)
{
    kept.clear();
    const std::vector<std::string> unnamed = orvik::UnnamedJobFiles(net, list);
    std::vector<KeptFile> there;
    QStringList lines;
    for (const orvik::EdfListEntry& e : list) {
        if (!QFileInfo::exists(qpath(e.path)))
            continue;
        KeptFile f{e.path, {}, false};
        f.aside = orvik::FreeAsideName(e.path);
        const bool isUnnamed = std::find(unnamed.begin(), unnamed.end(), e.path) != unnamed.end();
        f.named = isUnnamed || orvik::HoldsJobData(e.path);
        if (f.named) {
            QString line = tableText(10, 177, 32, "%1 (kept as %2)")
                               .arg(nativePath(e.path), QFileInfo(qpath(f.aside)).fileName());
            if (isUnnamed)
                line += tableText(10, 177, 33, ", which the site file does not name (a deleted network may have left it)");
            lines << line;
        }
        there.push_back(f);
    }
    if (!lines.isEmpty()) {
        const QString text = tableText(10, 177, 31, "%1 writes this network's job files anew. These files hold data and "
                                                    "would be replaced:\n%2\n\nReplace them? Each is first kept under "
                                                    "the name given; No leaves every file as it is.")
                                 .arg(command, lines.join(QLatin1Char('\n')));
        if (DialogService::question(window, QString::fromStdString(orvik::jobState().BaseCaption), text,
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return false;
    }
    for (const KeptFile& f : there) {
        QString why;
        if (!orvik::KeepAside(f.path, f.aside, &why)) {
            for (const KeptFile& done : kept)
                common::RemoveWorkFile(qpath(done.aside));
            kept.clear();
            DialogService::error(window, tableText(10, 1, 2, "Orvik"),
                                 tableText(10, 177, 35, "%1 cannot be kept, so nothing was replaced: %2")
                                     .arg(nativePath(f.path), QDir::toNativeSeparators(why)));
            return false;
        }
        kept.push_back(f);
    }
    return true;
}

// Register job files missing or damaged (entries 2..), at the open of a network's job.
// A job open read-only writes nothing into the site's folder: each is named, and
// left as it is for the orvik that holds the job.
void checkRegisterEdfs(QWidget* window, const std::vector<orvik::EdfListEntry>& list, int model)
{
    const QString caption = QString::fromStdString(orvik::jobState().BaseCaption);
    if (orvik::jobState().ReadOnly) {
        QStringList lines;
        for (size_t r = 2; r < list.size(); ++r) {
            QString why;
            if (!orvik::SendableJobFile(list[r].path, model, &why))
                lines << tableText(10, 177, 40, "Register \"%1\" cannot use its job file: %2")
                             .arg(common::DecodeText(list[r].data.Name), QDir::toNativeSeparators(why));
        }
        if (!lines.isEmpty())
            DialogService::information(
                window, caption,
                lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n")
                    + tableText(10, 177, 41, "The job is open read-only: these files stay as they are, and this "
                                             "orvik neither replaces nor copies them."));
        return;
    }
    const auto missing = [window, caption](const std::string& ecr, const std::string& firstEcr) {
        DialogService::information(window, caption,
                                   tableText(10, 177, 10, "\"") + common::DecodeText(ecr) + tableText(10, 177, 11, "\" data is not found.")
                                       + QStringLiteral("\r\n") + tableText(10, 177, 12, "EDF is copied from EDF of \"")
                                       + common::DecodeText(firstEcr) + tableText(10, 177, 13, "\"."));
    };
    // A file that is there is the register's data even when it cannot be used as it is:
    // the user decides, and No leaves it (sends then leave the register out, naming it).
    const auto replace = [window, caption](const orvik::DamagedRegisterEdf& f) {
        const QString text = tableText(10, 177, 36, "Register \"%1\" cannot use its job file: %2\n\n"
                                                    "Yes: the file is kept as %3 and the job file of \"%4\" is copied in "
                                                    "its place.\nNo: the file stays as it is, and sends leave \"%1\" out "
                                                    "until it is mended.")
                                 .arg(common::DecodeText(f.ecr), f.why, nativePath(f.aside), common::DecodeText(f.first));
        return DialogService::question(window, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    const auto keepFailed = [window](const QString& why) {
        DialogService::error(window, tableText(10, 1, 2, "Orvik"),
                             tableText(10, 177, 37, "The job file cannot be kept, so it was not replaced: %1")
                                 .arg(QDir::toNativeSeparators(why)));
    };
    orvik::CheckRegisterEdfs(list, model, missing, replace, keepFailed);
}

}  // namespace

int JobController::SelectEditContents(const QString& sgpFile, std::vector<orvik::EdfListEntry>& list,
                                      std::vector<std::string>& contents)
{
    // A file without any network (no site file, or a damaged one) offers nothing to choose.
    if (Site_ItemCount(QFile::encodeName(sgpFile).constData(), 1, 0) <= 0) {
        DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                             tableText(10, 177, 21, "\"%1\" holds no PoS network.").arg(QDir::toNativeSeparators(sgpFile)));
        return kResultCancelled;
    }
    const QString section = d->hooks.siteNetworkSection ? d->hooks.siteNetworkSection(sgpFile)
                                                        : siteSectionFromLibrary(sgpFile, d->w.mainWindow);
    if (section.isEmpty())
        return kResultCancelled;
    common::IniDocument ini;
    ini.load(sgpFile);
    orvik::SiteNetwork net;
    if (!orvik::ReadSiteNetwork(ini, section.toStdString(), net) || !orvik::SiteNetworkUsable(net)) {
        // Without its IDs or registers the network names no files: nothing is made or rewritten.
        DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                             tableText(10, 177, 20, "This PoS network cannot be opened as a job: its site ID or network ID is missing, "
                                                          "or it has no ECR."));
        return kResultCancelled;
    }
    d->siteSectionNo = net.s;
    d->netSectionNo = net.n;
    const std::string sgp = bytesPath(sgpFile);
    const std::string allEcr = tableText(10, 177, 16, "All ECR").toStdString();
    orvik::LoadParaTable(bytesPath(d->paraFile(net.model)), orvik::jobTables().Para);

    QStringList problems;
    if (!net.edfFiles.empty()) {
        const QString folder = QFile::decodeName(QByteArray::fromStdString(orvik::SiteJobFolder(sgp)));
        std::vector<std::string> beyond;
        list = orvik::ReadSiteEdfList(
            net, allEcr, [&folder](const std::string& name) { return QFileInfo::exists(folder + QLatin1Char('/') + QString::fromLocal8Bit(name)); },
            &beyond);
        // Names the registers no longer account for are not dropped unseen.
        if (!beyond.empty())
            DialogService::information(
                d->w.mainWindow, QString::fromStdString(orvik::jobState().BaseCaption),
                tableText(10, 177, 23, "The PoS network has %1 ECR(s) but its EDF list names more: %2 is not used. "
                                       "Check that each ECR holds its own data before sending.")
                    .arg(net.ecrCount)
                    .arg(QString::fromLocal8Bit(orvik::JoinCommaList(beyond)).replace(QLatin1Char(','), QStringLiteral(", "))));
        // The key follows the register count; it is written when the job opens from
        // it (not when the contents dialog follows and may be cancelled).
        const std::string edfFiles = orvik::EdfFilesValue(list);
        orvik::PrefixJobFolder(sgp, list);
        contents = orvik::SplitCommaList(net.perEcrContents);
        int model = 0;
        orvik::ReadEDFStatus(model, list[0].path);
        int first = 0;
        if (list.size() > 1)
            orvik::ReadEDFStatus(first, list[1].path);
        const bool ready = model == net.model && (net.perEcrContents.empty() || (list.size() > 1 && first == net.model));
        if (ready) {
            if (edfFiles != net.edfFiles && !orvik::jobState().ReadOnly) {
                ini.setValue(net.section, "EdfFiles", edfFiles);
                ini.save(sgpFile);
            }
            if (!net.perEcrContents.empty())
                checkRegisterEdfs(d->w.mainWindow, list, net.model);
            return 0;
        }
        problems = storedFileProblems(list, net);
    }
    // The contents dialog writes the network's files anew: not in a job open read-only.
    if (orvik::jobState().ReadOnly) {
        DialogService::information(
            d->w.mainWindow, QString::fromStdString(orvik::jobState().BaseCaption),
            tableText(10, 177, 42, "The network's job files cannot be opened as they are, and the job is open "
                                   "read-only: nothing is written into the site's folder.")
                + (problems.isEmpty() ? QString() : QLatin1Char('\n') + problems.join(QLatin1Char('\n'))));
        return kResultCancelled;
    }

    list = orvik::BuildSiteEdfList(net, allEcr);
    if (list.empty())
        return 104;
    QStringList captions, codes;
    EditContents(captions, codes);
    orvik::TEditContentSelectFrom dialog(captions, codes, d->w.mainWindow);
    dialog.ModelCode = net.model;
    dialog.SiteFolder = bytesPath(QFileInfo(sgpFile).absolutePath());
    dialog.InitDataFile = [this, model = net.model] { return d->initDataFile(model); };
    dialog.SetPerEcrContents(orvik::SplitCommaList(net.perEcrContents));
    if (!problems.isEmpty())
        dialog.SetNotice(tableText(10, 177, 34, "The network's job files cannot be opened as they are:\n%1\n"
                                                "File New or Use EDF makes them anew.")
                             .arg(problems.join(QLatin1Char('\n'))));
    if (dialog.exec() != QDialog::Accepted)
        return kResultCancelled;
    orvik::PrefixJobFolder(sgp, list);
    std::vector<KeptFile> kept;
    if (!keepReplacedFiles(d->w.mainWindow, net, list, dialog.Command, kept))
        return kResultCancelled;
    contents = dialog.Result;
    const QString folder = qpath(orvik::SiteJobFolder(sgp));
    const bool folderThere = QFileInfo(folder).isDir();
    QString error;
    try {
        orvik::SplitEdfFiles(sgp, dialog.SourceEdf, net.model, contents, list);
    } catch (const std::exception& ex) {
        error = QString::fromLocal8Bit(ex.what());
    }
    // The site file names the new files only once they are all written.
    if (error.isEmpty()) {
        ini.setValue(net.section, "EdfFiles", orvik::EdfFilesValue(list));
        ini.setValue(net.section, "PerECREditContents", orvik::JoinCommaList(contents));
        ini.save(sgpFile, &error);
    }
    if (!error.isEmpty()) {
        putBack(list, kept);
        if (!folderThere)
            QDir().rmdir(folder);
        DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), error);
        return kResultCancelled;
    }
    // Files that held nothing were kept only for the way back.
    for (const KeptFile& f : kept)
        if (!f.named)
            common::RemoveWorkFile(qpath(f.aside));
    return 0;
}

}  // namespace job

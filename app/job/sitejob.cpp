// Opening a register network of a site file as a multi-site job: the job's EDF list
// from the site file, or the contents dialog and the split of a source EDF.
#include "app/core/paratable.h"
#include "app/core/siteedf.h"
#include "app/dialogs/editcontentselectform.h"
#include "app/job/jobcontroller_p.h"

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

// True when the split may write the network's files: none is there that the site file
// does not name, or the user lets them be replaced.
bool replaceUnnamedJobFiles(QWidget* window, const orvik::SiteNetwork& net, const std::string& sgp,
                            const std::vector<orvik::EdfListEntry>& list)
{
    // Files the site file does not name as this network's are another job's: a network
    // deleted earlier leaves its files, and a new one may get its ID.
    std::vector<orvik::EdfListEntry> paths = list;
    orvik::PrefixJobFolder(sgp, paths);
    QStringList files;
    for (const std::string& file : orvik::UnnamedJobFiles(net, paths))
        files << QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(file)));
    if (files.isEmpty())
        return true;
    const QString text = tableText(10, 177, 30, "The job folder already holds files of this network's job that the site file "
                                                "does not name (a deleted network may have left them):\n%1\nReplace them?")
                             .arg(files.join(QLatin1Char('\n')));
    return DialogService::question(window, QString::fromStdString(orvik::jobState().BaseCaption), text,
                                   QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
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
                             tableText(10, 177, 20, "This PoS network cannot be opened as a job."));
        return kResultCancelled;
    }
    d->siteSectionNo = net.s;
    d->netSectionNo = net.n;
    const std::string sgp = bytesPath(sgpFile);
    const std::string allEcr = tableText(10, 177, 16, "All ECR").toStdString();
    orvik::LoadParaTable(bytesPath(d->paraFile(net.model)), orvik::jobTables().Para);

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
            if (edfFiles != net.edfFiles) {
                ini.setValue(net.section, "EdfFiles", edfFiles);
                ini.save(sgpFile);
            }
            if (!net.perEcrContents.empty())
                orvik::CheckRegisterEdfs(list, net.model, [this](const std::string& ecr, const std::string& firstEcr) {
                    DialogService::information(
                        d->w.mainWindow, QString::fromStdString(orvik::jobState().BaseCaption),
                        tableText(10, 177, 10, "\"") + QString::fromLocal8Bit(ecr) + tableText(10, 177, 11, "\" data is not found.")
                            + QStringLiteral("\r\n") + tableText(10, 177, 12, "EDF is copied from EDF of \"")
                            + QString::fromLocal8Bit(firstEcr) + tableText(10, 177, 13, "\"."));
                });
            return 0;
        }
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
    if (dialog.exec() != QDialog::Accepted)
        return kResultCancelled;
    if (!replaceUnnamedJobFiles(d->w.mainWindow, net, sgp, list))
        return kResultCancelled;
    contents = dialog.Result;
    ini.setValue(net.section, "EdfFiles", orvik::EdfFilesValue(list));
    ini.setValue(net.section, "PerECREditContents", orvik::JoinCommaList(contents));
    ini.save(sgpFile);
    orvik::PrefixJobFolder(sgp, list);
    try {
        orvik::SplitEdfFiles(sgp, dialog.SourceEdf, net.model, contents, list);
    } catch (const std::exception& ex) {
        DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), QString::fromLocal8Bit(ex.what()));
        return kResultCancelled;
    }
    return 0;
}

}  // namespace job

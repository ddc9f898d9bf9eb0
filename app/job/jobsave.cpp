// The job controller's save: the windows write their edits, the merge takes
// them into the job files and the send files; what a save that failed says.
#include "app/job/jobcontroller_p.h"
#include "common/filelayer.h"
#include "app/core/savereads.h"
#include "app/core/sitesend.h"

namespace job {

namespace {

// A job file of another user in a folder with the sticky bit (a folder a
// group shares) is never replaced by this user: the folder keeps each file
// for its owner. Said after the save's error, with the way out unless Save
// As, which names its own, is saving the job first.
std::string stickyFolderNote(const std::vector<orvik::EdfListEntry>& list, bool savingAs)
{
    for (const orvik::EdfListEntry& e : list) {
        const QString note = keptForOwnerNote(e.path);
        if (note.isEmpty())
            continue;
        return (QLatin1Char('\n') + note
                + (savingAs ? QString() : QLatin1Char(' ') + tableText(10, 241, 41, "File > Save As saves it under another name.")))
            .toLocal8Bit()
            .toStdString();
    }
    return {};
}

// The way out of a save that failed: the edits stay in the windows for Save
// As (empty while Save As itself saves, whose own note names the new file).
QString saveAsWayOut(bool savingAs)
{
    return savingAs ? QString() : QLatin1Char('\n') + tableText(10, 241, 41, "File > Save As saves it under another name.");
}

// Below a save a site register's job file refused (cut short, another
// model's): where its edits wait and what the sends do meanwhile; empty when
// no register's file refused.
std::string siteRegisterNote(const std::vector<orvik::EdfListEntry>& list, int model)
{
    for (size_t i = 1; i < list.size(); ++i) {
        const QString mod = qpath(orvik::SideFilePath(list[i].path, orvik::JobFileRole::Pending));
        if (!common::FileHasData(mod) || orvik::SendableJobFile(list[i].path, model, nullptr))
            continue;
        return (QLatin1Char('\n')
                + tableText(10, 241, 155, "The edits for register \"%1\" wait in %2. Sends leave the register out "
                                          "until its job file is mended, or replaced as the next open of the site "
                                          "offers.")
                      .arg(common::DecodeText(list[i].data.Name), QDir::toNativeSeparators(mod)))
            .toLocal8Bit()
            .toStdString();
    }
    return {};
}

}  // namespace

void JobController::AFile_SaveExecute() { File_Save(); }

bool JobController::File_Save()
{
    orvik::JobState& st = orvik::jobState();
    if (!st.JobOpen)
        return true;
    if (refuseReadOnlySave())
        return false;
    // Nothing is written beside a job whose files cannot take the save (the
    // windows keep their edits for Save As).
    if (refuseUnreplaceableSave())
        return false;
    // No edit is appended to a line a cut write left.
    takeCutPendingLines();
    // What the save held goes back to the system once no other save follows
    // (not while this one goes on and shows its progress).
    struct GiveBack {
        QTimer* timer;
        explicit GiveBack(QTimer* t) : timer(t) { timer->stop(); }
        ~GiveBack() { timer->start(); }
    } giveBack{d->giveBack};
    // A job file a window reads while it writes its edits is not read again by
    // the merge; edits the job does not take wait with the records they were
    // laid over.
    const orvik::SaveReads reads;
    SaveProgress progress([this](int pos, int max) { d->progress(pos, max); });
    struct Saving {
        Impl& d;
        ~Saving() { d.saving = nullptr; }
    } saving{*d};
    d->saving = &progress;
    QList<QMdiSubWindow*> kids = d->children();
    int written = 0;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        EditorBase* e = Impl::editorOf(*it);
        if (!e || !(e->Class().tables & TblSave))
            continue;
        progress.Writing(written++, int(kids.size()));
        // A window of a file that is no longer the job's (a register of a
        // site job saved as a single job) writes nothing.
        const std::string edf = bytesPath(e->EdfFile());
        if (std::none_of(st.EdfList.begin(), st.EdfList.end(),
                         [&edf](const orvik::EdfListEntry& entry) { return entry.path == edf; }))
            continue;
        try {
            e->WriteModData();
        } catch (const std::exception& ex) {
            // The windows not yet visited write nothing and nothing is merged.
            DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                                 QString::fromLocal8Bit(ex.what()) + saveAsRescueNote()
                                     + saveAsWayOut(!d->savingAsTo.isEmpty()));
            return false;
        }
    }
    // The merge shows every window the job as it now stands.
    return BuildSendFiles() == 0;
}

int JobController::BuildSendFiles()
{
    orvik::JobState& st = orvik::jobState();
    std::vector<std::string> edfs;
    for (const orvik::EdfListEntry& e : st.EdfList)
        edfs.push_back(e.path);
    if (refuseReadOnlySave() || refuseUnreplaceableSave())
        return kResultCancelled;
    // A pending file that a window left empty goes.
    for (const std::string& edf : edfs)
        if (const QFileInfo mod(sideFile(qpath(edf), orvik::JobFileRole::Pending)); mod.isFile() && mod.size() == 0)
            common::RemoveWorkFile(mod.filePath());
    // The edits wait in their pending file while the user keeps a job file
    // that another program rewrote. One that holds no job of this model any
    // more takes nothing whatever the answer: its refusal says so instead.
    if (replacedJobFile().isEmpty() && !confirmChangedJobFiles()) {
        d->editsHeldBack = true;
        return kResultCancelled;
    }
    if (d->completeAtSave) {
        // The first save of a job opened without trailer: the table plan and
        // the trailer the open left out, before the edits go in.
        try {
            orvik::CompleteJobFile(st.EdfPath, st.ModelCode, d->completeFillsPlan);
            d->completeAtSave = false;
        } catch (const std::exception& ex) {
            showFileError(kResultFileError, ex.what());
            return kResultFileError;
        }
    }
    // Whether the merge takes anything in: the windows then show the job anew.
    const bool merging = std::any_of(edfs.begin(), edfs.end(), [](const std::string& edf) {
        return common::FileHasData(sideFile(qpath(edf), orvik::JobFileRole::Pending));
    });
    StartWait();
    orvik::MergeReport report;
    int r = kResultCancelled;
    {
        // The windows ready their showing of the job beside the merge, and
        // are done with it before anything else is asked of them.
        struct Beside {
            QList<EditorBase*> windows;
            bool shownNext = false;
            ~Beside()
            {
                for (EditorBase* e : windows)
                    e->MergeEnded(shownNext);
            }
        } beside{merging ? EditorWindows() : QList<EditorBase*>()};
        for (EditorBase* e : beside.windows)
            e->MergeStarting();
        r = orvik::BuildSendFiles(edfs, st.ModelCode, d->saving ? d->saving->Merge() : d->progressBar(), &report);
        beside.shownNext = r == 0;
    }
    if (!d->saving)
        d->progress(0, 0);
    stampJobFiles();
    if (r == 0) {
        d->editsHeldBack = false;
        d->pendingBefore = pendingSizes(st.EdfList);
    }
    StopWait();
    if (r == 0 && merging)
        ShowJobAsItStands();
    if (r != 0) {
        std::string note = stickyFolderNote(st.EdfList, !d->savingAsTo.isEmpty());
        if (note.empty())
            note = replacedJobNote().toLocal8Bit().toStdString();
        if (note.empty())
            note = siteRegisterNote(st.EdfList, st.ModelCode);
        if (note.empty())
            note = saveAsWayOut(!d->savingAsTo.isEmpty()).toLocal8Bit().toStdString();
        showFileError(r, report.error + note);
    }
    warnCutPendingLines(report.cutLines, report.cutFiles);
    if (report.leftOut > 0) {
        // Lines of the pending edits that a damaged disk made unreadable.
        DialogService::warning(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                               tableText(10, 241, 4, "Pending lines that were no record lines were left out of the "
                                                     "job and the send file:")
                                   + QLatin1Char(' ') + QString::number(report.leftOut));
    }
    return r;
}

namespace {

// The start of a line left out, as a box can show it: every byte that is not text
// of the code page (control characters, which a damaged pending file may hold
// nothing else of, bytes the page has no character for, a lead byte without its
// trail) written as \xNN, the same for all, at most 60 bytes.
QString escapedExcerpt(const std::string& line)
{
    constexpr size_t kExcerpt = 60;
    constexpr size_t kLongestCharacter = 4;  // bytes of one character in any code page
    const std::string_view bytes = std::string_view(line).substr(0, kExcerpt);
    const auto isText = [](const QString& c) {
        if (c.isEmpty() || c.size() > 2)
            return false;
        const char16_t u = c.at(0).unicode();
        return u >= 0x20 && u != 0x7f && !(u >= 0x80 && u < 0xa0) && u != 0xfffd
               && (c.size() == 1 || c.at(0).isHighSurrogate());
    };
    QString out;
    for (size_t i = 0; i < bytes.size();) {
        size_t taken = 0;
        if (bytes[i] != '\\') {
            for (size_t n = 1; n <= kLongestCharacter && i + n <= bytes.size() && taken == 0; ++n) {
                const QString c = common::DecodeText(bytes.substr(i, n));
                if (isText(c)) {
                    out += c;
                    taken = n;
                }
            }
        }
        if (taken == 0) {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            out += c == '\\' ? QStringLiteral("\\\\") : QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
            taken = 1;
        }
        i += taken;
    }
    if (line.size() > kExcerpt)
        out += QStringLiteral("...");
    return out;
}

}  // namespace

void JobController::warnCutPendingLines(const std::vector<std::string>& lines, const std::vector<std::string>& files)
{
    if (lines.empty())
        return;
    // Each named by its file and its length, then as it was found: the user sees
    // which edit did not arrive whole.
    QStringList shown;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString file = i < files.size() ? QDir::toNativeSeparators(qpath(files[i])) : QString();
        shown << tableText(10, 241, 28, "%1 (%2 bytes): %3").arg(file, QString::number(lines[i].size()), escapedExcerpt(lines[i]));
    }
    DialogService::warning(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                           tableText(10, 241, 27, "Pending lines that were cut short (a save that did not finish) "
                                                  "were left out of the job and the send file:")
                               + QLatin1Char('\n') + shown.join(QLatin1Char('\n')));
}

void JobController::warnLookUpKeyMismatch()
{
    // The PLU editor's caption pass counts the keys of a look-up screen by
    // option 1204, the touch editor by the layout: said once, at the open.
    const std::string o1204 = orvik::GetParaText(1204), o1214 = orvik::GetParaText(1214);
    const int count = orvik::TouchLookUpKeysMismatch(orvik::jobTables().Para, o1204, o1214);
    if (count < 0)
        return;
    DialogService::warning(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                           tableText(10, 241, 9, "The model's look-up key count (%1) is not the number of keys a "
                                                 "look-up screen of its layout holds (%2): the PLU editor may write a "
                                                 "renamed PLU's caption on another key than the touch screen editor "
                                                 "shows it.")
                               .arg(count)
                               .arg(orvik::TouchLookUpScreenKeys(o1214)));
}

void JobController::showFileError(int code, const std::string& detail)
{
    if (detail.empty()) {
        common::ui::ShowErrorCode(code, d->w.mainWindow);
        return;
    }
    // The code's text, then which file and what is wrong with it.
    DialogService::error(d->w.mainWindow, common::ui::ErrorBoxCaption(),
                         common::DecodeText(common::ErrorCodeText(code)) + QLatin1Char('\n')
                             + QString::fromLocal8Bit(detail) + saveAsRescueNote());
}

QString JobController::saveAsRescueNote() const
{
    if (d->savingAsTo.isEmpty())
        return {};
    return QLatin1Char('\n')
           + tableText(10, 241, 59, "Save As puts the changes into \"%1\" instead.")
                 .arg(QDir::toNativeSeparators(d->savingAsTo));
}

QString JobController::replacedJobFile() const
{
    const orvik::JobState& st = orvik::jobState();
    // A job opened without its end mark gets it with its first save.
    if (!st.JobOpen || st.EdfList.empty() || d->completeAtSave)
        return {};
    const std::string& edf = st.EdfList.front().path;
    const QFileInfo info(qpath(edf));
    if (!info.isFile() || !info.isReadable())
        return {};
    // The save's own rule: a job of its own whose end mark gives no model
    // takes the save's; else the send check decides.
    int fileModel = 0;
    const bool marked = orvik::ReadEDFStatus(fileModel, edf) == 0;
    if ((marked && fileModel == 0 && !st.MultiSiteJob) || orvik::SendableJobFile(edf, st.ModelCode, nullptr))
        return {};
    const QString file = QDir::toNativeSeparators(info.filePath());
    if (marked && fileModel > 0 && fileModel != st.ModelCode)
        return tableText(10, 241, 172, "The job file \"%1\" was replaced: it now holds data of model %2, not this job "
                                       "of model %3.")
            .arg(file)
            .arg(fileModel)
            .arg(st.ModelCode);
    return tableText(10, 241, 173, "The job file \"%1\" was replaced or cut short: it holds no job of model %2 now.")
        .arg(file)
        .arg(st.ModelCode);
}

QString JobController::replacedJobNote() const
{
    const orvik::JobState& st = orvik::jobState();
    if (replacedJobFile().isEmpty())
        return {};
    QString note = QLatin1Char('\n') + tableText(10, 241, 174, "The job file was replaced or cut short: it no longer holds this job.");
    if (const QString mod = sideFile(qpath(st.EdfList.front().path), orvik::JobFileRole::Pending); common::FileHasData(mod))
        note += QLatin1Char(' ')
                + tableText(10, 241, 175, "Your changes are kept in %1; the next File > Save puts them into the job "
                                          "once its file holds the job again.")
                      .arg(QDir::toNativeSeparators(mod));
    return note + QLatin1Char(' ')
           + tableText(10, 241, 176, "File > Save As would copy the file as it now is, so it copies nothing.");
}

bool JobController::refuseSaveAsOfReplacedJob()
{
    const QString replaced = replacedJobFile();
    if (replaced.isEmpty())
        return false;
    const orvik::JobState& st = orvik::jobState();
    // The windows' edits go beside the job first where it can be saved: the
    // save's refusal says where they wait.
    if (!st.ReadOnly && !File_Save())
        return true;
    QString text = replaced;
    const QString mod = sideFile(qpath(st.EdfList.front().path), orvik::JobFileRole::Pending);
    if (st.ReadOnly)
        text += QLatin1Char('\n') + tableText(10, 241, 177, "Your changes stay in this orvik's windows.");
    else if (common::FileHasData(mod))
        text += QLatin1Char('\n')
                + tableText(10, 241, 175, "Your changes are kept in %1; the next File > Save puts them into the job "
                                          "once its file holds the job again.")
                      .arg(QDir::toNativeSeparators(mod));
    text += QLatin1Char('\n') + tableText(10, 241, 176, "File > Save As would copy the file as it now is, so it copies nothing.");
    DialogService::warning(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), text);
    return true;
}

int JobController::SendEditedData(const QString& sedFile)
{
    // The editor's window has written its edits; every pending edit of the
    // job goes into it and its send file, and what is pending goes out.
    (void)sedFile;
    if (!JobOpen())
        return 0;
    emit sendReported(QString());
    if (const int r = BuildSendFiles())
        return r;
    SendStep step(d->calls, d->w.mainWindow);
    if (step.SendPendingData()) {
        const SendMessage message = ShowSendReport(d->w.mainWindow, step.tally());
        emit sendReported(message.status, message.details);
    }
    return 0;
}

}  // namespace job

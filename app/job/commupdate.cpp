// Update EDF: a job converted into the layout of another model (or copied
// as it is), the original kept beside it.
#include "app/job/commcommands.h"
#include "app/job/commcommands_p.h"

#include "app/core/edffile.h"
#include "app/core/merge.h"
#include "app/core/paratable.h"
#include "app/core/presetline.h"
#include "app/job/editorbase.h"
#include "common/ui/errorbox.h"

#include <QFileInfo>

#include <algorithm>
#include <set>

namespace job {

void CommCommands::CvEdfFileClick()
{
    const QString source =
        DialogService::openFileName(main_, QString(), jobStartFolder("OpenDialog", "File_Cvt_Edf"), edfFilter());
    if (source.isEmpty())
        return;
    QString output = DialogService::saveFileName(main_, QString(), jobStartFolder("SaveDialog", "File_Cvt_Edf"), edfFilter());
    if (output.isEmpty()) {
        storeFolder("OpenDialog", "File_Cvt_Edf", source);
        return;
    }
    output = withExt(output, ".edf");
    // Neither a site file nor a job another orvik holds is replaced; the
    // output's lock is held until the output is written.
    if (jobs_->refuseSiteFile(output))
        return;
    // A file that cannot be replaced (another user's, in a folder that keeps
    // each file for its owner) is said before anything is asked or written,
    // with Save's reason and the way out.
    if (const QString why = receiveTargetRefusal(output); !why.isEmpty()) {
        QString said = QDir::toNativeSeparators(why);
        struct stat file {}, dir {};
        const uid_t me = ::geteuid();
        const QString folder = QFileInfo(output).absolutePath();
        if (me != 0 && ::stat(bytes(output).c_str(), &file) == 0 && ::stat(bytes(folder).c_str(), &dir) == 0
            && (dir.st_mode & S_ISVTX) && file.st_uid != me && dir.st_uid != me)
            said += QLatin1Char('\n')
                    + text(10, 241, 58, "The folder %1 keeps each file for its owner, and that file is another "
                                        "user's: the job cannot be saved there.")
                          .arg(QDir::toNativeSeparators(folder));
        DialogService::error(main_, text(10, 1, 2, "Orvik"),
                             said + QLatin1Char('\n')
                                 + text(10, 241, 154, "Update EDF wrote nothing: choose another name for its result."));
        return;
    }
    Replacing target(*jobs_);
    bool refused = false;
    target.lock = jobs_->holdJobToReplace(output, refused);
    target.file = output;
    if (refused)
        return;
    const int newModel = jobs_->SelectModel();
    if (newModel <= 0)
        return;
    // The new model's parameters come from its own file; the open job's stay.
    const std::string newPara = bytes(jobs_->ParaFileName(newModel));
    const std::string new1213 = orvik::GetParaTextFrom(newPara, 1213);
    const std::string new1214 = orvik::GetParaTextFrom(newPara, 1214);
    const QString templ = jobs_->InitDataFileFor(newModel);
    if (templ.isEmpty() || !QFile::exists(templ))
        return;
    // Over the open job, the update replaces what the job holds: said first; the
    // windows then close without asking to save edits that cannot be kept.
    const QString open = jobs_->JobOpen() ? qpath(orvik::jobState().EdfPath) : QString();
    const QString outputPath = QFileInfo(output).canonicalFilePath();
    const bool replacesOpenJob = !open.isEmpty() && !outputPath.isEmpty() && outputPath == QFileInfo(open).canonicalFilePath()
        && outputPath != QFileInfo(source).canonicalFilePath();
    if (replacesOpenJob
        && !jobs_->AskToReplaceOpenJob(text(10, 241, 152, "\"%1\" is the open job: Update EDF replaces its data with "
                                                          "those of \"%2\". The job's edits, saved or not, are not "
                                                          "in the result.")
                                           .arg(QDir::toNativeSeparators(open), QDir::toNativeSeparators(source))))
        return;
    // Cancel at the open job's question leaves it open and nothing written:
    // the output may be that job.
    if (replacesOpenJob)
        jobs_->CloseDroppingEdits();
    else
        jobs_->AFile_CloseExecute();
    if (jobs_->JobOpen())
        return;

    orvik::JobState& st = orvik::jobState();
    int oldModel = 0;
    orvik::ReadEDFStatus(oldModel, bytes(source));
    const std::string oldPara = bytes(jobs_->ParaFileName(oldModel));
    st.KeepButtonSize = orvik::KeepButtonSizeRule(orvik::GetParaTextFrom(oldPara, 1213), new1213,
                                                  orvik::GetParaTextFrom(oldPara, 1214), new1214,
                                                  orvik::GetParaTextFrom(oldPara, 1220), st.KeepButtonSize);
    std::string sourceBytes;
    if (!common::ReadFileBytes(source, sourceBytes)) {
        common::ui::ShowErrorCode(46, main_);
        return;
    }
    std::vector<std::string> merged;
    if (oldModel != newModel) {
        std::string templBytes;
        common::ReadFileBytes(templ, templBytes);
        auto lines = [](const std::string& b) {
            std::vector<std::string> out;
            for (std::string_view l : orvik::SplitLines(b, true))
                out.emplace_back(l);
            return out;
        };
        try {
            merged = orvik::MergeEdfUpdate(lines(templBytes), lines(sourceBytes), st.KeepButtonSize);
            // Records of the old model the new one does not describe stay in the
            // original kept beside it, not in a job of the new model.
            // A parameter file that cannot be read describes nothing: the lines stay.
            std::vector<std::string> codes;
            if (orvik::LoadParaNumbers(newPara, codes) == 0 && !codes.empty()) {
                const std::set<std::string> known(codes.begin(), codes.end());
                merged = orvik::KeepDescribedRecords(std::move(merged), [&known](int code) {
                    return known.contains(std::to_string(code));
                });
            }
        } catch (const std::exception&) {
            common::ui::ShowErrorCode(50, main_);
            return;
        }
    }
    // The original is kept before the output may replace it.
    const QString backup = qpath(orvik::SideFilePath(bytes(source), orvik::JobFileRole::UpdateOriginal));
    if (!common::ReplaceFileAtomic(backup, sourceBytes)) {
        // Without the backup the output may not replace the original.
        common::ui::ShowErrorCode(46, main_);
        return;
    }
    // The source copied onto itself replaces nothing. Otherwise the output
    // goes in whole, in one step, and the side files of a job it replaces
    // that would be laid over the new data (pending edits, send list,
    // previous version) go with it; one that cannot go stops it all.
    const bool unchanged = oldModel == newModel
                           && QFileInfo(output).canonicalFilePath() == QFileInfo(source).canonicalFilePath();
    if (!unchanged) {
        std::string written = sourceBytes;
        if (oldModel != newModel) {
            written.clear();
            for (const std::string& line : merged)
                written += line + "\r\n";
            written += orvik::EdfTrailer(newModel);
        }
        // Over its source's own name the job keeps its key and touch layouts for the
        // data it converts; over another job they describe data that are gone, and
        // go as they do for New and the receives.
        const bool overSource = QFileInfo(output).canonicalFilePath() == QFileInfo(source).canonicalFilePath();
        QString why;
        if (!jobs_->placeJobFile(output, written, overSource ? orvik::JobChange::Update : orvik::JobChange::NewData,
                                 receivedFileMode(output), why)) {
            common::ui::ShowErrorCode(46, main_, {why});
            return;
        }
        orvik::NoteEdfWritten(bytes(output));
        // Windows of the job updated in place show it as it now stands.
        if (orvik::jobState().JobOpen)
            jobs_->ShowJobAsItStands(output);
    }
    DialogService::message(main_, QMessageBox::Warning, QFileInfo(output).fileName(),
                           text(10, 1, 178, "Update EDF was completed."), QMessageBox::Ok);
    storeFolder("SaveDialog", "File_Cvt_Edf", output);
    storeFolder("OpenDialog", "File_Cvt_Edf", source);
}

}  // namespace job

// The job lifecycle (New, Open, Close, Save, Save As, start-up opening),
// the Edit menu and editor tree, the editor openers with their exclusivity
// rules, window restore and the dispatch to the open editors by class name.
// The main window creates one JobController and wires its File and Edit
// actions to the entry points below; the controller reports state changes
// through signals so the window can enable its menus.
#pragma once

#include "app/core/jobfamily.h"
#include "app/job/editorbase.h"
#include "app/job/sendstep.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QLockFile;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace orvik { struct EdfListEntry; }

namespace job {

// Widgets and hooks the controller works with; all owned by the main window.
struct JobWidgets {
    QWidget* mainWindow = nullptr;  // parent of dialogs and boxes
    QMdiArea* mdiArea = nullptr;    // the editors' MDI area
    QMenu* editMenu = nullptr;      // Menu_Edit
    QTreeWidget* editTree = nullptr;  // EditMenuTree
};

// Through a command that replaces the open job (Open, New, a recent file,
// Save As), the control that had the keyboard keeps it; where its window
// went with the old job, the active window of its kind takes it, else the
// Edit tree, so that the next key lands and a screen reader hears a focus.
class KeyboardThroughJobChange {
public:
    explicit KeyboardThroughJobChange(const JobWidgets& w);
    ~KeyboardThroughJobChange();
    KeyboardThroughJobChange(const KeyboardThroughJobChange&) = delete;
    KeyboardThroughJobChange& operator=(const KeyboardThroughJobChange&) = delete;

private:
    const JobWidgets& w_;
    QPointer<QWidget> focus_;
    QString kind_;   // the class of the active editor window
};

// Hooks into the main window's own settings (all optional).
struct JobHooks {
    std::function<void(int pos, int max)> progress;      // job lists progress bar (max 0 = hide)
    std::function<void(const QString& iniPath)> restorePlacement;  // main window placement from job .ini
    std::function<void(const QString& iniPath)> savePlacement;
    // The library's model services (default: the varrow exports).
    std::function<int()> modelSelect;                   // 0 when cancelled
    std::function<QString(int model)> paraFileName;     // empty when none
    std::function<QString(int model)> initDataFileName;
    // The section of the register network the user picks in a site file (empty: none).
    std::function<QString(const QString& sgpFile)> siteNetworkSection;
};

// How long after a save the memory it freed is kept for a save that follows.
constexpr int kGiveBackAfterMs = 10000;

class JobController : public QObject, public EditorHost {
    Q_OBJECT
public:
    // programDir: the program folder (program ini, para/, temp files).
    JobController(const JobWidgets& widgets, const QString& programDir, QObject* parent = nullptr);
    ~JobController() override;

    // The job's paths and flags live in orvik::jobState(), its tables in
    // orvik::jobTables(); the controller fills and clears them.
    void setHooks(const JobHooks& hooks);
    // The library calls of the send and communications commands (default:
    // the exports); tests record them.
    void setCommCalls(const CommCalls& calls);
    const CommCalls& commCalls() const;
    // The library's model choice (through the hooks); 0 when cancelled.
    int SelectModel();
    // A model's parameter file (through the hooks); empty when none.
    QString ParaFileName(int model);
    // A model's initial-data file (through the hooks); empty when none.
    QString InitDataFileFor(int model);

    // --- File menu -----------------------------------------------------
    void AFile_NewExecute();
    void AFile_OpenExecute();
    void AFile_CloseExecute();
    // Before data from elsewhere replace the open job (said: what replaces it, and
    // that its edits are not in the result): the edits that would go, in its windows
    // or waiting beside it (named), are said with the question; true when there are
    // none or the user agrees to replace the job.
    bool AskToReplaceOpenJob(const QString& said);
    // Closes the job whose data are to be replaced, its windows' edits dropped
    // without a question that cannot matter.
    void CloseDroppingEdits();
    void AFile_SaveExecute();
    void AFile_SaveAsExecute();
    // Open an EDF (or refuse a site file); shows the error itself. A relative
    // name is made absolute against the current folder first.
    // 0 success, 901 an editor stayed open, 904 no model, else the error.
    int OpenJob(const QString& fileName);
    // File New without the dialogs: closes the open job (its question
    // answered), replaces fileName by the model's initial data and opens it;
    // 0 or the result of the step that stopped it (the error has been shown).
    int NewJob(int model, const QString& fileName);
    // Close the current job and open the EDFs of the list (first: the main EDF).
    int File_Open(const std::vector<orvik::EdfListEntry>& list);
    // Close the editors and free the job; returns editor windows still open.
    int File_Close();
    // False when something could not be saved (the error has been shown).
    bool File_Save();
    // Saves, then copies the job to fileName. A job whose edits cannot be
    // saved into it (open read-only, or its save failed) goes to fileName as
    // read, with its pending edits, and its windows' edits are saved there;
    // the copy is then the open job. False when nothing was copied (the
    // error has been shown, or the user chose not to).
    bool File_SaveAs(const QString& fileName);
    // Save As without the dialog: File_SaveAs, then the copy opens; 102 when
    // nothing was copied.
    int SaveJobAs(const QString& fileName);
    // Command-line opening (arguments after the program name, joined; a
    // relative name is read against startFolder, the folder the program was
    // started from, default the current one) and the clean-up of leftover
    // temporary files.
    void StartUpOpen(const QStringList& arguments, const QString& startFolder = QString());
    // Delete "~zelm*.tmp" in the program folder unless another instance
    // holds the program folder's lock. Returns the number deleted.
    int CleanTempFiles();
    bool JobOpen() const;
    // What writes a job file over another (New, Save As, Update EDF, the
    // receives) asks this first: a site file names a multi-site job, which a
    // job's data never replaces; says so and returns true.
    bool refuseSiteFile(const QString& fileName);
    // What replaces a job holds its lock from this check until the new file
    // is in place, so that no other orvik opens the job in between: the lock,
    // taken here, or the open job's own when the open job is the one replaced
    // (the caller closes it then; giveBackJobLock returns the lock to a job
    // that stays open). Null with refused set when another orvik holds the
    // job (said); null alone where the folder takes no lock file.
    std::unique_ptr<QLockFile> holdJobToReplace(const QString& fileName, bool& refused);
    // fileName (when given) names the job the lock is of: a lock file that
    // cannot be removed as the lock goes (its folder turned read-only) is
    // named in a warning, and this orvik takes it back at its next open.
    void giveBackJobLock(std::unique_ptr<QLockFile> lock, const QString& fileName = QString());
    // Opens the job closed to be replaced again, when nothing replaced it, with the
    // lock held for the replace (null: it locks anew). The open's result.
    int ReopenWithLock(const QString& fileName, std::unique_ptr<QLockFile> lock);
    // Puts a new job file (bytes) at fileName, the side files of the job
    // there that the change takes away going with it, by renames: a failure
    // leaves the old job as it was and returns false with error ("PATH:
    // reason") set; nothing is shown.
    bool placeJobFile(const QString& fileName, std::string_view bytes, orvik::JobChange change, unsigned mode,
                      QString& error);
    // True while the job is open read-only (another orvik holds it, or its
    // files cannot be replaced by this user): Save is refused, and so are
    // the sends unless JobSendable; Save As saves it under another name.
    bool JobReadOnly() const;
    // Whether Send ECR Preset Data may send the open job: a writable job, or
    // a job of one register open read-only only because this user may not
    // replace its files (its send data is built in the user's temporary
    // folder). Not a job another orvik holds.
    bool JobSendable() const;

    // --- Edit menu and tree ---------------------------------------------
    void MenuModify();
    void OpenMenuTree();
    void CloseMenuTree();
    void MenuTreeRefresh();
    void EditContents(QStringList& captions, QStringList& codes) const;
    // Template action by name ("AEdit_Flag"); nullptr when unknown.
    QAction* TemplateAction(const QString& name) const;
    QList<TActionA*> Entries() const;  // in tree order

    // --- Openers ---------------------------------------------------------
    // Run an entry as its menu item would.
    void ExecuteEntry(TActionA* entry);
    // Create the editor of a class for an entry (nullptr: restore lookup).
    EditorBase* CreateEditor(const QString& className, TActionA* entry);
    void ShowMDIChild(TActionA* entry, const QString& className);
    int FindMDIChild(const QString& className) const;
    void CloseMDIFalse();
    void RestoreMDIChildren(const QString& iniPath);
    void SaveMDIChildren(const QString& iniPath);
    void StartWait();
    void StopWait();
    void AToolBar_DoubleCharExecute();

    // --- Dispatch ---------------------------------------------------------
    void FontChange();
    void Move_Next();
    void Move_Prev();
    void Move_PgUp();
    void Move_PgDn();
    void Move_HNext();
    void Move_HPrev();
    void Move_First();
    void Move_Last();
    // EDF path of MDI child Index (front first); empty when none.
    QString GetEdfMDIChildren(int index) const;
    // Editor windows, front first.
    QList<EditorBase*> EditorWindows() const;
    // Every open window of the job shows the job as it now stands (the
    // windows of edf alone when given).
    void ShowJobAsItStands(const QString& edf = QString());
    // The editor window in use: the workspace's active child (a key sheet may lie
    // in front of its editor while the editor is the active one), else the front
    // one; null when none.
    EditorBase* ActiveEditor() const;

    // --- EditorHost ---------------------------------------------------------
    TActionA* SearchEditAction(const QString& edfName, const QString& templateName) const override;
    void OpenMDI() override;
    void CloseMDI() override;
    QMdiArea* MdiArea() const override;
    int ModelCode() const override;
    QString EdfPath() const override;
    bool HasRecordCode(int code) const override;
    void SetBtnEditorOpen(bool on) override;
    bool BtnEditorOpen() const override;
    QString InitDataFileName() const override;
    int BuildSendFiles() override;
    int SendEditedData(const QString& sedFile) override;
    bool RefuseJobWrite() override;
    void SetColumnOptionEnabled(bool on) override { emit columnOptionEnabled(on); }

signals:
    // A job has been opened (menus, caption, recent list follow it).
    void jobOpened(const QString& fileName, const QString& modelText);
    void jobClosed();
    // The fifteen editing commands follow the open editor windows.
    void editingCommandsEnabled(bool on);
    // Communications menu's BMP entry (large-register models only).
    void bmpEntryEnabled(bool on);
    // File New's column option enabling.
    void columnOptionEnabled(bool on);
    // What an editor's Send did, once the register took the data; an empty
    // text as the send starts. details: the whole list of what the send left
    // out, when it left out any.
    void sendReported(const QString& message, const QString& details = QString());

protected:
    void EditorClosed(EditorBase& editor) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The job's lock beside its file: taken for this program, or, when another
    // orvik holds it, the job is opened read-only if the user says so.
    // 0, or 902 when the user leaves the job unopened.
    int takeJobLock(const QString& fileName);
    void releaseJobLock();
    // A read-only job is neither saved nor sent: says so and returns true.
    bool refuseReadOnlySave();
    // Why this user cannot replace a file of the jobs in list that a save
    // replaces (its job file, pending edits, send file, previous version,
    // layouts): marked read-only, or in a folder that does not let this user
    // rename it (one with the sticky bit, the file another user's); empty
    // when every one can be replaced.
    QString unreplaceableJobFiles(const std::vector<orvik::EdfListEntry>& list) const;
    // A job whose files this user cannot replace opens read-only, said with
    // why, before anything is written beside it (its lock, when taken, goes);
    // false when its files can be replaced.
    bool openReadOnlyWhereUnreplaceable(const QString& fileName, const std::vector<orvik::EdfListEntry>& list);
    // A save that could not replace the open job's files writes nothing: the
    // file error, with why and the way out; true when refused.
    bool refuseUnreplaceableSave();
    // At the open: pending edits that an earlier save did not put into the
    // job are said to wait for the next save.
    void sayPendingEdits();
    // Save As of a job whose own files cannot take its edits (open
    // read-only, or its save failed): the job as read, with its pending
    // edits (of a job open read-only only this user's: those of the orvik
    // that holds it or of another user are named and left out), goes to
    // fileName, which becomes the open job (lock: the new
    // name's), and the windows' edits are saved into it there; the source's
    // files stay as they are. A job file that cannot be read any more is
    // said, and the new job holds what the windows hold. False when it did
    // not get as far as the copy, or the save failed (the error has been
    // shown).
    // Says why Save As may not replace the existing job fileName (another
    // orvik holds it, or its file cannot be replaced); false when it may.
    bool refuseUnreplaceableTarget(const QString& fileName);
    // takesEdits: the copy takes the edits the job's own save refused or could
    // not save; once it holds them the job's pending file goes.
    bool saveJobAsFromSource(const QString& fileName, std::unique_ptr<QLockFile> lock, bool takesEdits = false);
    // Save As's new family at fileName: job as its job file, pending (when
    // given) as its pending edits, and the side files Save As carries from
    // the job at source; the old family at fileName goes. False, the error
    // shown, when it cannot be written; nothing there has changed then.
    bool writeCopiedFamily(const QString& source, const QString& fileName, const std::string& job,
                           const std::string* pending);
    // Save As of a multi-site job copies the network's job file only, as a
    // single-register job: the user is asked first, with the record kinds
    // kept per register named. False when the user does not want it.
    bool confirmSiteSaveAs();
    // Save As of a multi-site job onto one of the site's files (its site file, a job
    // file it names, a job file of its job folder) is refused, saying why: true then.
    bool refuseOwnSiteFile(const QString& fileName);
    // After Save As into another folder: the send dialogs' folders the copy's settings
    // remember as the old job's (oldEdf) go, so that they start in the copy's folder.
    void forgetOldSendFolders(const std::string& oldEdf);
    // The registers' windows of a multi-site job close before its network's
    // job file becomes a single job (each asks about its edits); false when
    // one stays open.
    bool closeRegisterWindows();
    // The lock a check took, handed to the open that follows (OpenJob takes
    // it for fileName instead of locking anew; any other open drops it).
    void handJobLock(const QString& fileName, std::unique_ptr<QLockFile> lock);
    // Notes the job files as this program has read or written them.
    void stampJobFiles();
    // False when a job file with edits pending was rewritten by someone else
    // since it was read and the user does not want the edits merged into it.
    bool confirmChangedJobFiles();
    // A read-only job's editor windows have their Send buttons disabled.
    void disableSending(EditorBase* editor);
    // The error box of a result code, with the file and the reason below its
    // text when they are known.
    void showFileError(int code, const std::string& detail);
    // Below a save's error while Save As saves the job first: where the
    // edits go instead (empty otherwise).
    QString saveAsRescueNote() const;
    // The job's own file when it no longer holds a job of the open job's model
    // (another program put another model's job or other data in its place, or
    // cut it short): what it now holds, said plainly; empty while it holds this
    // model's job, and for a file that has gone or cannot be read (their own
    // errors).
    QString replacedJobFile() const;
    // Below the refusal of a save into such a file: that it was replaced, and
    // where the edits wait; no Save As is offered, which would copy it.
    QString replacedJobNote() const;
    // Save As of a job whose file was replaced: it would copy what the file now
    // holds, so it copies nothing, says why (the job's own save says it where the
    // job can be saved) and returns true.
    bool refuseSaveAsOfReplacedJob();
    void warnLookUpKeyMismatch();
    // The pending lines a cut write left at the end of the pending files,
    // named in a warning (nothing when there are none).
    // Each cut line with its pending file (files[i] for lines[i]).
    void warnCutPendingLines(const std::vector<std::string>& lines, const std::vector<std::string>& files);
    // At the open: a pending file that ends in a line cut short (the program
    // ended during a save) loses that line before any window appends to it,
    // so that no edit is joined to it; the user is told which.
    void takeCutPendingLines();
    // The EDF list of a multi-site job from a site file: 0, 902 (no network chosen,
    // dialog cancelled or the network cannot make a job) or 104.
    int SelectEditContents(const QString& sgpFile, std::vector<orvik::EdfListEntry>& list,
                           std::vector<std::string>& contents);
    void openEntry(TActionA* entry);
    // Sizes a new editor's MDI child once its controls exist.
    void PlaceEditorWindow(QMdiSubWindow* sub, const QSize& designed);

    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace job

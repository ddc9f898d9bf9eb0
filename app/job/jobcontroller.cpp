#include "app/job/jobcontroller.h"

namespace job {

class JobSession {};

struct JobController::Impl {
    JobWidgets w;
    QString programDir;
    JobHooks hooks;
    JobSession session;
};

JobController::JobController(const JobWidgets& widgets, const QString& programDir, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>())
{
    d->w = widgets;
    d->programDir = programDir;
}
JobController::~JobController() = default;
void JobController::setHooks(const JobHooks& hooks) { d->hooks = hooks; }
JobSession& JobController::session() { return d->session; }
const JobSession& JobController::session() const { return d->session; }
void JobController::AFile_NewExecute() {}
void JobController::AFile_OpenExecute() {}
void JobController::AFile_CloseExecute() {}
void JobController::AFile_SaveExecute() {}
void JobController::AFile_SaveAsExecute() {}
int JobController::OpenJob(const QString&) { return 0; }
int JobController::File_Close() { return 0; }
void JobController::File_Save() {}
void JobController::File_SaveAs(const QString&) {}
void JobController::StartUpOpen(const QStringList&) {}
int JobController::CleanTempFiles() { return 0; }
bool JobController::JobOpen() const { return false; }
void JobController::MenuModify() {}
void JobController::OpenMenuTree() {}
void JobController::CloseMenuTree() {}
void JobController::MenuTreeRefresh() {}
void JobController::EditContents(QStringList& captions, QStringList& codes) const { captions.clear(); codes.clear(); }
QAction* JobController::TemplateAction(const QString&) const { return nullptr; }
QList<TActionA*> JobController::Entries() const { return {}; }
void JobController::ExecuteEntry(TActionA*) {}
EditorBase* JobController::CreateEditor(const QString&, TActionA*) { return nullptr; }
void JobController::ShowMDIChild(TActionA*, const QString&) {}
int JobController::FindMDIChild(const QString&) const { return -1; }
void JobController::CloseMDIFalse() {}
void JobController::RestoreMDIChildren(const QString&) {}
void JobController::SaveMDIChildren(const QString&) {}
void JobController::StartWait() {}
void JobController::StopWait() {}
void JobController::AToolBar_DoubleCharExecute() {}
void JobController::FontChange() {}
void JobController::Move_Next() {}
void JobController::Move_Prev() {}
void JobController::Move_PgUp() {}
void JobController::Move_PgDn() {}
void JobController::Move_HNext() {}
void JobController::Move_HPrev() {}
void JobController::Move_First() {}
void JobController::Move_Last() {}
QString JobController::GetEdfMDIChildren(int) const { return {}; }
QList<EditorBase*> JobController::EditorWindows() const { return {}; }
TActionA* JobController::SearchEditAction(const QString&, const QString&) const { return nullptr; }
void JobController::OpenMDI() {}
void JobController::CloseMDI() {}
QMdiArea* JobController::MdiArea() const { return d->w.mdiArea; }
int JobController::ModelCode() const { return 0; }
QString JobController::EdfPath() const { return {}; }
bool JobController::HasRecordCode(int) const { return false; }
void JobController::SetBtnEditorOpen(bool) {}
bool JobController::BtnEditorOpen() const { return false; }
void JobController::EditorClosed(EditorBase&) {}

}  // namespace job

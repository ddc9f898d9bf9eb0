// The Search menu: the modeless find dialog and the search in the list of the
// active editor window, chosen by the window's class.
#include "mainform.h"

#include "app/dialogs/editfindform.h"
#include "app/job/jobcontroller.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"

namespace orvik {

namespace {

// Both the menu actions and the find dialog's callbacks end in searchActive, which takes the
// direction as a flag and searches the editor active at that moment. The dialog is created by the
// first Find and then kept, so Find Next and Find Previous take their text and case setting from
// it. While no job or no editor window is open, nothing is searched.
bool editorsOpen(const job::JobController *jobs)
{
    return jobState().JobOpen && jobs && !jobs->EditorWindows().isEmpty();
}

} // namespace

void TMainForm::Search_FindNew()
{
    if (!editorsOpen(jobs_))
        return;
    if (!findForm_) {
        findForm_ = new TEditFindForm(this);
        findForm_->OnFindNext = [this](const QString &text, bool matchCase) { Search_FindNextData(text, matchCase); };
        findForm_->OnFindPrevius = [this](const QString &text, bool matchCase) {
            Search_FindPreviusData(text, matchCase);
        };
        state().FindFormCreated = true;
    }
    findForm_->show();
    findForm_->raise();
    findForm_->activateWindow();
    findForm_->ReadyForTyping();
}

void TMainForm::Search_FindNext()
{
    // Without a dialog there is no text to repeat, so the first call only opens it and searches
    // nothing.
    if (!findForm_) {
        Search_FindNew();
        return;
    }
    findForm_->show();
    Search_FindNextData(findForm_->Text(), findForm_->MatchCase());
}

void TMainForm::Search_FindPrevius()
{
    if (!findForm_) {
        Search_FindNew();
        return;
    }
    findForm_->show();
    Search_FindPreviusData(findForm_->Text(), findForm_->MatchCase());
}

void TMainForm::Search_FindNextData(const QString &text, bool matchCase) { searchActive(text, matchCase, true); }

void TMainForm::Search_FindPreviusData(const QString &text, bool matchCase) { searchActive(text, matchCase, false); }

void TMainForm::searchActive(const QString &text, bool matchCase, bool forward)
{
    // The callbacks come here without a check of their own, so this one guards the use of the
    // active editor below.
    if (!editorsOpen(jobs_))
        return;
    job::EditorBase *editor = jobs_->ActiveEditor();
    const uint32_t tables = editor->Class().tables;
    bool found = false;
    // An editor's own search goes first when a class has both flags.
    if (tables & job::TblSearchOwn) {
        found = forward ? editor->FindNext(text, matchCase) : editor->FindPrevius(text, matchCase);
    } else if (tables & job::TblSearch) {
        auto *grid = qobject_cast<controls::TStringGridEx *>(editor->DataGrid());
        // A data grid of another type casts to null and counts as not found, so it beeps.
        found = grid && (forward ? grid->SearchNext(text, matchCase) : grid->SearchPrev(text, matchCase));
    } else {
        return;  // a window without a list to search
    }
    if (!found)
        common::ui::Beep();
}

} // namespace orvik

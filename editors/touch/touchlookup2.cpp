// Look-up screen 2 of the touch editor: switching the shown screen and
// copying it to other screens.
#include "editors/touch/lkupscrcopyform.h"
#include "app/core/savereads.h"
#include "editors/touch/touchform.h"

#include "common/ui/dialogservice.h"
#include "editors/frame/editorframe.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace touch {

using editors::Text;

void TEditTouchTovelForm::LkPluCb2Change()
{
    TouchEditorState &st = *st_;
    if (updating_ || st.ScreenType != LookUp2)
        return;
    const int s = std::max(0, lkPluCb2_->currentIndex());
    if (s >= st.LkupScreensHeld()) {
        // The model's records hold no screen for this look-up PLU.
        common::ui::Beep();
        updating_ = true;
        lkPluCb2_->setCurrentIndex(st.CurLkupScreen);
        updating_ = false;
        return;
    }
    updating_ = true;
    st.SaveLkUpScreenList(st.CurLkupScreen);
    if (st.TwoLayoutModel) {
        const std::string kind = size_t(s) < st.ScreenKindList.size() ? st.ScreenKindList[size_t(s)] : "00";
        st.CsChosen = kind == "01";
        cvtBtn_->setText(st.CsChosen ? Text({10, 180, 39, "Edit Order Taker"}) : Text({10, 180, 40, "Edit Cashier Station"}));
        st.CurLkupScreen = s;
        updating_ = false;
        if (Rebuild()) {
            st.LoadLkupScreen(s);
            st.CurLkupScreen = s;
            if (image_)
                image_->updateCanvas();
        }
        return;
    }
    st.LoadLkupScreen(s);
    st.SelectCells(1, 1, 1, 1);
    st.SelCol = st.SelRow = 1;
    st.CurLkupScreen = s;
    // The key kind is applied again; the change flag stays as it was.
    const bool changed = st.ButtonsChanged;
    KeyTypeListClick();
    st.ButtonsChanged = changed;
    updating_ = false;
    SetComboBox(st.SelCol, st.SelRow);
    DispKeyImg();
    NameDispUpdate(st.SelCol, st.SelRow);
    ImgEdtUpdate(st.SelCol, st.SelRow);
}

void TEditTouchTovelForm::ShowCvtNote()
{
    const TouchEditorState &st = *st_;
    const bool keysShown = !st.KeyGrid.empty() && st.Cols > 0 && st.Rows > 0;
    const bool viewOnly = st.TwoLayoutModel && st.ScreenType == LookUp2 && !keysShown && !cvtBtn_->isHidden();
    const QString note = viewOnly ? Text({10, 180, 0, "This screen's keys are not edited here: the switch only shows "
                                                       "the other layout, and nothing of it is saved."})
                                  : QString();
    cvtNoteLb_->setText(note);
    cvtNoteLb_->setVisible(viewOnly);
    cvtBtn_->setAccessibleDescription(note);
}

void TEditTouchTovelForm::CvtBtnClick()
{
    TouchEditorState &st = *st_;
    if (!st.TwoLayoutModel)
        return;
    // A look-up screen shown without a key grid keeps its keys as the job
    // holds them: the user saw none of them, so the switch shows the other
    // layout and converts, asks and writes nothing.
    const bool lookUp2 = st.ScreenType == LookUp2;
    const bool keysShown = !st.KeyGrid.empty() && st.Cols > 0 && st.Rows > 0;
    if (lookUp2 && keysShown) {
        if (!st.CsChosen) {
            QString text = Text({10, 902, 13, "Top 3 lines of Order Takers layout will be lost on Cashier Station."});
            text += QStringLiteral("\r\r");
            text += QString(std::max(0, int(text.size()) / 2 - 2), QLatin1Char(' '));
            text += Text({10, 902, 12, "Are you sure ?"});
            if (common::ui::DialogService::message(this, QMessageBox::Warning, windowTitle(), text,
                                                   QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
                return;
        }
        st.SaveLkUpScreenList(st.CurLkupScreen);
    } else if (!lookUp2 && st.Modified) {
        const auto answer = editors::AskSaveChanges(this, EdfFile());
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes) {
            const orvik::SaveReads save;
            if (!editors::WriteModDataShowingError(*this))
                return;
            Host().BuildSendFiles();
        }
        st.DiscardEdits();
    }
    st.CsChosen = !st.CsChosen;
    cvtBtn_->setText(st.CsChosen ? Text({10, 180, 39, "Edit Order Taker"}) : Text({10, 180, 40, "Edit Cashier Station"}));
    const int s = st.CurLkupScreen;
    if (lookUp2 && keysShown && s >= 0) {
        const std::string want = st.CsChosen ? "01" : "00";
        if (st.ScreenKindList.size() <= size_t(s))
            st.ScreenKindList.resize(size_t(s) + 1, "00");
        if (st.ScreenKindList[size_t(s)] != want) {
            st.ConvertLkupScreen(s, st.CsChosen);
            st.ScreenKindList[size_t(s)] = want;
        }
        const size_t last = size_t(s) * 132 + 131;
        if (st.ScreenChangeMarks.size() <= last)
            st.ScreenChangeMarks.resize(last + 1, "0");
        // assign(count, char): GCC 12 sees a false overlap (-Wrestrict) in operator=(const char *).
        st.ScreenChangeMarks[last].assign(1, '1');
    }
    if (!Rebuild())
        return;
    if (lookUp2) {
        st.LoadLkupScreen(s);
        st.CurLkupScreen = s;
        // The converted screen is marked for the save; the switch itself is
        // no edit of a key to note.
        if (keysShown) {
            st.Modified.Restore(true);
            st.ButtonsChanged = true;
        }
        if (image_)
            image_->updateCanvas();
    }
}

void TEditTouchTovelForm::LkupScrCopyBtnClick()
{
    st_->SaveLkUpScreenList(st_->CurLkupScreen);
    TEditLkupScrCopyForm dialog(*this);
    copyForm_ = &dialog;
    dialog.exec();
    copyForm_ = nullptr;
}

} // namespace touch

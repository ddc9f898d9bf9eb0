// Look-up screen 2 of the touch editor: switching the shown screen and
// copying it to other screens.
#include "editors/touch/lkupscrcopyform.h"
#include "editors/touch/touchform.h"

#include "editors/frame/editorframe.h"

#include <QComboBox>
#include <QPushButton>

namespace touch {

using editors::Text;

void TEditTouchTovelForm::LkPluCb2Change()
{
    TouchEditorState &st = *st_;
    if (updating_ || st.ScreenType != LookUp2)
        return;
    updating_ = true;
    st.SaveLkUpScreenList(st.CurLkupScreen);
    const int s = std::max(0, lkPluCb2_->currentIndex());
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
    FillKeyNames(std::max(0, keyTypeCb_->currentIndex()));
    st.ButtonsChanged = changed;
    updating_ = false;
    SetComboBox(st.SelCol, st.SelRow);
    DispKeyImg();
    NameDispUpdate(st.SelCol, st.SelRow);
    ImgEdtUpdate(st.SelCol, st.SelRow);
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

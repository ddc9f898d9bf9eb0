// The touch-screen layout editor window of the nine screen variants: one
// window over a TouchEditorState, which reads the job, holds the button
// lists and the cell grid and saves them. The window paints the layout on
// its own key-image window (created with the window, released when it
// closes or rebuilds), selects keys with the mouse, prints the layout and
// sends it.
//
// Set-up runs in the factory: a job that cannot be read or any other set-up
// error shows its error and leaves no window behind.
#pragma once

#include "editors/keyboard/keyimageform.h"
#include "editors/keyboard/keyprintabort.h"
#include "editors/touch/core/touchcanvas.h"
#include "editors/touch/core/touchstate.h"

#include <QFile>
#include <QPointer>

#include <QColor>

#include <functional>
#include <map>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabBar;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace controls {
class GridStore;
class TEcrNameEdit;
class TVornNumericEdit;
class TStringGridEx;
}

namespace editors {
class TColorGrid16;
}

namespace touch {

class PreviewBox;

class TEditTouchTovelForm : public job::EditorBase, public keyboard::KeyImageClient, public keyboard::PrintAbortClient {
    Q_OBJECT
public:
    static job::EditorBase *Create(job::EditorHost &host, const job::EditorClass &cls, job::TActionA *entry);
    ~TEditTouchTovelForm() override;

    TouchEditorState &State() { return *st_; }
    const TouchEditorState &State() const { return *st_; }
    keyboard::TEditKeyImageForm *EditKeyImageForm() const { return image_; }
    int ScreenType() const { return st_->ScreenType; }
    int HelpContext() const { return st_->HelpContext; }
    const CanvasScale &Scale() const { return scale_; }

    // ---- the editor contract ----
    void EditorOpened() override;
    // Throws std::runtime_error with the file error when a file cannot be written.
    void WriteModData() override;
    void SetFont() override;
    void PrintBtn() override;
    bool HasUnsavedEdits() const override { return st_ && st_->Modified; }
    void ShowJobAsItStands() override;
    void EdfFileRetargeted() override
    {
        if (st_)
            st_->EdfFile = QFile::encodeName(EdfFile()).toStdString();
    }

    void SendBtnClick();
    void HelpBtnClick() override;
    void CloseBtnClick();

    // ---- the canvas ----
    void KeyImgReSize(int width, int height) override;
    void KeyImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at) override;
    void KeyImageMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint at) override;
    void KeyImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at) override;
    QSize sizeHint() const override;
    void PaintKeyImage(QPainter &painter, const QRect &exposed) override;
    job::EditorBase *KeyImageEditor() override { return this; }
    // The canvas by keys and by screen reader (touchcanvaskeys.cpp): the
    // arrows move over the keys, Return or Space chooses the key as a click
    // does; a reader hears each key by its number, its function and its place.
    QSize KeyImageGrid() const override;
    QString KeyImageCellText(int col, int row) const override;
    QRect KeyImageCellRect(int col, int row) const override;
    QPoint KeyImageCursor() const override;
    bool KeyImageCellChosen(int col, int row) const override;
    bool KeyImageKeyPress(int key, Qt::KeyboardModifiers mods) override;
    void KeyImageFocus(bool in) override;

    void DispKeyImg();
    void DispKeyNum(int col, int row);
    void DispKeyNumTBtn();
    void DispKeyNumCh();
    void DspPreImg(int col, int row);
    void KeyImgMsDown(CellRange r, Qt::MouseButton button);
    // The screen tab selected (cashier station): 0 none, 1..3.
    int ScreenTabSelected() const { return screenTab_; }
    bool Dragging() const { return dragging_; }
    CellRange RubberRect() const { return rubber_; }
    // The key-type list's selected index (the table plan's image list is 2).
    int KeyTypeListIndex() const { return keyTypeListIndex_; }
    // Set by a plain letter typed in the key-name grid (the letter search)
    // while that key is handled.
    bool GridLetterTyped() const { return gridLetterTyped_; }

    // ---- printing ----
    void MakePrintData(QPrinter &printer, int copies);
    void Print_KumbTovel(QPainter &painter, int pageW, int pageH);
    void AbortPrint() override;
    bool PrintAborted() const { return printAborted_; }
    // The two waits after an aborted print (tests replace them).
    static std::function<void(unsigned)> &PrintWait();

    // ---- layout switch and rebuild ----
    // Runs the set-up again on the same window (layout switch, look-up screen
    // kind change); a failure shows its error and closes the window.
    bool Rebuild();

    // Draws one key into rect of any painter (canvas, preview, printer).
    void DspBtn(QPainter &painter, int col, int row, const PixRect &rect, double scale, int w, int h);
    // Whether the key's caption is drawn on the key of w x h cells at (col,
    // row), and what its drawing is made of.
    bool captionShown(const TBtnData &b, int col, int row, int w, int h, CaptionInput &in) const;

signals:
    // After each copy of a print (the Abort button is read between copies).
    void copyPrinted(int copy);

protected:
    void closeEvent(QCloseEvent *event) override;

    // ---- the selectors and the key panel ----
    void SetComboBox(int col, int row);
    void SetComboBoxScreen(int col, int row);
    void SetComboBoxLookUp();
    void NameDispUpdate(int col, int row);
    void KeyListDisplay(int col, int row);
    void ImgEdtUpdate(int col, int row);
    void DispNumberToEditBox();
    void BtnCapLargeFalse();
    void EnableSizeButtons(bool single);
    // A table-plan selection outside the table rows offers no location and no table numbers.
    void TablePlanRowsHit(const CellRange &r);
    // A key selected on the canvas switches off the PLU and clerk lists it does not belong to.
    void SwitchOffListButtons(int keyNo);
    void AreaSelected();
public:
    void AddMacro(int number);
    void PickUpExecute(int kind, const QString &row) override;
    void Plu_NameCopyBtnClick();
    void LkPluNoCbChange();
    void LkPluNameCbChange();
    void LkPLUCbChange();
    void CaptionEdtChange();
    void DispFlagData(int page);
    void ClkFlagClickCheck(QListWidgetItem *box);
    void FormActivate();
    void LkPluCb2Change();
    void LkupScrCopyBtnClick();
    void CvtBtnClick();
    void GBtnImgPBtnClick();
    void PreImgDblClick();
    void GPosBtnClick();
    // The copy dialog while it is shown.
    class TEditLkupScrCopyForm *CopyForm() const { return copyForm_; }
    void TableNumEdtChange() { TableNumberChanged(0); }
    void SeatNumEdtChange() { TableNumberChanged(1); }
    void GroupNumEdtChange() { TableNumberChanged(2); }

protected:
    void DispControlPanel();
    void DispControlLookUP();
    void DispControlScreen();
    void ShowLookUpFieldPages();
    void SetCaptionTexts();

public:
    void KeyTypeCbChange();
    void KeyNameCbChange();
    void PluNoCbChange();
    void PluNameCbChange();
    void ClerkNoCbChange();
    void ClerkNameCbChange();
    void MediaNoCbChange();
    void MenuCbChange();
    void AddBtnClick();
    void DelBtnClick();
    void StoreArgList();
    void BtnCapEditChange();
    void LargeBtnClick();
    void FontClrBtnClick();
    void BackClrBtnClick();
    void SizeBtnClick(int w, int h);
    // ---- the key-name grid and its lists ----
    void KeyTypeListClick();
    void KeyNameGridClick();
    void KeyNameGridMouseDown(int x, int y);
    bool KeyNameGridKeyDown(int key, Qt::KeyboardModifiers shift);
    void PluListBtnClick();
    void MacroListBtnClick();
    void ClerkListBtnClick();
    void SetBoxClick();
    void GRoundBtnClick();
    void CRoundBtnClick();
    void KRoundBtnClick();
    void GroupCbChange();
    void CategoryCbChange();
    void KPCbChange();
    void MenuListClick();
    void FixKeyChClick();
    void DbBtnClick();
    bool PluListMode() const { return pluListMode_; }
    bool ClerkListMode() const { return clerkListMode_; }
    bool MacroListMode() const { return macroListMode_; }
    bool PluListBtnOn() const { return pluListBtnOn_; }
    bool ClerkListBtnOn() const { return clerkListBtnOn_; }
    bool MacroListBtnOn() const { return macroListBtnOn_; }
    int GridMouseRow() const { return gridMouseRow_; }
    // A colour chosen in a dialog or the colour grid, applied to the selection.
    void ApplyFontColour(const QColor &c);
    void ApplyBackColour(const QColor &c);
    void OpnBtnClick();
    void SavBtnClick();
    // The size button pressed (16 * w + h), 0 when none.
    int PressedSize() const;
    // The key type a key number belongs to: 0 function, 1 hard PLU, 2 look-up, 3 cooking.
    int KeyTypeOf(int keyNo) const;
    int HelpContextNow() const { return helpContextNow_; }

protected:
private:
    friend class PreviewBox;
    TEditTouchTovelForm(job::EditorHost &host, const job::EditorClass &cls, job::TActionA *entry, int screenType);
    void BuildControls();
    void DispControl();
    void FinishSetup();
    void SetCaption();
    QString CaptionText() const;
    bool FormCloseQuery();
    void FormClose();
    void ReleaseImage();
    void restorePlacement();
    void savePlacement() const;
    void paintTabs(QPainter &painter) const;
    void paintMark(QPainter &painter) const;
    void PaintPreview(QPainter &painter, int width, int height);
    void updateCells(const CellRange &r);
    // The anchor cell of the key that covers a cell, a null point for none.
    QPoint keyOfCell(int col, int row) const;
    // A range of cells chosen by the mouse or the keyboard (the mouse's
    // rows: in the cashier station's layout the top row counts the tab
    // strip's eight); false when the range cannot be chosen.
    bool chooseCells(const CellRange &r, Qt::MouseButton button);
    bool roundKeys() const;
    int lookUpItemCount() const;

    std::unique_ptr<TouchEditorState> st_;
    QPointer<keyboard::TEditKeyImageForm> image_;
    CanvasScale scale_;
    bool opened_ = false;
    bool closed_ = false;
    bool closing_ = false;
    bool resizeBusy_ = false;
    bool panelBusy_ = false;
    bool updating_ = true;
    bool printAborted_ = false;
    bool dragging_ = false;
    QPoint dragStart_;
    CellRange rubber_;
    QPoint cursor_;   // the key the keyboard is on (null: the selected one)
    int screenTab_ = 0;
    bool tabStripHit_ = false;
    int keyTypeListIndex_ = 0;
    int previewCol_ = 0, previewRow_ = 0;
    bool previewTab_ = false;
    QString keyFontFace_;

    QWidget *panel1_ = nullptr;
    QToolBar *toolBar_ = nullptr;
    QToolButton *sendBtn_ = nullptr, *helpBtn_ = nullptr, *closeBtn_ = nullptr, *printBtn_ = nullptr;
    QPushButton *cvtBtn_ = nullptr, *gPosBtn_ = nullptr, *gBtnImgPBtn_ = nullptr;
    // Below the layout switch where it only shows the other layout (a look-up
    // screen without keys): says that nothing of that layout is saved.
    QLabel *cvtNoteLb_ = nullptr;
    void ShowCvtNote();
    QLabel *gImgNameLb_ = nullptr;
    QComboBox *lkPluCb2_ = nullptr;
    PreviewBox *preImg_ = nullptr;

    // The selectors and the key panel (objectNames as the form's components).
    void BuildPanel(QVBoxLayout *left);
    TBtnDataList *KeyTypeListOf(int type);
    void FillKeyNames(int type);
    void SelectSizeButton(int code);
    void StepsToArgList(int keyNo);
    int PluRowOf(const std::string &code) const;
    QToolButton *opnBtn_ = nullptr, *savBtn_ = nullptr;
    QComboBox *keyTypeCb_ = nullptr, *keyNameCb_ = nullptr, *menuCb_ = nullptr;
    QListWidget *keyTypeList_ = nullptr, *menuList_ = nullptr, *argRgtLbx_ = nullptr;
    QCheckBox *fixKeyCh_ = nullptr;
    QLabel *baseKeyName_ = nullptr, *assKeyLb_ = nullptr;
    controls::TStringGridEx *keyNameGrid_ = nullptr;
    QPushButton *btnCbPickUpBtn_ = nullptr;
    QWidget *btnSizePnl_ = nullptr;
    QButtonGroup *sizeGroup_ = nullptr;
    std::map<int, QToolButton *> sizeBtns_;
    controls::TEcrNameEdit *btnCapEdit_ = nullptr;
    QPushButton *largeBtn_ = nullptr, *dbBtn_ = nullptr, *fontClrBtn_ = nullptr, *backClrBtn_ = nullptr;
    QWidget *pluPanel_ = nullptr, *clerkPanel_ = nullptr, *arrangePanel_ = nullptr, *mediaPanel_ = nullptr,
            *lookUpPanel_ = nullptr, *menuBox_ = nullptr, *tablePanel_ = nullptr;
    QLabel *pluNoLb_ = nullptr, *pluNameLb_ = nullptr, *menuLb_ = nullptr, *clerkNoLb_ = nullptr,
           *clerkNameLb_ = nullptr, *pluNameLb2_ = nullptr, *lkPluLb_ = nullptr;
    QComboBox *pluNoCb_ = nullptr, *pluNameCb_ = nullptr, *clerkNoCb_ = nullptr, *clerkNameCb_ = nullptr,
              *mediaNoCb_ = nullptr, *mediaNameCb_ = nullptr, *lkPLUCb_ = nullptr, *lkPLUNoCb_ = nullptr,
              *lkPLUNameCb_ = nullptr, *groupCb_ = nullptr, *categoryCb_ = nullptr, *kpCb_ = nullptr;
    QLineEdit *pluCdNameEdt2_ = nullptr;
    QPushButton *pluPickUpBtn_ = nullptr, *pluNameCopyBtn_ = nullptr, *clerkPickUpBtn_ = nullptr,
                *pluListBtn_ = nullptr, *clerkListBtn_ = nullptr, *macroListBtn_ = nullptr, *addBtn_ = nullptr,
                *delBtn_ = nullptr, *lkPLUPickUpBtn_ = nullptr, *lkupScrCopyBtn_ = nullptr;
    QLabel *tableNumLb_ = nullptr, *seatNumLb_ = nullptr, *groupNumLb_ = nullptr;
    controls::TVornNumericEdit *tableNumEdt_ = nullptr, *seatNumEdt_ = nullptr, *groupNumEdt_ = nullptr;
    // Pick-ups, look-up items and flags, table numbers, activation.
    void BuildPickups(QVBoxLayout *left);
    void OpenPickup(int kind);
    void TableNumberChanged(int which);
    QPushButton *pickUpBtn_ = nullptr, *lkPLUCbPickUp_ = nullptr;
    QTabWidget *lkTabs_ = nullptr;
    QWidget *setupPage_ = nullptr, *flagPage_ = nullptr;
    QTabBar *flagPanel_ = nullptr;
    QListWidget *clkFlag_ = nullptr;
    controls::TEcrNameEdit *captionEdt_ = nullptr;
    QLabel *captionLb_ = nullptr;
    int flagPageShown_ = 0;
    QMetaObject::Connection activation_;
    class TEditLkupScrCopyForm *copyForm_ = nullptr;
    QColor fontDialogStart_, backDialogStart_;
    editors::TColorGrid16 *colorGrid_ = nullptr;
    Qt::MouseButton colourButton_ = Qt::LeftButton;
    int helpContextNow_ = 0;
    bool fixKeyType_ = true;
    bool gridLetterTyped_ = false;
    bool skipGridClick_ = false;
    bool macroListBtnOn_ = false, macroListMode_ = false, clerkListBtnOn_ = false, clerkListMode_ = false;
    bool pluListBtnOn_ = false, pluListMode_ = false;
    int gridMouseRow_ = -1;
    bool keyKindSkip_ = false;
    QCheckBox *setBox_ = nullptr;
    QRadioButton *gRoundBtn_ = nullptr, *cRoundBtn_ = nullptr, *kRoundBtn_ = nullptr;
    // The grid's rows anew: cols columns written by fill into the row store
    // (heading row 0), one fixed row, the columns sized to their texts.
    void RebuildGrid(int cols, const std::function<void(controls::GridStore &)> &fill);
    // The keys of the chosen kind in the grid (key-kind mode).
    void ShowKeyKindInGrid(int type);
    void ShowPluListInGrid();
    void EnableFilters(bool on);
    void FillFilterCombos(bool activation);
    void FillMenuNames(bool activation);
    void ApplyPluFilter();
    void TablePlanKindChosen(int kind);
    void SwitchOffHiddenMacroList();
};

} // namespace touch

// The keyboard editor window of the three families (classic, Vesh3, Kelv):
// one window over a KeyboardJob, which holds the key data, reads the job and
// saves it. The window shows the key lists, the edit modes and the character
// grid, and paints the key sheet on its own key-image window, which it
// creates when it opens and releases when it closes.
#pragma once

#include "editors/keyboard/core/keysheet.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/keyboard/keyprintabort.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemView;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QColor;
class QFontComboBox;
class QIcon;
class QPainter;
class QPrinter;
class QImage;
class QSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class QWidget;
namespace common::ui {
enum class Refusal;
}
namespace controls {
class TEcrNameEdit;
class TStrColGrid;
class TStringGridEx;
}

namespace keyboard {

struct KeyPrintLook;

class KeyboardJob;
class KeyNameList;
enum class KeyKind;
struct SheetView;
struct TKeyImgDat1;
struct LayoutBoxes;

// The 20 x 20 glyph of a shape button: the cells its key covers.
QIcon ShapeGlyph(int shape);

class TEditKeyForm : public job::EditorBase, public KeyImageClient, public PrintAbortClient {
    Q_OBJECT
public:
    static job::EditorBase *Create(job::EditorHost &host, const job::EditorClass &cls, job::TActionA *entry);
    ~TEditKeyForm() override;

    KeyboardJob &Job() { return *job_; }
    const KeyboardJob &Job() const { return *job_; }
    TEditKeyImageForm *EditKeyImageForm() const { return image_; }
    // True once the opening sequence has run to its end.
    bool Opened() const { return opened_; }

    // ---- the editor contract ----
    void EditorOpened() override;
    // Throws std::runtime_error with the file error when a file cannot be written.
    void WriteModData() override;
    void SetFont() override;
    QAbstractItemView *DataGrid() const override;
    bool HasUnsavedEdits() const override;
    void ShowJobAsItStands() override;

    // ---- the edit modes: 0 number, 1 key sheet image, 2 character keys ----
    int EditMode() const;
    void SetEditMode(int mode);  // checks the item; DispGrpClick runs
    int HelpContext() const { return helpContext_; }
    int EditLock() const { return editLock_; }

    void SendBtnClick();
    void HelpBtnClick() override;
    void PrSyChBxClick();
    // The sheet sized to the key-image window and painted whole.
    void DispKeyImg();
    // The sheet over its editor while the editor is the active window.
    void SheetInFront();

    // ---- KeyImageClient ----
    void KeyImgReSize(int width, int height) override;
    void KeyImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at) override;
    void KeyImageMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint at) override;
    void KeyImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at) override;
    void PaintKeyImage(QPainter &painter, const QRect &exposed) override;
    job::EditorBase *KeyImageEditor() override { return this; }
    // The sheet by keys: arrows move the keyboard's cell (Shift and arrows
    // a block, in the key sheet image mode), Return or Space takes it.
    QSize KeyImageGrid() const override;
    QString KeyImageCellText(int col, int row) const override;
    QRect KeyImageCellRect(int col, int row) const override;
    QPoint KeyImageCursor() const override;
    bool KeyImageCellChosen(int col, int row) const override;
    bool KeyImageKeyPress(int key, Qt::KeyboardModifiers mods) override;
    void KeyImageFocus(bool in) override;
    // The name of a key function.
    QString KeyFunctionName(int code) const;

    // What the sheet is drawn with at the current canvas size and states.
    SheetView View() const;

    // ---- selection, shapes and steps ----
    CellRect SelRect() const { return selRect_; }
    int CurCol() const { return selRect_.Left; }
    int CurRow() const { return selRect_.Top; }
    bool AddMode() const { return addMode_; }
    // Selects a block as a release of the left button would (tests, Find).
    void KeyImgMsDown(CellRect r, Qt::MouseButton button);
    // A shape button: 0, 10, 20, 21, 25, 26, 40..43.
    void ShapeBtnClick(int shape);
    void AddBtnClick();
    void DelBtnClick();
    // A step added to the arrangement (macro) key the page shows.
    void AddArrang(int code);

    // ---- the assignment panel ----
    void NameDispUpdate(int col, int row);
    void FormActivate();
    void PickUpExecute(int kind, const QString &row) override;
    void PluPickUp();
    void ClerkPickUp();
    void MediaPickUp();
    void KeyNamePickUp();
    void KeyNameCbChange();
    void PluNameCbChange();
    void PluNoCbChange();
    void ClerkNameCbChange();
    void ClerkNoCbChange();
    void MediaNameCbChange();
    void MediaNoCbChange();
    void MenuCbChange();
    void MenuListClick();
    void KeyTypeListClick();
    void FixKeyChClick();

    // ---- the key name grid, its list buttons and the PLU filters ----
    enum class ListMode { Keys, Plu, Clerk, Media, Macro };
    ListMode GridListMode() const { return listMode_; }
    void PluListBtnClick();
    void ClerkListBtnClick();
    void MediaListBtnClick();
    void MacroListBtnClick();
    // The current row of the grid assigned (a click, an arrow key, a search hit).
    void KeyNameGridClick();
    void SetBoxClick();
    // A round button or a filter combo changed.
    void FilterChange();
    // ---- layout files ----
    void OpnBtnClick();
    void SavBtnClick();

    // ---- printing ----
    // File Print: orientation, the print dialog, then MakePrintData.
    void PrintKey() override;
    // The print run on printer; false when the paper check stopped it.
    bool MakePrintData(QPrinter &printer, int copies);
    // False for a keyboard type that no family lists (no key sheet); the
    // sentence the key-image window then shows.
    bool HasSheet() const;
    QString NoSheetText() const;
    // How the keys print: key tops of the shown menu level, the symbols when ticked.
    KeyPrintLook PrintLook();
    void AbortPrint() override { printAborted_ = true; }
    bool Printing() const { return printing_; }
    // Waits between keys (the event loop runs); tests replace it.
    static std::function<void(unsigned)> &PrintWait();

    // ---- character keys ----
    void SetDataEdt(int row);
    void DataGridClick();
    void ChrSymEditChange();
    void CharFontCbChange();
    void UpRdBtnClick();
    int CharRow() const { return charRow_; }

    // ---- the key-top image panel ----
    void ImgEdtUpdate(int col, int row);
    void DspPreImg();
    void LineChange(int line);
    // Whether the current key's line keeps the text whole (no value), else why not.
    std::optional<common::ui::Refusal> LineHolds(int line, const QString &text);
    void SizeEdited(int line);
    void FntBtnClick();
    void BGcBtnClick();
    void LocateChange(int position);  // 0 left, 1 centre, 2 right
    void ColorGridChange(const QColor &text, const QColor &back);
    void DbBtnClick();
    // Line selection, lines 1..7.
    bool LineSelected(int line) const { return line >= 1 && line <= 7 && lineSelected_[line - 1]; }
    void LineSel(int line, bool force);
    void LineSelDel(bool force);
    void LineShiftSel(int line);
    int LineAnchor() const { return lineAnchor_; }
    // The line box that holds the focus (0: none).
    int ActiveLine() const { return activeLine_; }
    QImage PreviewImage() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TEditKeyForm(job::EditorHost &host, const job::EditorClass &cls, job::TActionA *entry,
                 std::unique_ptr<KeyboardJob> kb);
    void BuildControls();
    void DispControl();
    void SetDataGrid();
    void DispGrpClick();
    void SetCaption();
    void NameDispUpdate() { NameDispUpdate(CurCol(), CurRow()); }
    // ---- keyassign.cpp ----
    void BuildPages(QWidget *parent, QVBoxLayout *layout);
    void KeyListDisplay(int col, int row);
    void KelvKeyListDisplay(int code);
    void SetComboBox(int col, int row);
    void DispKeyName();
    void LoadKeyType(int type);
    int KeyTypeOfCode(int code) const;
    const KeyNameList *KeyTypeNames(int type) const;
    void ShowPage(QWidget *page);
    void FillSteps(int code);
    void SvArgRgtLbx();
    void TXXBtnExit();
    void ShowShape(int shape);
    void ShapeEnding();
    // ---- charkeys.cpp ----
    void BuildCharControls(QVBoxLayout *layout);
    // ---- keytoppanel.cpp ----
    void BuildKeyTopPanel(QVBoxLayout *layout);
    TKeyImgDat1 *KeyLine(int code, int line, int group);
    int GroupOf(int code) const;
    void ShowLineBox(int line);
    template <typename F> void ForSelectedKeys(F &&f);
    bool LineEvent(int line, QObject *watched, QEvent *event);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void BringToFront();
    int MenuLevel() const;
    void SelectPlu(const std::string &code);
    void ShowAssignedPlu();
    void ResetPluKeyTop(int code, int level, const std::string &pluName);
    void ReloadFilters(bool keepIndex);
    bool isKeyCell(int col, int row) const;
    // The cell that stands for the key a cell belongs to (the larger key
    // that covers it), a null point for none.
    QPoint keyOfCell(int col, int row) const;
    // ---- keynamegrid.cpp ----
    void BuildListControls();
    void FillKeyList();
    // The key list's highlight on the name of a key code (none when the list lacks it).
    void ShowKeyInList(int code);
    // The current key's function (code) in the Key List box and the key list.
    void showKeyFunction(int code);
    void OpenList(ListMode mode);
    void CloseList();
    void CloseListsFor(KeyKind shown);
    void ApplyFilter();
    void EnableFilters();
    void UpdateListCaptions();
    bool KeyNameGridKeyDown(int key, Qt::KeyboardModifiers shift);
    bool FormCloseQuery();
    void FormClose();
    void DisposeListData();
    void OpeningFailed(const QString &message);
    void setClientSize(int width, int height);
    // After the window's controls changed (the character keys' mode): its
    // key sheet, where the two then overlap, goes beside it again.
    void keepSheetBeside();
    LayoutBoxes Boxes() const;
    void SetBoxes(const LayoutBoxes &boxes);
    void restorePlacement();
    void savePlacement() const;
    QSize designedFrameSize() const;  // the window's designed size with its MDI frame
    std::string modPath() const;

    std::unique_ptr<KeyboardJob> job_;
    QPointer<TEditKeyImageForm> image_;
    bool opened_ = false;
    bool closed_ = false;
    bool resizeBusy_ = false;
    int editLock_ = 0;
    int helpContext_ = 5220021;  // until the mode first changes
    int canvasW_ = 0, canvasH_ = 0;
    // The last of the resizes queued together snaps the window to the sheet.
    int snapRound_ = 0;
    bool sheetRaiseQueued_ = false;

    QWidget *panel1_ = nullptr;
    QToolButton *sendBtn_ = nullptr, *helpBtn_ = nullptr, *closeBtn_ = nullptr;
    QGroupBox *dispGrp_ = nullptr;
    QButtonGroup *dispButtons_ = nullptr;
    QRadioButton *modeBtn_[3] = {};
    QGroupBox *prnSetup_ = nullptr;
    QCheckBox *srtChBx_ = nullptr, *prSyChBx_ = nullptr;
    QWidget *imagePanel_ = nullptr;
    QWidget *charPanel1_ = nullptr, *charPanel2_ = nullptr, *charPanel3_ = nullptr;
    QLabel *charLb_ = nullptr, *imageLb_ = nullptr, *keyListLb_ = nullptr;
    QGroupBox *character_ = nullptr;
    QRadioButton *upRdBtn_ = nullptr, *lowRdBtn_ = nullptr;
    QCheckBox *chkBxUp_ = nullptr, *chkBxLow_ = nullptr;
    controls::TStrColGrid *dataGrid_ = nullptr;
    QWidget *keyListPanel_ = nullptr;
    controls::TStringGridEx *keyNameGrid_ = nullptr;
    QComboBox *keyNameCb_ = nullptr, *keyTypeCb_ = nullptr, *menuCb_ = nullptr;
    QListWidget *keyTypeList_ = nullptr, *menuList_ = nullptr;
    QComboBox *pluNoCb_ = nullptr, *pluNameCb_ = nullptr, *clerkNoCb_ = nullptr, *clerkNameCb_ = nullptr,
              *mediaNoCb_ = nullptr, *mediaNameCb_ = nullptr;
    // PLU list filters: group A/B (classic, Vesh3); group, category, kitchen printer (Kelv).
    QComboBox *groupACb_ = nullptr, *groupBCb_ = nullptr, *groupCb_ = nullptr, *categoryCb_ = nullptr,
              *kpCb_ = nullptr;
    QLabel *menuLb_ = nullptr, *pluNoLb_ = nullptr, *pluNameLb_ = nullptr, *clerkNoLb_ = nullptr,
           *clerkNameLb_ = nullptr, *mediaNoLb_ = nullptr, *mediaNameLb_ = nullptr;
    std::vector<QWidget *> shapeBtns_;

    // Selection and drag (cells), add mode, Kelv key type.
    CellRect selRect_;
    CellRect dragRect_;
    QPoint dragStart_;
    bool dragging_ = false;
    bool markShown_ = true;
    // The cell the keyboard is on, and the corner a Shift+arrow block began at.
    QPoint cursor_;
    QPoint blockAnchor_;
    bool addMode_ = false;
    int stepsKey_ = 0;  // the arrangement or macro key whose steps the page shows
    bool updating_ = false;
    bool fixKeyType_ = true;
    int keyType_ = 0;
    // The pages of the assignment panel and their controls.
    QWidget *pluPanel_ = nullptr, *clerkPanel_ = nullptr, *mediaPanel_ = nullptr, *arrangePanel_ = nullptr;
    QGroupBox *menuBox_ = nullptr;
    QLabel *pluNameLb2_ = nullptr, *baseKeyNameLb_ = nullptr;
    QLineEdit *pluCdNameEdt2_ = nullptr, *baseKeyName_ = nullptr;
    QListWidget *argRgtLbx_ = nullptr;
    QToolButton *addBtn_ = nullptr, *delBtn_ = nullptr, *dbBtn_ = nullptr;
    QCheckBox *fixKeyCh_ = nullptr;
    ListMode listMode_ = ListMode::Keys;
    bool listBuilding_ = false;
    QToolButton *pluListBtn_ = nullptr, *clerkListBtn_ = nullptr, *mediaListBtn_ = nullptr, *macroListBtn_ = nullptr;
    QCheckBox *setBox_ = nullptr;
    QRadioButton *gaRoundBtn_ = nullptr, *gbRoundBtn_ = nullptr, *gRoundBtn_ = nullptr, *cRoundBtn_ = nullptr,
                 *kRoundBtn_ = nullptr;
    QToolButton *opnBtn_ = nullptr, *savBtn_ = nullptr;
    // The key-top image panel.
    controls::TEcrNameEdit *lineBox_[7] = {};
    controls::TEcrNameEdit *sizeBox_[7] = {};
    QSpinBox *upDown_[7] = {};
    QToolButton *fntBtn_ = nullptr, *bgcBtn_ = nullptr, *lefBtn_ = nullptr, *cenBtn_ = nullptr, *rgtBtn_ = nullptr;
    QLabel *preImg_ = nullptr, *imgTextLb_ = nullptr, *imgSizeLb_ = nullptr, *fgLabel_ = nullptr;
    QWidget *colorGrid_ = nullptr;
    bool lineSelected_[7] = {};
    int lineAnchor_ = 0;
    bool lineDragging_ = false;
    int activeLine_ = 0;
    // The selection a line box had when a click on a button of the panel took
    // its focus for a moment (which deselects it): the line, start, length.
    int keptLine_ = 0;
    int keptStart_ = 0;
    int keptLength_ = 0;
    int fillLock_ = 0;
    // Printing.
    bool printing_ = false;
    bool printAborted_ = false;
    bool closeAfterPrint_ = false;
    // Character keys.
    int charRow_ = 1;
    int charFontBase_ = 0;
    bool charUpdating_ = false;
    QLineEdit *chrAscEdit_ = nullptr;
    controls::TEcrNameEdit *chrSymEdit_ = nullptr;
    QFontComboBox *charFontCb_ = nullptr;
    QToolButton *pluPickUpBtn_ = nullptr, *clerkPickUpBtn_ = nullptr, *mediaPickUpBtn_ = nullptr,
                *keyPickUpBtn_ = nullptr;
};

} // namespace keyboard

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

#include <QPointer>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QToolButton;
class QWidget;

namespace touch {

class TouchPainter;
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

    void SendBtnClick();
    void HelpBtnClick();
    void CloseBtnClick();

    // ---- the canvas ----
    void KeyImgReSize(int width, int height) override;
    void KeyImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at) override;
    void KeyImageMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint at) override;
    void KeyImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at) override;
    void PaintKeyImage(QPainter &painter, const QRect &exposed) override;
    job::EditorBase *KeyImageEditor() override { return this; }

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

signals:
    // After each copy of a print (the Abort button is read between copies).
    void copyPrinted(int copy);

protected:
    void closeEvent(QCloseEvent *event) override;

    // ---- hooks the key panel fills ----
    virtual void SetComboBox(int col, int row) { (void)col; (void)row; }
    virtual void NameDispUpdate(int col, int row) { (void)col; (void)row; }
    virtual void ImgEdtUpdate(int col, int row);
    virtual void DispNumberToEditBox() {}
    virtual void BtnCapLargeFalse() {}
    virtual void EnableSizeButtons(bool single) { (void)single; }
    virtual void TablePlanRowsHit(const CellRange &r) { (void)r; }
    virtual void SwitchOffListButtons(int keyNo) { (void)keyNo; }
    virtual void AreaSelected() {}
    virtual void AddMacro(int keyNo) { (void)keyNo; }
    virtual void DispControlPanel() {}
    virtual void SetCaptionTexts() {}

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
    int screenTab_ = 0;
    bool tabStripHit_ = false;
    int keyTypeListIndex_ = 0;
    int previewCol_ = 0, previewRow_ = 0;
    bool previewTab_ = false;
    QString keyFontFace_;

    QWidget *panel1_ = nullptr;
    QToolButton *sendBtn_ = nullptr, *helpBtn_ = nullptr, *closeBtn_ = nullptr, *printBtn_ = nullptr;
    QPushButton *cvtBtn_ = nullptr, *gPosBtn_ = nullptr, *gBtnImgPBtn_ = nullptr;
    QLabel *gImgNameLb_ = nullptr;
    QComboBox *lkPluCb2_ = nullptr;
    PreviewBox *preImg_ = nullptr;
};

} // namespace touch

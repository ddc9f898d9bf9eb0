// The BMP resize tool: any bitmap made into a picture of a model's
// graphic-button image size, shown at actual and double size and saved as an
// 8-bit bitmap.
#pragma once

#include "app/dialogs/bmpresize.h"

#include <QDialog>
#include <QImage>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace orvik {

// A picture control: a QImage drawn at its own size; the mouse is reported in
// the picture's pixels.
class TPicture : public QWidget {
    Q_OBJECT
public:
    explicit TPicture(QWidget *parent = nullptr);
    QImage &canvas() { return canvas_; }
    const QImage &canvas() const { return canvas_; }
    // A new canvas of size, filled with colour; the control takes its size.
    void reset(QSize size, const QColor &colour);

signals:
    void pressed(QPoint at);
    void moved(QPoint at);
    void released(QPoint at);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QImage canvas_;
};

class TBMPFileResizeForm : public QDialog {
    Q_OBJECT
public:
    explicit TBMPFileResizeForm(QWidget *parent = nullptr);

    void ReadInitData();
    void DrawImage();
    void ModelSelRGBoxClick();
    void ModeRGBoxClick();
    void UploadBtnClick();
    void OImageMouseDown(QPoint at);
    void OImageMouseMove(QPoint at);
    void OImageMouseUp(QPoint at);
    void SaveBtnClick();
    void ClearBtnClick();
    void CloseBtnClick();
    void HelpBtnClick();

    int helpContext() const { return helpContext_; }
    bool unsaved() const { return Unsaved; }
    bool imageLoaded() const { return loaded_; }
    QSize sourceSize() const { return sourceSize_; }
    QRect displayRect() const { return DisplayRect; }
    QRect sourceRect() const { return SourceRect; }
    bmpresize::Selection selection() const { return Selection; }
    QSize newSize() const { return NewRect.size(); }

    // The controls (objectNames as designed).
    TPicture *OImage, *TempImage, *NewImage, *PreImage;
    QWidget *DisplayArea, *RightPanel;
    QGroupBox *ModeRGBox, *ModelSelRGBox, *OriginalSizeGBox, *NewSizeGBox;
    QButtonGroup *ModeGroup, *ModelGroup;
    QLabel *OWidthLb, *OHeightLb, *NWidthLb, *NHeightLb;
    QPushButton *UploadBtn, *SaveBtn, *ClearBtn, *HelpBtn, *CloseBtn;

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void FormCreate();
    // Yes saves, No drops the result, Cancel keeps the dialog: true when it may close.
    bool askToClose();
    void restoreDisplay();
    void drawSelectionFrame(int x1, int y1, int x2, int y2);
    void copyNewImage();
    void setLoaded(bool on);
    int modelIndex() const;
    int modeIndex() const;

    int helpContext_ = 50;
    int TargetWidth = 104, TargetHeight = 55;
    double ScaleX = 1.0, ScaleY = 1.0;
    QRect DisplayRect, SourceRect, NewRect, PreviewRect;
    bmpresize::Selection Selection;
    bool Trimming = false, Dragging = false, Unsaved = false, Busy = false;
    bool loaded_ = false;
    QSize sourceSize_;
    int x1_ = 0, y1_ = 0;   // where a drag began
};

} // namespace orvik

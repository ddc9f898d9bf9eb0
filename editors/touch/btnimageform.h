// The graphic-button image picker: a modal dialog that shows every image of
// the model's set in a grid and lets the user choose one (or "No Link") for a
// key (caller 1, the touch-screen editor) or a PLU (caller 2, the
// large-register PLU editor). The chosen number is left in
// jobState().BtnImageNo2 (caller 1) or jobState().BtnImageNo (caller 2); a
// cancelled dialog leaves the start number there. The images' background
// colours and alignments come from the job lists GButtonList3 and
// GButtonList4, which the caller fills first.
#pragma once

#include "editors/touch/gbuttonpaint.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace controls { class TStringGridEx; }

namespace editors {

class TEditBtnImageForm : public QDialog {
    Q_OBJECT
public:
    TEditBtnImageForm(QWidget* owner, int caller, int imageNo);

    int Caller = 0;
    int ImageCount = 0, ImageWidth = 0, ImageHeight = 0;
    std::string ImageFolder, ImagePrefix, ImageExt;
    std::vector<std::string> ColorList, AlignList;
    int GridSelCol = 0, GridSelRow = 0;
    int CurCol = 0, CurRow = 0, PrevCol = 0, PrevRow = 0;
    int ChosenImage = 0;
    bool Busy = false;

    void ReadInitData();
    int Columns() const { return columns_; }
    controls::TStringGridEx* Grid() const { return grid_; }
    QLabel* ImgNameLb() const { return imgNameLb_; }

    // A press on the cell (col, row) of the image grid.
    void GBtnImgGridMouseDown(int col, int row);
    void LinkBtnClick();
    void NoLinkBtnClick();
    void CancelBtnClick();
    void FormResize();

    // Runs the picker modally for a caller; true when a number was returned.
    static bool Execute(QWidget* owner, int caller, int imageNo);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int clientWidth() const;
    void setCurrent(int image);
    void updateCell(int col, int row);
    void drawCell(QPainter& p, int col, int row, const QRect& rect);
    void storeResult();

    controls::TStringGridEx* grid_ = nullptr;
    QLabel* imgNameLb_ = nullptr;
    QPushButton* linkBtn_ = nullptr;
    QPushButton* noLinkBtn_ = nullptr;
    QPushButton* cancelBtn_ = nullptr;
    SlotImageCache pictures_;
    int columns_ = 1;
    int depth_ = 0;
};

}  // namespace editors

// The print preview: one page of the grid printer's layout as an image, page
// and scroll actions, and the Print and Printer Setup buttons.
#pragma once

#include <QDialog>
#include <QImage>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QScrollArea;

namespace controls { class TBrelSGridPrinter; }

namespace orvik {

class TPrintPreviewForm : public QDialog {
    Q_OBJECT
public:
    // printer: the grid printer whose target grid is previewed. print and
    // printerSetup are the main window's Print and Printer Setup commands.
    TPrintPreviewForm(controls::TBrelSGridPrinter *printer, std::function<void()> print,
                      std::function<void()> printerSetup, QWidget *parent = nullptr);
    ~TPrintPreviewForm() override;

    // Page 1 into the image; Next Page enabled when more pages follow.
    void PreviewFirstPage();

    void PrintBtnClick();
    void PrintSetupClick();
    void CloseBtnClick();
    void NextPageExecute();
    void PreviusPageExecute();
    void UpPageExecute();
    void DownPageExecute();
    void RightPageExecute();
    void LeftPageExecute();

    bool Busy() const { return busy_; }
    QAction *NextPage() const { return nextPage_; }
    QAction *PreviusPage() const { return previusPage_; }
    QScrollArea *ScrollBox1() const { return scrollBox_; }
    const QImage &Image() const { return image_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The grid printer's preview scale (per mille, at most 1000) at which the
    // whole page fits the scroll box; fitPage sets it, true when it changed.
    int fitRatio() const;
    bool fitPage();
    void SetCaption();
    void NextPageExe();
    void PreviusPageExe();
    void showImage();
    QAction *addPageAction(const char *name, const QKeySequence &key, void (TPrintPreviewForm::*slot)());

    controls::TBrelSGridPrinter *printer_;
    std::function<void()> print_, printerSetup_;
    bool busy_ = false;
    bool printing_ = false;   // the Print or Printer Setup command runs
    int savedRatioX_ = 1000, savedRatioY_ = 1000;
    QImage image_;
    QScrollArea *scrollBox_;
    QLabel *image1_;
    QPushButton *printBtn_, *nextBtn_, *previusBtn_, *printSetup_, *closeBtn_;
    QAction *nextPage_, *previusPage_;
};

} // namespace orvik

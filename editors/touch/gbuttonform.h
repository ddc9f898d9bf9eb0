// The graphic-button image editor: every image slot of the model in a grid
// of pictures, the pictures replaced from BMP files, each image's background
// colour and position (record 5160), and the links of PLUs (their g field),
// functions, look-up PLUs and cooking instructions (5161-5163) to images.
// The widget-free part (links, lines, pictures kept safe) is touch::GButtonLinks
// and touch::SlotPictures.
#pragma once

#include "editors/frame/editorframe.h"
#include "editors/touch/core/gbutton.h"
#include "editors/touch/gbuttonpaint.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace editors {

// The PLU rows (indexes into links.Plu) the graphic-button editor's filter
// lists for kind 'L', 'G' or 'K' and a target (touch::FilterTarget).
std::vector<std::size_t> GButtonFilterRows(const touch::GButtonLinks &links, char kind, int target);

class TEditGraphicButtonForm : public EditorFrame {
    Q_OBJECT
public:
    TEditGraphicButtonForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    ~TEditGraphicButtonForm() override;
    // Runs the creation; on an error shows it and returns no window.
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    // ---- the image set ----
    int ImageCount = 0, ImageWidth = 0, ImageHeight = 0, NumberFontSize = 0;
    std::string ImagePrefix, ImageFolder;

    // ---- cursor and state ----
    int SelectedImage = 0, LinkRow = 0, LoadSlot = 0;
    int CurCol = 0, CurRow = 0, PrevCol = 0, PrevRow = 0, ClickCol = 0, ClickRow = 0;
    bool Busy = false, NoJump = false, BgPickArmed = false;

    touch::GButtonLinks& Links() { return links_; }
    const touch::SlotPictures& Pictures() const { return pictures_; }
    int Columns() const { return columns_; }

    // ---- the steps of creation ----
    void ReadInitData();
    void MakeListData();
    void ReadEdf(const QString& edfFile);
    void SetGridData();

    // ---- cursor ----
    void ImgNumToPoint(int n);
    void PointToImgNum(int col, int row);
    void FormResize();

    // ---- handlers ----
    void GBtnImgGridMouseDown(Qt::MouseButton button, int col, int row);
    void GBtnImgGridMouseUp(Qt::MouseButton button, int col, int row);
    void GBtnImgGridDblClick();
    void LinkGridSelectCell(int tab, int row);   // 0 PLU (either grid), 1 Function, 2 Look Up PLU, 3 Cooking
    void ListPageControlChange(int tab);
    void NoLinkBtnClick();
    void ColorBtnClick();
    void BtnColorGridChange();
    void PositionBtnClick();
    void FixCBoxClick();
    void SetCheckBoxClick();
    void FilterRadioClick(int kind);   // 0 group, 1 category, 2 kitchen printer
    void ApplyFilter();
    // The chosen file, checked; empty when cancelled or refused.
    QString LoadImageFile();
    bool FilterShown() const;

    void WriteModData() override;

protected:
    void SetCaption() override;
    void SetData(const QString& fileName) override;
    void SetDataToGrid(const orvik::TPresetDat&, int) override {}
    void DataRead() override;
    void FormClose() override;
    // The PLUs shown as the job now holds them (a PLU deleted since goes,
    // its unsaved link named), the user's unsaved links kept on their PLUs.
    void ShowJobAsItStands() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    controls::TStringGridEx* linkGrid(int tab) const;
    int activeTab() const;
    void assign(int image);
    void repaintCursor();
    void drawCell(QPainter& p, int col, int row, const QRect& rect);
    int clientWidth() const;
    std::string slotFile(int n) const;
    void attrChanged();
    void warnDroppedLinks(const std::vector<std::string>& codes);

    touch::GButtonLinks links_;
    touch::SlotPictures pictures_;
    SlotImageCache cache_;
    int columns_ = 1;
    int depth_ = 0;
    std::vector<std::string> filteredNames_;

    controls::TStringGridEx* imgGrid_ = nullptr;
    QTabWidget* pages_ = nullptr;
    controls::TStringGridEx* pluGrid_ = nullptr;
    controls::TStringGridEx* linkPluGrid_ = nullptr;
    controls::TStringGridEx* funcGrid_ = nullptr;
    controls::TStringGridEx* lkGrid_ = nullptr;
    controls::TStringGridEx* cookGrid_ = nullptr;
    TColorGrid16* colorGrid_ = nullptr;
    QPushButton* colorBtn_ = nullptr;
    QPushButton* positionBtn_ = nullptr;
    QPushButton* noLinkBtn_ = nullptr;
    QCheckBox* fixCBox_ = nullptr;
    QCheckBox* setCheckBox_ = nullptr;
    QRadioButton* radio_[3] = {};
    QComboBox* combo_[3] = {};
};

}  // namespace editors

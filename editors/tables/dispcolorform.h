// The screen colour window (record 1001): the list of colour items with
// their codes and swatches, and a small mock-up of the register screen
// that takes the chosen colours, in colour or as grey levels.
#pragma once

#include "app/core/dispcolor.h"
#include "editors/frame/editorframe.h"

#include <QColor>

#include <array>
#include <map>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QWidget;

namespace controls { class TStrColGrid; }

namespace editors {

class TEditDispColorForm : public EditorFrame {
    Q_OBJECT
public:
    TEditDispColorForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    void WriteModData() override;
    QAbstractItemView* DataGrid() const override;

    // One record of the store: item n is the n-th record of the first run.
    struct Item {
        std::string Text;   // the code as read or chosen
        QColor Color;       // the item's colour
    };
    const std::vector<Item>& Items() const { return items_; }
    common::EcrColorDepth Depth() const { return depth_; }
    orvik::DispColorView View() const { return view_; }
    int ListedRows() const { return listed_; }
    int ItemOfRow(int row) const;
    // Preview: 0 colour, 1 monochrome.
    int ColorRgIndex() const;
    void SetColorRgIndex(int index);
    // The colour dialog for a grid row (sets Modified first).
    void ChangColor(int row);

protected:
    void DispControl() override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void ShowRow(int row) override;
    void WriteRecords(std::vector<ModRecord>& out) override;
    void FormClose() override;
    // The colours of the 16-bit models live in the job's .ini beside the
    // records until a save: the window keeps what it shows.
    bool RereadsJob() const override { return false; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMockUp(QWidget* parent);
    void fillList();
    void setViewTexts();
    void setDisplayCaption();
    void updateDisplay();
    void changDispColor(int row);
    void fixCursorText();
    void switchView(int index);
    void readPatterns();
    void writePatterns();
    QColor shown(const QColor& c) const;   // grey in the monochrome 8-bit preview
    std::vector<std::string> names_;       // "#810"
    std::vector<std::string> list820_;     // "#820"
    bool has820_ = false;
    bool listsAll_ = false;
    bool hasH_ = false;
    bool loaded_ = false;
    int width_ = 2;
    int listed_ = 0;
    common::EcrColorDepth depth_ = common::EcrColorDepth::Bits8;
    orvik::DispColorView view_ = orvik::DispColorView::RegisterMode;
    std::vector<Item> items_;

    controls::TStrColGrid* dataGrid_ = nullptr;
    QComboBox* selView_ = nullptr;
    QGroupBox* colorRg_ = nullptr;
    QButtonGroup* colorGroup_ = nullptr;
    QWidget* back_ = nullptr;
    std::map<QString, QLabel*> el_;            // mock-up elements by name
    std::array<QLabel*, 8> tpLabels_{};
    std::map<QObject*, int> dblRow_;           // mock-up element -> register-mode row
};

}  // namespace editors

// TEditAssReportForm: the assorted reports (5401), one row each. The slots of
// the current row are edited through a contents list of report names taken
// from the model's local or IRC report list.
#pragma once

#include "app/core/assreportcodec.h"
#include "editors/frame/editorframe.h"

#include <map>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace editors {

class TEditAssReportForm : public EditorFrame {
    Q_OBJECT
public:
    TEditAssReportForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    const orvik::AssLayout& Layout() const { return layout_; }
    void AddBtnClick();
    void DelBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    // Takes true for IRC and false for local.
    void ReportGpClick(bool irc);

protected:
    void DispControl() override;
    void GridControl() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void DataRead() override;
    void ShowRow(int row) override;
    std::string RowData(int row) const override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a record holds besides its visible cells. SetDataToGrid fills it and RowData hands it
    // back, so editing one slot does not lose the rest of the record.
    struct Kept {
        std::map<char, std::string> Fields;
        std::map<std::string, std::string> SlotCodes;   // by slot cell
    };
    void ModeCheck(int row);
    void DispListData();
    // Carries the contents list into the cells, while DispListData goes the other way.
    void ContentUpdate(int row);
    bool rowEmpty(int row) const;
    bool irc(int row) const;
    const std::vector<std::string>& names(int row) const;

    // Set in DispControl. A field can be absent or have a negative column, so test for both before
    // using its position.
    orvik::AssLayout layout_;
    // Both lists are loaded in DispControl; names() picks one by the row's mode.
    std::vector<std::string> localNames_, ircNames_;
    std::map<std::string, Kept> kept_;   // by column 0
    QGroupBox* reportGp_ = nullptr;
    QRadioButton* localRb_ = nullptr;
    QRadioButton* ircRb_ = nullptr;
    QComboBox* itemCb_ = nullptr;
    QPushButton* addBtn_ = nullptr;
    // Holds the taken slots of the current row in slot order, without the free ones.
    QListWidget* contentEdt_ = nullptr;
    QToolButton* upBtn_ = nullptr;
    QToolButton* downBtn_ = nullptr;
    QToolButton* delBtn_ = nullptr;
};

}  // namespace editors

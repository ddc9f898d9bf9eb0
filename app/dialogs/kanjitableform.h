// The kanji map editor: the job's kanji table in pages of 95 entries of two
// bytes, written whole to the job's .kcm.
#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QSpinBox;

namespace controls { class TStrColGrid; }

namespace orvik {

class JobState;

class TKanjiTableForm : public QDialog {
    Q_OBJECT
public:
    explicit TKanjiTableForm(QWidget *parent = nullptr);

    static constexpr int kPageEntries = 95;
    // Entry of the page shown in a cell; -1 for the cells that hold none.
    static int CellEntry(int col, int row);
    // After the editor: the job's kanji map is read again from its .kcm.
    static void ReloadJobTable(JobState &state);

    controls::TStrColGrid *grid() const { return grid_; }
    QSpinBox *pageChange() const { return pageChange_; }
    int page() const { return page_; }
    void ShowPage(int page);

    // Writes the .kcm; false when the window stays open (the file could not
    // be written, the user went back from the changed-file question). A job
    // open read-only is not written: OK puts the table back and closes.
    bool OkBtnClick();
    void CanBtnClick();     // the .kcm read again over the table
    void RelBtnClick();     // "kanji.dat" over the table after confirmation

private:
    void FormCreate();
    void storeCell(int col, int row);
    // The entry of the table a cell of the shown page holds; -1 for none
    // (the cells beside the page's entries, and those past the table).
    int tableEntry(int col, int row) const;
    // Editing on for a cell that holds an entry (never in a read-only job).
    void followCell(int col, int row);

    controls::TStrColGrid *grid_;
    QLabel *kanPage_;
    QSpinBox *pageChange_;
    QPushButton *okBtn_, *canBtn_, *hlpBtn_, *relBtn_;
    int page_ = 0;
    bool filling_ = false;
    bool readOnly_ = false;
    std::optional<std::string> found_;   // the .kcm as the window found it
    std::string shown_;                  // the table as the window showed it at its open
};

} // namespace orvik

// TEditPluListForm: the PLU column chooser (mode 1) and the import column
// matching (mode 3: PLU fields, mode 4: the caller's titles), two grids with
// the buttons between them.
#pragma once

#include "app/dialogs/plulistrules.h"

#include <QDialog>

#include <string>
#include <vector>

class QPushButton;

namespace controls { class TStringGridEx; }

namespace orvik {

class TEditPluListForm : public QDialog {
    Q_OBJECT
public:
    // Mode 1 from the job's PLU field table and column setting.
    static TEditPluListForm *CreateByKind(QWidget *owner, int kind);
    // Mode 3: targets the PLU fields; sources the headings from the second on.
    static TEditPluListForm *CreatePluImportMap(QWidget *owner, const std::vector<std::string> &headings);
    // Mode 4: targets the caller's titles; sources every heading.
    static TEditPluListForm *CreateImportMap(QWidget *owner, const std::vector<std::string> &titles,
                                             const std::vector<std::string> &headings);

    int Mode() const { return mode_; }
    int HelpContext() const { return help_; }
    controls::TStringGridEx *PluDataGrid() const { return left_; }
    controls::TStringGridEx *TitleGrid() const { return right_; }
    // Sized to height (the lists scroll), but never taller than the screen
    // with the window's frame, and centred on the owner's window inside the
    // screen.
    void PlaceOnScreen(int height);

    // Modes 3 and 4: the pairs of a confirmed run, in title-grid order.
    bool Accepted() const { return accepted_; }
    std::vector<PluColumnMatch::Pair> Pairs() const { return accepted_ ? match_.Pairs() : std::vector<PluColumnMatch::Pair>{}; }

    // Buttons.
    void SelectBtnClick();   // ">>"
    void AllBtnClick();      // "<<"
    void ReBtnClick();
    void OkBtnClick();
    void CancelBtnClick();
    // Mouse actions on the grids (grid cells as the grids number them).
    void PluDataGridClick(int downCol, int downRow, int upCol, int upRow, Qt::MouseButton button = Qt::LeftButton);
    void TitleGridDrag(int downRow, int upRow);
    void TitleGridDblClick();
    void SetCurrentRows(int leftRow, int rightRow);

protected:
    void done(int result) override;
    bool event(QEvent *e) override;

private:
    TEditPluListForm(QWidget *owner, int mode);
    void build();
    void showLeft();
    void showRight();
    void showHint(controls::TStringGridEx *grid, const std::string &code);
    // Once the window manager has framed the dialog: the frame it drew (which
    // PlaceOnScreen could only guess from the owner's) kept on the screen,
    // the dialog made shorter when it is taller than the screen holds.
    void keepFrameOnScreen();

    int mode_ = 1;
    int help_ = 148;
    bool fitQueued_ = false;
    bool accepted_ = false;
    // Mode 1.
    std::vector<PluListRow> fields_;
    std::vector<bool> ticks_;
    std::vector<PluListRow> chosen_;
    // Modes 3 and 4.
    PluColumnMatch match_;
    int leftRow_ = 1, rightRow_ = 1;
    int leftDownCol_ = -1, leftDownRow_ = -1, rightDownRow_ = -1;

    controls::TStringGridEx *left_ = nullptr;
    controls::TStringGridEx *right_ = nullptr;
    QPushButton *selectBtn_ = nullptr;
    QPushButton *allBtn_ = nullptr;
    QPushButton *reBtn_ = nullptr;
    QPushButton *okBtn_ = nullptr;
};

} // namespace orvik

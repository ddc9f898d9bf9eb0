// The pick-up list: an editor fills its grid column by column and shows it
// modally; the chosen row goes back to the editor window that asked for it,
// found among the MDI children by class name and EDF.
#pragma once

#include "controls/gridtypes.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QAction;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QToolButton;
class QFrame;

namespace controls { class TStringGridEx; }

namespace orvik {

class TPickupForm : public QDialog {
    Q_OBJECT
public:
    // owner: the editor window that asks (its MDI area is searched on OK);
    // edfName and targetClass: that window's EDF and class name; kind: what is
    // picked, handed back unchanged.
    TPickupForm(QWidget *owner, const QString &edfName, const QString &targetClass, int kind);
    static TPickupForm *CreatePickup(QWidget *owner, const QString &edfName, const QString &targetClass, int kind);
    ~TPickupForm() override;

    // Columns counted from 1; data rows from grid row 1.
    void SetColumnItems(int col, const QStringList &items, controls::TAlignment alignment);
    void SetColumnNumbers(int col, controls::TAlignment alignment);
    void SetColumnTitle(int col, const QString &title);
    void SetCurrentCell(int index, int col);
    void FitLastColumn();

    // The row as handed to the editor: every cell in double quotes (inner
    // quotes doubled), joined by ",".
    QString RowText(int row) const;
    static QString QuoteCells(const QStringList &cells);
    void ShowRowName();

    // The Pickup button, Enter in the grid, a double click on a data row.
    void OkBtnClick();
    void AFindNextExecute();
    void AFindPrevExecute();

    controls::TStringGridEx *DataGrid() const { return grid_; }
    QLineEdit *FindEdt() const { return findEdt_; }
    QToolButton *FindNextBtn() const { return findNextBtn_; }
    const QString &TargetClass() const { return targetClass_; }
    const QString &EdfName() const { return edfName_; }
    int Kind() const { return kind_; }
    int MouseCol() const { return mouseCol_; }
    int MouseRow() const { return mouseRow_; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void SetCaption();
    void DataGridDblClick();
    void DataGridKeyDown(int &key, Qt::KeyboardModifiers shift);
    bool FindEdtKeyDown(QKeyEvent *event);
    QMdiArea *mdiArea() const;
    QString placementIni() const;
    void restorePlacement();
    void savePlacement();

    QWidget *owner_;
    QString edfName_;
    QString targetClass_;
    int kind_ = 0;
    int mouseCol_ = -1;
    int mouseRow_ = -1;
    bool placed_ = false;
    bool fitting_ = false;

    QFrame *namePl_;
    QLabel *nameLb_;
    QLabel *findLb_;
    QLineEdit *findEdt_;
    QToolButton *findNextBtn_;
    QToolButton *findPrevBtn_;
    QAction *aFindNext_;
    QAction *aFindPrev_;
    controls::TStringGridEx *grid_;
    QFrame *panel1_;
    QPushButton *okBtn_;
    QPushButton *canBtn_;
};

// The pick-up dialog while one exists (editors close it from PickUpExecute).
extern TPickupForm *PickupForm;

} // namespace orvik

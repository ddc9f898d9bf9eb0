/*
 * Offers a list of rows to pick from and hands the picked one, as quoted text, to an editor window
 * of the wanted class and EDF. The caller fills the columns, may set the current cell, and then
 * shows the dialog. A pick by button, Enter or double click ends in OkBtnClick, which searches the
 * MDI area and calls the editor's PickUpExecute. An event filter ties the find field, the title
 * row and the grid together and refits the last column on each resize. The dialog's size is kept
 * in a file beside the job's EDF.
 */
#include "app/dialogs/pickupform.h"

#include "app/core/corefiles.h"
#include "app/core/jobfamily.h"
#include "app/core/jobstate.h"
#include "app/formtext.h"
#include "app/job/editorbase.h"
#include "app/mainform.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik {

TPickupForm *PickupForm = nullptr;

namespace {

using controls::TStringGridEx;

// The given English text stands in where FormText has none, so no caption is left blank.
QString text(int section, int form, int item, const char *fallback)
{
    const QString t = FormText(section, form, item);
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

// Counts decimal digits without the sign: 0 and 9 give 1, 120 gives 3.
int digits(int n)
{
    int d = 1;
    for (n = std::abs(n); n >= 10; n /= 10)
        ++d;
    return d;
}

} // namespace

// The dialog is parented to the owner's top-level window, but owner_ keeps the widget itself,
// because mdiArea() climbs from there to find the editor. A null owner is allowed and leaves the
// dialog without a parent.
TPickupForm::TPickupForm(QWidget *owner, const QString &edfName, const QString &targetClass, int kind)
    : QDialog(owner ? owner->window() : nullptr), owner_(owner), edfName_(edfName), targetClass_(targetClass),
      kind_(kind)
{
    setObjectName(QStringLiteral("PickupForm"));
    resize(377, 405);
    setMinimumSize(226, 200);

    namePl_ = new QFrame(this);
    namePl_->setObjectName(QStringLiteral("NamePl"));
    namePl_->setAutoFillBackground(true);
    QPalette black = namePl_->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    namePl_->setPalette(black);
    nameLb_ = new QLabel(namePl_);
    nameLb_->setObjectName(QStringLiteral("NameLb"));
    auto *nameLayout = new QHBoxLayout(namePl_);
    nameLayout->setContentsMargins(4, 2, 4, 2);
    nameLayout->addWidget(nameLb_);

    findLb_ = new QLabel(this);
    findLb_->setObjectName(QStringLiteral("FindLb"));
    // The text sought is a register's text: one with a character the code
    // page lacks (which no name holds) is refused whole with the word.
    findEdt_ = new controls::TEcrNameEdit(this);
    findEdt_->setObjectName(QStringLiteral("FindEdt"));
    findLb_->setBuddy(findEdt_);
    aFindNext_ = new QAction(this);
    aFindNext_->setObjectName(QStringLiteral("AFindNext"));
    aFindNext_->setShortcut(QKeySequence(Qt::Key_F3));
    aFindNext_->setShortcutContext(Qt::WindowShortcut);
    aFindPrev_ = new QAction(this);
    aFindPrev_->setObjectName(QStringLiteral("AFindPrev"));
    aFindPrev_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    aFindPrev_->setShortcutContext(Qt::WindowShortcut);
    addAction(aFindNext_);
    addAction(aFindPrev_);
    connect(aFindNext_, &QAction::triggered, this, &TPickupForm::AFindNextExecute);
    connect(aFindPrev_, &QAction::triggered, this, &TPickupForm::AFindPrevExecute);
    findNextBtn_ = new QToolButton(this);
    findNextBtn_->setObjectName(QStringLiteral("FindNextBtn"));
    findNextBtn_->setDefaultAction(aFindNext_);
    findNextBtn_->setArrowType(Qt::DownArrow);
    findPrevBtn_ = new QToolButton(this);
    findPrevBtn_->setObjectName(QStringLiteral("FindPrevBtn"));
    findPrevBtn_->setDefaultAction(aFindPrev_);
    findPrevBtn_->setArrowType(Qt::UpArrow);
    auto *findBar = new QHBoxLayout;
    findBar->addWidget(findLb_);
    findBar->addWidget(findEdt_, 1);
    findBar->addWidget(findNextBtn_);
    findBar->addWidget(findPrevBtn_);

    grid_ = new TStringGridEx(this);
    grid_->setObjectName(QStringLiteral("DataGrid"));
    grid_->setColCount(1);
    grid_->setRowCount(2);
    grid_->setFixedCols(0);
    grid_->setFixedRows(1);
    grid_->setDefaultColWidth(50);
    grid_->setDefaultRowHeight(20);
    // goEditing is left out: the cells are for picking, and letters typed in the grid move the
    // focus to the find field instead.
    grid_->setOptions(controls::goFixedVertLine | controls::goFixedHorzLine | controls::goVertLine |
                      controls::goHorzLine | controls::goColSizing | controls::goThumbTracking);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->setGridStyle(controls::gsStriped);
    grid_->setStripeColor(QColor(0xff, 0xff, 0xc0));  // $C0FFFF
    grid_->setSortOps(controls::soBoth);
    controls::TSortOptions sort;
    sort.SortStyle = controls::ssExtended;
    sort.SortCaseSensitive = false;
    sort.SortDirection = controls::sdAscending;
    grid_->setSortOptions(sort);
    grid_->SearchOptions().CaseSensitive = false;
    grid_->OnClick = [this] { ShowRowName(); };
    grid_->OnDblClick = [this] { DataGridDblClick(); };
    grid_->OnKeyDown = [this](int &key, Qt::KeyboardModifiers shift) { DataGridKeyDown(key, shift); };
    grid_->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        grid_->MouseToCell(x, y, mouseCol_, mouseRow_);
    };
    // The press of a double click already names its cell.
    grid_->OnMouseDown = grid_->OnMouseUp;

    panel1_ = new QFrame(this);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    okBtn_ = new QPushButton(panel1_);
    okBtn_->setObjectName(QStringLiteral("OkBtn"));
    // In a QDialog an auto-default button answers Enter. Switched off for both buttons, Enter is
    // left to the grid, where it picks, and to the find field, where it searches.
    okBtn_->setAutoDefault(false);
    canBtn_ = new QPushButton(panel1_);
    canBtn_->setObjectName(QStringLiteral("CanBtn"));
    canBtn_->setAutoDefault(false);
    connect(okBtn_, &QPushButton::clicked, this, &TPickupForm::OkBtnClick);
    connect(canBtn_, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout(panel1_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(okBtn_);
    buttons->addWidget(canBtn_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(namePl_);
    layout->addLayout(findBar);
    layout->addWidget(grid_, 1);
    layout->addWidget(panel1_);

    // A click on the title row is a click on row 0.
    grid_->horizontalHeader()->viewport()->installEventFilter(this);
    // The last column is fitted whenever the grid has its new size (the dialog's
    // own resize comes before its layout has resized the grid).
    grid_->viewport()->installEventFilter(this);
    // Keys pressed in the find field or on its two buttons go through FindEdtKeyDown first, so the
    // arrow and page keys lead back to the list from each of them.
    for (QWidget *w : {static_cast<QWidget *>(findEdt_), static_cast<QWidget *>(findNextBtn_),
                       static_cast<QWidget *>(findPrevBtn_)})
        w->installEventFilter(this);
    FormCreate();
    PickupForm = this;
}

// The dialog is made on the heap and not shown. With an owner, its window deletes the dialog at
// the latest; without one, that is left to the caller.
TPickupForm *TPickupForm::CreatePickup(QWidget *owner, const QString &edfName, const QString &targetClass, int kind)
{
    return new TPickupForm(owner, edfName, targetClass, kind);
}

TPickupForm::~TPickupForm()
{
    // A newer dialog may have taken the pointer over in the meantime; destroying the older one
    // must not clear it.
    if (PickupForm == this)
        PickupForm = nullptr;
}

void TPickupForm::FormCreate()
{
    if (TMainForm *main = MainForm())
        setFont(main->font());
    // Derived after setFont, so that the name line is the bold form of the main window's font and
    // not of the default one.
    QFont bold = font();
    bold.setBold(true);
    namePl_->setFont(bold);
    nameLb_->setFont(bold);
    SetCaption();
}

void TPickupForm::SetCaption()
{
    setWindowTitle(text(10, 181, 1, "Pickup Window"));
    okBtn_->setText(text(10, 181, 2, "&Pickup"));
    canBtn_->setText(text(0, 1, 14, "&Close"));
    findLb_->setText(text(10, 181, 6, "&Find what"));
    aFindNext_->setText(text(10, 181, 7, "Find Next"));
    // The buttons show an arrow in place of the text, so the tool tip is where the user reads what
    // they do. It is copied from the text just set and stays in the same language.
    aFindNext_->setToolTip(aFindNext_->text());
    aFindPrev_->setText(text(10, 181, 8, "Find Previus"));
    aFindPrev_->setToolTip(aFindPrev_->text());
}

// --- Filling -------------------------------------------------------------------

void TPickupForm::SetColumnItems(int col, const QStringList &items, controls::TAlignment alignment)
{
    if (col < 1)
        return;
    // The row count follows the list of this call, one row more for the title: three items give
    // four rows. The lists of all columns should be equally long, since the last call decides how
    // many rows there are. Columns are added here as needed.
    grid_->setRowCount(int(items.size()) + 1);
    if (grid_->ColCount() < col)
        grid_->setColCount(col);
    if (controls::TGridColumn *column = grid_->GridColumns()[col - 1])
        column->setAlignment(alignment);
    for (int i = 0; i < items.size(); ++i)
        grid_->setCells(col - 1, i + 1, items[i]);
}

void TPickupForm::SetColumnNumbers(int col, controls::TAlignment alignment)
{
    // No column is added here and the rows are those already in the grid, so SetColumnItems has to
    // come first: to number column 1 beside names in column 2, the names are filled before the
    // numbers.
    if (col < 1 || col > grid_->ColCount())
        return;
    const int last = grid_->RowCount() - 1;
    // The numbers are padded to the width of the last one, 001 to 120 for 120 rows, so that their
    // order as text is also their order as numbers.
    const int width = digits(last);
    for (int r = 1; r <= last; ++r)
        grid_->setCells(col - 1, r, QStringLiteral("%1").arg(r, width, 10, QLatin1Char('0')));
    if (controls::TGridColumn *column = grid_->GridColumns()[col - 1])
        column->setAlignment(alignment);
}

void TPickupForm::SetColumnTitle(int col, const QString &title)
{
    if (col >= 1 && col <= grid_->ColCount())
        grid_->setCells(col - 1, 0, title);
}

void TPickupForm::SetCurrentCell(int index, int col)
{
    index = std::max(index, 0);
    col = std::max(col, 0);
    // index counts data rows from 0 and col counts from 1, both brought into range: with four grid
    // rows, index 5 gives row 3, the last, and col 0 gives the first column. A grid with nothing
    // but its title row gives row 0 and is left alone below.
    const int row = std::min(index + 1, grid_->RowCount() - 1);
    const int c = std::clamp(col - 1, 0, grid_->ColCount() - 1);
    if (row < 1)
        return;
    grid_->FocusCell(c, row);
    grid_->setTopRow(row);
}

void TPickupForm::FitLastColumn()
{
    // Widening a column may show or hide a scroll bar, which resizes the viewport again.
    const QScopedValueRollback<bool> guard(fitting_, true);
    // The widths are measured afresh each time, so a stretch from an earlier call does not count
    // as the column's own width.
    grid_->AutoSizeColumns();
    const int line = grid_->GridLineWidth();
    int total = line;
    for (int c = 0; c < grid_->ColCount(); ++c)
        total += grid_->ColWidths(c) + line;
    const int last = grid_->ColCount() - 1;
    // The last column fills the grid, but never shrinks below its widest text:
    // the names are what the user picks by.
    const int fitted = grid_->ColWidths(last);
    // Columns of 100 and 80 with lines of 1 make a total of 183. A viewport of 300 gives the last
    // one 80 + 300 - 183 = 197, which fills it exactly; a viewport of 150 would give 47, so it
    // stays at 80.
    grid_->setColWidths(last, std::max(fitted + grid_->viewport()->width() - total, std::max(fitted, 1)));
}

// --- The row ---------------------------------------------------------------------

QString TPickupForm::QuoteCells(const QStringList &cells)
{
    QStringList quoted;
    // Each cell is taken by value because replace() changes it in place. The cells 7 and 5" pipe
    // become "7","5"" pipe", so a comma or quote inside a cell can be told from the separators.
    for (QString cell : cells)
        quoted << QLatin1Char('"') + cell.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return quoted.join(QLatin1Char(','));
}

QString TPickupForm::RowText(int row) const
{
    QStringList cells;
    for (int c = 0; c < grid_->ColCount(); ++c)
        cells << grid_->Cells(c, row);
    return QuoteCells(cells);
}

void TPickupForm::ShowRowName()
{
    QStringList cells;
    const int row = grid_->Row();
    for (int c = 0; c < grid_->ColCount(); ++c)
        cells << grid_->Cells(c, row);
    // The cells 12 and Start read as "12 : Start". The tool tip carries the same text for a name
    // wider than the window.
    const QString name = cells.join(QStringLiteral(" : "));
    nameLb_->setText(name);
    namePl_->setToolTip(name);
}

QMdiArea *TPickupForm::mdiArea() const
{
    // The nearest editor at or above the owner decides, through its host, which MDI area is
    // searched; the main window's area serves when there is no such editor. The result is null
    // when there is no main window either.
    for (QWidget *w = owner_; w; w = w->parentWidget())
        if (auto *editor = qobject_cast<job::EditorBase *>(w))
            return editor->Host().MdiArea();
    TMainForm *main = MainForm();
    return main ? main->mdiArea() : nullptr;
}

void TPickupForm::OkBtnClick()
{
    const int row = grid_->Row();
    // Row 0 is the title and can't be picked, which also covers a list without data rows.
    if (row <= 0 || row >= grid_->RowCount())
        return;
    const QString rowText = RowText(row);
    QMdiArea *area = mdiArea();
    if (!area)
        return;
    // From the window at the back to the one in front.
    for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::StackingOrder)) {
        auto *editor = qobject_cast<job::EditorBase *>(sub->widget());
        if (!editor || editor->ClassName() != targetClass_)
            continue;
        // EdfFile() is asked just of classes that have the TblEdf flag. Others count as having an
        // empty EDF and match when the dialog was made with an empty edfName.
        const QString edf = (editor->Class().tables & job::TblEdf) ? editor->EdfFile() : QString();
        if (edf != edfName_ || !(editor->Class().tables & job::TblPickup))
            continue;
        // The editor may close this dialog from within the call, so the function returns at once
        // and uses none of its members afterwards.
        editor->PickUpExecute(kind_, rowText);
        return;
    }
}

// --- Mouse and keys ------------------------------------------------------------

void TPickupForm::DataGridDblClick()
{
    // The mouse callbacks have noted the cell by now, and the event filter sets row 0 for the
    // title row. A double click there refits the columns instead of picking the current row.
    if (mouseRow_ > 0 && mouseRow_ < grid_->RowCount())
        OkBtnClick();
    else
        FitLastColumn();
}

void TPickupForm::DataGridKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        OkBtnClick();
    } else if (key >= Qt::Key_A && key <= Qt::Key_Z && !(shift & Qt::AltModifier)) {
        findEdt_->setFocus();
    }
}

bool TPickupForm::FindEdtKeyDown(QKeyEvent *event)
{
    const int key = event->key();
    // Returning false lets the event go on to the widget it was sent to; the focus change is the
    // whole effect here, and the next key press goes to the grid.
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        grid_->setFocus();
        return false;
    }
    // The keypad flag is masked out, so that Ctrl has to be the one real modifier.
    if (key == Qt::Key_F && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        findEdt_->setFocus();
        return true;
    }
    return false;
}

bool TPickupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_->viewport()) {
        // Resizes caused by FitLastColumn itself are passed over by way of fitting_, or it would
        // call itself again. A grid without columns has no last column to fit.
        if (event->type() == QEvent::Resize && grid_->ColCount() > 0 && !fitting_)
            FitLastColumn();
        return QDialog::eventFilter(watched, event);
    }
    if (watched == grid_->horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
            event->type() == QEvent::MouseButtonDblClick) {
            // The press is merely noted and then passed on, so the header still does its own work
            // with it. The grid's own mouse callbacks count in grid cells, hence the column is
            // asked of the header here.
            const auto *m = static_cast<QMouseEvent *>(event);
            mouseCol_ = grid_->horizontalHeader()->logicalIndexAt(m->position().toPoint());
            mouseRow_ = 0;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Handled before FindEdtKeyDown and kept from the field and the dialog. On the arrow
        // buttons Enter is not taken here.
        if (watched == findEdt_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            AFindNextExecute();
            return true;
        }
        if (FindEdtKeyDown(key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPickupForm::AFindNextExecute()
{
    // The search goes through the grid by the field's current text; the beep is the sole sign that
    // nothing was found.
    if (!grid_->SearchNext(findEdt_->text(), false))
        common::ui::Beep();
}

void TPickupForm::AFindPrevExecute()
{
    if (!grid_->SearchPrev(findEdt_->text(), false))
        common::ui::Beep();
}

// --- Showing and placement -------------------------------------------------------

QString TPickupForm::placementIni() const
{
    const std::string &edf = jobState().EdfPath;
    if (edf.empty())
        return {};
    // The file has the EDF's folder and name with another extension. completeBaseName() drops just
    // the last suffix: for "line.v2.edf" the name kept is "line.v2". Without an EDF the result is
    // empty, and both callers then do nothing.
    const QFileInfo info(corefiles::qpath(edf));
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(SideFileExt(JobFileRole::WindowList));
}

void TPickupForm::restorePlacement()
{
    const QString ini = placementIni();
    if (ini.isEmpty())
        return;
    // A missing value reads as 0 and fails the check against the minimum size, so a first use
    // keeps the constructor's 377 by 405. Width and height are taken together or not at all.
    const int w = common::IniReadInt("TPickupForm", "Width", 0, ini);
    const int h = common::IniReadInt("TPickupForm", "Height", 0, ini);
    if (w >= minimumWidth() && h >= minimumHeight())
        resize(w, h);
}

void TPickupForm::savePlacement()
{
    const QString ini = placementIni();
    // A job open read-only gets nothing written beside it.
    if (ini.isEmpty() || jobState().ReadOnly)
        return;
    common::IniDocument doc;
    // The existing contents are loaded first and the values set into them, because save() writes
    // the document to the same file and other entries in it are to be kept.
    doc.load(ini);
    doc.setValue("TPickupForm", "Width", std::to_string(width()));
    doc.setValue("TPickupForm", "Height", std::to_string(height()));
    doc.setValue("TPickupForm", "Panel1.Width", std::to_string(panel1_->width()));
    doc.save(ini);
}

void TPickupForm::showEvent(QShowEvent *event)
{
    // The stored size is applied at the first show alone; when the dialog is shown again it keeps
    // the size the user has given it.
    if (!placed_) {
        placed_ = true;
        restorePlacement();
    }
    QDialog::showEvent(event);
    // The caller may have set the current row before the show, so the name line is filled here
    // without waiting for a click.
    ShowRowName();
}

void TPickupForm::done(int result)
{
    // Accept, reject and the editor's closing by done() all come through here. The size is saved
    // before QDialog::done hides the window, and a dialog that is not on screen writes nothing.
    if (isVisible())
        savePlacement();
    QDialog::done(result);
}

} // namespace orvik

/*
 * Builds and runs one dialog of two grids that does two jobs, chosen by mode_. In mode 1 the left
 * grid ticks fields, SelectBtnClick copies the ticked ones into chosen_, dragging in the right
 * grid reorders them, and OkBtnClick stores their codes in the job state. In the other modes
 * match_ pairs the left grid's headings with the right grid's titles, and OkBtnClick stores the
 * pairs as two text lists. The Create functions fill the data before build() shows it and wires
 * the events; handlers change the data first and then redraw through showLeft and showRight.
 */
#include "app/dialogs/plulistform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "app/formtext.h"
#include "app/helpsystem.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orvik {

using common::ui::DialogService;

namespace {

// Model codes 200 to 399, both ends included. The flag decides which rows PluListFieldRows gives
// for the letters L, P and T.
bool largeModel() { return jobState().ModelCode >= 200 && jobState().ModelCode <= 399; }

// The grid is a child of parent, which deletes it. It starts with a heading row and one body row,
// the smallest size showLeft and showRight leave it at. Editing is taken out of the options, so
// cells change only through code.
controls::TStringGridEx *makeGrid(QWidget *parent, const char *name, const QColor &stripe)
{
    auto *g = new controls::TStringGridEx(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setDefaultRowHeight(20);
    g->setFixedCols(0);
    g->setRowCount(2);
    g->setFixedRows(1);
    g->setGridStyle(controls::gsStriped);
    g->setStripeColor(stripe);
    g->setSortOps(controls::soNon);
    g->setOptions(g->Options() & ~controls::TGridOptions(controls::goEditing));
    return g;
}

// The cell's text is the state: "2" draws a ticked box, other text an unticked one, and a blank
// cell gets no box. The fill comes first so that the box stands on the plain base colour and not
// over the digit.
void drawCheck(controls::TStringGridEx *g, QPainter &p, int col, int row, const QRect &rect)
{
    const QString t = g->Cells(col, row).trimmed();
    if (t.isEmpty())
        return;
    p.fillRect(rect, g->palette().base());
    QStyleOptionButton o;
    o.rect = QRect(rect.center().x() - 7, rect.center().y() - 7, 14, 14);
    o.state = QStyle::State_Enabled | (t == QLatin1String("2") ? QStyle::State_On : QStyle::State_Off);
    g->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, &p, g);
}

} // namespace

TEditPluListForm::TEditPluListForm(QWidget *owner, int mode) : QDialog(owner), mode_(mode)
{
    setObjectName(QStringLiteral("EditPluListForm"));
    resize(393, 600);
    setMinimumHeight(600);
}

// PluListTicks gives one tick per row of fields_, so fields_ is filled first, and both must be
// there before build() shows them. The font is also set ahead of build(), which measures text for
// the column widths.
TEditPluListForm *TEditPluListForm::CreateByKind(QWidget *owner, int kind)
{
    auto *f = new TEditPluListForm(owner, kind == 1 ? 1 : kind);
    f->help_ = 148;
    f->setFont(toQFont(jobState().Font));
    f->fields_ = PluListFieldRows(1, largeModel(), GetParaText(1100), jobTables().PluParaList);
    f->ticks_ = PluListTicks(f->fields_, jobState().PluColumnList);
    f->build();
    return f;
}

TEditPluListForm *TEditPluListForm::CreatePluImportMap(QWidget *owner, const std::vector<std::string> &headings)
{
    auto *f = new TEditPluListForm(owner, 3);
    f->help_ = 154;
    f->setFont(toQFont(jobState().Font));
    f->match_ = PluColumnMatch::ForPluImport(largeModel(), GetParaText(1100), jobTables().PluParaList, headings);
    f->build();
    return f;
}

TEditPluListForm *TEditPluListForm::CreateImportMap(QWidget *owner, const std::vector<std::string> &titles,
                                                    const std::vector<std::string> &headings)
{
    auto *f = new TEditPluListForm(owner, 4);
    f->help_ = 5;
    f->match_ = PluColumnMatch::ForImport(titles, headings);
    f->build();
    return f;
}

// Run once by each Create function, after mode_, help_ and the field or match data are set,
// because the captions, button states and grid contents all come from them.
void TEditPluListForm::build()
{
    left_ = makeGrid(this, "PluDataGrid", QColor(0xDE, 0xE1, 0xFF));
    right_ = makeGrid(this, "TitleGrid", QColor(0xFF, 0xE3, 0xEE));
    left_->setColCount(4);
    right_->setColCount(3);
    left_->setColWidths(0, 20);
    left_->setColWidths(1, 110);
    // Columns of width -1 are not shown but carry data: codes, the source number, and in the right
    // grid's column 2 the paired flag that its OnDrawCell reads.
    left_->setColWidths(2, -1);
    left_->setColWidths(3, -1);
    right_->setColWidths(0, 130);
    right_->setColWidths(1, -1);
    right_->setColWidths(2, -1);

    auto button = [&](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one while a grid has the focus.
        b->setAutoDefault(false);
        return b;
    };
    selectBtn_ = button("SelectBtn", ">>");
    selectBtn_->setToolTip(QStringLiteral("Select"));
    allBtn_ = button("AllBtn", "<<");
    allBtn_->setToolTip(QStringLiteral("Copy"));
    reBtn_ = button("ReBtn", "Reset");
    okBtn_ = button("OkBtn", "OK");
    auto *cancel = button("CancelBtn", "Cancel");
    auto *help = button("HelpBtn", "Help");
    selectBtn_->setVisible(mode_ == 1);
    allBtn_->setVisible(mode_ != 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {selectBtn_, allBtn_, reBtn_, okBtn_, cancel, help})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *h = new QHBoxLayout(this);
    h->addWidget(left_, 1);
    h->addLayout(buttons);
    h->addWidget(right_, 1);

    connect(selectBtn_, &QPushButton::clicked, this, &TEditPluListForm::SelectBtnClick);
    connect(allBtn_, &QPushButton::clicked, this, &TEditPluListForm::AllBtnClick);
    connect(reBtn_, &QPushButton::clicked, this, &TEditPluListForm::ReBtnClick);
    connect(okBtn_, &QPushButton::clicked, this, &TEditPluListForm::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TEditPluListForm::CancelBtnClick);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpContext(help_); });
    // F1 opens the same page as the Help button, in each mode.
    SetHelpContext(this, help_);

    // The pressed cell is kept until the release, so PluDataGridClick can tell a click on one box
    // from a press that slid to another row.
    left_->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        left_->MouseToCell(x, y, leftDownCol_, leftDownRow_);
    };
    left_->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        int c = -1, r = -1;
        left_->MouseToCell(x, y, c, r);
        PluDataGridClick(leftDownCol_, leftDownRow_, c, r, b);
    };
    left_->OnClick = [this] { SetCurrentRows(left_->Row(), rightRow_); };
    right_->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        int c = -1;
        right_->MouseToCell(x, y, c, rightDownRow_);
    };
    right_->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        int c = -1, r = -1;
        right_->MouseToCell(x, y, c, r);
        // Only mode 1 reads a press and release here as a drag; the matching modes pair by double
        // click.
        if (mode_ == 1)
            TitleGridDrag(rightDownRow_, r);
    };
    right_->OnClick = [this] { SetCurrentRows(leftRow_, right_->Row()); };
    // The double click passes no cell. It works on leftRow_ and rightRow_, which the two OnClick
    // handlers keep up to date.
    right_->OnDblClick = [this] { TitleGridDblClick(); };
    left_->OnDrawCell = [this](QPainter &p, int col, int row, const QRect &rect, controls::TGridDrawState) {
        if (col == 0)
            drawCheck(left_, p, col, row, rect);
    };
    right_->OnDrawCell = [this](QPainter &p, int col, int row, const QRect &rect, controls::TGridDrawState) {
        // Tints the caption of a paired target. Mode 1 does not fill column 2, so nothing is
        // tinted there.
        if (col == 0 && row >= 1 && right_->Cells(2, row) == QLatin1String("2"))
            p.fillRect(rect, QColor(255, 212, 223, 140));
    };

    if (mode_ == 1) {
        left_->setCells(1, 0, QStringLiteral("Original Column"));
        right_->setCells(0, 0, QStringLiteral("New Column"));
        // OK stays off until SelectBtnClick has filled chosen_; before that it would store an
        // empty column list.
        okBtn_->setEnabled(false);
        reBtn_->setEnabled(false);
    } else {
        left_->setCells(1, 0, mode_ == 3 ? QStringLiteral("Customer Title") : QStringLiteral("Customer Excel Title"));
        right_->setCells(0, 0, QStringLiteral("Standard Title"));
    }
    // The grids are filled before the widths are worked out, since the measuring below reads the
    // cells.
    showLeft();
    showRight();
    // The heading and the file's column titles show whole: the column is
    // widened past its designed width where the program's font needs it.
    int need = left_->ColWidths(1);
    for (int row = 0; row < left_->RowCount(); ++row)
        need = std::max(need, left_->ColumnWidthFor(1, left_->Cells(1, row)));
    left_->setColWidths(1, need);
    // The chosen fields' names show whole in the new column too.
    if (mode_ == 1) {
        // chosen_ is still empty at this point, so the left grid's captions are measured: each of
        // them may end up in the right grid.
        int chosen = right_->ColWidths(0);
        for (int row = 1; row < left_->RowCount(); ++row)
            chosen = std::max(chosen, right_->ColumnWidthFor(0, left_->Cells(1, row)));
        right_->setColWidths(0, chosen);
    }
    // Each list is at least as wide as its shown columns and its scroll bar:
    // the dialog widens rather than cut the names at the list's edge.
    for (controls::TStringGridEx *g : {left_, right_}) {
        int width = 2 * g->frameWidth() + g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
        // Hidden columns count as 0; adding their -1 would make the list too narrow.
        for (int col = 0; col < g->ColCount(); ++col)
            width += std::max(0, g->ColWidths(col));
        g->setMinimumWidth(width);
    }
    // With a single field the grid has just two rows, and fixing both would leave no row to
    // scroll.
    if (mode_ == 1 && left_->RowCount() > 2)
        left_->setFixedRows(2);   // the first field stays in view, always chosen
}

void TEditPluListForm::PlaceOnScreen(int height)
{
    QWidget *top = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen *screen = top ? top->screen() : QGuiApplication::primaryScreen();
    // The title bar and borders as the owner's window has them; a window
    // manager gives the dialog a title bar at least.
    QSize frame = top ? (top->frameGeometry().size() - top->size()).expandedTo(QSize(0, 0)) : QSize(0, 0);
    frame.setHeight(std::max(frame.height(), style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this)));
    // The frame takes its share of the screen: with 768 pixels available and a frame 30 high, the
    // dialog itself gets at most 738. The minimum size hint applied in the resize below wins over
    // this limit.
    if (screen)
        height = std::min(height, screen->availableGeometry().height() - frame.height());
    resize(std::max(width(), minimumSizeHint().width()), std::max(height, minimumSizeHint().height()));
    if (!screen)
        return;
    // Centred on the owner's window, inside the screen.
    const QRect room = screen->availableGeometry();
    QRect outer(QPoint(0, 0), size() + frame);
    outer.moveCenter(top ? top->frameGeometry().center() : room.center());
    // QRect::right() is left + width - 1, hence the + 1: on a room from 0 to 1919 a window 400
    // wide may start at 1520 at most. The outer max comes last, so a window wider than the room
    // keeps its left edge visible.
    outer.moveLeft(std::max(room.left(), std::min(outer.left(), room.right() + 1 - outer.width())));
    outer.moveTop(std::max(room.top(), std::min(outer.top(), room.bottom() + 1 - outer.height())));
    move(outer.topLeft());
}

bool TEditPluListForm::event(QEvent *e)
{
    // The frame comes with the window manager's placing of the shown dialog
    // (a move); it is looked at once the events that tell it are through.
    if ((e->type() == QEvent::Show || e->type() == QEvent::Move || e->type() == QEvent::Resize) && !fitQueued_
        && isVisible()) {
        // One check is queued for a whole burst of events. Passing this as the timer's context
        // drops the check if the dialog is destroyed first.
        fitQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the call, because keepFrameOnScreen may itself resize or move the
            // dialog, and those events must be able to queue another check.
            fitQueued_ = false;
            keepFrameOnScreen();
        });
    }
    return QDialog::event(e);
}

// Works on the real frame, unlike PlaceOnScreen. It changes nothing when the frame already fits,
// which lets the checks set off by its own moves come to rest.
void TEditPluListForm::keepFrameOnScreen()
{
    const QScreen *shownOn = screen();
    const QRect outer = frameGeometry();
    if (!isVisible() || !shownOn || outer == geometry())
        return;   // not framed (yet)
    const QRect room = shownOn->availableGeometry();
    if (room.contains(outer))
        return;
    const QSize frame = outer.size() - size();
    // Only the height gives way, and not below the minimum: in a room 700 high with a frame of 30,
    // a dialog 690 high becomes 670, while a room 500 high still gives the minimum height.
    const int high = std::max(minimumHeight(), std::min(height(), room.height() - frame.height()));
    if (high != height())
        resize(width(), high);
    // The frame's extra size was taken before the resize, while size() here is the new one, so the
    // rectangle describes the shortened dialog.
    QRect placed(outer.topLeft(), size() + frame);
    placed.moveLeft(std::max(room.left(), std::min(placed.left(), room.right() + 1 - placed.width())));
    placed.moveTop(std::max(room.top(), std::min(placed.top(), room.bottom() + 1 - placed.height())));
    if (placed.topLeft() != outer.topLeft())
        move(placed.topLeft());
}

// Redraws the left grid from the data. Grid row n shows element n - 1, as row 0 is the heading;
// the handlers use the same offset to get back to the data.
void TEditPluListForm::showLeft()
{
    if (mode_ == 1) {
        left_->setRowCount(std::max<int>(2, int(fields_.size()) + 1));
        // The heading box has no field of its own; its state lives only in this cell. It is set to
        // "1" the first time and kept on later redraws.
        left_->setCells(0, 0, left_->Cells(0, 0).isEmpty() ? QStringLiteral("1") : left_->Cells(0, 0));
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const int row = int(i) + 1;
            left_->setCells(0, row, ticks_[i] ? QStringLiteral("2") : QStringLiteral("1"));
            left_->setCellBytes(1, row, fields_[i].Caption);
            left_->setCellBytes(2, row, fields_[i].Code);
        }
        return;
    }
    const auto &sources = match_.Sources();
    left_->setRowCount(std::max<int>(2, int(sources.size()) + 1));
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const int row = int(i) + 1;
        left_->setCells(0, row, sources[i].Assigned ? QStringLiteral("2") : QStringLiteral("1"));
        // Shown is the file's own heading while the source is free and the target's caption once
        // it is paired.
        left_->setCellBytes(1, row, sources[i].Shown);
        left_->setCells(2, row, QString::number(sources[i].Number));
        left_->setCellBytes(3, row, sources[i].Code);
    }
}

void TEditPluListForm::showRight()
{
    if (mode_ == 1) {
        right_->setRowCount(int(chosen_.size()) + 1 >= 2 ? int(chosen_.size()) + 1 : 2);
        // The grid keeps one body row even with nothing chosen, so that row must be blanked or it
        // would go on showing the old first field.
        if (chosen_.empty()) {
            right_->setCells(0, 1, QString());
            right_->setCells(1, 1, QString());
        }
        for (std::size_t i = 0; i < chosen_.size(); ++i) {
            right_->setCellBytes(0, int(i) + 1, chosen_[i].Caption);
            right_->setCellBytes(1, int(i) + 1, chosen_[i].Code);
        }
        return;
    }
    const auto &targets = match_.Targets();
    right_->setRowCount(std::max<int>(2, int(targets.size()) + 1));
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const int row = int(i) + 1;
        right_->setCellBytes(0, row, targets[i].Caption);
        right_->setCellBytes(1, row, targets[i].Code);
        right_->setCells(2, row, targets[i].Assigned ? QStringLiteral("2") : QStringLiteral("1"));
    }
    // The tint in column 0 depends on the hidden column 2, so the whole view is repainted and not
    // just the cells whose text changed.
    right_->viewport()->update();
}

void TEditPluListForm::showHint(controls::TStringGridEx *grid, const std::string &code)
{
    QString hint;
    if (!code.empty() && (code[0] == 'F' || code[0] == 'K')) {
        const int n = code[0] == 'F' && code.size() > 1 ? code[1] - '0' : 1;
        const std::vector<std::string> lines =
            ReadPadSection(PadPathOf(jobState().ParaPath), code[0] == 'F' ? "#210" : "#211");
        const std::size_t first = std::size_t(9 * std::max(n - 1, 0));
        if (lines.size() >= first + 9)
            for (std::size_t i = first; i < first + 9; ++i)
                hint += common::DecodeText(lines[i]) + QStringLiteral("\r\n");
    }
    grid->setToolTip(hint);
}

// Rows are in grid numbering, from 1. They are stored even when out of range, but the hint then
// stays as it was. The hint follows the grid that lists the fields or titles: left in mode 1,
// right otherwise.
void TEditPluListForm::SetCurrentRows(int leftRow, int rightRow)
{
    leftRow_ = leftRow;
    rightRow_ = rightRow;
    if (mode_ == 1) {
        if (leftRow >= 1 && leftRow <= int(fields_.size()))
            showHint(left_, fields_[std::size_t(leftRow - 1)].Code);
    } else if (rightRow >= 1 && rightRow <= int(match_.Targets().size())) {
        showHint(right_, match_.Targets()[std::size_t(rightRow - 1)].Code);
    }
}

void TEditPluListForm::PluDataGridClick(int downCol, int downRow, int upCol, int upRow, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || upCol < 0 || upRow < 0)
        return;
    if (mode_ == 1) {
        // Only the press has to be on the heading box; the release may be over another cell.
        if (downCol == 0 && downRow == 0) {
            // The heading box: toggled, copied to every field.
            const bool on = left_->Cells(0, 0) != QLatin1String("2");
            left_->setCells(0, 0, on ? QStringLiteral("2") : QStringLiteral("1"));
            std::fill(ticks_.begin(), ticks_.end(), on);
        } else if (upCol == 0 && downCol == 0 && upRow == downRow && upRow >= 1 && upRow <= int(ticks_.size())) {
            ticks_[std::size_t(upRow - 1)] = !ticks_[std::size_t(upRow - 1)];
        }
        if (!ticks_.empty())
            ticks_[0] = true;   // the first field is always chosen
        showLeft();
        return;
    }
    if (upCol == 0 && downCol == 0 && upRow == downRow && upRow >= 1) {
        // Undo gives the freed target's index, or -1 if the source was not paired. The freed title
        // becomes the current one, so a double click on it can pair it again.
        const int freed = match_.Undo(upRow - 1);
        if (freed >= 0) {
            rightRow_ = freed + 1;
            right_->FocusCell(0, rightRow_);
        }
        showLeft();
        showRight();
    }
}

// Rebuilds chosen_ from nothing in the order of fields_, so an order made by dragging is lost when
// this is pressed again.
void TEditPluListForm::SelectBtnClick()
{
    chosen_.clear();
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (ticks_[i])
            chosen_.push_back(fields_[i]);
    okBtn_->setEnabled(true);
    reBtn_->setEnabled(true);
    showRight();
}

// Rows below 1 are the heading or no row at all. The others go to PluListDragRows as indexes from
// 0, and the grid is redrawn only if something moved.
void TEditPluListForm::TitleGridDrag(int downRow, int upRow)
{
    if (mode_ != 1 || downRow < 1 || upRow < 1)
        return;
    if (PluListDragRows(chosen_, downRow - 1, upRow - 1))
        showRight();
}

void TEditPluListForm::TitleGridDblClick()
{
    if (mode_ == 1)
        return;
    if (match_.Assign(rightRow_ - 1, leftRow_ - 1)) {
        // Moves on to the next heading so that several titles can be paired in a row. With 3
        // sources, row 2 goes to 3 and row 3 stays.
        if (leftRow_ < int(match_.Sources().size()))
            ++leftRow_;
        left_->FocusCell(1, leftRow_);
        showLeft();
        showRight();
    }
}

void TEditPluListForm::AllBtnClick()
{
    match_.AutoMatch();
    showLeft();
    showRight();
}

// In mode 1 this empties the new list and locks OK again, but the ticks in the left grid stay. In
// the other modes it drops every pair.
void TEditPluListForm::ReBtnClick()
{
    if (mode_ == 1) {
        chosen_.clear();
        okBtn_->setEnabled(false);
        reBtn_->setEnabled(false);
        left_->setEnabled(true);
        selectBtn_->setEnabled(true);
        showRight();
        return;
    }
    match_.Reset();
    showLeft();
    showRight();
}

// In the matching modes Yes stores the pairs, No closes the dialog as cancelled, and Cancel
// returns to it with the pairing intact, though both result texts have been cleared by then.
void TEditPluListForm::OkBtnClick()
{
    JobState &s = jobState();
    if (mode_ == 1) {
        s.PluColumnList = PluColumnListOf(chosen_);
        s.PluListResult.clear();
        s.PluListResult2.clear();
        accept();
        return;
    }
    s.PluListResult.clear();
    s.PluListResult2.clear();
    const QString text =
        mode_ == 3 ? QStringLiteral("If the columns are not selected for title matching, those columns of the imported "
                                    "PLUs will be initialized (PLU Name to the PLU code, prices and other values to zero)")
                   : QStringLiteral("If the columns are not selected for title matching, those columns will be "
                                    "initialized (blank or zero)");
    // Asked only while a column is left unpaired: with every one paired
    // nothing is initialized.
    const bool allPaired = std::all_of(match_.Targets().begin(), match_.Targets().end(),
                                                     [](const PluColumnMatch::Target &t) { return t.Assigned; });
    const auto answer = allPaired ? QMessageBox::Yes
                                  : DialogService::message(this, QMessageBox::Warning, windowTitle(), text,
                                                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return;
    if (answer == QMessageBox::Yes) {
        // Must be set before accept(), which ends in done(): with accepted_ still false, done()
        // would replace the result with "Cancel".
        accepted_ = true;
        s.PluListResult = match_.Result();
        s.PluListResult2 = match_.Result2();
        accept();
    } else {
        reject();
    }
}

void TEditPluListForm::CancelBtnClick() { reject(); }

// accept(), reject() and the window's close button all end here, so a matching run that was not
// confirmed leaves "Cancel" in PluListResult however it was closed. Mode 1 leaves the result text
// alone.
void TEditPluListForm::done(int result)
{
    if (mode_ != 1 && !accepted_)
        jobState().PluListResult = "Cancel";
    QDialog::done(result);
}

} // namespace orvik

/*
 * Builds the dialogs that create, copy and delete PLUs, singly or by range, and hands the chosen
 * codes to a PluRangeJobs object that carries out the work. The create dialog stays open after
 * each job for the next code, while the copy and delete dialog is one class with two modes and
 * closes once its job has been called. Its lists show "code name" entries from one shared model,
 * and the code is cut out of the entry text again when it is needed. The fields to copy travel
 * through the copy pattern in the job state, not through the job's arguments.
 */
#include "editors/plu/pludialogs.h"

#include <algorithm>
#include <optional>

#include "app/core/jobstate.h"
#include "app/formtext.h"
#include "app/helpsystem.h"
#include "common/codepage.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/frame/editorframe.h"
#include "editors/plu/core/plucopyrules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStringListModel>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace editors {

using common::ui::DialogService;

// Turns the result of an add into a message box titled like the owner window. Returns true only
// for AddError::None; after an error the message has already been shown, so the caller need not
// show another.
bool PluRangeJobs::AddSucceeded(QWidget* owner, const plu::PluTable::AddResult& result)
{
    const QString title = owner->windowTitle();
    switch (result.Error) {
    case plu::PluTable::AddError::MemoryFull:
        DialogService::error(owner, title, Text({10, 901, 105, "PLU memory is full."}));
        return false;
    case plu::PluTable::AddError::Invalid:
        DialogService::error(owner, title, Text({10, 901, 106, "Invalid PLU Code."}));
        return false;
    case plu::PluTable::AddError::Duplicate:
        DialogService::error(owner, title,
                             Text({10, 901, 107, "Duplicate PLU Code. ["}) + QString::fromStdString(result.Code) +
                                 Text({10, 901, 108, "]"}));
        return false;
    case plu::PluTable::AddError::None:
        break;
    }
    return true;
}

namespace {

// In a QDialog push buttons are auto-default, so a focused Cancel or Help would take over the
// Enter key. Turning that off leaves Enter to the one button set as default.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Returns the widget it names, so that creating, naming and storing it fit in one expression.
template <typename T> T* named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Calls fn whenever button becomes checked, whatever checked it (a click, the
// arrow keys, an accessibility action).
template <class Fn>
void whenChecked(QRadioButton* button, QObject* context, Fn fn)
{
    QObject::connect(button, &QRadioButton::toggled, context, [fn](bool on) {
        if (on)
            fn();
    });
}

}  // namespace

// Builds the entries as code, one space, name; the forms rely on that shape when they take the
// code back out with plu::EntryCode. Where names is shorter than codes, the entry has an empty
// name. The parent owns the model.
QStringListModel* PluEntryModel(QObject* parent, const std::vector<std::string>& codes,
                                const std::vector<std::string>& names)
{
    QStringList entries;
    entries.reserve(int(codes.size()));
    for (std::size_t i = 0; i < codes.size(); ++i)
        entries << QString::fromLatin1(codes[i]) + QLatin1Char(' ') +
                       (i < names.size() ? common::DecodeText(names[i]) : QString());
    return new QStringListModel(entries, parent);
}

// ---- add dialog -------------------------------------------------------------------------

TEditPluAddForm::TEditPluAddForm(QWidget* parent, PluRangeJobs& jobs, int codeWidth) : QDialog(parent), jobs_(jobs)
{
    setObjectName(QStringLiteral("EditPluAddForm"));
    setFont(orvik::toQFont(orvik::jobState().Font));
    setWindowTitle(Text({10, 146, 1, "Create PLU"}));
    resize(456, 159);
    auto* group = named(new QGroupBox(Text({10, 146, 2, "Create New PLU"}), this), "RadioGroup1");
    sngRadio_ = named(new QRadioButton(Text({10, 146, 3, "&Single PLU"}), group), "SngRadio");
    rngRadio_ = named(new QRadioButton(Text({10, 146, 4, "&Range of PLUs"}), group), "RngRadio");
    // Checked before whenChecked connects the signals, so this does not run SngRadioClick; the
    // constructor calls it itself at the end.
    sngRadio_->setChecked(true);
    auto* gl = new QVBoxLayout(group);
    gl->addWidget(sngRadio_);
    gl->addWidget(rngRadio_);

    // Without a known code width the fields take up to 18 digits.
    const int width = codeWidth > 0 ? codeWidth : 18;
    auto codeEdit = [&](const char* name) {
        // Digits only, at most the code's width: full-width digits read as
        // digits, any other text is refused whole with the word why.
        auto* e = named(new controls::TEcrNameEdit(this), name);
        e->DigitsOnly = true;
        e->setMaxLength(width);
        return e;
    };
    auto* lbSt = named(new QLabel(Text({10, 146, 5, "New PLU Code"}), this), "PluLbSt");
    lbEd_ = named(new QLabel(Text({10, 146, 6, "End PLU Code"}), this), "PluLbEd");
    cdSt_ = codeEdit("PluCdSt");
    cdEd_ = codeEdit("PluCdEd");
    // The labels name their code fields to a screen reader.
    lbSt->setBuddy(cdSt_);
    lbEd_->setBuddy(cdEd_);
    defaultCh_ = named(new QCheckBox(Text({10, 146, 7, "Create &having selected PLU's preset data."}), this), "DefaultCh");
    defaultCh_->setChecked(true);

    auto* codes = new QGridLayout;
    codes->addWidget(lbSt, 0, 0);
    codes->addWidget(cdSt_, 0, 1);
    codes->addWidget(lbEd_, 1, 0);
    codes->addWidget(cdEd_, 1, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(group);
    top->addLayout(codes, 1);

    auto* ok = button(this, "OkBtn", Text({0, 1, 13, "&Create"}));
    ok->setDefault(true);
    auto* cancel = button(this, "CanBtn", Text({0, 1, 2, "&Cancel"}));
    auto* help = button(this, "HlpBtn", Text({0, 1, 4, "&Help"}));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaultCh_, 1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(buttons);

    // The controls follow the checked button.
    whenChecked(sngRadio_, this, [this] { SngRadioClick(); });
    whenChecked(rngRadio_, this, [this] { RngRadioClick(); });
    // OkBtnClick is connected in place of accept(), so Create runs the job and leaves the dialog
    // open.
    connect(ok, &QPushButton::clicked, this, &TEditPluAddForm::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { orvik::ShowHelpContext(46); });
    orvik::SetHelpContext(this, 46);
    // Brings the fields in line with the button checked above, whose toggled signal came before
    // the connections.
    SngRadioClick();
    // A code typed at once goes into the code field.
    cdSt_->setFocus();
}

void TEditPluAddForm::SngRadioClick()
{
    lbEd_->setVisible(false);
    cdEd_->setVisible(false);
}

void TEditPluAddForm::RngRadioClick()
{
    lbEd_->setVisible(true);
    cdEd_->setVisible(true);
}

// Publishes the input in StartCode, EndCode and WithSelectedData and then runs the job with it.
// For a single PLU both ends are the same code, so the job always receives a range. The fields are
// cleared afterwards and the focus goes back to the first one, ready for another code.
void TEditPluAddForm::OkBtnClick()
{
    StartCode = cdSt_->Bytes();
    // Single PLU: the end field is hidden, whatever it still holds is not read.
    EndCode = rngRadio_->isChecked() ? cdEd_->Bytes() : StartCode;
    WithSelectedData = defaultCh_->isChecked();
    jobs_.AddPluJob(StartCode, EndCode, WithSelectedData);
    cdSt_->clear();
    cdEd_->clear();
    cdSt_->setFocus();
}

// ---- copy and delete dialog -------------------------------------------------------------

TEditPluCopyForm* TEditPluCopyForm::CreateCopy(QWidget* owner, PluRangeJobs& jobs, const std::vector<std::string>& titles,
                                               QAbstractItemModel* pluItems, int itemIndex, int codeWidth)
{
    // Mode 0 is copy. The field list is filled in after construction because setCopyList writes
    // into the grid that the constructor makes.
    auto* f = new TEditPluCopyForm(owner, jobs, 0, pluItems, itemIndex, codeWidth);
    f->setCopyList(titles);
    return f;
}

// Mode 1 is delete. It has no fields to choose, so setCopyList is not called and the grid stays
// hidden.
TEditPluCopyForm* TEditPluCopyForm::CreateDelete(QWidget* owner, PluRangeJobs& jobs, QAbstractItemModel* pluItems,
                                                 int itemIndex, int codeWidth)
{
    return new TEditPluCopyForm(owner, jobs, 1, pluItems, itemIndex, codeWidth);
}

// Builds the controls for both modes and hides what a mode does not use. Only copyStCb_ is not
// made at all for delete, so code that touches it must test it for null. The signals are connected
// after the start values are set, and the handlers are then called once by hand to bring captions
// and visibility into line.
TEditPluCopyForm::TEditPluCopyForm(QWidget* owner, PluRangeJobs& jobs, int mode, QAbstractItemModel* pluItems,
                                   int itemIndex, int codeWidth)
    : QDialog(owner), Mode(mode), jobs_(jobs), codeWidth_(codeWidth)
{
    setObjectName(QStringLiteral("EditPluCopyForm"));
    setFont(orvik::toQFont(orvik::jobState().Font));
    resize(690, 314);
    setMinimumSize(370, 340);
    radioGroup_ = named(new QGroupBox(this), "RadioGroup1");
    sngRadio_ = named(new QRadioButton(Text({10, 147, 1, "&Single PLU"}), radioGroup_), "SngRadio");
    rngRadio_ = named(new QRadioButton(Text({10, 147, 2, "&Range of PLUs"}), radioGroup_), "RngRadio");
    sngRadio_->setChecked(true);
    auto* gl = new QVBoxLayout(radioGroup_);
    gl->addWidget(sngRadio_);
    gl->addWidget(rngRadio_);

    // The three code lists share one model; uniform rows keep 100,000 entries quick.
    auto combo = [&](const char* name, bool editable) {
        auto* c = named(new QComboBox(this), name);
        auto* view = new QListView(c);
        view->setUniformItemSizes(true);
        c->setView(view);
        // The boxes share the entries, but each keeps its own current index.
        c->setModel(pluItems);
        c->setEditable(editable);
        c->setMaxVisibleItems(20);
        // Sized by a fixed length, not by measuring every entry.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(30);
        return c;
    };
    lbSt_ = named(new QLabel(this), "PluLbSt");
    lbEd_ = named(new QLabel(this), "PluLbEd");
    // Made in the order the column reads, which Tab follows.
    stCb_ = combo("PluStCb", false);
    blockCopyCh_ = named(new QCheckBox(Text({10, 147, 3, "Block Copy"}), this), "BlockCopyCh");
    copyStLb_ = named(new QLabel(Text({10, 147, 4, "Copy Start PLU Code"}), this), "CopyStLb");
    if (Mode == 0) {
        copyStCb_ = combo("CopyStCb", true);
        // By default an editable box adds a typed text to its model on Enter; here that would put
        // the text into all the lists, as they share the model.
        copyStCb_->setInsertPolicy(QComboBox::NoInsert);
        // A code typed (full-width digits read as digits) or an entry of the
        // list; a text that starts otherwise is refused whole with the word.
        auto* line = new controls::TEcrNameEdit(copyStCb_);
        // DigitsOnly would refuse a chosen entry, which carries a name after the code. This test
        // accepts "12", "12 Milk" and an empty text, and refuses "12a" and "Milk".
        line->Holds = [](const QString& text) -> std::optional<common::ui::Refusal> {
            static const QRegularExpression entry(QStringLiteral("^[0-9]*( .*)?$"));
            if (!entry.match(text).hasMatch())
                return common::ui::Refusal::NotDigits;
            return std::nullopt;
        };
        line->NarrowsWidth = true;
        copyStCb_->setLineEdit(line);
        // Set after the line edit is in place, so that the new edit shows the first entry.
        copyStCb_->setCurrentIndex(pluItems->rowCount() > 0 ? 0 : -1);
    }
    edCb_ = combo("PluEdCb", false);
    edCb_->setCurrentIndex(pluItems->rowCount() > 0 ? 0 : -1);
    // An itemIndex outside the list falls back to the first entry, or to no choice at all when the
    // list is empty.
    stCb_->setCurrentIndex(itemIndex >= 0 && itemIndex < pluItems->rowCount() ? itemIndex : (pluItems->rowCount() > 0 ? 0 : -1));

    auto* left = new QVBoxLayout;
    left->addWidget(radioGroup_);
    left->addWidget(lbSt_);
    left->addWidget(stCb_);
    left->addWidget(blockCopyCh_);
    left->addWidget(copyStLb_);
    if (copyStCb_)
        left->addWidget(copyStCb_);
    left->addWidget(lbEd_);
    left->addWidget(edCb_);
    left->addStretch(1);
    okBtn_ = button(this, "OkBtn", QString());
    okBtn_->setDefault(true);
    auto* cancel = button(this, "CanBtn", Text({0, 1, 2, "&Cancel"}));
    auto* help = button(this, "HlpBtn", Text({0, 1, 4, "&Help"}));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okBtn_);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    left->addLayout(buttons);
    auto* leftPanel = named(new QWidget(this), "Panel1");
    leftPanel->setLayout(left);
    leftPanel->setFixedWidth(350);

    grid_ = named(new controls::TStringGridEx(this), "PluCopyDataGrid");
    // One header row and 13 field rows; CheckGridClick counts 13 fields to each pair of columns
    // and must change together with this number.
    grid_->setRowCount(14);
    grid_->setColCount(2);
    grid_->setFixedRows(1);
    grid_->setFixedCols(0);
    grid_->setSortOps(controls::soNon);
    grid_->setGridStyle(controls::gsStriped);
    grid_->setStripeColor(QColor(0xE0, 0xFF, 0xFF));
    // The cells hold tick marks as text, so typing into them is turned off and they change only
    // through code.
    grid_->setOptions(grid_->Options() & ~controls::TGridOptions(controls::goEditing));
    grid_->setVisible(Mode == 0);
    // Remembers where the left button went down; OnMouseUp passes this on so that CheckGridClick
    // can tell a click from a drag.
    grid_->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        if (b == Qt::LeftButton)
            grid_->MouseToCell(x, y, downCol_, downRow_);
    };
    grid_->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        if (b != Qt::LeftButton)
            return;
        int col = -1, row = -1;
        grid_->MouseToCell(x, y, col, row);
        CheckGridClick(downCol_, downRow_, col, row);
    };
    // Even columns are check columns, where "2" is drawn as a ticked box and "1" as an empty one.
    // A blank cell there has no field and gets no box. The background is painted over first, so
    // that the digit does not show through beside the box.
    grid_->OnDrawCell = [this](QPainter& p, int col, int row, const QRect& rect, controls::TGridDrawState) {
        if (col % 2 != 0 || grid_->Cells(col, row).trimmed().isEmpty())
            return;
        p.fillRect(rect, grid_->palette().base());
        QStyleOptionButton o;
        o.rect = QRect(rect.center().x() - 7, rect.center().y() - 7, 14, 14);
        o.state = QStyle::State_Enabled | (grid_->Cells(col, row) == QLatin1String("2") ? QStyle::State_On : QStyle::State_Off);
        grid_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, &p, grid_);
    };

    auto* h = new QHBoxLayout(this);
    h->addWidget(leftPanel);
    h->addWidget(grid_, 1);

    // The controls follow the checked button.
    whenChecked(sngRadio_, this, [this] { SngRadioClick(); });
    whenChecked(rngRadio_, this, [this] { RngRadioClick(); });
    connect(blockCopyCh_, &QCheckBox::toggled, this, &TEditPluCopyForm::BlockCopyChClick);
    connect(okBtn_, &QPushButton::clicked, this, &TEditPluCopyForm::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { orvik::ShowHelpContext(153); });
    orvik::SetHelpContext(this, 153);
    setCaptions();
    // Both handlers run once here, since the single button was checked before its signal was
    // connected.
    SngRadioClick();
    BlockCopyChClick();
    // Delete shows no grid, so the window is kept to the width of the left panel plus 30 pixels
    // for the margins.
    if (Mode != 0)
        setMaximumWidth(leftPanel->width() + 30);
}

// Sets the texts that depend only on the mode. The captions of the code lists also depend on the
// radio buttons and the block tick, and are set in their handlers.
void TEditPluCopyForm::setCaptions()
{
    const bool copy = Mode == 0;
    setWindowTitle(copy ? Text({10, 147, 5, "PLU Contents Copy"}) : Text({10, 147, 6, "Delete PLU"}));
    radioGroup_->setTitle(copy ? Text({10, 147, 7, "Copy From "}) : Text({10, 147, 8, "Delete"}));
    okBtn_->setText(copy ? Text({0, 1, 21, "Co&py"}) : Text({10, 147, 9, "&Delete"}));
}

// Fills the grid with one check cell and one title for each field that can be copied. The top left
// cell is the box for "All".
void TEditPluCopyForm::setCopyList(const std::vector<std::string>& titles)
{
    // The first and last titles are not offered: with 5 titles, offered_ is 3 and the fields are
    // titles[1] to titles[3]. Fewer than two titles offer nothing.
    offered_ = titles.size() >= 2 ? int(titles.size()) - 2 : 0;
    grid_->setColCount(plu::CheckGridColumns(offered_));
    grid_->setCells(0, 0, QStringLiteral("1"));
    grid_->setCells(1, 0, QStringLiteral("All"));
    for (int k = 1; k <= offered_; ++k) {
        const plu::CheckPlace at = plu::CheckPlaceOf(k);
        grid_->setCellBytes(at.TitleCol, at.Row, titles[std::size_t(k)]);
        grid_->setCells(at.Col, at.Row, QStringLiteral("1"));
    }
    // Ticks the field that the stored copy pattern names, if this list offers it; a number outside
    // 1 to offered_ ticks nothing.
    const int pre = plu::PreselectedField(orvik::jobState().PluCopyPattern);
    if (pre >= 1 && pre <= offered_) {
        const plu::CheckPlace at = plu::CheckPlaceOf(pre);
        grid_->setCells(at.Col, at.Row, QStringLiteral("2"));
    }
    // Check columns 20 pixels, title columns 120 or as wide as their longest
    // title ("Multiple Pound Weight" shown whole).
    for (int c = 0; c < grid_->ColCount(); ++c) {
        if (c % 2 == 0) {
            grid_->setColWidths(c, 20);
        } else {
            // The column is fitted to its text first, and the measured width is then raised to 120
            // if it is smaller.
            grid_->AutoSizeColumn(c);
            grid_->setColWidths(c, std::max(120, grid_->ColWidths(c)));
        }
    }
}

// The grid itself holds the tick state; there is no second copy to keep in step. Field numbers
// start at 1, and one out of range counts as not ticked.
bool TEditPluCopyForm::Ticked(int k) const
{
    if (k < 1 || k > offered_)
        return false;
    const plu::CheckPlace at = plu::CheckPlaceOf(k);
    return grid_->Cells(at.Col, at.Row) == QLatin1String("2");
}

// Handles a finished click. A field's box toggles only when the button went down and up in the
// same cell, while the "All" box looks only at where it was released.
void TEditPluCopyForm::CheckGridClick(int downCol, int downRow, int upCol, int upRow)
{
    if (upCol < 0 || upRow < 0)
        return;
    // Columns come in pairs of box and title, with 13 fields to a pair. A release in column 2, row
    // 3 gives pair 1 and field 1 * 13 + 3 = 16.
    const int pair = upCol / 2;
    const int k = pair * 13 + upRow;   // the field of a field row
    // The last pair may be only partly filled; rows past the last field must not get a mark.
    if (upRow >= 1 && k > offered_)
        return;
    if (upRow >= 1 && upCol % 2 == 0 && downCol == upCol && downRow == upRow) {
        grid_->setCells(upCol, upRow, grid_->Cells(upCol, upRow) == QLatin1String("2") ? QStringLiteral("1") : QStringLiteral("2"));
        return;
    }
    // The "All" box flips its own mark and then gives every field that same mark, so mixed ticks
    // become equal. Ticking single fields does not change the "All" box.
    if (upCol == 0 && upRow == 0) {
        const QString v = grid_->Cells(0, 0) == QLatin1String("2") ? QStringLiteral("1") : QStringLiteral("2");
        grid_->setCells(0, 0, v);
        for (int f = 1; f <= offered_; ++f) {
            const plu::CheckPlace at = plu::CheckPlaceOf(f);
            grid_->setCells(at.Col, at.Row, v);
        }
    }
}

// Leaves one code list visible and names it for the mode. The block tick needs no reset here,
// because BlockCopyChClick disables this button while the tick is set.
void TEditPluCopyForm::SngRadioClick()
{
    lbEd_->setVisible(false);
    edCb_->setVisible(false);
    blockCopyCh_->setVisible(false);
    copyStLb_->setVisible(false);
    if (copyStCb_)
        copyStCb_->setVisible(false);
    lbSt_->setText(Mode == 0 ? Text({10, 147, 10, "Copy To PLU Code"}) : Text({10, 147, 11, "Delete To PLU Code"}));
}

// Shows the end of the range. Copy leaves its captions to BlockCopyChClick, since they depend on
// the block tick; delete has one fixed pair.
void TEditPluCopyForm::RngRadioClick()
{
    lbEd_->setVisible(true);
    edCb_->setVisible(true);
    if (Mode == 0) {
        blockCopyCh_->setVisible(true);
        BlockCopyChClick();
    } else {
        lbSt_->setText(Text({10, 147, 12, "Start PLU Code"}));
        lbEd_->setText(Text({10, 147, 13, "End PLU Code"}));
    }
}

// Runs on a change of the tick and also from RngRadioClick. The list for the copy's start code
// shows only when copying a range as a block.
void TEditPluCopyForm::BlockCopyChClick()
{
    const bool block = Mode == 0 && blockCopyCh_->isChecked() && rngRadio_->isChecked();
    copyStLb_->setVisible(block);
    if (copyStCb_)
        copyStCb_->setVisible(block);
    // A block copy needs a range, so Single cannot be chosen until the tick is taken off.
    sngRadio_->setEnabled(!(Mode == 0 && blockCopyCh_->isChecked()));
    if (Mode != 0)
        return;
    if (blockCopyCh_->isChecked()) {
        lbSt_->setText(Text({10, 147, 12, "Start PLU Code"}));
        lbEd_->setText(Text({10, 147, 13, "End PLU Code"}));
    } else if (rngRadio_->isChecked()) {
        // With neither block nor range the caption set by SngRadioClick stays.
        lbSt_->setText(Text({10, 147, 14, "Copy Start PLU Code"}));
        lbEd_->setText(Text({10, 147, 15, "Copy End PLU Code"}));
    }
}

// Gives the code part of the chosen entry, or an empty string when nothing is chosen, which the
// callers treat as no code.
std::string TEditPluCopyForm::entryCode(QComboBox* box) const
{
    return box->currentIndex() >= 0 ? plu::EntryCode(box->currentText().toStdString()) : std::string();
}

// Describes the range for a question to the user. With always set it returns a text in every case,
// empty when a code is missing, so that caller may dereference the result at once. Otherwise it
// returns nothing unless the range takes in PLUs that are not shown between the two chosen
// entries.
std::optional<QString> TEditPluCopyForm::rangeUnseen(bool always) const
{
    // The codes from start to end, whatever order the list shows.
    std::string start = entryCode(stCb_), end = sngRadio_->isChecked() ? start : entryCode(edCb_);
    if (start.empty() || end.empty())
        return always ? std::optional<QString>(QString()) : std::nullopt;
    // Works on local copies; OkBtnClick hands the job the codes as they were chosen.
    plu::PluTable::OrderRange(start, end, codeWidth_);
    // Counted over every PLU: a filtered list shows only some of them, and
    // the job clears the filter and takes the whole range.
    const plu::PluTable::RangeCount count = jobs_.CountPluRange(start, end);
    // Of those the list shows, the ones it shows outside the two entries
    // chosen (a list sorted by another column).
    const QAbstractItemModel* entries = stCb_->model();
    // The end may stand above the start in the list: with entries 6 and 2 chosen, rows 2 to 6 are
    // looked at. For a single PLU both limits are the same row.
    const int first = std::min(stCb_->currentIndex(), sngRadio_->isChecked() ? stCb_->currentIndex() : edCb_->currentIndex());
    const int last = std::max(stCb_->currentIndex(), sngRadio_->isChecked() ? stCb_->currentIndex() : edCb_->currentIndex());
    int between = 0;
    for (int i = std::max(first, 0); i <= last && i < entries->rowCount(); ++i) {
        const std::string code = plu::EntryCode(entries->index(i, 0).data().toString().toStdString());
        std::string aligned = code;
        // The test below compares strings, so the code must be in the same aligned form as the
        // range's ends.
        if (codeWidth_ > 0)
            plu::PluTable::AlignCode(aligned, codeWidth_);
        between += aligned >= start && aligned <= end ? 1 : 0;
    }
    // With 12 PLUs in the range, 9 of them listed and 7 of those between the chosen entries,
    // unlisted is 3 and elsewhere is 2.
    const int unlisted = count.All - count.Listed;
    const int elsewhere = std::max(count.Listed - between, 0);
    if (!always && unlisted <= 0 && elsewhere <= 0)
        return std::nullopt;
    const QString from = QString::fromStdString(start), to = QString::fromStdString(end);
    auto are = [](int n) { return n == 1 ? QStringLiteral("is") : QStringLiteral("are"); };
    QString q = start == end ? QStringLiteral("PLU code %1: %2 PLU").arg(from).arg(count.All)
                             : QStringLiteral("PLU codes %1 to %2: %3 PLU%4")
                                   .arg(from, to)
                                   .arg(count.All)
                                   .arg(count.All == 1 ? QString() : QStringLiteral("s"));
    if (unlisted > 0)
        q += QStringLiteral("\nThe list filter is cleared: %1 of them %2 not in the filtered list.").arg(unlisted).arg(are(unlisted));
    if (elsewhere > 0)
        q += QStringLiteral("\n%1 of them %2 listed elsewhere than between the two PLUs chosen.").arg(elsewhere).arg(are(elsewhere));
    return q;
}

// Checks the input, asks where needed and only then calls the job. Each early return leaves the
// dialog open with its choices, so nothing may be changed in the table or the job state before the
// last check has passed.
void TEditPluCopyForm::OkBtnClick()
{
    if (Mode == 1) {
        QString q = Text({10, 147, 16, "Do you delete ? ["});
        // Drops the last character of the caption, the opening bracket in the default text,
        // because the range follows on lines of its own.
        q.chop(1);
        if (const QString range = *rangeUnseen(true); !range.isEmpty())
            q += QStringLiteral("\n\n") + range;
        if (DialogService::question(this, windowTitle(), q) != QMessageBox::Yes)
            return;
    }
    StartCode = entryCode(stCb_);
    if (StartCode.empty())
        return;
    if (sngRadio_->isChecked()) {
        // BlockCopyStart is emptied in both branches, so an earlier attempt's value cannot reach
        // the job; empty means no block copy.
        EndCode = StartCode;
        BlockCopyStart.clear();
    } else {
        EndCode = entryCode(edCb_);
        BlockCopyStart.clear();
        if (Mode == 0 && blockCopyCh_->isChecked()) {
            // The selected entry, or a typed code that no PLU has yet.
            const QString typed = copyStCb_->currentText().trimmed();
            // A text equal to a whole entry already holds a listed code, which is taken as it is.
            // Anything else, such as a bare number, goes through TypedCode with the code width.
            const int at = copyStCb_->findText(typed);
            if (at >= 0)
                BlockCopyStart = plu::EntryCode(typed.toStdString());
            else
                BlockCopyStart = plu::TypedCode(plu::EntryCode(typed.toStdString()), codeWidth_);
            if (BlockCopyStart.empty())
                return;
            // The start of the copy is tested against the range before the job is called; a
            // refused one shows the message and keeps the dialog open.
            if (plu::BlockCopyRefused(StartCode, EndCode, BlockCopyStart, codeWidth_)) {
                DialogService::error(this, windowTitle(),
                                     Text({10, 147, 17, "Select \"Copy Start PLU Code\" outside the range of Start PLU "
                                                        "Code and End PLU Code"}));
                return;
            }
        }
    }
    if (Mode == 0) {
        std::vector<bool> ticked;
        // ticked[0] stands for field 1, since the fields count from 1 and the vector from 0.
        for (int k = 1; k <= offered_; ++k)
            ticked.push_back(Ticked(k));
        if (std::find(ticked.begin(), ticked.end(), true) == ticked.end()) {
            // Nothing to copy: the dialog stays for a field to be ticked.
            DialogService::information(this, windowTitle(), Text({10, 147, 18, "No field is ticked: tick the fields to copy."}));
            return;
        }
        // A range holding PLUs the user did not see between the two chosen
        // (left out by the filter, or listed elsewhere) is copied only after Yes.
        if (rngRadio_->isChecked())
            if (const std::optional<QString> range = rangeUnseen(false)) {
                const QString q = QStringLiteral("Do you copy the ticked fields to every PLU of the range?\n\n") + *range;
                if (DialogService::question(this, windowTitle(), q) != QMessageBox::Yes)
                    return;
            }
        // CopyPluJob's arguments name no fields, so the pattern must be stored before the call.
        // setCopyList reads the same pattern to tick a field when a copy dialog is made.
        orvik::jobState().PluCopyPattern = plu::RebuildCopyPattern(orvik::jobState().PluCopyPattern, ticked);
        jobs_.CopyPluJob(StartCode, EndCode, BlockCopyStart);
    } else {
        jobs_.DeletePluJob(StartCode, EndCode);
    }
    // Reached only after a job has been called, for copy and delete alike.
    accept();
}

}  // namespace editors

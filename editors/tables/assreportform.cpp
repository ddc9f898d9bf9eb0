/*
 * Edits rows made of report slots, with a mode and a key cell where the layout has them. Loading a
 * record fills the cells and puts aside in kept_ what they do not show. For the current row the
 * slots are copied into a contents list; adding, deleting and moving change that list, and
 * ContentUpdate writes it back to the cells. The mode selects which report names are offered and
 * can change only while the row holds no report. RowData joins the cells with the kept parts to
 * build the record again.
 */
#include "editors/tables/assreportform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "controls/stringgridex.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace editors {

namespace {

FrameSettings assSettings()
{
    FrameSettings s;
    s.RecordCode = 5401;
    s.Title = {0, 0, 0, "Assorted Report"};
    s.HelpContext = 104;
    s.Parser = LayoutParser::Merging;
    s.Font = FontScope::TitleLabels;
    return s;
}

}  // namespace

TEditAssReportForm::TEditAssReportForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
    : EditorFrame(host, cls, entry, assSettings())
{
}

job::EditorBase* TEditAssReportForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    return new TEditAssReportForm(host, cls, entry);
}

void TEditAssReportForm::DispControl()
{
    // Made before any control, because the visibility of the rows below and the columns in
    // GridControl depend on it.
    layout_ = orvik::AssLayout::Make(ExParList(), orvik::GetParaText(1107), 1);
    // The report name lists of the ".PAD" file: local (#900) and IRC (#901).
    const std::string pad = orvik::PadPathOf(orvik::jobState().ParaPath);
    localNames_ = orvik::AssReportNames(orvik::ReadPadSection(pad, "#900"));
    ircNames_ = orvik::AssReportNames(orvik::ReadPadSection(pad, "#901"));

    auto* form = new QFormLayout(EditPane());
    reportGp_ = new QGroupBox(QStringLiteral("Mode"));
    reportGp_->setObjectName(QStringLiteral("ReportGp"));
    localRb_ = new QRadioButton(QStringLiteral("Local Report"));
    ircRb_ = new QRadioButton(QStringLiteral("IRC Report"));
    localRb_->setObjectName(QStringLiteral("LocalRb"));
    ircRb_->setObjectName(QStringLiteral("IrcRb"));
    auto* gpLayout = new QVBoxLayout(reportGp_);
    gpLayout->addWidget(localRb_);
    gpLayout->addWidget(ircRb_);
    form->addRow(reportGp_);

    itemCb_ = new QComboBox;
    itemCb_->setObjectName(QStringLiteral("ItemCb"));
    itemCb_->setMaxVisibleItems(20);
    auto* itemLb = new QLabel(QStringLiteral("Report &Name"));
    itemLb->setObjectName(QStringLiteral("ItemLb"));
    itemLb->setBuddy(itemCb_);
    form->addRow(itemLb, itemCb_);
    addBtn_ = new QPushButton(QStringLiteral("&Add"));
    addBtn_->setObjectName(QStringLiteral("AddBtn"));
    form->addRow(QString(), addBtn_);

    auto button = [](const char* name, const QString& text, const char* hint) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(QString::fromLatin1(hint));
        // The arrows and the cross read as their hints.
        b->setAccessibleName(b->toolTip());
        return b;
    };
    contentEdt_ = new QListWidget;
    contentEdt_->setObjectName(QStringLiteral("ContentEdt"));
    // Lets eventFilter see Insert and Delete while the list has the focus.
    contentEdt_->installEventFilter(this);
    upBtn_ = button("UpBtn", QStringLiteral("\u25B2"), "Up to");
    downBtn_ = button("DownBtn", QStringLiteral("\u25BC"), "Down to");
    delBtn_ = button("DelBtn", QStringLiteral("\u2715"), "Delete");
    auto* contents = new QWidget;
    auto* side = new QHBoxLayout(contents);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(contentEdt_, 1);
    auto* moves = new QVBoxLayout;
    moves->addWidget(upBtn_);
    moves->addWidget(downBtn_);
    moves->addWidget(delBtn_);
    moves->addStretch(1);
    side->addLayout(moves);
    auto* contentLb = new QLabel(QStringLiteral("&Contents"));
    contentLb->setObjectName(QStringLiteral("ContentLb"));
    contentLb->setBuddy(contentEdt_);
    form->addRow(contentLb, contents);

    // The slot controls only with a W field.
    const bool withSlots = layout_.SlotColumn() >= 0;
    // Starts at 1 because row 0 holds the mode group, which stays visible. The name box, the Add
    // button and the contents list go when there is no slot column.
    for (int r = 1; r < form->rowCount(); ++r)
        form->setRowVisible(r, withSlots);

    connect(addBtn_, &QPushButton::clicked, this, &TEditAssReportForm::AddBtnClick);
    connect(delBtn_, &QToolButton::clicked, this, &TEditAssReportForm::DelBtnClick);
    connect(upBtn_, &QToolButton::clicked, this, &TEditAssReportForm::UpBtnClick);
    connect(downBtn_, &QToolButton::clicked, this, &TEditAssReportForm::DownBtnClick);
    // One connection serves both buttons: they exclude each other inside the group box, so
    // choosing Local switches IRC off and arrives here with false. Changes made by code under an
    // UpdatingScope are not taken as clicks.
    connect(ircRb_, &QRadioButton::toggled, this, [this](bool on) {
        if (!Updating())
            ReportGpClick(on);
    });
}

void TEditAssReportForm::GridControl()
{
    controls::TStringGridEx* g = Grid();
    g->ResetColumns();
    // Column 0 with the row number is needed even when the layout has no columns.
    g->setColCount(std::max(layout_.ColumnCount, 1));
    g->setGridStyle(controls::gsStriped);
    g->setStripeColor(QColor(0xFF, 0xFF, 0xC0));
    g->setSortOps(controls::soBoth);
    auto heading = [&](int col, const QString& text) {
        g->setCells(col, 0, text);
        // The cells are closed to typing because a slot, its key and the contents list have to
        // change together.
        if (controls::TGridColumn* c = g->GridColumns()[col]) {
            c->setAlignment(controls::taCenter);
            c->setCanEdit(false);
        }
    };
    heading(0, QStringLiteral("No."));
    // A slot field at column 2 with a count of 3 gets the headings #1 to #3 in columns 2 to 4.
    if (const orvik::AssField* w = layout_.Find('W'); w && w->Column >= 0)
        for (int i = 0; i < w->Count; ++i)
            heading(w->Column + i, QStringLiteral("#%1").arg(i + 1));
    // The key column directly follows the mode column; ContentUpdate relies on the same z + 1.
    if (const int z = layout_.ModeColumn(); z >= 0) {
        heading(z, QStringLiteral("Mode"));
        heading(z + 1, QStringLiteral("Key"));
    }
}

void TEditAssReportForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    const orvik::AssRow r = orvik::ReadAssData(layout_, data.Data);
    controls::GridStore& store = Grid()->Store();
    for (int c = 1; c < layout_.ColumnCount; ++c)
        store.SetCell(c, row, r.Cells[size_t(c)]);
    // Slot codes are filed under the cell's text, not its position, so a report moved from slot 1
    // to slot 3 still finds its code in RowData. If two slots show the same text, the later code
    // replaces the earlier one.
    Kept k;
    k.Fields = r.Kept;
    if (const orvik::AssField* w = layout_.Find('W'); w && w->Column >= 0)
        for (int i = 0; i < w->Count && i < int(r.SlotCodes.size()); ++i)
            if (!r.SlotCodes[size_t(i)].empty())
                k.SlotCodes[r.Cells[size_t(w->Column + i)]] = r.SlotCodes[size_t(i)];
    // Column 0 must be filled by now, as it is the key. RowData looks up by the same cell, so the
    // match does not depend on where the row stands in the grid.
    kept_[std::string(store.Cell(0, row))] = k;
}

void TEditAssReportForm::DataRead()
{
    if (DataRowCount() == 0) {
        Grid()->setEnabled(false);
        EditPane()->setEnabled(false);
    }
}

bool TEditAssReportForm::irc(int row) const
{
    const int z = layout_.ModeColumn();
    // A layout without a mode column counts as local.
    return z >= 0 && Grid()->CellBytes(z, row) == orvik::kAssIrc;
}

bool TEditAssReportForm::rowEmpty(int row) const
{
    // No report in any slot: a mode change would convert a slot the row keeps.
    const orvik::AssField* w = layout_.Find('W');
    // Without slot columns there is nothing a mode change could convert, so the row counts as
    // empty.
    if (!w || w->Column < 0)
        return true;
    // The mark for a free slot is "-"; a cell with an empty string counts as occupied.
    for (int i = 0; i < w->Count; ++i)
        if (Grid()->CellBytes(w->Column + i, row) != "-")
            return false;
    return true;
}

const std::vector<std::string>& TEditAssReportForm::names(int row) const
{
    return irc(row) ? ircNames_ : localNames_;
}

// Sets the mode buttons from the row and refills the name box with the reports that fit. The row's
// mode cell must be up to date, since both steps read it.
void TEditAssReportForm::ModeCheck(int row)
{
    const bool isIrc = irc(row);
    (isIrc ? ircRb_ : localRb_)->setChecked(true);
    // Read before clear() drops it. The box keeps its position in the list, not the report's name.
    const int index = itemCb_->currentIndex();
    // Only the reports whose number the record's slot takes (the IRC numbers
    // carry "88" in front, too wide for a register of two-digit slots).
    QStringList items;
    for (const std::string& n : names(row))
        if (orvik::AssSlotFits(layout_, orvik::AssSlotText(n)))
            items << common::DecodeText(n);
    // Sorting breaks the link between box index and name list, so a report is identified by its
    // text from here on.
    items.sort();
    itemCb_->clear();
    itemCb_->addItems(items);
    // An old index of 5 in a list of 3 falls back to 0. An empty list gives -1, which AddBtnClick
    // tests before adding.
    itemCb_->setCurrentIndex(index >= 0 && index < items.size() ? index : (items.isEmpty() ? -1 : 0));
}

void TEditAssReportForm::DispListData()
{
    contentEdt_->clear();
    const orvik::AssField* w = layout_.Find('W');
    if (!w || w->Column < 0 || CurRow() < 1 || CurRow() > DataRowCount())
        return;
    // Free slots are skipped, so gaps close: cells 12, -, 34 give two entries, and the next
    // ContentUpdate writes 12, 34, -.
    for (int i = 0; i < w->Count; ++i) {
        const std::string cell = Grid()->CellBytes(w->Column + i, CurRow());
        if (cell == "-")
            continue;
        // A slot no name of the list stands for is shown as its cell, so it is kept.
        const std::string name = orvik::AssNameOfSlot(names(CurRow()), cell);
        contentEdt_->addItem(common::DecodeText(name.empty() ? cell : name));
    }
}

// The counterpart of DispListData: writes the contents list into the row's slot cells. It must
// follow every change to the list, or the next DispListData drops the change.
void TEditAssReportForm::ContentUpdate(int row)
{
    const orvik::AssField* w = layout_.Find('W');
    if (!w || w->Column < 0 || row < 1 || row > DataRowCount())
        return;
    std::vector<std::string> slotCells;
    // Runs over all slots, not just the entries, so slots freed by a deletion are reset to "-".
    for (int i = 0; i < w->Count; ++i) {
        std::string s = i < contentEdt_->count() ? orvik::AssSlotText(common::EncodeText(contentEdt_->item(i)->text()))
                                                 : std::string("-");
        Grid()->setCellBytes(w->Column + i, row, s);
        slotCells.push_back(s);
    }
    // The key is worked out from the whole set of slots, so it is renewed on each write.
    if (const int z = layout_.ModeColumn(); z >= 0)
        Grid()->setCellBytes(z + 1, row, orvik::AssRowType(slotCells));
}

void TEditAssReportForm::ShowRow(int row)
{
    if (row < 1 || row > DataRowCount())
        return;
    TilNoLb()->setText(Grid()->Cells(0, row));
    if (layout_.SlotColumn() < 0)
        return;
    ModeCheck(row);
    DispListData();
    // The mode is locked as soon as one slot is taken, because the slots belong to the list of
    // their mode.
    reportGp_->setEnabled(rowEmpty(row));
}

void TEditAssReportForm::FormActivate()
{
    DispListData();
}

void TEditAssReportForm::AddBtnClick()
{
    const orvik::AssField* w = layout_.Find('W');
    if (Updating() || !w || CurRow() < 1 || CurRow() > DataRowCount())
        return;
    if (contentEdt_->count() < w->Count && itemCb_->currentIndex() >= 0) {
        const QString text = itemCb_->currentText();
        QListWidgetItem* current = contentEdt_->currentItem();
        // A list widget can have a current item that is not selected, so both are tested. With a
        // selection the report goes right behind it, otherwise to the end.
        if (!current || !current->isSelected())
            contentEdt_->addItem(text);
        else
            contentEdt_->insertItem(contentEdt_->currentRow() + 1, text);
        ContentUpdate(CurRow());
    }
    MarkModified();
    // The first report added locks the mode group.
    reportGp_->setEnabled(rowEmpty(CurRow()));
    Grid()->AutoSizeColumns();
}

void TEditAssReportForm::DelBtnClick()
{
    if (Updating() || CurRow() < 1 || CurRow() > DataRowCount())
        return;
    const int at = contentEdt_->currentRow();
    if (at < 0 || !contentEdt_->currentItem() || !contentEdt_->currentItem()->isSelected())
        return;
    // takeItem hands the item over to the caller, who must delete it.
    delete contentEdt_->takeItem(at);
    // The entry that moved up is selected, or the new last one: deleting index 2 of 3 selects
    // min(2, 1) = 1. Delete can so be pressed repeatedly.
    if (contentEdt_->count() > 0)
        contentEdt_->setCurrentRow(std::min(at, contentEdt_->count() - 1));
    ContentUpdate(CurRow());
    MarkModified();
    // Gives the focus back after a click on the button, so the list's keys go on working.
    contentEdt_->setFocus();
    if (rowEmpty(CurRow())) {
        reportGp_->setEnabled(true);
        // The last entry of an IRC row gone: the row is local again.
        if (irc(CurRow()))
            ReportGpClick(false);
        // Checking Local switches IRC off, and the scope keeps that from running ReportGpClick
        // again.
        UpdatingScope scope(*this);
        localRb_->setChecked(true);
    }
}

void TEditAssReportForm::UpBtnClick()
{
    const int at = contentEdt_->currentRow();
    // at < 1 covers both no current entry (-1) and the first one, which cannot go higher.
    if (Updating() || at < 1 || !contentEdt_->currentItem() || !contentEdt_->currentItem()->isSelected())
        return;
    contentEdt_->insertItem(at - 1, contentEdt_->takeItem(at));
    contentEdt_->setCurrentRow(at - 1);
    ContentUpdate(CurRow());
    MarkModified();
    contentEdt_->setFocus();
}

void TEditAssReportForm::DownBtnClick()
{
    const int at = contentEdt_->currentRow();
    if (Updating() || at < 0 || at + 1 >= contentEdt_->count() || !contentEdt_->currentItem() ||
        !contentEdt_->currentItem()->isSelected())
        return;
    // Once the entry is taken out, its successor stands at its old index, so at + 1 is behind that
    // one: from A, B, C, moving A gives B, C and then B, A, C.
    contentEdt_->insertItem(at + 1, contentEdt_->takeItem(at));
    contentEdt_->setCurrentRow(at + 1);
    ContentUpdate(CurRow());
    MarkModified();
    contentEdt_->setFocus();
}

// Switches the current row between local and IRC. A row that holds a report is left alone.
void TEditAssReportForm::ReportGpClick(bool toIrc)
{
    const int z = layout_.ModeColumn();
    const orvik::AssField* w = layout_.Find('W');
    if (z < 0 || CurRow() < 1 || CurRow() > DataRowCount() || !rowEmpty(CurRow()))
        return;
    // A toggle that merely follows the mode already in the row ends here.
    if (irc(CurRow()) == toIrc)
        return;
    // A mode change by itself is no edit.
    Grid()->setCellBytes(z, CurRow(), toIrc ? orvik::kAssIrc : orvik::kAssLocal);
    if (w && w->Column >= 0)
        for (int i = 0; i < w->Count; ++i)
            Grid()->setCellBytes(w->Column + i, CurRow(),
                                 orvik::AssConvertSlot(Grid()->CellBytes(w->Column + i, CurRow()), toIrc));
    UpdatingScope scope(*this);
    // The order counts: the new mode cell is in place, so the name box gets the right list, and
    // the contents list is reloaded from the cells before ContentUpdate writes it back.
    ModeCheck(CurRow());
    DispListData();
    ContentUpdate(CurRow());
}

// Insert and Delete act as the Add and Delete buttons with the same checks. Returning true keeps
// the key from the list itself; other events go to the base class.
bool TEditAssReportForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == contentEdt_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert) {
            AddBtnClick();
            return true;
        }
        if (key == Qt::Key_Delete) {
            DelBtnClick();
            return true;
        }
    }
    return EditorFrame::eventFilter(watched, event);
}

std::string TEditAssReportForm::RowData(int row) const
{
    orvik::AssRow r;
    r.Cells.resize(size_t(layout_.ColumnCount));
    for (int c = 1; c < layout_.ColumnCount; ++c)
        r.Cells[size_t(c)] = Grid()->CellBytes(c, row);
    // A row with nothing kept is written from its cells alone.
    const auto it = kept_.find(Grid()->CellBytes(0, row));
    if (it != kept_.end()) {
        r.Kept = it->second.Fields;
        if (const orvik::AssField* w = layout_.Find('W'); w && w->Column >= 0)
            for (int i = 0; i < w->Count; ++i) {
                // A report added during editing has no stored code and pushes an empty string, so
                // SlotCodes keeps one entry for each slot, in slot order.
                const auto code = it->second.SlotCodes.find(r.Cells[size_t(w->Column + i)]);
                r.SlotCodes.push_back(code == it->second.SlotCodes.end() ? std::string() : code->second);
            }
    }
    return orvik::WriteAssData(layout_, r);
}

}  // namespace editors

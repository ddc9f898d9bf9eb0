/*
 * Shows one of three time tables as a grid and turns edited times back into record text. Create
 * picks the record number, and that number decides the title, the name columns and whether an end
 * time is offered. DispControl has to run before GridControl, because it sets the layout,
 * separator and first time column that the grid, fillRow and RowData work from. Records come in
 * through SetDataToGrid or DataRead, reach the edit boxes in ShowRow, return to the grid in
 * timeChanged and leave through RowData.
 */
#include "editors/tables/timeform.h"

#include "app/core/charconv.h"
#include "app/core/jobtables.h"
#include "app/core/timetext.h"
#include "common/codepage.h"
#include "common/services.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionFrame>

namespace editors {

namespace {

// Create passes 5305 for the report times, which has no case of its own and takes the default
// branch.
FrameSettings timeSettings(int record)
{
    FrameSettings s;
    s.RecordCode = record;
    switch (record) {
    case 5301: s.Title = {0, 0, 0, "Price Level Shift Times"}, s.HelpContext = 16; break;
    case 5302: s.Title = {0, 0, 0, "Menu Level Shift Times"}, s.HelpContext = 16; break;
    default: s.Title = {0, 0, 0, "End of Day Report Times"}, s.HelpContext = 104; break;
    }
    s.Parser = LayoutParser::Merging;
    s.Font = FontScope::TitleLabels;
    return s;
}

// Pads with leading zeros and never shortens: 7 at width 3 gives "007", while 1234 at width 3
// stays "1234".
std::string padded(int n, int width)
{
    std::string s = std::to_string(n);
    if (int(s.size()) < width)
        s.insert(0, size_t(width) - s.size(), '0');
    return s;
}

}  // namespace

TEditTimeForm::TEditTimeForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry, int record)
    : EditorFrame(host, cls, entry, timeSettings(record)), record_(record)
{
}

job::EditorBase* TEditTimeForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    // A null class name is read as empty text, which matches neither name below and so ends as
    // record 5305.
    const std::string_view name = cls.name ? cls.name : "";
    const int record = name == "TEditTimePrice" ? 5301 : name == "TEditTimeMenu" ? 5302 : 5305;
    return new TEditTimeForm(host, cls, entry, record);
}

void TEditTimeForm::DispControl()
{
    // Read first, because the typing filter below takes a copy of it and fillRow and RowData must
    // use the same separator.
    sep_ = common::SystemTimeSeparator();
    // Columns before this one hold names: number, week, level and slot with levels (times from 4),
    // number and week without (times from 2).
    firstTimeColumn_ = levels() ? 4 : 2;
    layout_ = orvik::TimeLayout::Make(ExParList(), orvik::GetParaText(1106), firstTimeColumn_);
    if (levels()) {
        // The level names of the option; its first is not a level.
        if (record_ == 5301)
            orvik::ReadParaRecordList1321(levelNames_);
        else
            orvik::ReadParaRecordList1322(levelNames_);
        if (!levelNames_.empty())
            levelNames_.erase(levelNames_.begin());
        // Converted once here, so fillRow can hand the list over as it is for each row.
        for (std::string& n : levelNames_)
            n = orvik::jobTables().Chars.EcrToPcText(n);
    }
    auto* form = new QFormLayout(EditPane());
    auto edit = [&](const char* name, const char* label) {
        auto* e = new controls::TEcrNameEdit;
        e->setObjectName(QString::fromLatin1(name));
        // hh, the separator, mm and the character being typed over.
        e->setMaxLength(6);
        e->KanjiMode = 0;
        // Room for a whole time and the caret: the pane is as wide as its
        // boxes ask, and a box at its bare minimum shows only the minutes.
        QStyleOptionFrame frame;
        frame.initFrom(e);
        frame.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, e);
        const QFontMetrics metrics(e->font());
        const QSize text(metrics.horizontalAdvance(QStringLiteral("00:00")) + 2 * metrics.averageCharWidth(),
                         metrics.height());
        e->setMinimumWidth(e->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, text, e).width());
        // The filter captures a copy, so a later change of sep_ would not reach boxes that already
        // exist.
        const char sep = sep_;
        e->Filter = [sep](std::string& t, int& caret) {
            orvik::TypeTimeText(t, caret, sep);
            return true;
        };
        auto* l = new QLabel(QString::fromLatin1(label));
        l->setBuddy(e);
        form->addRow(l, e);
        return e;
    };
    // Null when the layout has no 'T' field; both boxes are then hidden, and ShowRow and
    // timeChanged return early.
    const orvik::TimeField* t = layout_.Find('T');
    startEdt_ = edit("StartEdt", "&Start Time");
    endEdt_ = edit("EndEdt", "&End Time");
    // Form rows 0 and 1 are the two edit() calls above in that order, so adding a box before them
    // shifts these numbers.
    form->setRowVisible(0, t != nullptr);
    form->setRowVisible(1, t != nullptr && record_ != 5305);
    // The first argument is the offset from the first time column: 0 for the start, 1 for the end.
    startEdt_->OnChange = [this] { timeChanged(0, startEdt_); };
    endEdt_->OnChange = [this] { timeChanged(1, endEdt_); };
}

void TEditTimeForm::GridControl()
{
    controls::TStringGridEx* g = Grid();
    g->ResetColumns();
    // The maximum keeps room for the name columns even when the layout reports fewer columns than
    // that.
    g->setColCount(std::max(layout_.ColumnCount, firstTimeColumn_));
    g->setGridStyle(controls::gsStriped);
    g->setStripeColor(QColor(0xFF, 0xFF, 0xC0));
    g->setSortOps(controls::soBoth);
    auto heading = [&](int col, const QString& text, controls::TAlignment a) {
        g->setCells(col, 0, text);
        if (controls::TGridColumn* c = g->GridColumns()[col]) {
            c->setAlignment(a);
            // Cells are not edited in place; a time changes only through the edit boxes and
            // timeChanged.
            c->setCanEdit(false);
        }
    };
    heading(0, QStringLiteral("No."), controls::taCenter);
    heading(1, QStringLiteral("Week"), controls::taLeftJustify);
    if (levels()) {
        heading(2, record_ == 5301 ? QStringLiteral("Price Level") : QStringLiteral("Menu Level"), controls::taCenter);
        heading(3, QStringLiteral("Price Number"), controls::taLeftJustify);
    }
    // With Column 4 and Count 2 the headings go to columns 4 and 5; a third or later time column
    // gets an empty heading.
    if (const orvik::TimeField* t = layout_.Find('T'); t && t->Column >= 0)
        for (int i = 0; i < t->Count; ++i)
            heading(t->Column + i, i == 0 ? QStringLiteral("Start Time") : i == 1 ? QStringLiteral("End Time") : QString(),
                    controls::taCenter);
}

void TEditTimeForm::SetCaption() {}

// Column 0 of the row must already hold the record number, because the kept fields are filed under
// its text at the end.
void TEditTimeForm::fillRow(int row, std::string_view data)
{
    const orvik::TimeRow r = orvik::ReadTimeData(layout_, data, sep_);
    controls::GridStore& store = Grid()->Store();
    for (int c = firstTimeColumn_; c < layout_.ColumnCount; ++c)
        store.SetCell(c, row, r.Cells[size_t(c)]);
    const int count = ParaDat() ? ParaDat()->RecCount : 0;
    // Names are worked out from the record number and the table's record count, not read from the
    // record's data.
    const orvik::TimeRowName n = orvik::TimeRowNames(RowRecordNo(row), count, levels() ? &levelNames_ : nullptr);
    store.SetCell(1, row, n.Day);
    if (levels()) {
        store.SetCell(2, row, n.Level);
        store.SetCell(3, row, n.Slot);
    }
    // Keyed by the number in column 0 and not by the row, so RowData still finds the right fields
    // after the grid has been sorted.
    kept_[std::string(store.Cell(0, row))] = r.Kept;
}

void TEditTimeForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    fillRow(row, data.Data);
}

void TEditTimeForm::DataRead()
{
    // Rows that were loaded from data stay as they are; the rest handles a table without any.
    if (DataRowCount() > 0)
        return;
    const int count = ParaDat() ? ParaDat()->RecCount : 0;
    if (record_ != 5305 || count <= 0) {
        // An empty table: nothing to show.
        Grid()->setEnabled(false);
        startEdt_->setEnabled(false);
        endEdt_->setEnabled(false);
        return;
    }
    // No report times yet: every record at 00:00, written only when a time changes.
    controls::GridStore& store = Grid()->Store();
    // One row more than the records, because row 0 is the heading.
    store.SetRowCount(count + 1);
    for (int row = 1; row <= count; ++row) {
        // Must come before fillRow, which files the kept fields under this cell.
        store.SetCell(0, row, padded(row, RecordNoDigits()));
        fillRow(row, "T0/");
    }
    Grid()->Changed();
    if (Grid()->FixedRows() == 0)
        Grid()->setFixedRows(1);
}

void TEditTimeForm::ShowRow(int row)
{
    // Row 0 is the heading, so valid data rows run from 1 to DataRowCount().
    if (row < 1 || row > DataRowCount())
        return;
    QStringList name;
    // Empty name cells are left out, so the joined title gets no double spaces.
    for (int c = 1; c < firstTimeColumn_; ++c)
        if (!Grid()->Cells(c, row).isEmpty())
            name << Grid()->Cells(c, row);
    TilNameLb()->setText(name.join(QLatin1Char(' ')));
    const orvik::TimeField* t = layout_.Find('T');
    if (!t || t->Column < 0)
        return;
    startEdt_->setBytes(Grid()->CellBytes(t->Column, row));
    // A layout with a single time per record has no end column to read.
    if (t->Count > 1)
        endEdt_->setBytes(Grid()->CellBytes(t->Column + 1, row));
}

void TEditTimeForm::timeChanged(int offset, controls::TEcrNameEdit* edit)
{
    const orvik::TimeField* t = layout_.Find('T');
    // Changes made while the form itself is updating are dropped, as are those with no matching
    // time column or no current data row.
    if (Updating() || !t || t->Column < 0 || offset >= t->Count || CurRow() < 1 || CurRow() > DataRowCount())
        return;
    UpdatingScope scope(*this);
    Grid()->setCellBytes(t->Column + offset, CurRow(), edit->Bytes());
    MarkModified();
}

// The reverse of fillRow: takes the times from the grid, adds the fields kept from reading and
// lets WriteTimeData build the text. Name cells stay empty in r, since they are derived and not
// stored.
std::string TEditTimeForm::RowData(int row) const
{
    orvik::TimeRow r;
    r.Cells.resize(size_t(layout_.ColumnCount));
    for (int c = firstTimeColumn_; c < layout_.ColumnCount; ++c)
        r.Cells[size_t(c)] = Grid()->CellBytes(c, row);
    // A row without kept fields is written with r.Kept empty; find is used so that the lookup adds
    // no entry.
    if (const auto it = kept_.find(Grid()->CellBytes(0, row)); it != kept_.end())
        r.Kept = it->second;
    return orvik::WriteTimeData(layout_, r, sep_);
}

}  // namespace editors

/*
 * Shows flag records one to a grid row and lets the user change the eight bits of each through a
 * list of check boxes. A table of editor classes supplies record code, title and text section, and
 * Create picks its entry by class name. SetData fills the grid from the section's texts and the
 * EDF, ShowRow spreads the current row's byte over the boxes, and SysFlagClickCheck puts a changed
 * box back into the grid. SetData must run before ShowRow, which reads flagTextList_. Saving hands
 * over every row and, for record 101, also renews the job's list of system flags.
 */
#include "editors/masters/flagform.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "common/services.h"
#include "controls/stringgridex.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace editors {

namespace {

// A null or unknown name gives nullptr. The result points into the static table, so it stays valid
// after the call.
const FlagFormClass* findClass(const char* name)
{
    for (const FlagFormClass& c : FlagFormClasses())
        if (name && std::string_view(name) == c.ClassName)
            return &c;
    return nullptr;
}

FrameSettings flagSettings(const FlagFormClass& c)
{
    FrameSettings s;
    s.RecordCode = c.Record;
    s.Title = c.Title;
    s.HelpContext = c.HelpContext;
    s.Parser = LayoutParser::None;
    s.Read = ReadScope::WholeFile;
    s.NumberLabel = c.Record == 101 ? TextRef{10, 100, 5, "SF-"} : TextRef{10, 101, 5, "Number-"};
    return s;
}

// Fills up with zeros on the left and never shortens: 7 in 3 digits is "007", 1234 in 3 digits
// stays "1234".
std::string padded(int n, int digits)
{
    std::string s = std::to_string(n);
    if (int(s.size()) < digits)
        s.insert(0, size_t(digits) - s.size(), '0');
    return s;
}

}  // namespace

// The table is built at the first call and lives until the program ends, which is why findClass
// may return pointers into it.
const std::vector<FlagFormClass>& FlagFormClasses()
{
    static const std::vector<FlagFormClass> rows = {
        {"TEditSysFlag", 101, "#110", {10, 100, 1, "System Function Flag"}, 64},
        {"TEditEsfFlag", 102, "#120", {10, 101, 1, "ESF Data Selection Table"}, 18},
        {"TEditRepSecu", 103, "#130", {10, 167, 1, "Report Security"}, 105},
        {"TEditPgmSecu", 104, "#131", {10, 168, 1, "Program Security"}, 105},
    };
    return rows;
}

TEditFlagForm::TEditFlagForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                             const FlagFormClass& c)
    : EditorFrame(host, cls, entry, flagSettings(c)), class_(c)
{
    TilNoLb()->setObjectName(QStringLiteral("TilFlgNoLb"));
    TilNameLb()->setObjectName(QStringLiteral("TilFlgNameLb"));
    Panel1()->setMinimumWidth(240);
}

job::EditorBase* TEditFlagForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    const FlagFormClass* c = findClass(cls.name);
    // A class name outside the table yields no editor, so the caller has to be ready for null.
    return c ? new TEditFlagForm(host, cls, entry, *c) : nullptr;
}

// ---- set-up ------------------------------------------------------------------

void TEditFlagForm::DispControl()
{
    auto* layout = new QVBoxLayout(EditPane());
    layout->setContentsMargins(0, 0, 0, 0);
    sysFlag_ = new QListWidget(EditPane());
    sysFlag_->setObjectName(QStringLiteral("SysFlag"));
    sysFlag_->setAccessibleName(QStringLiteral("Flags"));
    for (int k = 0; k < 8; ++k) {
        auto* item = new QListWidgetItem(QStringLiteral("%1.").arg(QChar('a' + k)), sysFlag_);
        // The boxes start without the user being able to tick them; ShowRow allows it flag by
        // flag.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(sysFlag_, 1);
    // Connected last, so that creating the boxes and setting their first state does not call
    // SysFlagClickCheck.
    connect(sysFlag_, &QListWidget::itemChanged, this, [this] { SysFlagClickCheck(); });
}

void TEditFlagForm::GridControl()
{
    controls::TStringGridEx* g = Grid();
    g->ResetColumns();
    g->setColCount(3);
    g->setGridStyle(controls::gsStriped);
    g->setStripeColor(QColor(0xFF, 0xFF, 0xC0));
    g->setSortOps(controls::soBoth);
    g->setCells(0, 0, class_.Record == 101 ? Text({10, 100, 4, "SF"}) : Text({10, 101, 4, "No."}));
    g->setCells(1, 0, Text({10, 100, 3, "  Contents"}));
    g->setCells(2, 0, Text({10, 100, 2, " Data"}));
    const controls::TAlignment align[3] = {controls::taCenter, controls::taLeftJustify, controls::taCenter};
    for (int c = 0; c < 3; ++c)
        if (controls::TGridColumn* col = g->GridColumns()[c]) {
            col->setAlignment(align[c]);
            // Nothing is typed into the grid; a flag changes only through the boxes, which keep
            // the other bits of the value.
            col->setCanEdit(false);
        }
}

void TEditFlagForm::SetCaption() {}

// ---- reading -------------------------------------------------------------------

void TEditFlagForm::SetData(const QString& fileName)
{
    flagTextList_ = orvik::ReadPadSection(orvik::PadPathOf(orvik::jobState().ParaPath), class_.Section);
    const std::vector<orvik::FlagRow> rows = orvik::FlagTableRows(flagTextList_, systemFlags());
    // The EDF read whole: each line of the code taken by its number.
    read_.clear();
    // Without a file read_ stays empty, and flags with no unsaved value start from "00".
    if (!fileName.isEmpty() && QFile::exists(fileName)) {
        orvik::EdfLines lines(orvik::corefiles::bytesPath(fileName));
        const orvik::ProgressSink& progress = orvik::jobState().Progress;
        progress.range(0, int(lines.size()));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Progress is reported about a hundred times: 5000 lines give a step of 50. The lower
        // limit of 1 keeps short files from a division by zero in the test below.
        const size_t step = std::max<size_t>(1, lines.size() / 100);
        orvik::TPresetDat data;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i % step == 0)
                progress.position(int(i));
            orvik::ParsePresetLine(lines[i], data);
            // Where the file holds a number twice, emplace keeps the first line. Record numbers
            // below 1 are left out.
            if (data.FileCode == class_.Record && data.RecNo > 0)
                read_.emplace(data.RecNo, data.Data);
        }
        progress.position(0);
        QApplication::restoreOverrideCursor();
    }
    controls::GridStore& store = Grid()->Store();
    // One row more than there are flags, for the heading; rows[0] therefore goes into grid row 1.
    store.SetRowCount(int(rows.size()) + 1);
    const int digits = RecordNoDigits();
    for (size_t r = 0; r < rows.size(); ++r) {
        const int row = int(r) + 1;
        store.SetCell(0, row, padded(rows[r].Number, digits));
        store.SetCell(1, row, rows[r].Title);
        const auto it = read_.find(rows[r].Number);
        // The user's unsaved flag over the job's.
        store.SetCell(2, row, DataAsShown(class_.Record, rows[r].Number, it == read_.end() ? std::string("00") : it->second));
    }
    Grid()->Changed();
}

std::vector<RecordKey> TEditFlagForm::RecordsOfRow(int row) const { return {{class_.Record, FlagNumber(row)}}; }

void TEditFlagForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    (void)data;
    (void)row;
}

// With no flags there is no row a box could write to, so the pane is disabled.
void TEditFlagForm::DataRead() { EditPane()->setEnabled(DataRowCount() > 0); }

int TEditFlagForm::FlagNumber(int row) const
{
    // The number is read back from the padded text in the first column, so "007" is flag 7. Text
    // that is no decimal number counts as 1.
    const std::optional<int> n = common::DecimalValue(Grid()->CellBytes(0, row), false);
    return n.value_or(1);
}

// ---- the panel -----------------------------------------------------------------

void TEditFlagForm::ShowRow(int row)
{
    if (row < 1 || row > DataRowCount()) {
        TilNameLb()->clear();
        return;
    }
    TilNameLb()->setText(Grid()->Cells(1, row));
    // Kept in a member because SysFlagClickCheck needs the same Tickable entries when a box
    // changes.
    shown_ = orvik::FlagTableTexts(flagTextList_, FlagNumber(row), systemFlags());
    sysFlag_->setToolTip(shown_.Found ? common::DecodeText(shown_.Hint) : QString());
    const uint8_t v = orvik::FlagByteOf(Grid()->CellBytes(2, row));
    for (int k = 0; k < 8; ++k) {
        QListWidgetItem* item = sysFlag_->item(k);
        const bool tickable = shown_.Tickable[size_t(k)];
        item->setText(common::DecodeText(shown_.Items[size_t(k)]));
        item->setFlags(tickable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                                : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The first box is the highest bit: a value of 0xA0 ticks the first and third. A box that
        // may not be ticked shows unticked even when its bit is set.
        item->setCheckState(tickable && (v & (0x80 >> k)) ? Qt::Checked : Qt::Unchecked);
    }
}

void TEditFlagForm::SysFlagClickCheck()
{
    const int row = CurRow();
    // itemChanged also fires when code sets a box's text or state, so changes made while
    // Updating() holds are not taken for the user's.
    if (Updating() || row < 1 || row > DataRowCount())
        return;
    const std::string old = Grid()->CellBytes(2, row);
    std::array<bool, 8> checked{};
    for (int k = 0; k < 8; ++k)
        checked[size_t(k)] = sysFlag_->item(k)->checkState() == Qt::Checked;
    const uint8_t before = orvik::FlagByteOf(old);
    // The old byte and Tickable go in with the ticks, because an unticked box alone does not tell
    // that its bit is 0: a box that may not be ticked looks the same either way.
    const uint8_t v = orvik::RebuildFlagByte(before, checked, shown_.Tickable);
    if (v == before)
        return;  // no bit changed: the value stays as read
    Grid()->setCellBytes(2, row, orvik::WithFlagByte(old, v));
    MarkModified();
}

// ---- search ----------------------------------------------------------------------

bool TEditFlagForm::find(const QString& text, bool matchCase, bool forward)
{
    if (DataRowCount() == 0 || text.isEmpty())
        return false;
    std::vector<int> rows;
    for (int r = 1; r <= DataRowCount(); ++r)
        rows.push_back(FlagNumber(r));
    const QList<QListWidgetItem*> selected = sysFlag_->selectedItems();
    // -1 stands for no selected box, so the search starts from the row itself.
    const int item = selected.isEmpty() ? -1 : sysFlag_->row(selected.front());
    int hitRow = 0, hitPos = 0;
    // The search counts rows from 0, the grid from 1: grid row 4 goes in as 3, and a hit at 3 is
    // focused as row 4. The limits let a current row of 0 start at the first flag.
    if (!orvik::FlagTableFind(flagTextList_, rows, std::clamp(CurRow(), 1, DataRowCount()) - 1, item,
                              common::EncodeText(text), matchCase, forward, hitRow, hitPos))
        return false;
    Grid()->FocusCell(1, hitRow + 1);
    DispUpdateEditValue();
    // Position 0 is a hit outside the boxes, so none stays selected. Positions from 1 name a box:
    // 3 selects the one with index 2.
    if (hitPos == 0) {
        sysFlag_->clearSelection();
        sysFlag_->setCurrentRow(-1);
    } else {
        sysFlag_->setCurrentRow(hitPos - 1);
    }
    return true;
}

bool TEditFlagForm::FindNext(const QString& text, bool matchCase) { return find(text, matchCase, true); }

bool TEditFlagForm::FindPrevius(const QString& text, bool matchCase) { return find(text, matchCase, false); }

// ---- saving --------------------------------------------------------------------

void TEditFlagForm::WriteRecords(std::vector<ModRecord>& out)
{
    // Every row is handed over, changed or not.
    for (int row = 1; row <= DataRowCount(); ++row)
        out.push_back({FlagNumber(row), Grid()->CellBytes(2, row)});
}

void TEditFlagForm::WriteModData()
{
    // Read before the frame saves, as the save may reset it. If the form is still modified
    // afterwards, the save did not go through and the job's list must stay as it is.
    const bool writing = Modified();
    EditorFrame::WriteModData();
    if (!writing || Modified() || class_.Record != 101)
        return;
    // The system flags for the conditions evaluated elsewhere: every number
    // up to the highest read or written, a flag without a row keeping the
    // value the job holds.
    std::map<int, std::string> values = read_;
    for (int row = 1; row <= DataRowCount(); ++row)
        values[FlagNumber(row)] = Grid()->CellBytes(2, row);
    std::vector<std::string> list;
    // The map is ordered by number, so its last entry has the highest. With flags 1, 2 and 5 the
    // list gets five entries, and "00" fills places 3 and 4, since an entry's place stands for its
    // number.
    const int last = values.empty() ? 0 : values.rbegin()->first;
    for (int n = 1; n <= last; ++n) {
        const auto it = values.find(n);
        list.push_back(it == values.end() ? std::string("00") : it->second);
    }
    // The job's values are these now.
    for (int row = 1; row <= DataRowCount(); ++row)
        read_[FlagNumber(row)] = Grid()->CellBytes(2, row);
    // A list of fewer than two entries leaves the job's list unchanged.
    if (list.size() > 1)
        orvik::ReplaceJobList(orvik::jobTables().Lists.SysFlagList, std::move(list));
}

}  // namespace editors

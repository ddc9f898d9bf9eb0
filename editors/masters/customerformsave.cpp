// The customer file editor: adding and deleting customers, inactive customers and saving.
#include "editors/masters/customerform.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/presetline.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/masterrecord.h"
#include "app/core/merge.h"
#include "app/core/recordcompose.h"
#include "app/formtext.h"
#include "app/helpsystem.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "controls/labelbuddies.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/frame/sheetexchange.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>
#include <cmath>
#include <stdexcept>

namespace editors {

using common::ui::DialogService;

namespace {

// Up to this many customers changed in place are each found by a pass over
// the rows; more take a map of every row's key.
constexpr std::size_t kFewChangedCustomers = 8;

}  // namespace

// ---- deleting and inactive customers --------------------------------------------------------

void TEditCustomerFileForm::DelBtnClick()
{
    // An empty or disabled grid has no customer to act on, so the click does nothing.
    if (Empty() || !Grid()->isEnabled())
        return;
    // custFileType_ decides both what is deleted and what deleted_ holds afterwards: type 1 takes
    // all inactive customers at once and keeps their whole record lines, the other types take the
    // current row and keep its bare number. The saving code and addCustomer rely on this
    // difference.
    if (custFileType_ == 1)
        type1Delete();
    else
        type0Delete();
    SetDelBtnCondition();
}

// Deletes the current customer after a question. The file is untouched until the save, when
// writeChangedRows turns each number in deleted_ into a ":V" line.
void TEditCustomerFileForm::type0Delete()
{
    const int row = CurRow();
    if (row < 1 || row > DataRowCount())
        return;
    // Taken now, because the row's cells are gone once the row is removed. Without a number column
    // the text is empty.
    const std::string number = plan_.Column('R') >= 0 ? Grid()->CellBytes(plan_.Column('R'), row) : std::string();
    QString text = Text({10, 902, 7, "Do you delete ? ["}) + common::DecodeText(number);
    if (plan_.Column('N') >= 0)
        text += QStringLiteral(" : ") + common::DecodeText(Grid()->CellBytes(plan_.Column('N'), row));
    text += Text({10, 902, 8, "]"});
    if (DialogService::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The edits go while the row still stands: after RemoveRows the same index belongs to the next
    // customer, whose unsaved edits would be dropped instead.
    edits_.erase(RowKey(row));
    Grid()->Store().RemoveRows(row, 1);
    Grid()->Changed();
    deleted_.push_back(number);
    rebuildNumberIndex();
    if (Empty()) {
        showEmptyState(true);
        ShowRow(0);
        return;
    }
    // The next customer has moved up into this row. Only the last row needs the limit: of 5
    // customers, deleting row 2 leaves the focus on 2, deleting row 5 moves it to 4.
    focusRow(std::min(row, DataRowCount()));
}

// Removes every row whose status cell is inactive under inactiveMask_, after one question for all
// of them. Whole lines are kept because type1Save writes the full records to the send file.
void TEditCustomerFileForm::type1Delete()
{
    const QString text = Text({10, 902, 5, "Do you delete all inactivated customers?"}) + QStringLiteral("\n\n") +
                         Text({10, 901, 114, "<<< Attention! >>>"}) + QStringLiteral("\n") +
                         Text({10, 901, 115,
                               "   In order to delete customers completely, take Z1-73, Z2-74 and Z2-86 reports."});
    if (DialogService::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    controls::GridStore& store = Grid()->Store();
    std::vector<std::string> removed;
    // From the bottom up, so a removal shifts only rows already looked at.
    for (int r = DataRowCount(); r >= 1; --r) {
        if (plan_.StatusCol >= 0 && customer::Inactive(store.Cell(plan_.StatusCol, r), inactiveMask_)) {
            // The order of these three steps matters: CvtSendData works the pending edits into the
            // line, so it comes before they are erased, and both need the row to be still in the
            // grid.
            removed.push_back(CvtSendData(r));
            edits_.erase(RowKey(r));
            store.RemoveRows(r, 1);
        }
    }
    // The rows were gathered from the bottom, so they are added in reverse to stand in grid order:
    // rows 2, 5 and 7 come in as 7, 5, 2 and are stored as 2, 5, 7.
    deleted_.insert(deleted_.end(), removed.rbegin(), removed.rend());
    Grid()->Changed();
    rebuildNumberIndex();
    if (Empty()) {
        showEmptyState(true);
        ShowRow(0);
        return;
    }
    focusRow(std::min(CurRow(), DataRowCount()));
}

void TEditCustomerFileForm::focusRow(int row)
{
    // The grid's current cell follows, on a shown column, so the next
    // Delete takes the row the pane shows.
    Grid()->FocusCell(std::max(Grid()->Col(), 1), row);
    DispUpdateEditValue();
    SetDataEdt(row);
}

void TEditCustomerFileForm::InABtnClick()
{
    // Only type 1 files with a status column can have a customer made inactive here.
    if (custFileType_ != 1 || Empty() || plan_.StatusCol < 0)
        return;
    const int row = CurRow();
    if (row < 1 || row > DataRowCount())
        return;
    Grid()->setCellBytes(plan_.StatusCol, row,
                         customer::ToggleInactive(Grid()->CellBytes(plan_.StatusCol, row), inactiveMask_));
    // Without this note the new status would show in the grid but not be saved, as CvtSendData and
    // writeChangedRows compose only the fields noted in edits_.
    noteItem(row, plan_.ItemOfColumn[std::size_t(plan_.StatusCol)]);
    Grid()->viewport()->update();
    // The number of inactive customers has just changed, and for type 1 the delete button depends
    // on it.
    SetDelBtnCondition();
}

// Counts afresh over all rows at each call, so no counter has to be kept right when rows come, go
// or change. Without a status column the answer is 0.
int TEditCustomerFileForm::CountInActiveDate() const
{
    if (plan_.StatusCol < 0)
        return 0;
    int n = 0;
    for (int r = 1; r <= DataRowCount(); ++r)
        n += customer::Inactive(Grid()->Store().Cell(plan_.StatusCol, r), inactiveMask_) ? 1 : 0;
    return n;
}

void TEditCustomerFileForm::SetDelBtnCondition()
{
    // Type 1 deletes inactive customers only, so the button needs at least one of them; for the
    // other types any row will do.
    if (custFileType_ == 1)
        delBtn_->setEnabled(!Empty() && CountInActiveDate() > 0);
    else
        delBtn_->setEnabled(!Empty());
}

// ---- saving ----------------------------------------------------------------------------------

std::string TEditCustomerFileForm::CvtSendData(int row) const
{
    // A row without noted edits gives its line as read; otherwise the edited fields are composed
    // over that line. The record code and colon in front are what type1Save later cuts off to find
    // the number.
    const auto it = edits_.find(RowKey(row));
    return std::to_string(customer::kRecordCode) + ":" +
           (it == edits_.end() ? rowLine(row) : customer::ComposeFields(plan_, rowLine(row), it->second));
}

// One pending deletion or one customer with noted edits is enough; WriteModData returns at once
// without either.
bool TEditCustomerFileForm::HasChanges() const { return !deleted_.empty() || !edits_.empty(); }

// Brings the rows up to the job's file as it is now, without losing unsaved edits, additions or
// deletions. Stamps of the customer lines tell whether anything changed; a few changes go straight
// into their rows, anything more is matched by key over all rows. The view is put back at the end.
void TEditCustomerFileForm::ShowJobAsItStands()
{
    if (closed_ || ParaIndex() < 0)
        return;
    const orvik::EdfLines now(orvik::corefiles::bytesPath(EdfFile()));
    // A file that is not there leaves the rows as they are rather than emptying them.
    if (!now.exists())
        return;
    // The view: the current customer by its key, the column, the scroll and
    // the focused box with its caret.
    const int current = CurRow() >= 1 && CurRow() <= DataRowCount() ? CurRow() : -1;
    // Rows may be removed, added or sorted below, so the current customer is remembered by key;
    // its row number alone could end up on another customer.
    const std::string currentKey = current > 0 ? RowKey(current) : std::string();
    const int col = Grid()->Col();
    const int scroll = Grid()->verticalScrollBar()->value();
    const int hscroll = Grid()->horizontalScrollBar()->value();
    // Only a name box inside this form counts. With the focus anywhere else no caret is moved.
    auto* focused = qobject_cast<controls::TEcrNameEdit*>(QApplication::focusWidget());
    if (focused && !isAncestorOf(focused))
        focused = nullptr;
    const int caret = focused ? focused->CaretByte() : 0;

    // The rows depend on the character maps as well as on their lines, so other maps than at the
    // last reading force every row to be set again, even from an unchanged line.
    const bool mapsChanged = !readChars_ || !orvik::jobTables().Chars.SameMaps(*readChars_);
    const std::string prefix = std::to_string(customer::kRecordCode) + ":";
    std::vector<std::string_view> block;
    for (std::string_view l : now) {
        // The text is tested besides the code, because the steps below cut off prefix.size() bytes
        // and need the line to start with exactly this prefix.
        if (orvik::LineCode(l) == customer::kRecordCode && l.substr(0, prefix.size()) == prefix)
            block.push_back(l);
        else if (!block.empty())
            break;   // the customers are one block, as the window reads them
    }
    // The places of the lines that changed, where the job holds the
    // customers it held, in their order (a line as it was keeps its key).
    bool sameCustomers = blockStamps_ && blockStamps_->size() == block.size();
    std::vector<std::size_t> changedAt;
    for (std::size_t i = 0; sameCustomers && i < block.size(); ++i) {
        const std::string_view data = block[i].substr(prefix.size());
        // An equal data stamp means the line is as it was. With another data stamp but the same
        // key the customer changed in place; another key at this place means customers were added,
        // removed or moved, and the comparison by place ends.
        if (customer::DataStamp(data) == (*blockStamps_)[i].data)
            continue;
        if (customer::StampOf(data).key != (*blockStamps_)[i].key)
            sameCustomers = false;
        else
            changedAt.push_back(i);
    }
    if (!mapsChanged && sameCustomers && changedAt.empty())
        return;   // the customers are as the rows show them
    std::vector<customer::LineStamp> stamps;
    stamps.reserve(block.size());
    for (std::string_view l : block)
        stamps.push_back(customer::StampOf(l.substr(prefix.size())));
    // The new stamps are stored before any row is touched. From here on entry i of blockStamps_
    // belongs to line i of block, which the search for earlier copies below needs.
    blockStamps_ = std::move(stamps);
    controls::GridStore& store = Grid()->Store();
    // A few customers changed in place: each line into the row of its key,
    // found without a map of every row (a record held twice keeps its first
    // line). Anything else goes through the rows by their keys below.
    std::vector<std::pair<int, std::string_view>> inPlace;
    // One customer too many, other maps or a changed set of customers all lead to the pass over
    // every row.
    bool fewInPlace = !mapsChanged && sameCustomers && changedAt.size() <= kFewChangedCustomers;
    for (std::size_t k = 0; fewInPlace && k < changedAt.size(); ++k) {
        const std::size_t i = changedAt[k];
        const std::size_t key = (*blockStamps_)[i].key;
        // The same key earlier in the block makes this line a second copy. The row shows the first
        // one, so the change is not for it.
        if (std::any_of(blockStamps_->begin(), blockStamps_->begin() + long(i),
                        [key](const customer::LineStamp& s) { return s.key == key; }))
            continue;
        const std::string_view data = block[i].substr(prefix.size());
        // The key is the text before the first tab; a line without a tab is taken whole.
        const int row = rowOfJobKey(data.substr(0, data.find('\t')));
        if (row < 1)
            fewInPlace = false;   // a customer the rows leave out (deleted, not imported)
        else
            inPlace.emplace_back(row, data);
    }
    bool changed = false, rowsChanged = false, currentChanged = mapsChanged;
    if (fewInPlace) {
        UpdatingScope scope(*this);
        for (const auto& [row, data] : inPlace) {
            // The row can already hold this line, for instance when a save from this window put it
            // there, and is then left alone.
            if (store.Cell(lineCol_, row) == data)
                continue;
            setRowFromJob(row, data);
            changed = true;
            currentChanged = currentChanged || row == current;
        }
    } else {
        // Rows by their customer's key.
        std::unordered_map<std::string, int> rowOf;
        rowOf.reserve(std::size_t(DataRowCount()) * 2);
        // Where two rows share a key, emplace keeps the upper one.
        for (int r = 1; r <= DataRowCount(); ++r)
            rowOf.emplace(RowKey(r), r);
        // Indexed by row number from 1, hence the extra entry. The numbers hold only while no row
        // is added, so gained customers wait in their own list until the removals are done.
        std::vector<bool> seen(std::size_t(DataRowCount()) + 1, false);
        std::vector<std::string_view> gained;
        // Customers deleted in the window and not saved yet stay out of it.
        std::unordered_set<std::string> deleted;
        // Both forms of deleted_ are brought to the form RecordKeyOf gives: for type 1 from the
        // whole line, otherwise by building the code, the letter R and the converted number around
        // the bare number.
        for (const std::string& d : deleted_)
            deleted.insert(custFileType_ == 1 ? orvik::RecordKeyOf(d) : prefix + "R" + orvik::PcToEcrText(d));
        {
            UpdatingScope scope(*this);
            for (std::string_view l : block) {
                const std::string_view data = l.substr(prefix.size());
                const auto it = rowOf.find(orvik::RecordKeyOf(l));
                // A job line without a row is a customer to add, unless it was deleted here and
                // the deletion is still unsaved; adding it would bring the deleted customer back
                // into view.
                if (it == rowOf.end()) {
                    if (!deleted.count(orvik::RecordKeyOf(l)))
                        gained.push_back(data);
                    continue;
                }
                const int row = it->second;
                if (seen[std::size_t(row)])
                    continue;   // a record held twice: the row keeps the first
                seen[std::size_t(row)] = true;
                if (store.Cell(lineCol_, row) == data && !mapsChanged)
                    continue;
                setRowFromJob(row, data);
                changed = true;
                currentChanged = currentChanged || row == current;
            }
            // Rows the job's block did not touch are set again from their own lines, so they too
            // follow the new maps. Customers added here have no line yet and are passed over.
            if (mapsChanged)
                for (int r = 1; r <= DataRowCount(); ++r)
                    if (!seen[std::size_t(r)] && !rowLine(r).empty())
                        setRowFromJob(r, rowLine(r));
            // Customers the job no longer holds go, unless their user changed or made them.
            for (int r = DataRowCount(); r >= 1; --r)
                if (!seen[std::size_t(r)] && !rowLine(r).empty() && !edits_.count(RowKey(r))) {
                    // Going from the bottom up keeps the entries of seen matched to the rows still
                    // to be tested. Rows with an empty line or with noted edits never get here, so
                    // unsaved work stays.
                    store.RemoveRows(r, 1);
                    rowsChanged = true;
                    currentChanged = currentChanged || r == current;
                }
            const int numberCol = plan_.Column('R');
            for (std::string_view data : gained) {
                // The row count includes the heading, so it is also the index of the next row:
                // with a heading and 4 customers it is 5, and the new customer goes into row 5.
                const int row = store.RowCount();
                store.SetRowCount(row + 1);
                setRowFromJob(row, data);
                rowsChanged = true;
                // A customer an import left out of the grid is in it again.
                if (numberCol >= 0)
                    outside_.erase(customer::NumberKey(store.Cell(numberCol, row)));
            }
        }
    }
    readChars_ = orvik::jobTables().Chars;
    if (!changed && !rowsChanged && !mapsChanged)
        return;
    if (rowsChanged) {
        // Only added or removed rows call for a new sort, and only when a heading shows one. A
        // change in place leaves the customer where it is.
        const int sortCol = Grid()->SortedHeadingShown() ? Grid()->SortedHeadingCol() : -1;
        if (sortCol > 0) {
            const bool ascending = Grid()->GlyphAscending();
            // The sort options are put back after the call, so this refresh does not alter how the
            // user's own sorting behaves.
            const controls::TSortOptions saved = Grid()->SortOptions();
            Grid()->SortByColumnFollowing(sortCol, ascending, 1);
            Grid()->SortOptions() = saved;
        }
        // The set of customers differs now, so the number lists, the delete button and the empty
        // display are all brought up to it.
        noteJobNumbers();
        rebuildNumberIndex();
        SetDelBtnCondition();
        showEmptyState(Empty());
    }
    Grid()->Changed();
    if (Empty()) {
        SetDataEdt(0);
        return;
    }
    // The old row is tried first, as it is right whenever nothing moved; then all rows are
    // searched for the key. If the customer is gone, the first row becomes current.
    int row = 1;
    if (current > 0 && current <= DataRowCount() && RowKey(current) == currentKey)
        row = current;
    else if (!currentKey.empty())
        for (int r = 1; r <= DataRowCount(); ++r)
            if (RowKey(r) == currentKey) {
                row = r;
                break;
            }
    {
        UpdatingScope scope(*this);
        // The scroll values are set after the focus, so they have the last word over any scrolling
        // the focus causes.
        Grid()->FocusCell(std::max(col, 1), row);
        Grid()->verticalScrollBar()->setValue(scroll);
        Grid()->horizontalScrollBar()->setValue(hscroll);
    }
    DispUpdateEditValue();
    // The pane is filled again only if the shown customer changed or its row moved; otherwise the
    // boxes stay as the user left them. The caret is held to the new text: at byte 12 of a name
    // that now has 8 bytes it goes to 8.
    if (currentChanged || row != current) {
        SetDataEdt(row);
        if (focused && focused->isVisible())
            focused->setCaretByte(std::min(caret, int(focused->Bytes().size())));
    }
}

// Appends the deletions, if asked for, and the changed customers to the mod file in one write. A
// failed write throws before edits_ and deleted_ are cleared, so everything is still there for the
// next save.
void TEditCustomerFileForm::writeChangedRows(bool withDeletions)
{
    common::LineWriter writer;
    if (withDeletions) {
        // Sorted in a copy; deleted_ itself keeps its order in case the write fails.
        std::vector<std::string> numbers = deleted_;
        std::sort(numbers.begin(), numbers.end());
        for (const std::string& n : numbers)
            writer.writeLine(std::to_string(customer::kRecordCode) + ":V" + orvik::PcToEcrText(n));
    }
    // The customers their user changed: only the fields noted, over the job's records as they stand.
    const std::string prefix = std::to_string(customer::kRecordCode) + ":";
    std::vector<int> rows;
    std::vector<orvik::RecordEdit> edits;
    // The pass ends as soon as every entry of edits_ has found its row.
    for (int r = 1; r <= DataRowCount() && edits.size() < edits_.size(); ++r)
        if (const auto it = edits_.find(RowKey(r)); it != edits_.end()) {
            const std::string line = rowLine(r);
            // The first part is the record as the user's edits found it, the second the same
            // record with them. A customer added here has no line, so its first part is empty.
            edits.push_back({line.empty() ? std::string() : prefix + line,
                             prefix + customer::ComposeFields(plan_, line, it->second)});
            rows.push_back(r);
        }
    std::vector<std::string_view> keys;
    // The keys are views into the strings of edits, which therefore must not change before the
    // lookup is done.
    for (const orvik::RecordEdit& e : edits)
        keys.push_back(e.mine);
    const std::vector<std::optional<std::string>> held = orvik::JobLinesNow(
        orvik::corefiles::bytesPath(EdfFile()), orvik::corefiles::bytesPath(ModFile()), keys);
    std::vector<std::string> composed(edits.size());
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const std::optional<std::string_view> theirs =
            held[i] ? std::optional<std::string_view>(*held[i]) : std::nullopt;
        // If the edits leave the record equal to its base, the user changed nothing in effect and
        // the job's record is taken as it stands. Otherwise ComposeRecord works from the base, the
        // user's record and the job's record, which may have changed since the row was read.
        composed[i] = edits[i].base == edits[i].mine && theirs
                          ? std::string(*theirs)
                          : orvik::ComposeRecord(edits[i].base, edits[i].mine, theirs);
        // A record the job already holds in this very form is not written again; one the job does
        // not hold is written in any case.
        if (!theirs || composed[i] != *theirs)
            writer.writeLine(composed[i]);
    }
    // With nothing to write the file is not touched, but the rows below are still set and the
    // edits cleared.
    if (!writer.data().empty()) {
        QString error;
        if (!common::AppendFileBytes(ModFile(), writer.data(), common::kModeShared, &error))
            throw std::runtime_error(error.toLocal8Bit().toStdString());
    }
    // Each row now shows its record as the job holds it after the save.
    edits_.clear();
    // rows and composed were filled side by side, and no row moved since, so index i means the
    // same customer in both. The prefix is cut off because a row's line is kept without it.
    for (std::size_t i = 0; i < rows.size(); ++i)
        setRowFromJob(rows[i], std::string_view(composed[i]).substr(prefix.size()));
    if (withDeletions)
        deleted_.clear();
    Grid()->Changed();
}

// Saves type 1 deletions: ":V" lines in a temporary mod file are merged into the EDF, then the
// full records are appended to the send file. Each failure throws, and deleted_ is cleared only at
// the very end.
void TEditCustomerFileForm::type1Save()
{
    if (deleted_.empty())
        return;
    std::vector<std::string> lines = deleted_;
    std::sort(lines.begin(), lines.end());
    const QString folder = QFileInfo(EdfFile()).absolutePath();
    QString error;
    const QString mod = common::MakeTempFile(folder, &error);
    // The second file is not tried after a failure of the first, so error still holds the message
    // of the first.
    const QString send = mod.isEmpty() ? QString() : common::MakeTempFile(folder, &error);
    // Removes the temporary files on every way out, exceptions included. It stands before the test
    // for empty names, so the first file goes even when the second could not be made.
    struct Cleanup {
        QString a, b;
        ~Cleanup()
        {
            if (!a.isEmpty())
                common::RemoveWorkFile(a);
            if (!b.isEmpty())
                common::RemoveWorkFile(b);
        }
    } cleanup{mod, send};
    if (mod.isEmpty() || send.isEmpty())
        throw std::runtime_error(error.toLocal8Bit().toStdString());
    common::LineWriter deletions;
    // deleted_ holds whole lines here. The part after the first colon goes to GetCodeField for the
    // number, and the deletion line is built around that.
    for (const std::string& l : lines)
        deletions.writeLine(std::to_string(customer::kRecordCode) + ":V" +
                            common::GetCodeField(std::string_view(l).substr(l.find(':') + 1)));
    if (!common::AppendFileBytes(mod, deletions.data(), common::kModeShared, &error))
        throw std::runtime_error(error.toLocal8Bit().toStdString());
    // The customers leave the EDF first; only then do their records go to
    // the send file, so a failed merge keeps them for the next save.
    const int rc = orvik::MergeModIntoJob(orvik::corefiles::bytesPath(EdfFile()), orvik::corefiles::bytesPath(mod),
                                          orvik::corefiles::bytesPath(send), orvik::jobState().ModelCode);
    if (rc != 0)
        throw std::runtime_error(common::ErrorCodeText(rc));
    common::LineWriter records;
    for (const std::string& l : lines)
        records.writeLine(l);
    if (!common::AppendFileBytes(SedFile(), records.data(), common::kModeShared, &error))
        throw std::runtime_error(error.toLocal8Bit().toStdString());
    deleted_.clear();
}

void TEditCustomerFileForm::WriteModData()
{
    if (!HasChanges())
        return;   // nothing to write, and the numbers are as they were
    // The job's customer numbers change only with customers added, deleted
    // or given another number.
    const int numberCol = plan_.Column('R');
    const int numberItem = numberCol >= 0 ? plan_.ItemOfColumn[std::size_t(numberCol)] : -1;
    const auto movesNumber = [numberItem](const auto& e) {
        return std::any_of(e.second.begin(), e.second.end(),
                           [numberItem](const orvik::FieldEdit& f) { return f.Index == numberItem; });
    };
    // Worked out before saving, because the calls below clear deleted_ and edits_.
    const bool numbersMoved = !deleted_.empty() || std::any_of(edits_.begin(), edits_.end(), movesNumber);
    if (custFileType_ == 1) {
        // The deletions go first; if they throw, the edits have not been written and are still
        // noted.
        type1Save();
        writeChangedRows(false);
    } else {
        writeChangedRows(true);
    }
    if (numbersMoved) {
        noteJobNumbers();
        rebuildNumberIndex();
    }
    // Saving may have put other people's changes into the current row, so the pane is filled
    // again. The limits turn a current row of 0 into 1 and one past the end into the last.
    if (!Empty())
        SetDataEdt(std::min(std::max(CurRow(), 1), DataRowCount()));
}

// ---- adding --------------------------------------------------------------------------------

bool TEditCustomerFileForm::memoryFull() const
{
    // Customers an import left out of the grid take up room as well: with room for 1000, 990 rows
    // and 10 customers outside are full. Without parameter data there is no limit.
    const orvik::TParaDat* para = ParaDat();
    return para && DataRowCount() + int(outside_.size()) >= para->RecCount;
}

// Builds jobNumbers_ anew from the customers outside the grid and the number of each row. Without
// a number column only the outside ones go in.
void TEditCustomerFileForm::noteJobNumbers()
{
    jobNumbers_.Clear();
    const int col = plan_.Column('R');
    std::vector<std::string> keys(outside_.begin(), outside_.end());
    keys.reserve(outside_.size() + std::size_t(col >= 0 ? DataRowCount() : 0));
    const controls::GridStore& store = Grid()->Store();
    for (int r = 1; col >= 0 && r <= DataRowCount(); ++r)
        keys.push_back(customer::NumberKey(store.Cell(col, r)));
    jobNumbers_.Assign(std::move(keys));
}

void TEditCustomerFileForm::NewBtnClick()
{
    // Asked before the dialog opens; addCustomer asks again, since AddData relies on it for its
    // own answer.
    if (memoryFull()) {
        DialogService::error(this, windowTitle(), Text({10, 901, 117, "Customer file memory is full."}));
        return;
    }
    TEditCustomerFileAddForm dialog(this);
    if (!dialog.Run())
        return;
    const CustomerEntry entry = dialog.Entry();
    if (entry.Number.empty())
        return;
    AddData(entry);
}

// Adds one customer and tells the user why if it is refused. It returns true only when the row is
// in the grid, noted as edited and current.
bool TEditCustomerFileForm::AddData(const CustomerEntry& entry)
{
    switch (addCustomer(entry)) {
    case AddResult::Full:
        DialogService::error(this, windowTitle(), Text({10, 901, 117, "Customer file memory is full."}));
        return false;
    case AddResult::Duplicate:
        DialogService::error(this, windowTitle(),
                             Text({10, 901, 118, "Duplicate customer number. ["}) + common::DecodeText(entry.Number) +
                                 Text({10, 901, 119, "]"}));
        return false;
    case AddResult::NotNumber:
    case AddResult::TooLong:
        // What the send would refuse, or take for another customer, is not added.
        DialogService::error(this, windowTitle(),
                             Text({10, 138, 2, "A customer number is digits, blanks and hyphens between them "
                                                 "aside, no more than the number field holds. Not added: ["}) +
                                 common::DecodeText(entry.Number) + Text({10, 901, 119, "]"}));
        return false;
    case AddResult::Added:
        break;
    }
    // Every field of a new customer is its user's.
    noteAllItems(DataRowCount());
    SetDelBtnCondition();
    // addCustomer appends, so the new customer is in the last row.
    Grid()->FocusCell(std::max(Grid()->Col(), 1), DataRowCount());
    DispUpdateEditValue();
    return true;
}

// Checks the entry and appends its row, reporting a refusal by its result without any message. All
// refusals come before the first change, so a refused entry leaves the rows, the numbers and the
// pending deletions as they were.
TEditCustomerFileForm::AddResult TEditCustomerFileForm::addCustomer(const CustomerEntry& entry)
{
    if (memoryFull())
        return AddResult::Full;
    // A number is taken in the form the send takes ("12-34" is 1234), in the
    // register's full width ("1" is customer "00000001"); a group of digits
    // in its full width.
    customer::NumberFault fault = customer::NumberFault::None;
    std::string number = customer::TakeNumber(entry.Number, widthOfColumn(plan_.Column('R')), fault);
    if (fault == customer::NumberFault::NotDigits)
        return AddResult::NotNumber;
    if (fault == customer::NumberFault::TooLong)
        return AddResult::TooLong;
    const std::string group = customer::FullWidth(entry.Group, widthOfColumn(plan_.Column('G')));
    const std::string key = customer::NumberKey(number);
    // The customers an import left out of the grid are still the job's.
    if (numbers_.Contains(key) || outside_.count(key))
        return AddResult::Duplicate;
    // Re-adding a deleted customer under its number (as typed, or of digits
    // by value) cancels its deletion, and the customer keeps the number as
    // the job holds it. A number that only files alike ("0000-0001" for
    // "00000001") is another record of the job: the old one is still
    // deleted first.
    if (!deleted_.empty())
        std::erase_if(deleted_, [&](const std::string& d) {
            // For type 1 the deleted entry is a whole line, so its number has to be cut out first;
            // otherwise the entry is the number itself. A match both drops the deletion and
            // replaces number, which is then written into the new row.
            const std::string held =
                custFileType_ == 1 ? common::GetCodeField(std::string_view(d).substr(d.find(':') + 1)) : d;
            if (held != entry.Number && held != number && !customer::SameNumberValue(held, number))
                return false;
            number = held;
            return true;
        });

    // Asked before the row is added, since the grid is no longer empty afterwards.
    const bool wasEmpty = Empty();
    controls::GridStore& store = Grid()->Store();
    const int row = store.RowCount();
    store.SetRowCount(row + 1);
    std::size_t address = 0;
    // Name and address lines in the form of the job's other records.
    for (int item = 0; item < int(plan_.Items.size()); ++item) {
        const orvik::ParaField& f = plan_.Items[std::size_t(item)];
        // Extra is the item's grid column; an item with a negative one has no cell to fill.
        if (f.Extra < 0)
            continue;
        switch (f.Letter) {
        case 'R': store.SetCell(f.Extra, row, number); break;
        case 'N': store.SetCell(f.Extra, row, customer::InForm(form_, plan_, item, entry.Name)); break;
        case 'G': store.SetCell(f.Extra, row, group); break;
        case 'A':
            if (address < 5)
                store.SetCell(f.Extra, row, customer::InForm(form_, plan_, item, entry.Address[address]));
            ++address;
            break;
        case 'S': store.SetCell(f.Extra, row, "00"); break;
        case 'F':
            // One item of this letter covers Count neighbouring columns, each starting at "00"; a
            // count of 0 still fills one.
            for (int k = 0; k < std::max(f.Count, 1); ++k)
                store.SetCell(f.Extra + k, row, "00");
            break;
        default: break;
        }
    }
    store.SetCell(0, row, "1");
    // Entered at once, so adding the same number again is refused as a duplicate even before
    // saving.
    numbers_.Insert(key);
    Grid()->Changed();
    if (wasEmpty)
        leaveEmptyState();
    return AddResult::Added;
}

void TEditCustomerFileForm::leaveEmptyState()
{
    showEmptyState(false);
    Grid()->AutoSizeColumns();
    // These two columns get their widths after the automatic sizing, which would otherwise set
    // them from their contents.
    Grid()->setColWidths(0, -1);
    Grid()->setColWidths(lineCol_, -1);
}

}  // namespace editors

// The editor frame's own record of its user's edits: each edit noted by
// record and field as it is made, the job's lines shown with the notes laid
// over them, and the save that writes exactly the noted fields over the job
// as it stands.
#include "editors/frame/editorframe.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/jobfamily.h"
#include "app/core/joblists.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/merge.h"
#include "app/core/recordcompose.h"
#include "common/filelayer.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace editors {

using orvik::corefiles::bytesPath;
using orvik::corefiles::qpath;

namespace {

// Set for its scope: the frame moves its rows.
struct MovingRows {
    explicit MovingRows(bool& on) : on_(on), was_(on) { on_ = true; }
    ~MovingRows() { on_ = was_; }
    bool& on_;
    bool was_;
};

std::string padCode(int code)
{
    std::string s = std::to_string(code);
    if (s.size() < 4)
        s.insert(0, 4 - s.size(), '0');
    return s;
}

}  // namespace

std::string EditorFrame::LineAsShown(std::string_view line) const
{
    if (notes_.empty())
        return std::string(line);
    const std::string key = orvik::RecordKeyOf(line);
    RecordKey k;
    if (key.size() < 6 || std::from_chars(key.data(), key.data() + 4, k.Code).ec != std::errc()
        || std::from_chars(key.data() + 5, key.data() + key.size(), k.RecNo).ec != std::errc())
        return std::string(line);
    const auto noted = notes_.find(k);
    if (noted == notes_.end())
        return std::string(line);
    if (noted->second.whole)
        return noted->second.line;
    // The fields over the job's line, as the save lays them over it.
    const auto laid = laid_.find(k);
    return orvik::ComposeFields(laid == laid_.end() ? line : std::string_view(laid->second), noted->second.fields, line);
}

std::string EditorFrame::DataAsShown(int code, int recNo, std::string_view data) const
{
    if (notes_.empty() || !notes_.count({code, recNo}))
        return std::string(data);
    const std::string head = padCode(code) + ":" + std::to_string(recNo) + "/";
    const std::string line = LineAsShown(head + std::string(data));
    const size_t slash = line.find('/');
    return slash == std::string::npos ? std::string() : line.substr(slash + 1);
}

// ---- writing -----------------------------------------------------------------

void EditorFrame::WriteRecords(std::vector<ModRecord>& out)
{
    for (int row = 1; row <= DataRowCount(); ++row)
        out.push_back({RowRecordNo(row), RowData(row)});
}

std::string EditorFrame::lineOf(const ModRecord& r) const
{
    return padCode(r.Code ? r.Code : settings_.RecordCode) + ":" + std::to_string(r.RecNo) + "/" + r.Data;
}

void EditorFrame::keepLaidRecords()
{
    laid_.clear();
    if (!FrameWritesRecords())
        return;
    std::vector<ModRecord> now;
    WriteRecords(now);
    for (const ModRecord& r : now)
        laid_[{r.Code ? r.Code : settings_.RecordCode, r.RecNo}] = lineOf(r);
}

void EditorFrame::noteEveryRecord(bool whole)
{
    if (!FrameWritesRecords())
        return;
    std::vector<ModRecord> now;
    WriteRecords(now);
    for (const ModRecord& r : now) {
        const RecordKey key{r.Code ? r.Code : settings_.RecordCode, r.RecNo};
        std::string line = lineOf(r);
        const auto laid = laid_.find(key);
        if (!whole && laid != laid_.end() && laid->second == line)
            continue;
        Noted& noted = notes_[key];
        std::optional<std::vector<orvik::FieldEdit>> changed;
        if (!whole && !noted.whole && laid != laid_.end())
            changed = orvik::FieldsChanged(laid->second, line);
        if (!changed) {
            noted.whole = true;
            noted.fields.clear();
            noted.line = line;
        } else {
            orvik::AddFieldEdits(noted.fields, std::move(*changed));
        }
        laid_[key] = std::move(line);
    }
}

void EditorFrame::MarkModified()
{
    modified_ = true;
    if (reading_)
        return;   // the window reading the job: no edit of its user
    // The edit as it is made: the fields it changed of each record, against the
    // record as the window laid it just before (both made through the same maps).
    noteEveryRecord(false);
    // And again once the handler that told of it has ended: a window may tell
    // of an edit before it has made all of it.
    if (!noteQueued_) {
        noteQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            if (noteQueued_ && !reading_)
                noteEveryRecord(false);
            noteQueued_ = false;
        });
    }
}

void EditorFrame::ClearModified()
{
    modified_ = false;
    notes_.clear();
    keepLaidRecords();
}

std::vector<RecordKey> EditorFrame::NotedRecords() const
{
    std::vector<RecordKey> out;
    for (const auto& [key, noted] : notes_)
        out.push_back(key);
    return out;
}

std::vector<std::string> EditorFrame::currentLines() const
{
    std::vector<RecordKey> keys = BoxedRecords();
    if (grid_ && curRow_ >= 1 && curRow_ <= DataRowCount())
        for (const RecordKey& k : RecordsOfRow(curRow_))
            keys.push_back(k);
    std::vector<std::string> out;
    for (const RecordKey& k : keys) {
        const auto laid = laid_.find(k);
        out.push_back(laid == laid_.end() ? std::string() : laid->second);
    }
    return out;
}

void EditorFrame::showCurrentAnew(const std::vector<std::string>& before)
{
    QWidget* focus = QApplication::focusWidget();
    const bool inPane = focus && editPane_->isAncestorOf(focus);
    if (inPane && FrameWritesRecords() && currentLines() == before) {
        // The record the pane shows is as it was: the box the user is in keeps
        // its text, caret and any composition.
        if (grid_ && tilNoLb_)
            tilNoLb_->setText(grid_->Cells(0, curRow_));
        return;
    }
    auto* edit = inPane ? qobject_cast<QLineEdit*>(focus) : nullptr;
    const QString text = edit ? edit->text() : QString();
    const int caret = edit ? edit->cursorPosition() : 0;
    SetDataEdt(curRow_);
    if (edit && edit->text() == text)
        edit->setCursorPosition(caret);
}

void EditorFrame::WriteModData()
{
    if (!modified_)
        return;
    // An edit a window finished after telling of it (a dialog's choice, a row
    // it completed) is noted as its user left it.
    noteEveryRecord(false);
    noteQueued_ = false;
    const std::vector<std::string> shownBefore = currentLines();
    const SortedView view = sortedView();
    const bool numbered = grid_ && settings_.SortOnWrite && grid_->RowCount() > 2;
    if (numbered) {
        // The records are written in record-number order, whatever heading
        // the user sorted by. The record the pane shows stays the current one
        // (the next edit goes to it).
        const controls::TSortOptions saved = grid_->SortOptions();
        grid_->SortOptions().SortStyle = controls::ssNumeric;
        {
            const MovingRows moving(movingRows_);
            curRow_ = grid_->SortByColumnFollowing(0, true, curRow_);
        }
        grid_->SortOptions() = saved;
    }
    std::vector<ModRecord> records;
    WriteRecords(records);
    if (numbered) {
        // The rows back in the order the heading's mark names, the current
        // record where it stood in the view.
        if (view.sorted) {
            curRow_ = sortAsViewed(view, curRow_);
        } else {
            grid_->ClearSortMark();
            keepInView(view, curRow_);
        }
    }
    // The fields the user changed, laid over each record as the job holds it
    // now; a record the job lacks (one the window made, a cut file, a table
    // shorter than the window's) as the window shows it.
    std::vector<std::string> lines(records.size());
    std::vector<std::string_view> views(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        lines[i] = lineOf(records[i]);
        views[i] = lines[i];
    }
    const std::vector<std::optional<std::string>> held =
        orvik::JobLinesNow(bytesPath(EdfFile()), bytesPath(modFile_), views);
    common::LineWriter writer;
    bool any = false;
    for (size_t i = 0; i < records.size(); ++i) {
        const ModRecord& r = records[i];
        const auto noted = notes_.find({r.Code ? r.Code : settings_.RecordCode, r.RecNo});
        if (noted == notes_.end() && held[i])
            continue;
        std::string line = !held[i] || noted->second.whole
                               ? lines[i]
                               : orvik::ComposeFields(lines[i], noted->second.fields, std::string_view(*held[i]));
        if (held[i] && line == *held[i])
            continue;
        writer.writeLine(line);
        any = true;
    }
    if (any) {
        QString error;
        if (!common::AppendFileBytes(modFile_, writer.data(), common::kModeShared, &error))
            throw std::runtime_error(error.toLocal8Bit().toStdString());
    }
    notes_.clear();
    laid_.clear();
    for (const ModRecord& r : records)
        laid_[{r.Code ? r.Code : settings_.RecordCode, r.RecNo}] = lineOf(r);
    modified_ = false;
    if (orvik::NamedList* list = NameList(); list && !records.empty()) {
        list->items.clear();
        list->items.emplace_back(kListHeader);
        for (const ModRecord& r : records)
            list->items.push_back(NameListEntry(r));
        list->made = true;
    }
    if (grid_)
        showCurrentAnew(shownBefore);
}

void EditorFrame::ShowJobAsItStands()
{
    if (closed_ || closing_ || paraIndex_ < 0)
        return;
    if (!RereadsJob()) {
        // What the window shows stays; its next edit is told from it as it is
        // now made (a map changed since shows no name as changed).
        keepLaidRecords();
        return;
    }
    // A window without a grid reads its boxes as it reads the job: the box
    // its user is in keeps its caret where its text stays.
    QLineEdit* typing = nullptr;
    bool spin = false;
    if (QWidget* focus = QApplication::focusWidget(); !grid_ && focus && editPane_->isAncestorOf(focus)) {
        typing = qobject_cast<QLineEdit*>(focus);
        if (auto* box = qobject_cast<QAbstractSpinBox*>(focus)) {
            typing = box->findChild<QLineEdit*>();
            spin = true;
        }
    }
    const QString typed = typing ? typing->text() : QString();
    const int caret = typing ? typing->cursorPosition() : 0;
    const bool modified = modified_;
    // The view: the current record through the window's map, the column, the scroll and the sort.
    const std::vector<RecordKey> current =
        grid_ && curRow_ >= 1 && curRow_ <= DataRowCount() ? RecordsOfRow(curRow_) : std::vector<RecordKey>();
    const std::vector<std::string> shownBefore = currentLines();
    const int col = grid_ ? grid_->Col() : 0;
    const int hscroll = grid_ ? grid_->horizontalScrollBar()->value() : 0;
    const SortedView view = sortedView();
    {
        UpdatingScope scope(*this);
        const MovingRows moving(movingRows_);
        if (grid_)
            grid_->setRowCount(1);
        ReadingAnew();
        // The job as it stands, the user's unsaved fields laid over its lines as they are read.
        struct Reading {
            bool& on;
            ~Reading() { on = false; }
        } reading{reading_ = true};
        readJob(false);
        DataRead();
        keepLaidRecords();
        if (grid_) {
            // The view takes the rows read anew, its columns as the user left them.
            QHeaderView* head = grid_->horizontalHeader();
            std::vector<std::pair<int, bool>> columns;
            for (int c = 0; c < head->count(); ++c)
                columns.emplace_back(head->sectionSize(c), head->isSectionHidden(c));
            grid_->Model()->Reset();
            for (int c = 0; c < head->count() && c < int(columns.size()); ++c) {
                head->setSectionHidden(c, columns[size_t(c)].second);
                if (!columns[size_t(c)].second)
                    head->resizeSection(c, columns[size_t(c)].first);
            }
            if (view.sorted)
                sortAsViewed(view, 1);
        }
    }
    if (!grid_) {
        // The reading set the boxes (a window may count a box's change as an
        // edit whatever sets it: the reading is none).
        modified_ = modified;
        SetDataEdt(curRow_);
        if (typing && !spin && typing->text() != typed) {
            // The box the user is in keeps its text where that makes the same
            // records (the value as typed, the job's the same in its own form).
            auto quietly = [&](const QString& text) {
                UpdatingScope scope(*this);
                reading_ = true;
                typing->setText(text);
                reading_ = false;
                modified_ = modified;
            };
            const QString read = typing->text();
            std::vector<ModRecord> shown, kept;
            WriteRecords(shown);
            quietly(typed);
            WriteRecords(kept);
            auto same = [this](const std::vector<ModRecord>& a, const std::vector<ModRecord>& b) {
                return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                                  [this](const ModRecord& x, const ModRecord& y) { return lineOf(x) == lineOf(y); });
            };
            if (!same(shown, kept))
                quietly(read);
        }
        if (typing && typing->text() == typed)
            typing->setCursorPosition(caret);
        return;
    }
    curRow_ = 1;
    for (const RecordKey& key : current)
        if (const int row = RowOfRecord(key); row > 0) {
            curRow_ = row;
            break;
        }
    if (DataRowCount() >= 1) {
        grid_->FocusCell(std::max(col, grid_->FixedCols()), curRow_);
        keepInView(view, curRow_);
        grid_->horizontalScrollBar()->setValue(hscroll);
    }
    showCurrentAnew(shownBefore);
}

EditorFrame::SortedView EditorFrame::sortedView() const
{
    SortedView v;
    if (!grid_)
        return v;
    v.sorted = grid_->SortedHeadingShown() && grid_->SortedHeadingCol() >= 0;
    v.col = grid_->SortedHeadingCol();
    v.ascending = grid_->GlyphAscending();
    v.row = curRow_;
    v.fromTop = curRow_ - grid_->TopRow();
    v.scroll = grid_->verticalScrollBar()->value();
    return v;
}

int EditorFrame::sortAsViewed(const SortedView& view, int follow)
{
    const controls::TSortOptions saved = grid_->SortOptions();
    const MovingRows moving(movingRows_);
    const int row = grid_->SortByColumnFollowing(view.col, view.ascending, follow);
    grid_->SortOptions() = saved;
    keepInView(view, row);
    return row;
}

void EditorFrame::keepInView(const SortedView& view, int row)
{
    // The rows the user saw stay in view while the current record keeps its
    // row; a record that moved keeps its place from the top of the view.
    if (row == view.row || view.fromTop < 0)
        grid_->verticalScrollBar()->setValue(view.scroll);
    else
        grid_->setTopRow(std::max(grid_->FixedRows(), row - view.fromTop));
}

}  // namespace editors

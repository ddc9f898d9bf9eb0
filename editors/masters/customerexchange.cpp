// The customer file editor's exchange with workbooks and CSV files: the grid
// out to an .xlsx workbook, and the customers rebuilt from a sheet whose
// columns the user pairs with the editor's fields.
#include "editors/masters/customerform.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/presetline.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/frame/sheetexchange.h"

#include <QApplication>

#include <algorithm>
#include <cctype>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace editors {

namespace {

constexpr const char* kFolderKey = "Edit_Custom_Excel";

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// A value the import brings equals the one the grid holds when they differ
// only in the blanks that fill a name or address to its field.
bool sameValue(std::string_view held, std::string_view imported)
{
    auto trimmed = [](std::string_view t) {
        const std::size_t end = t.find_last_not_of(' ');
        return end == std::string_view::npos ? std::string_view() : t.substr(0, end + 1);
    };
    return trimmed(held) == trimmed(imported);
}

// A group cell holds at most width digits, a flag cell one or two hexadecimal
// digits (blanks around them aside); an empty cell is taken as the field's
// rule makes it.
bool fitsCode(std::string_view text, char letter, int width)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return true;
    const std::string_view t = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (letter == 'G')
        return int(t.size()) <= width && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    return t.size() <= 2 && std::all_of(t.begin(), t.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

char TEditCustomerFileForm::letterOfColumn(int col) const
{
    if (col < 1 || col >= plan_.ColumnCount)
        return ' ';
    return plan_.Items[std::size_t(plan_.ItemOfColumn[std::size_t(col)])].Letter;
}

int TEditCustomerFileForm::widthOfColumn(int col) const
{
    const char letter = letterOfColumn(col);
    // The first item of the letter gives the width, as for every A item.
    const int item = plan_.FirstItem(letter);
    return item < 0 ? 0 : plan_.Items[std::size_t(item)].Width;
}

std::vector<int> TEditCustomerFileForm::ImportTargets() const
{
    std::vector<int> out;
    for (int c = 1; c < plan_.ColumnCount; ++c)
        if (c != plan_.StatusCol)
            out.push_back(c);
    return out;
}

// ---- export ------------------------------------------------------------------------------

sheet::SheetStatus TEditCustomerFileForm::ExportTo(const QString& path, const sheet::SheetWriter::Progress& progress) const
{
    sheet::SheetWriter writer;
    const int rows = Empty() ? 1 : DataRowCount() + 1;
    if (sheet::SheetStatus s = writer.open(path, std::size_t(rows), progress); !s.ok())
        return s;
    const controls::GridStore& store = Grid()->Store();
    std::vector<std::string> cells(std::size_t(std::max(plan_.ColumnCount - 1, 0)));
    for (int r = 0; r < rows; ++r) {
        for (int c = 1; c < plan_.ColumnCount; ++c)
            cells[std::size_t(c - 1)] = c == plan_.StatusCol ? std::string() : std::string(store.Cell(c, r));
        if (r == 0)  // the headings without the blanks that set them off in the grid (" Customer Name")
            for (std::string& h : cells) {
                const std::size_t first = h.find_first_not_of(' ');
                h = first == std::string::npos ? std::string() : h.substr(first, h.find_last_not_of(' ') - first + 1);
            }
        writer.addRow(cells);
    }
    return writer.close();
}

void TEditCustomerFileForm::ExportBtnClick()
{
    const QString path = ChooseExportFile(this, kFolderKey);
    if (path.isEmpty())
        return;
    sheet::SheetStatus status;
    {
        WaitCursor wait;
        BarProgress progress;
        status = ExportTo(path, std::ref(progress));
    }
    if (!status.ok()) {
        ShowSheetError(this, status);
        return;
    }
    OpenExportedFile(path);
}

// ---- import ------------------------------------------------------------------------------

void TEditCustomerFileForm::ImportBtnClick()
{
    const ImportMatcher& matcher = ColumnMatcher();
    if (!matcher)
        return;
    const QString path = ChooseImportFile(this, kFolderKey);
    if (path.isEmpty())
        return;
    sheet::SheetTable first;
    sheet::ReadRequest headingsOnly;
    headingsOnly.maxRows = 1;
    if (const sheet::SheetStatus s = sheet::ReadSheet(path, headingsOnly, first); !s.ok()) {
        ShowSheetError(this, s);
        return;
    }
    const std::vector<SheetHeading> headings = SheetHeadings(first);
    if (headings.empty())
        return;
    std::vector<std::string> sources, targets;
    for (const SheetHeading& h : headings)
        sources.push_back(h.Text);
    const std::vector<int> targetCols = ImportTargets();
    for (int c : targetCols)
        targets.push_back(Grid()->CellBytes(c, 0));
    const auto pairs = matcher(this, sources, targets, 4,
                               Text({10, 202, 3, "Excel Import - Customer File Column Matching"}));
    if (!pairs) {
        if (!Empty()) {
            Grid()->SortByColumn(1, true);
            SetDataEdt(1);
        }
        return;
    }
    // Only the number column and the paired ones are read.
    sheet::ReadRequest request;
    request.columns.push_back(0);
    // The sheet column and heading of each column read, for the closing reports.
    std::vector<std::pair<int, std::string>> sourceHeadings{
        {0, headings.front().Column == 0 ? headings.front().Text : std::string()}};
    std::vector<std::pair<int, int>> cols;
    for (const ColumnPair& p : *pairs) {
        if (p.Target < 0 || p.Target >= int(targetCols.size()) || p.Source < 0 || p.Source >= int(headings.size()))
            continue;
        cols.emplace_back(targetCols[std::size_t(p.Target)], int(request.columns.size()));
        request.columns.push_back(headings[std::size_t(p.Source)].Column);
        sourceHeadings.emplace_back(headings[std::size_t(p.Source)].Column, headings[std::size_t(p.Source)].Text);
    }
    sheet::SheetTable rows;
    {
        WaitCursor wait;
        BarProgress progress;
        request.progress = std::ref(progress);
        if (const sheet::SheetStatus s = sheet::ReadSheet(path, request, rows); !s.ok()) {
            ShowSheetError(this, s);
            return;
        }
    }
    ImportRows(rows, 0, cols, sourceHeadings);
}

void TEditCustomerFileForm::ImportRows(const sheet::SheetTable& rows, int numberSource,
                                       const std::vector<std::pair<int, int>>& pairs,
                                       const std::vector<std::pair<int, std::string>>& sources)
{
    const int numberCol = plan_.Column('R');
    if (numberCol < 0)
        return;
    // A column paired with the number gives the customers' numbers: each
    // customer comes in under the number it ends with, known as the send
    // takes it.
    for (const auto& [col, source] : pairs)
        if (col == numberCol)
            numberSource = source;
    bool anyNumber = false;
    for (int r = 1; r < rows.rowCount() && !anyNumber; ++r)
        anyNumber = !rows.cell(r, numberSource).empty() || rows.withoutStoredResult(r, numberSource) ||
                    rows.mergedAway(r, numberSource);
    if (!anyNumber) {
        common::ui::DialogService::information(
            this, windowTitle(),
            Text({10, 240, 23, "No customer row was found: no row below the headings of the first sheet holds a "
                               "customer number. Nothing was imported."}));
        return;
    }

    WaitCursor wait;
    orvik::jobState().Progress.position(0);
    // The customers the grid holds, by number: one the file brings back takes
    // its row again (values, fields kept as read, change mark), so that only
    // the values the file really changes mark it for the save.
    std::vector<std::vector<std::string>> heldRows;
    std::unordered_map<std::string, std::size_t> held;  // number: its first row
    {
        const controls::GridStore& store = Grid()->Store();
        for (int r = 1; r <= DataRowCount(); ++r) {
            std::vector<std::string> row;
            row.reserve(std::size_t(store.ColCount()));
            for (int c = 0; c < store.ColCount(); ++c)
                row.emplace_back(store.Cell(c, r));
            held.emplace(customer::NumberValue(store.Cell(numberCol, r)), heldRows.size());
            heldRows.push_back(std::move(row));
        }
    }

    // Cells named in the closing reports: 1-based sheet row, column of rows.
    struct Cell {
        int row, source;
    };
    std::vector<Cell> lost, refused, formulas, dates, merged;
    // Each cell with characters left out is named once.
    std::unordered_set<long long> lostCells;
    // What left them out, for the notice: the program's code page, the register's characters.
    int lostToCodePage = 0, lostToCharSet = 0;
    auto noteLost = [&](const Cell& cell) {
        if (lostCells.insert((static_cast<long long>(cell.row) << 32) | static_cast<unsigned>(cell.source)).second)
            lost.push_back(cell);
    };
    LeftOut full{0, Text({10, 240, 8, "Customer file memory is full"}), {}};
    LeftOut duplicate{0, Text({10, 240, 9, "Duplicate customer number"}), {}};
    LeftOut notNumber{0, Text({10, 240, 32, "Customer number that is not digits"}), {}};
    LeftOut numberTooLong{0, Text({10, 240, 33, "Customer number longer than the number field"}), {}};
    const int numberWidth = widthOfColumn(numberCol);
    // A cell whose value the file does not hold (a formula saved without its
    // result, a date where a number or code belongs) leaves its row out whole.
    auto unread = [&](int r, int source, char letter) {
        if (rows.withoutStoredResult(r, source)) {
            formulas.push_back({r + 1, source});
            return true;
        }
        if (rows.isDate(r, source) && letter != 'N' && letter != 'A') {
            dates.push_back({r + 1, source});
            return true;
        }
        if (rows.mergedAway(r, source)) {
            merged.push_back({r + 1, source});
            return true;
        }
        return false;
    };
    // The customers the file names: each file row with a number it reads.
    std::vector<std::pair<int, std::string>> fileCustomers;  // sheet row, number
    std::unordered_set<std::string> fileNumbers;
    for (int r = 1; r < rows.rowCount(); ++r) {
        const std::string_view raw = rows.cell(r, numberSource);
        bool left = unread(r, numberSource, 'R');
        if (raw.empty() && !left)
            continue;
        for (const auto& [col, source] : pairs)
            if (col >= 1 && col < plan_.ColumnCount && col != plan_.StatusCol && source != numberSource &&
                unread(r, source, letterOfColumn(col)))
                left = true;
        if (left || raw.find_first_not_of(' ') == std::string_view::npos)
            continue;
        // The number in the form the send takes ("12-34" is 1234); a cell the
        // code page could not read whole may have lost a digit.
        customer::NumberFault fault = customer::NumberFault::None;
        const std::string number = customer::TakeNumber(raw, numberWidth, fault);
        if (fault == customer::NumberFault::None && rows.lostCharacters(r, numberSource))
            fault = customer::NumberFault::NotDigits;
        if (fault != customer::NumberFault::None) {
            LeftOut& out = fault == customer::NumberFault::TooLong ? numberTooLong : notNumber;
            ++out.Count;
            out.Rows.push_back(r + 1);
            continue;
        }
        fileCustomers.emplace_back(r, number);
        fileNumbers.insert(customer::NumberValue(number));
    }

    // The grid loses the customers the file does not name. Those the job
    // holds as they are stay in the job, and count against the capacity
    // until a file brings them back; one added or changed since the last
    // save keeps its row, so that its edits reach the job.
    // (One the file names counts as outside until the file brings it back.)
    std::vector<const std::vector<std::string>*> kept;
    for (const std::vector<std::string>& row : heldRows) {
        const std::string& number = row[std::size_t(numberCol)];
        const std::string key = customer::NumberKey(number);
        if (!fileNumbers.count(customer::NumberValue(number)) && (row[0] == "1" || !jobNumbers_.Contains(key)))
            kept.push_back(&row);
        else if (jobNumbers_.Contains(key))
            outside_.insert(key);
    }
    controls::GridStore& store = Grid()->Store();
    store.SetRowCount(1);
    std::vector<std::string> keptNumbers;
    keptNumbers.reserve(kept.size());
    for (const std::vector<std::string>* row : kept) {
        const int at = store.RowCount();
        store.SetRowCount(at + 1);
        for (int c = 0; c < int(row->size()) && c < store.ColCount(); ++c)
            store.SetCell(c, at, (*row)[std::size_t(c)]);
        keptNumbers.push_back(customer::NumberKey((*row)[std::size_t(numberCol)]));
    }
    numbers_.Assign(std::move(keptNumbers));
    Grid()->Changed();
    // A named customer the job holds outside the grid comes back with its
    // line as the job has it (its status byte, which no file carries, too).
    std::unordered_map<std::string, std::vector<std::string>> jobRows;
    if (std::any_of(fileCustomers.begin(), fileCustomers.end(), [&](const auto& n) {
            return !held.count(customer::NumberValue(n.second)) && outside_.count(customer::NumberKey(n.second));
        })) {
        const orvik::EdfLines lines(orvik::corefiles::bytesPath(EdfFile()));
        orvik::TPresetDat data;
        for (std::string_view line : lines) {
            if (orvik::LineCode(line) != customer::kRecordCode)
                continue;
            orvik::ParsePresetLine(line, data);
            std::vector<std::string> cells, raw;
            std::vector<bool> present;
            customer::ReadLine(plan_, data.Data, cells, raw, present);
            cells.resize(std::size_t(std::max(store.ColCount(), plan_.ColumnCount)));
            cells[0] = "0";
            if (lineCol_ >= 0 && lineCol_ < int(cells.size()))
                cells[std::size_t(lineCol_)] = data.Data;
            if (numberCol < int(cells.size()))
                jobRows.emplace(customer::NumberValue(cells[std::size_t(numberCol)]), std::move(cells));
        }
    }

    // The row list: one grid row per file row with a number (-1: refused).
    std::vector<int> sheetRows, gridRows;
    std::unordered_map<std::string, int> added;
    std::unordered_set<int> restored;  // grid rows of customers the grid or the job held
    for (const auto& [r, number] : fileCustomers) {
        int row = -1;
        const std::string key = customer::NumberValue(number);
        if (const auto it = added.find(key); it != added.end()) {
            row = it->second;
        } else {
            CustomerEntry entry;
            entry.Number = number;
            // A customer the job holds comes back into the grid: no new one.
            outside_.erase(customer::NumberKey(number));
            switch (addCustomer(entry)) {
            case AddResult::Added: {
                row = DataRowCount();
                added.emplace(key, row);
                const auto was = held.find(key);
                const auto inJob = jobRows.find(key);
                const std::vector<std::string>* cells = was != held.end()   ? &heldRows[was->second]
                                                        : inJob != jobRows.end() ? &inJob->second
                                                                                 : nullptr;
                if (cells) {
                    for (int c = 0; c < int(cells->size()) && c < store.ColCount(); ++c)
                        store.SetCell(c, row, (*cells)[std::size_t(c)]);
                    restored.insert(row);
                }
                break;
            }
            case AddResult::Full:
                ++full.Count;
                full.Rows.push_back(r + 1);
                break;
            case AddResult::Duplicate:
                ++duplicate.Count;
                duplicate.Rows.push_back(r + 1);
                break;
            case AddResult::NotNumber:  // taken above
            case AddResult::TooLong:
                ++notNumber.Count;
                notNumber.Rows.push_back(r + 1);
                break;
            }
        }
        sheetRows.push_back(r);
        gridRows.push_back(row);
    }

    edits_.reserve(edits_.size() + gridRows.size());
    // The items the file changes on each customer the grid or the job held,
    // noted once per customer when every value is in.
    std::unordered_map<int, std::vector<int>> changedItems;
    auto changed = [&](int row, int col) {
        std::vector<int>& items = changedItems[row];
        const int item = plan_.ItemOfColumn[std::size_t(col)];
        if (std::find(items.begin(), items.end(), item) == items.end())
            items.push_back(item);
    };
    // The paired values, each on its own file row's customer.
    std::vector<bool> filled(std::size_t(plan_.ColumnCount), false);
    filled[std::size_t(numberCol)] = true;  // the numbers of the row list stay
    const std::size_t total = std::max<std::size_t>(1, pairs.size() * gridRows.size());
    std::size_t done = 0, next = 0;
    orvik::jobState().Progress.range(0, int(std::min<std::size_t>(total, 1u << 30)));
    for (const auto& [col, source] : pairs) {
        // The numbers made the row list.
        if (col < 1 || col >= plan_.ColumnCount || col == plan_.StatusCol || col == numberCol)
            continue;
        const char letter = letterOfColumn(col);
        const int width = widthOfColumn(col);
        for (std::size_t k = 0; k < gridRows.size(); ++k, ++done) {
            if (done >= next) {
                orvik::jobState().Progress.position(int(done));
                next = done + std::max<std::size_t>(1, total / 100);
            }
            const int row = gridRows[k];
            if (row < 1)
                continue;
            std::string value(rows.cell(sheetRows[k], source));
            if (letter == 'N' || letter == 'A') {
                // What the register cannot show is dropped first, as typing drops it.
                value = customer::CheckCustomerFileData(value, ' ', 0);
                const std::string read = value;
                int caret = 0;
                orvik::FilterEcrText(value, caret);
                const Cell cell{sheetRows[k] + 1, source};
                const bool toCharSet = value != read, toCodePage = rows.lostCharacters(sheetRows[k], source);
                lostToCharSet += toCharSet ? 1 : 0;
                lostToCodePage += toCodePage ? 1 : 0;
                if (toCharSet || toCodePage)
                    noteLost(cell);
            } else if ((letter == 'G' || letter == 'F') && !fitsCode(value, letter, width)) {
                // A group or flag the register cannot read keeps the customer's value.
                refused.push_back({sheetRows[k] + 1, source});
                continue;
            }
            value = customer::CheckCustomerFileData(value, letter, width);
            if (letter == 'F')  // hexadecimal digits as the records hold them
                std::transform(value.begin(), value.end(), value.begin(),
                               [](char c) { return char(std::toupper(static_cast<unsigned char>(c))); });
            if (restored.count(row) && sameValue(store.Cell(col, row), value))
                continue;
            store.SetCell(col, row, value);
            // A customer new to the grid is noted whole below.
            if (restored.count(row))
                changed(row, col);
        }
        filled[std::size_t(col)] = true;
    }
    // Unpaired columns (not the status) of the customers the file names take
    // their initial values; the customers it does not name keep theirs.
    for (int c = 1; c < plan_.ColumnCount; ++c) {
        if (filled[std::size_t(c)] || c == plan_.StatusCol)
            continue;
        const std::string init = customer::SetInitData(letterOfColumn(c));
        for (const auto& [number, r] : added)
            if (!restored.count(r) || !sameValue(store.Cell(c, r), init)) {
                store.SetCell(c, r, init);
                if (restored.count(r))
                    changed(r, c);
            }
    }
    for (const auto& [r, items] : changedItems)
        noteItems(r, items);
    // A customer new to the grid and the job: every field is the file's.
    for (const auto& [number, r] : added)
        if (!restored.count(r))
            noteAllItems(r);
    rebuildNumberIndex();
    orvik::jobState().Progress.position(0);

    // The end state.
    Grid()->Changed();
    if (!Empty()) {
        leaveEmptyState();
        Grid()->SortByColumn(1, true);
        Grid()->FocusCell(1, 1);
        SetDataEdt(1);
        Grid()->AutoSizeColumns();
        Grid()->setColWidths(0, -1);
        Grid()->setColWidths(lineCol_, -1);
    } else {
        showEmptyState(true);
    }
    SetDelBtnCondition();

    // The cells of a kind by sheet row, then sheet column, each with its heading.
    auto named = [&sources](const std::vector<Cell>& cells, const QString& reason) {
        std::vector<std::tuple<int, int, std::string>> sorted;
        for (const Cell& c : cells) {
            const bool known = c.source >= 0 && c.source < int(sources.size());
            sorted.emplace_back(c.row, known ? sources[std::size_t(c.source)].first : c.source,
                                known ? sources[std::size_t(c.source)].second : std::string());
        }
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : std::get<1>(a) < std::get<1>(b);
        });
        // A number cell read for the row list and again as a paired column is one cell.
        sorted.erase(std::unique(sorted.begin(), sorted.end(),
                                 [](const auto& a, const auto& b) {
                                     return std::get<0>(a) == std::get<0>(b) && std::get<1>(a) == std::get<1>(b);
                                 }),
                     sorted.end());
        LeftOut out{int(sorted.size()), reason, {}, {}};
        for (const auto& [row, column, heading] : sorted) {
            out.Rows.push_back(row);
            if (!sources.empty()) {
                // The grid's headings start with a blank (" Customer Name"); the report names them without.
                const std::size_t first = heading.find_first_not_of(' ');
                out.Columns.push_back(first == std::string::npos ? std::string() : heading.substr(first));
            }
        }
        return out;
    };
    // A refused group or flag keeps the customer's value; the rest of the row came in.
    auto cellsRefused = [](LeftOut out) {
        out.CellsOnly = true;
        return out;
    };
    ReportLeftOut(this, windowTitle(),
                  {full, duplicate, notNumber, numberTooLong, cellsRefused(named(refused, Text({10, 240, 7, "Value refused"}))),
                   named(formulas, Text({10, 240, 18, "Formula saved without its result"})),
                   named(dates, Text({10, 240, 19, "Date in a column of numbers or codes"})),
                   named(merged, Text({10, 240, 20, "Cell merged with a neighbour"}))});
    ReportTaken(this, windowTitle(),
                LostCharactersNotice(lostToCodePage, lostToCharSet),
                named(lost, Text({10, 240, 14, "Cells with characters left out"})));
}

}  // namespace editors

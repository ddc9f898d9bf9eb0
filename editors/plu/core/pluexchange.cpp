#include "editors/plu/core/pluexchange.h"

#include "editors/plu/core/pluvalues.h"
#include "common/codepage.h"
#include "common/keycode.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace plu {

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

// ---- export ----------------------------------------------------------------------------

sheet::SheetStatus ExportPlus(const PluTable& table, const QString& path, const ExchangeProgress& progress)
{
    const controls::GridStore& store = table.Store();
    const PluContext& ctx = table.Context();
    const int stockCol = ctx.Large() ? ctx.ColumnOf('S') : -1;
    sheet::SheetWriter writer;
    const int rows = store.RowCount();
    if (sheet::SheetStatus s = writer.open(path, std::size_t(rows), progress); !s.ok())
        return s;
    std::vector<std::string> cells(std::size_t(std::max(ctx.ColumnCount - 1, 0)));
    for (int r = 0; r < rows; ++r) {
        for (int c = 1; c < ctx.ColumnCount; ++c) {
            std::string& cell = cells[std::size_t(c - 1)];
            if (r > 0 && c == stockCol)
                cell.clear();
            else
                cell.assign(store.Cell(c, r));
        }
        writer.addRow(cells);
    }
    return writer.close();
}

// ---- import ----------------------------------------------------------------------------

std::string FieldCodeOfColumn(const PluContext& ctx, int col)
{
    const orvik::PluParaEntry* e = ctx.EntryAtColumn(col);
    if (!e)
        return {};
    const char L = e->Letter;
    const bool numbered = std::string_view("PFJCD").find(L) != std::string_view::npos || (L == 'L' && !ctx.Large());
    std::string code(1, L);
    if (numbered)
        code += std::to_string(col - e->Column + 1);
    return code;
}

std::string ImportCode(std::string_view text, int width, CodeFault& fault)
{
    fault = CodeFault::None;
    // A code the send takes: hex digits of either case (full-width ones read as ASCII).
    const std::optional<std::string> taken =
        common::KeyCodeTaken(common::KeyKind::Plu, common::DecodeText(trimmed(text)));
    if (!taken) {
        fault = CodeFault::Refused;
        return {};
    }
    std::string_view code = *taken;
    if (int(code.size()) > width)
        while (code.size() > 1 && code.front() == '0')
            code.remove_prefix(1);
    if (int(code.size()) > width) {
        fault = CodeFault::TooLong;
        return {};
    }
    std::string out(std::size_t(width) - code.size(), '0');
    out += code;
    if (std::all_of(out.begin(), out.end(), [](char c) { return c == '0'; })) {
        fault = CodeFault::Refused;
        return {};
    }
    return out;
}

// Two cell values alike but for the blanks that pad them on the right (a
// name read back from a sheet comes unpadded or padded to the field).
static bool SameValue(std::string_view a, std::string_view b)
{
    while (!a.empty() && a.back() == ' ')
        a.remove_suffix(1);
    while (!b.empty() && b.back() == ' ')
        b.remove_suffix(1);
    return a == b;
}

// Whether a name the job holds is the sheet's name but for characters the
// program's code page could not read from the sheet: the imported text is the
// name as held with some of its characters the code page cannot show left
// out (bytes beyond ASCII, or the "?" a character of the register's map the
// code page lacks shows as), and nothing else (padding aside). Such a name is
// kept: a job written under another code page (a European job's Ö opened
// under 932) keeps the letters the sheet holds too.
static bool SameNameButForLostCharacters(std::string_view held, std::string_view imported)
{
    while (!held.empty() && held.back() == ' ')
        held.remove_suffix(1);
    while (!imported.empty() && imported.back() == ' ')
        imported.remove_suffix(1);
    if (held.size() <= imported.size())
        return false;
    std::size_t i = 0;
    for (const char c : held) {
        if (i < imported.size() && imported[i] == c)
            ++i;
        else if (static_cast<unsigned char>(c) < 0x80 && c != '?')
            return false;
    }
    return i == imported.size();
}

ImportReport ImportPlus(PluTable& table, const sheet::SheetTable& sheet, int codeSource,
                        const std::vector<ImportPair>& pairs, const ExchangeProgress& progress)
{
    ImportReport report;
    table.ClearFilter();
    const PluContext& ctx = table.Context();
    const int width = ctx.WidthOf('R') > 0 ? ctx.WidthOf('R') : 18;
    const int rows = sheet.rowCount();
    const std::size_t steps = std::size_t(std::max(rows - 1, 0)) * (pairs.size() + 1);
    std::size_t done = 0;

    // The codes, in sheet order; new ones collected and added in one pass.
    struct Taken {
        int sheetRow;
        std::string code;
    };
    std::vector<Taken> taken;
    std::vector<std::string> fresh;
    std::unordered_map<std::string, bool> freshSeen;
    bool full = false;
    // A cell whose value the file does not hold leaves its row out whole.
    auto unread = [&](int r, int source, bool textColumn) {
        if (sheet.withoutStoredResult(r, source)) {
            ++report.FormulasUnread;
            report.FormulaRows.push_back(r + 1);
            report.FormulaColumns.push_back(source);
            return true;
        }
        if (sheet.isDate(r, source) && !textColumn) {
            ++report.DatesRefused;
            report.DateRows.push_back(r + 1);
            report.DateColumns.push_back(source);
            return true;
        }
        if (sheet.mergedAway(r, source)) {
            ++report.CellsMerged;
            report.MergedRows.push_back(r + 1);
            report.MergedColumns.push_back(source);
            return true;
        }
        return false;
    };
    for (int r = 1; r < rows; ++r) {
        if (progress)
            progress(++done, steps);
        const std::string_view text = trimmed(sheet.cell(r, codeSource));
        bool left = unread(r, codeSource, false);
        if (text.empty() && !left)
            continue;
        for (const ImportPair& pair : pairs) {
            const orvik::PluParaEntry* e = pair.Column > 1 ? ctx.EntryAtColumn(pair.Column) : nullptr;
            if (pair.Column > 1 && pair.Column < ctx.ColumnCount &&
                unread(r, pair.Source, e && (e->Letter == 'N' || e->Letter == 'n')))
                left = true;
        }
        if (left)
            continue;
        if (full) {
            ++report.LeftOutFull;
            report.FullRows.push_back(r + 1);
            continue;
        }
        CodeFault fault = CodeFault::None;
        std::string code = ImportCode(text, width, fault);
        if (fault == CodeFault::TooLong) {
            ++report.CodeTooLong;
            report.TooLongRows.push_back(r + 1);
            continue;
        }
        if (fault == CodeFault::Refused) {
            ++report.CodeRefused;
            report.RefusedRows.push_back(r + 1);
            continue;
        }
        if (table.RowOfCode(code) < 0 && !freshSeen.count(code)) {
            const long long held = (long long)table.PluCount() + (long long)fresh.size();
            if (ctx.Capacity < 0 || held >= ctx.Capacity) {
                full = true;
                ++report.LeftOutFull;
                report.FullRows.push_back(r + 1);
                continue;
            }
            freshSeen.emplace(code, true);
            fresh.push_back(code);
        }
        taken.push_back({r, std::move(code)});
    }
    if (!fresh.empty()) {
        table.AddCodes(fresh);
        report.Added = int(fresh.size());
    }
    report.Rows.reserve(taken.size());
    for (const Taken& t : taken)
        report.Rows.push_back(table.RowOfCode(t.code));

    // The paired values.
    auto mark = [&](int row, int col, const CheckResult& check) {
        const orvik::PluParaEntry* e = ctx.EntryAtColumn(col);
        if (check.StockSet)
            table.SetEditStatusStock(row);
        // The key captions show the PLU name: the kitchen printer's name leaves them as they are.
        if (e && e->Letter == 'N' && ctx.NameMarks)
            table.SetEditStatusName(row);
        else
            table.SetEditStatus(row);
    };
    for (const ImportPair& pair : pairs) {
        if (pair.Column < 1 || pair.Column >= ctx.ColumnCount)
            continue;
        const orvik::PluParaEntry* entry = ctx.EntryAtColumn(pair.Column);
        const bool amount = entry && (entry->Letter == 'E' || entry->Letter == 'P');
        for (std::size_t i = 0; i < taken.size(); ++i) {
            if (progress)
                progress(++done, steps);
            const int row = report.Rows[i];
            if (row < 1 || pair.Column == 1)
                continue;
            std::string_view text = sheet.cell(taken[i].sheetRow, pair.Source);
            std::string whole;
            bool smallestUnit = false;
            if (amount) {
                if (sheet.isNumber(taken[i].sheetRow, pair.Source)) {
                    // A number cell holds the value in whole units (150 is 150.00).
                    whole = std::string(trimmed(text));
                    if (whole.find_first_of(".eE") == std::string::npos)
                        whole += '.';
                    text = whole;
                } else {
                    const std::string_view t = trimmed(text);
                    smallestUnit = !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                                   t.find_first_not_of('0') != std::string_view::npos;
                }
            }
            CheckResult check = CheckPluData(ctx, text, pair.Column);
            if (check.Refused) {
                ++report.ValuesRefused;
                report.ValueRows.push_back(taken[i].sheetRow + 1);
                report.ValueColumns.push_back(pair.Source);
                continue;
            }
            const bool codePageLost = sheet.lostCharacters(taken[i].sheetRow, pair.Source);
            if (codePageLost && !check.Lost && entry && (entry->Letter == 'N' || entry->Letter == 'n' || entry->Letter == 'U') &&
                SameNameButForLostCharacters(table.Store().Cell(pair.Column, row), check.Value)) {
                ++report.NamesKept;
                report.KeptRows.push_back(taken[i].sheetRow + 1);
                report.KeptColumns.push_back(pair.Source);
                continue;
            }
            report.LostToCodePage += codePageLost ? 1 : 0;
            report.LostToCharSet += check.Lost ? 1 : 0;
            if (check.Lost || codePageLost) {
                ++report.LostCharacters;
                report.LostRows.push_back(taken[i].sheetRow + 1);
                report.LostColumns.push_back(pair.Source);
            }
            if (smallestUnit) {
                ++report.SmallestUnit;
                report.SmallestUnitRows.push_back(taken[i].sheetRow + 1);
                report.SmallestUnitColumns.push_back(pair.Source);
            }
            if (!SameValue(table.Store().Cell(pair.Column, row), check.Value) || check.StockSet) {
                table.SetCell(pair.Column, row, check.Value);
                mark(row, pair.Column, check);
            }
        }
    }

    // The unpaired columns of the imported rows back to their initial values.
    if (!pairs.empty()) {
        std::vector<bool> paired(std::size_t(ctx.ColumnCount), false);
        for (const ImportPair& pair : pairs)
            if (pair.Column >= 0 && pair.Column < ctx.ColumnCount)
                paired[std::size_t(pair.Column)] = true;
        // A column's initial value is the same on every row but for the
        // names, which start as the code.
        std::vector<std::string> initial(std::size_t(ctx.ColumnCount));
        std::vector<char> isCode(std::size_t(ctx.ColumnCount), 0);
        const int nameCol = ctx.ColumnOf('N');
        for (int c = 2; c < ctx.ColumnCount; ++c) {
            if (paired[std::size_t(c)])
                continue;
            const std::string probe = SetInitData(ctx, c, "\x01");
            isCode[std::size_t(c)] = probe == "\x01";
            if (!isCode[std::size_t(c)])
                initial[std::size_t(c)] = probe;
        }
        for (int row : report.Rows) {
            if (row < 1)
                continue;
            const std::string code(table.Code(row));
            bool reset = false, renamed = false;
            for (int c = 2; c < ctx.ColumnCount; ++c)
                if (!paired[std::size_t(c)]) {
                    const std::string& value = isCode[std::size_t(c)] ? code : initial[std::size_t(c)];
                    if (!SameValue(table.Store().Cell(c, row), value)) {
                        table.SetCell(c, row, value);
                        reset = true;
                        renamed = renamed || c == nameCol;
                    }
                }
            // The key captions follow a PLU name set back to the code, as a typed one.
            if (renamed && ctx.NameMarks)
                table.SetEditStatusName(row);
            // A row whose every value stayed keeps its status and its record bytes.
            if (reset)
                table.SetEditStatus(row);
        }
    }
    return report;
}

// ---- PluTable ------------------------------------------------------------------------------

int PluTable::AddCodes(const std::vector<std::string>& codes)
{
    store_->AwaitRows();
    ClearFilter();
    int row = appendRows(int(codes.size()));
    const int first = row;
    const std::string_view mark = ctx_.NameMarks ? status::Name : status::Changed;
    if (!deleted_.empty()) {
        const std::unordered_set<std::string_view> added(codes.begin(), codes.end());
        std::erase_if(deleted_, [&](const std::string& code) { return added.count(code) > 0; });
    }
    for (const std::string& code : codes) {
        fillDefaults(row, code);
        store_->SetCell(0, row, mark);
        index_.emplace(code, row);
        ++row;
    }
    takeFullCopy();
    return first;
}

}  // namespace plu

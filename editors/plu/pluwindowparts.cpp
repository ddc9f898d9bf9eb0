/*
 * Turns PLU cell bytes into what the pane shows and typed prices back into cell amounts, and runs
 * the table's add, delete and copy jobs with the wait cursor up. Cell text goes through NumberOf
 * or CellAmount, while typed text goes through TypedAmount, which ReadsAsAmount hooks into a
 * numeric edit. The functions keep no state of their own: they work on the table, grid and widgets
 * passed in, and on the job's shared copy pattern and character maps. Grid row 0 holds the
 * headings, so PLU rows count from 1 to PluCount(), while combo box items count from 0.
 */
#include "editors/plu/pluwindowparts.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/presetline.h"
#include "common/codepage.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/frame/editorframe.h"
#include "editors/plu/pludialogs.h"

#include "app/dialogs/pickupform.h"
#include "controls/commatext.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStringListModel>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace editors::pluparts {

int NumberOf(std::string_view text, bool* valid)
{
    std::string t(text);
    t.erase(0, t.find_first_not_of(' '));
    // A blank cell is already empty here; find_last_not_of then gives npos, npos + 1 wraps to 0,
    // and erase(0) on an empty string is valid.
    t.erase(t.find_last_not_of(' ') + 1);
    const auto v = common::DecimalValue(t, false);
    // 0 is both a real value and the answer for no number, so a caller that must tell them apart
    // passes valid.
    if (valid)
        *valid = v.has_value();
    return v ? *v : 0;
}

std::string ZeroPadded(std::string s, int width)
{
    // Text at or over the width comes back uncut: "7" at width 3 becomes "007", "1234" stays
    // "1234". The cast to int keeps a negative width from turning into a huge unsigned one.
    if (int(s.size()) < width)
        s.insert(0, std::size_t(width) - s.size(), '0');
    return s;
}

QString FromBytes(std::string_view bytes) { return common::DecodeText(std::string(bytes)); }

using common::ui::DialogService;

namespace {

// Qt stacks override cursors, so each set needs exactly one restore. The destructor gives it on
// every way out of the scope, and a copy would restore twice, hence no copying.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

void FillCombo(QComboBox* box, const std::vector<std::string>& items)
{
    // Read before clear(), which resets the index to -1.
    const int keep = box->currentIndex();
    box->clear();
    for (const std::string& s : items)
        box->addItem(common::DecodeText(s));
    // The position is kept, not the text: index 5 with three items left becomes 2. A box with no
    // item chosen goes back to -1, although adding the first item may have selected it.
    box->setCurrentIndex(std::min(keep, box->count() - 1));
}

void FillCombo(QComboBox* box, const orvik::NamedList& list)
{
    if (list.made)
        FillCombo(box, list.items);
}

void FillFlagTabs(QTabBar* tabs, bool partsChosen, const std::string& parts, int count)
{
    while (tabs->count() > 0)
        tabs->removeTab(0);
    if (partsChosen) {
        // Each character of parts is one tab, so "135" gives PF-1, PF-3 and PF-5. A tab's index is
        // therefore a position in parts, not the number in its caption.
        for (char c : parts)
            tabs->addTab(QStringLiteral("PF-") + QLatin1Char(c));
    } else {
        for (int k = 1; k <= std::min(count, 9); ++k)
            tabs->addTab(QStringLiteral("PF-%1").arg(k));
    }
}

void SelectNumbered(QComboBox* box, std::string_view cell)
{
    bool valid = false;
    const int n = NumberOf(cell, &valid);
    // Cleared on every call, or the number shown for an earlier row would come up again whenever
    // the box has no current item.
    box->setPlaceholderText(QString());
    if (valid && n > 0 && n >= box->count()) {
        // A number the list holds no item for (a group whose name the job does
        // not hold): the box shows the number, not item 0 ("no group").
        box->setCurrentIndex(-1);
        // The view need not end in a zero byte, so its length is passed along with its data.
        box->setPlaceholderText(QString::fromLatin1(QByteArray(cell.data(), qsizetype(cell.size())).trimmed()));
        return;
    }
    // With four items, "2" picks item 2, "7" has already returned above, and a negative number
    // falls back to item 0. On an empty box index 0 does not exist and Qt leaves it at -1.
    box->setCurrentIndex(n >= 0 && n < box->count() ? n : 0);
}

double CellAmount(std::string_view cell, char separator)
{
    QString t = common::DecodeText(std::string(cell)).trimmed();
    t.replace(QLatin1Char(separator), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

std::optional<plu::Amount> TypedAmount(const QString& typed, QChar editPoint, const AmountField& field)
{
    std::string text = common::EncodeText(typed);
    bool point = false;
    for (char& c : text) {
        if (c == '.' || c == editPoint.toLatin1() || c == field.separator) {
            // All accepted points become the job's separator, the only one handed to ReadAmount:
            // "12.5" with ',' goes on as "12,5".
            c = field.separator;
            point = true;
        }
    }
    // The point itself is refused, digits after it or not, so "12." fails too where there are no
    // decimals.
    if (point && field.decimals == 0)
        return std::nullopt;
    // Digits alone are whole units, as the amount edits of every other window read them.
    if (!point && field.decimals > 0)
        text.push_back(field.separator);
    // With two decimals and '.', "12" arrives here as "12." and an empty edit as "." alone;
    // whether that is an amount is ReadAmount's decision.
    return plu::ReadAmount(text, field.width, field.decimals, field.separator);
}

void ReadsAsAmount(controls::TVornNumericEdit* edit, std::function<AmountField()> field)
{
    // The reader is stored in the edit it points to, so the raw pointer does not outlive its
    // target.
    edit->AmountReader = [edit, field = std::move(field)](const QString& typed)
        -> std::optional<controls::TVornNumericEdit::TypedAmount> {
        // Asked at each reading, not once at hook-up, so a change of width, decimals or separator
        // counts from the next entry on.
        const AmountField f = field();
        const std::optional<plu::Amount> a = TypedAmount(typed, edit->Separator(), f);
        if (!a)
            return std::nullopt;
        QString shown = common::DecodeText(a->Cell).trimmed();
        shown.replace(QLatin1Char(f.separator), edit->Separator());
        // Digits counts in the smallest unit: "1250" with two decimals is 1250 / 100 = 12.5. The
        // shown text has the edit's own point again, undoing the swap made by TypedAmount.
        return controls::TVornNumericEdit::TypedAmount{shown, std::stod(a->Digits) / std::pow(10.0, f.decimals)};
    };
}

QStringListModel* PluEntries(const plu::PluTable& table, const controls::TStringGridEx& grid, QObject* parent)
{
    const controls::GridStore& store = grid.Store();
    const plu::PluContext& ctx = table.Context();
    const int r = ctx.ColumnOf('R'), n = ctx.ColumnOf('N');
    std::vector<std::string> codes, names;
    codes.reserve(std::size_t(table.PluCount()));
    names.reserve(std::size_t(table.PluCount()));
    // Entry i stands for grid row i + 1; the dialogs' callers rely on this when they pass CurRow()
    // - 1 as the chosen entry.
    for (int row = 1; row <= table.PluCount(); ++row) {
        codes.emplace_back(store.Cell(r, row));
        // Without a name column an empty name is added, which keeps names as long as codes.
        names.emplace_back(n > 0 ? std::string(store.Cell(n, row)) : std::string());
    }
    return PluEntryModel(parent, codes, names);
}

// currentRow is the row the data comes from. AddPluJob passes 0, with withData off, when no PLU is
// chosen.
plu::PluTable::AddResult AddRange(plu::PluTable& table, const std::string& start, const std::string& end,
                                  bool withData, int currentRow)
{
    WaitCursor wait;
    return table.Add(start, end, withData, currentRow);
}

void DeleteRange(plu::PluTable& table, const std::string& start, const std::string& end)
{
    WaitCursor wait;
    table.Delete(start, end);
}

void ShowComboPickUp(QWidget* owner, const QString& edfName, const QString& className, int kind, QComboBox& box,
                     const QString& noTitle, const QString& nameTitle)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    std::unique_ptr<orvik::TPickupForm> form(orvik::TPickupForm::CreatePickup(owner, edfName, className, kind));
    form->SetColumnItems(2, items, controls::taLeftJustify);
    form->SetColumnNumbers(1, controls::taCenter);
    form->SetColumnTitle(1, noTitle);
    form->SetColumnTitle(2, nameTitle);
    // SelectNumbered can leave the box without a current item; the list then opens on its first
    // row instead of row -1.
    form->SetCurrentCell(std::max(box.currentIndex(), 0), 2);
    form->FitLastColumn();
    form->exec();
}

void SelectPickedItem(QComboBox& box, const QString& row)
{
    const QStringList cells = controls::SplitCommaText(row);
    bool ok = false;
    int number = cells.isEmpty() ? 1 : cells.front().trimmed().toInt(&ok);
    if (!ok || number < 1)
        number = 1;
    // Row numbers start at 1 and items at 0, so a first cell of "3" chooses item 2. A number past
    // the end takes the last item, and an empty box gets -1.
    box.setCurrentIndex(std::min(number - 1, box.count() - 1));
}

void CopyRange(QWidget* owner, plu::PluTable& table, const std::string& start, const std::string& end,
               const std::string& blockStart, int currentRow)
{
    // A working copy: the shared pattern is replaced only after a copy that fitted, so a refused
    // one leaves it as it was.
    std::string pattern = orvik::jobState().PluCopyPattern;
    int written = 0;
    {
        // The inner block ends the wait cursor before the error dialog can open.
        WaitCursor wait;
        written = table.Copy(start, end, blockStart, pattern, currentRow);
    }
    if (written == plu::PluTable::kCopyMemoryFull) {
        DialogService::error(owner, owner->windowTitle(), Text({10, 901, 105, "PLU memory is full."}));
        return;
    }
    orvik::jobState().PluCopyPattern = pattern;
}

void ShowFilterResult(const plu::PluTable& table, controls::TStringGridEx& grid, QWidget& pages,
                      const std::function<void()>& showFirst)
{
    // An earlier filter without matches may have left the grid disabled, so it is enabled before
    // showFirst runs.
    grid.setEnabled(true);
    if (table.PluCount() > 0) {
        grid.Changed();
        pages.setVisible(true);
        pages.setEnabled(true);
        showFirst();
        return;
    }
    controls::GridStore& store = grid.Store();
    // The heading row and one row for the blanks; column 0 is not written.
    store.SetRowCount(2);
    for (int c = 1; c < store.ColCount(); ++c)
        store.SetCell(c, 1, " ");
    grid.Changed();
    // The pane keeps its place and its tabs, disabled: the window's boxes
    // keep their sizes while no PLU is listed.
    pages.setVisible(true);
    pages.setEnabled(false);
    // The disabled grid is also the sign for "no PLU chosen": selectedCode and the delete and copy
    // buttons test it, since the blank row is no PLU.
    grid.setEnabled(false);
}

void SetPluColumnWidths(controls::TStringGridEx& grid, const plu::PluContext& ctx, const std::vector<int>& widths)
{
    // The insets the grid draws a heading and a cell text with, and its line.
    constexpr int headingInset = 2 * 3 + 1, cellInset = 2 * 2 + 1;
    // Starts at 1, so column 0 keeps its width, and stops at the shorter of the list and the grid.
    for (int col = 1; col < int(widths.size()) && col < grid.ColCount(); ++col) {
        int width = widths[std::size_t(col)];
        const controls::TGridColumn* column = grid.GridColumns().GetItem(col);
        // A negative width skips the widening, which would otherwise bring a hidden column back.
        if (width >= 0 && column) {
            const QFontMetrics heading(column->FixCellFont()), cells(column->Font());
            width = std::max(width, heading.horizontalAdvance(grid.Cells(col, 0)) + headingInset);
            if (const orvik::PluParaEntry* e = ctx.EntryAtColumn(col)) {
                const int length = plu::FullCellLength(ctx.series, *e, ctx.PriceDecimals);
                // The full field is measured as a run of zeros: a length of 6 needs the width of
                // "000000" plus 5 pixels. Names can hold wider characters than '0', so their real
                // cells are measured as well.
                width = std::max(width, cells.horizontalAdvance(QString(length, QLatin1Char('0'))) + cellInset);
                if (plu::NameField(ctx.series, e->Letter))
                    width = std::max(width, grid.WidestCellWidth(col) + cellInset);
            }
        }
        grid.setColWidths(col, width);
    }
}

QWidget* WithButton(QWidget* w, const char* name, const QString& text, const QString& hint, QObject* context,
                    std::function<void()> click)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // The layout takes w over into row, and the stretch gives w the spare width. The row itself
    // has no parent until the caller places it.
    h->addWidget(w, 1);
    auto* b = new QToolButton(row);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    // The connection ends when context is destroyed, so whatever click uses must live at least as
    // long as context.
    QObject::connect(b, &QToolButton::clicked, context, std::move(click));
    h->addWidget(b);
    return row;
}

controls::TEcrNameEdit* NameEdit(const char* name)
{
    const orvik::CharMaps& chars = orvik::jobTables().Chars;
    auto* e = new controls::TEcrNameEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->Filter = [](std::string& t, int& caret) { return orvik::FilterEcrText(t, caret); };
    e->KanjiMode = chars.KanjiMode;
    e->DoubleWidthChar = chars.DoubleWidthChar;
    e->EnterMovesFocus = true;
    return e;
}

void FindInMainWindow(QWidget* w)
{
    // The action is looked up by its object name; if the window has none of that name, nothing
    // happens.
    if (QWidget* top = w->window())
        if (auto* find = top->findChild<QAction*>(QStringLiteral("ASearch_FindNew")))
            find->trigger();
}

QWidget* StockEditPanel(controls::TVornNumericEdit* value, QWidget* valueRow, const std::function<void(char)>& button)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("StockEditPanel"));
    auto* pv = new QVBoxLayout(panel);
    pv->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QStringLiteral(" Stock Edit "));
    box->setObjectName(QStringLiteral("StockGBox"));
    pv->addWidget(box);
    auto* bv = new QVBoxLayout(box);
    value->setObjectName(QStringLiteral("StockEEdit"));
    value->setDecimals(3);
    value->setMaxValue(79999.999);
    // Only valueRow is placed here, so it has to contain value, as a row made by WithButton around
    // it does.
    bv->addWidget(valueRow);
    auto* buttons = new QHBoxLayout;
    struct Btn { const char* name; const char* text; char sign; };
    for (const Btn& btn : {Btn{"StockIncBtn", "Increase", '+'}, Btn{"StockDecBtn", "Reduce", '-'},
                           Btn{"StockOverBtn", "Override", '='}, Btn{"StockClrbtn", "Clear", 'c'}}) {
        auto* b = new QPushButton(QString::fromLatin1(btn.text));
        b->setObjectName(QString::fromLatin1(btn.name));
        buttons->addWidget(b);
        // button and the sign are captured by value: the reference and the loop's btn are gone by
        // the time a button is clicked.
        QObject::connect(b, &QPushButton::clicked, panel, [button, s = btn.sign] { button(s); });
    }
    bv->addLayout(buttons);
    panel->setVisible(false);
    return panel;
}

}  // namespace editors::pluparts

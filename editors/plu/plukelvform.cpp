/*
 * Runs the window in which PLU records are edited, as rows of a table and, for the current row, as
 * controls on a tabbed pane. A one-letter field code from the job's layout ties everything
 * together: it picks a field's headings, alignment, page and control. DispControl must run before
 * the columns are made and a row is shown, as it loads the column list that ColumnLook also reads.
 * ShowField then copies a row's cells into the controls, and the change handlers write the
 * controls back as zero-padded or hex text. An updating scope stops these two directions from
 * triggering each other. WriteModData appends the edits to the pending file and only then commits
 * the table.
 */
#include "editors/plu/plukelvform.h"
#include "editors/plu/pluwindowparts.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "app/core/presetline.h"
#include "app/core/savereads.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/services.h"
#include "controls/ecrnameedit.h"
#include "controls/labelbuddies.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/frame/filterchoices.h"
#include "editors/frame/sheetexchange.h"
#include "editors/plu/core/pluamount.h"
#include "editors/plu/core/plucaption.h"
#include "editors/plu/core/pluvalues.h"
#include "editors/touch/core/touchlayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace editors {

using pluparts::FromBytes;
using pluparts::NumberOf;
using pluparts::ZeroPadded;

namespace {

// Headings of a field's columns (section 10, form 149).
std::vector<TextRef> headingsOf(char letter)
{
    // The number of headings matters to ColumnLook: a list of several is indexed by the column's
    // part, so 'P' needs all nine in column order, while a single heading is shared by the parts
    // and gets a number. An empty list means the letter has no column here.
    switch (letter) {
    case 'R': return {{10, 149, 40, "PLU Code"}};
    case 'N': return {{10, 149, 41, "PLU Name"}};
    case 'n': return {{10, 149, 81, "PLU Name for KP"}};
    case 'L': return {{10, 149, 42, "Grp"}};
    case 'G': return {{10, 149, 55, "Cat"}};
    case 'P':
        return {{10, 149, 43, "Std Prices 1"}, {10, 149, 44, "Std Prices 2"}, {10, 149, 45, "Std Prices 3"},
                {10, 149, 46, "Happy Hour 1"}, {10, 149, 47, "Happy Hour 2"}, {10, 149, 48, "Happy Hour 3"},
                {10, 149, 49, "Evening 1"},    {10, 149, 50, "Evening 2"},    {10, 149, 51, "Evening 3"}};
    case 'E': return {{10, 149, 58, "Ext Price"}};
    case 'H': return {{10, 149, 52, "HL"}};
    case 'F': return {{10, 149, 53, "F"}};
    case 'K': return {{10, 149, 54, "KP"}};
    case 'J': return {{10, 149, 72, "ID"}};
    case 'A': return {{10, 149, 71, "KDS Category"}};
    case 'C': return {{10, 149, 57, "Cd"}};
    case 'D': return {{10, 149, 69, "Cdl"}};
    case 'I': return {{10, 149, 56, "Ck"}};
    case 'T': return {{10, 149, 66, "Mix & Match Table"}};
    case 'V': return {{10, 149, 78, "Stock Rate#"}};
    case 'S': return {{10, 149, 79, "Stock"}};
    case 'Z': return {{10, 149, 80, "Stock Alert"}};
    case 'Y': return {{10, 149, 68, "Piece Count"}};
    case 'Q': return {{10, 149, 64, "Multiple Pound Weight"}};
    case 'g': return {{10, 149, 83, "Image #"}};
    default: return {};
    }
}

controls::TAlignment alignmentOf(char letter)
{
    switch (letter) {
    case 'R': case 'N': case 'n': return controls::taLeftJustify;
    case 'P': case 'E': case 'S': case 'Z': return controls::taRightJustify;
    default: return controls::taCenter;
    }
}

bool integerColumn(char letter) { return std::string_view("LGPEHAITVZYQg").find(letter) != std::string_view::npos; }


// Pages: Setup, Price, Cooking, Flag, Others, Information, Kitchen Display, Stock, Graphic Button.
enum Page { Setup, Price, Cooking, Flag, Others, Information, Kds, Stock, GButton };

}  // namespace

// ---- rules without a window ---------------------------------------------------------

int PluKelvPageOf(char letter)
{
    // The result doubles as a tab index, so the Page values must stay in the order in which the
    // tabs stand. Letters without a page, such as 'R', give -1, and ShowFieldPage then leaves the
    // open page alone.
    switch (letter) {
    case 'A': case 'J': return Kds;
    case 'C': case 'D': case 'I': return Cooking;
    case 'E': case 'T': case 'Y': case 'K': return Others;
    case 'F': return Flag;
    case 'G': case 'H': case 'L': case 'N': case 'Q': case 'n': return Setup;
    case 'P': return Price;
    case 'S': case 'V': case 'Z': return Stock;
    case 'g': return GButton;
    default: return -1;
    }
}


bool ColumnChosen(const std::string& columnList, char letter)
{
    // An empty list means that nothing was picked out, so every field counts as chosen.
    return columnList.empty() || columnList.find(letter) != std::string::npos;
}

bool ColumnPartChosen(const std::string& columnList, char letter, int k)
{
    // A part is chosen by its digit directly behind the letter. With "NP1P3" parts 1 and 3 of 'P'
    // are chosen and part 2 is not; a letter with no digit behind it chooses no part. Only one
    // digit is compared, so k must stay between 0 and 9.
    if (columnList.empty())
        return true;
    for (std::size_t i = 0; i + 1 < columnList.size(); ++i)
        if (columnList[i] == letter && columnList[i + 1] == char('0' + k))
            return true;
    return false;
}

std::string PluFieldOrder(const std::string& option1100, const std::string& columnList)
{
    // Chosen letters move to the front in the list's order and the others keep their old order
    // behind them, so no field is lost. With option "RNLP" and list "P1P2N", 'P' is taken, '1',
    // the second 'P' and '2' find nothing in the rest, 'N' is taken, and the result is "PNRL".
    if (columnList.empty())
        return option1100;
    std::string rest = option1100, order;
    for (char c : columnList) {
        // Taking each letter out of the rest is what keeps a letter named twice in the list from
        // being placed twice.
        const auto at = rest.find(c);
        if (at == std::string::npos)
            continue;
        order += c;
        rest.erase(at, 1);
    }
    return order + rest;
}

// ---- the window ------------------------------------------------------------------------

TEditPluKelvForm::TEditPluKelvForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
    : PluWindowBase(host, cls, entry, {9010, 149, 'n', 110, 130, false, true, "CDFJ"})
{
    // The pane is built before the focus hook is connected, and the grid's events pass through
    // this window's filter.
    resize(759, 684);
    setMinimumSize(350, 377);
    buildPane();
    Grid()->installEventFilter(this);
    // The window's frame takes the focus of a click on a part of the window
    // that takes none (a page's tab, a label, the pane's blank part) and
    // gives it back to the control that had it: no control is entered.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A null widget, which Qt reports when the application loses the focus, and widgets
        // outside this window leave the remembered control unchanged, so it is still known when
        // the user comes back.
        if (now && now != this && isAncestorOf(now))
            focused_ = now;
    });
}

void TEditPluKelvForm::ShowFieldPage(int col)
{
    // Needs a table, as the column is looked up in its context. A column without a layout entry,
    // or with a letter that has no page, changes nothing.
    const orvik::PluParaEntry* e = table_->Context().EntryAtColumn(col);
    if (e && PluKelvPageOf(e->Letter) >= 0)
        pages_->setCurrentIndex(PluKelvPageOf(e->Letter));
}

TEditPluKelvForm::~TEditPluKelvForm() = default;

job::EditorBase* TEditPluKelvForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    return new TEditPluKelvForm(host, cls, entry);
}

// ---- set-up --------------------------------------------------------------------------------

namespace {
// Shows or hides the row of the edit pane's form that holds w (its label, and
// the buttons that share its row).
void setFormRowVisible(QWidget* w, bool on)
{
    // The control may sit inside a container that is the form's real field, so the search climbs
    // through the parents until one of them is held directly by a form layout. If none is found
    // nothing is hidden or shown.
    for (QWidget* row = w; row && row->parentWidget(); row = row->parentWidget())
        if (auto* form = qobject_cast<QFormLayout*>(row->parentWidget()->layout()); form && form->indexOf(row) >= 0) {
            form->setRowVisible(row, on);
            return;
        }
}
}  // namespace

void TEditPluKelvForm::DispControl()
{
    // Setting lengths and filling combos can fire the change handlers. They return while this
    // scope lives, so no cell of the current row is overwritten by a half-built pane.
    UpdatingScope scope(*this);
    columnList_ = orvik::jobState().PluColumnList;
    // Every tab is hidden first and show() only turns tabs on. A page therefore appears as soon as
    // one of its chosen fields asks for it, whatever the order of the layout.
    for (int i = 0; i < 9; ++i)
        pages_->setTabVisible(i, false);
    auto show = [&](int page) { pages_->setTabVisible(page, true); };
    const orvik::JobTables& tables = orvik::jobTables();
    const int decimals = tables.Decimals[0].Decimals;
    // A control shows only when its field is chosen; the fields the layout
    // does not hold are never chosen.
    std::string chosenLetters;
    for (const orvik::PluParaEntry& e : tables.PluParaList)
        if (ColumnChosen(columnList_, e.Letter))
            chosenLetters += e.Letter;
    auto has = [&](char letter) { return chosenLetters.find(letter) != std::string::npos; };
    for (auto [letter, control] : std::initializer_list<std::pair<char, QWidget*>>{
             {'N', nameEdt_}, {'n', nameEdt2_}, {'L', groupCb_}, {'G', catCb_}, {'H', haloEdt_}, {'Q', mpwEdt_},
             {'Y', pceCntEdt_}, {'I', cookCb_}, {'E', extPriceEdt_}, {'T', mdisCb_}, {'K', kpFlag_},
             {'A', kdsCatEdt_}, {'J', kdsTabs_}, {'J', kdsId_}, {'V', stockRCb_}, {'S', stockEdit_},
             {'Z', stockAEdt_}, {'F', flagTabs_}, {'F', pluFlag_}, {'C', condiHeadLb_}})
        setFormRowVisible(control, has(letter));
    // The condiment combos are separate rows below their heading, so each one has to follow 'C'
    // too.
    for (int k = 0; k < 5; ++k)
        setFormRowVisible(condiCb_[std::size_t(k)], has('C'));
    bool condimentShown = false;
    limitsShown_ = false;
    // The order of the layout's entries counts here: 'D' looks at condimentShown, which is set
    // only once a chosen 'C' has been passed.
    for (const orvik::PluParaEntry& e : tables.PluParaList) {
        const bool chosen = ColumnChosen(columnList_, e.Letter);
        switch (e.Letter) {
        case 'N':
            nameEdt_->setMaxLength(e.Width);
            if (chosen) show(Setup);
            break;
        case 'n':
            nameEdt2_->setMaxLength(e.Width);
            if (chosen) show(Setup);
            break;
        case 'P':
            for (int k = 0; k < 9; ++k) {
                priceEdt_[std::size_t(k)]->setDecimals(decimals);
                // The decimal point takes a place of its own: with a field width of 6 and two
                // decimals the control accepts 7 characters, without decimals just 6.
                priceEdt_[std::size_t(k)]->setMaxLength(decimals > 0 ? e.Width + 1 : e.Width);
                // The nine prices form three groups of three, and the column list chooses whole
                // groups: k 0 to 2 belong to part 1, 3 to 5 to part 2, and 6 to 8 to part 3.
                const bool level = chosen && ColumnPartChosen(columnList_, 'P', k / 3 + 1);
                priceEdt_[std::size_t(k)]->setVisible(level);
                priceLb_[std::size_t(k)]->setVisible(level);
                if (level) show(Price);
            }
            break;
        case 'E':
            extPriceEdt_->setDecimals(decimals);
            extPriceEdt_->setMaxLength(decimals > 0 ? e.Width + 1 : e.Width);
            if (chosen) show(Others);
            break;
        case 'F': {
            std::string parts;
            // Collects the digits that stand behind an 'F', so "F1F3N" gives "13". FillFlagTabs
            // gets them with the field's count to set up the tabs.
            for (std::size_t i = 0; i + 1 < columnList_.size(); ++i)
                if (columnList_[i] == 'F' && columnList_[i + 1] >= '1' && columnList_[i + 1] <= '9')
                    parts += columnList_[i + 1];
            pluparts::FillFlagTabs(flagTabs_, columnList_.find('F') != std::string::npos, parts, e.Count);
            if (chosen) show(Flag);
            break;
        }
        case 'C':
            if (chosen) {
                show(Cooking);
                condimentShown = true;
            }
            break;
        case 'D':
            // The limits stand beside the condiment combos: without them nothing shows.
            if (chosen && condimentShown)
                limitsShown_ = true;
            break;
        case 'G': case 'H': case 'L': case 'Q': case 'Y':
            if (chosen) show(Setup);
            break;
        case 'I':
            if (chosen) show(Cooking);
            break;
        case 'A': case 'J':
            if (chosen) show(Kds);
            break;
        case 'K': case 'T':
            if (chosen) show(Others);
            break;
        case 'S': case 'V': case 'Z':
            if (chosen) show(Stock);
            break;
        case 'g':
            if (chosen) show(GButton);
            // Loaded even if the column is not chosen, since ShowField compares a row's image
            // number with images_.count for each 'g' entry of the layout.
            images_ = touch::ImageSetForParams(orvik::GetParaText(1213), orvik::GetParaText(1214));
            imageAttrs_.ImageColors = orvik::jobTables().Lists.GButtonOList.items;
            imageAttrs_.ImageAligns = orvik::jobTables().Lists.GButtonFList.items;
            // Without parameter 5160 there are no attribute records; a negative count is raised to
            // zero as well.
            if (const orvik::TParaDat* attrs = orvik::FindParaDat(orvik::jobTables().Para, 5160))
                imageAttrs_.AttrRecords = std::max(0, int(attrs->RecCount));
            else
                imageAttrs_.AttrRecords = 0;

            break;
        default:
            break;
        }
    }
    // Done after the loop, because only then is it settled whether both 'C' and 'D' are chosen.
    for (QSpinBox* s : condiLim_)
        s->setVisible(limitsShown_);
    condimentsShown_ = condimentShown;
    // This page belongs to no field letter, so it is shown whatever the column list says.
    show(Information);
    // These options are kept from here on. Of the five only 1313 is read again in FormActivate; a
    // change to the others takes effect at the next DispControl.
    option1311_ = orvik::GetParaText(1311);
    option1312_ = orvik::GetParaText(1312);
    option1314_ = orvik::GetParaText(1314);
    option1315_ = orvik::GetParaText(1315);
    option1313_ = orvik::IsParaOptionSet(1313);
    fillCombos();
}

void TEditPluKelvForm::fillCombos()
{
    const orvik::JobTables& tables = orvik::jobTables();
    const orvik::DataLists& lists = tables.Lists;
    using pluparts::FillCombo;
    FillCombo(groupCb_, lists.GroupANameList);
    // The categories read as the PLU filters' lists read them.
    if (lists.CategoryNameList.made)
        FillCombo(catCb_, editors::FilterChoiceNames(lists.CategoryNameList.items));
    FillCombo(mdisCb_, lists.QtyDiscNameList);
    FillCombo(stockRCb_, lists.StockRateList);
    FillCombo(stockUnitCb_, lists.StockRateNameList);
    const orvik::TParaDat* cooking = orvik::FindParaDat(tables.Para, 8010);
    const int count = cooking ? cooking->RecCount : 0;
    // The position in a combo is the number stored in the cell, so this first entry must stay in
    // place to stand for 0. Cooking group 1 is then item 1, and so on.
    std::vector<std::string> items{"----------"};
    // Pads the numbers to the length of the largest: with 12 groups they run from "01" to "12".
    // Without parameter 8010 the count is 0 and only the dashes remain.
    const int digits = int(std::to_string(std::max(count, 1)).size());
    for (int n = 1; n <= count; ++n)
        items.push_back("Cooking Group - " + ZeroPadded(std::to_string(n), digits));
    FillCombo(cookCb_, items);
}

void TEditPluKelvForm::GridControl() { MakeTable(MakeColumns()); }

bool TEditPluKelvForm::ColumnLook(const orvik::PluParaEntry& e, int k, int n, PluColumn& out) const
{
    // Describes column part k, counted from 0, of a field with n parts. For a letter without
    // headings it returns false and leaves out untouched.
    const std::vector<TextRef> heads = headingsOf(e.Letter);
    if (heads.empty())
        return false;
    out.Heading = Text(heads.size() > 1 ? heads[std::size_t(k)] : heads[0]);
    // A shared heading is numbered from 1: five parts under "Cd" become "Cd1" to "Cd5".
    if (heads.size() == 1 && n > 1)
        out.Heading += QString::number(k + 1);
    // These four fields keep their number even with a single part, so one flag column reads "F1"
    // and not "F".
    if (heads.size() == 1 && (e.Letter == 'F' || e.Letter == 'J' || e.Letter == 'C' || e.Letter == 'D') && n == 1)
        out.Heading += QStringLiteral("1");
    out.Align = alignmentOf(e.Letter);
    out.Integer = integerColumn(e.Letter);
    out.Shown = ColumnChosen(columnList_, e.Letter);
    // Prices are chosen by groups of three columns, as in DispControl, but flags one column at a
    // time. An empty column list passes both tests.
    if (e.Letter == 'P')
        out.Shown = out.Shown && ColumnPartChosen(columnList_, 'P', k / 3 + 1);
    if (e.Letter == 'F')
        out.Shown = out.Shown && ColumnPartChosen(columnList_, 'F', k + 1);
    return true;
}

// The width per character falls as headings grow, in steps: 2 characters give 20, 3 give 24, 10
// give 80, and 11 give 66, which is less than for 10.
int TEditPluKelvForm::HeadingWidth(int len) const { return len <= 2 ? 10 * len : len <= 10 ? 8 * len : 6 * len; }

void TEditPluKelvForm::SetCaption()
{
    struct Item { QWidget* w; TextRef text; };
    // The order must match the Page values, as the loop below uses the index as the tab number.
    static const TextRef pageTexts[9] = {{10, 149, 3, "Setup"},  {10, 149, 4, "Price"},
                                         {10, 149, 5, "Cooking"}, {10, 149, 6, "Flag"},
                                         {10, 149, 7, "Others"},  {10, 149, 8, "Information"},
                                         {10, 149, 76, "Kitchen Display"}, {10, 149, 77, "Stock"},
                                         {10, 149, 82, "Graphic Button Image"}};
    for (int i = 0; i < 9; ++i)
        pages_->setTabText(i, Text(pageTexts[i]));
    // Three standard, three happy hour and three evening prices, in the same order as the 'P'
    // columns; the grouping by k / 3 in DispControl and ColumnLook relies on it.
    static const TextRef priceTexts[9] = {
        {10, 149, 13, "Standard Price &1"}, {10, 149, 14, "Standard Price &2"}, {10, 149, 15, "Standard Price &3"},
        {10, 149, 16, "&Happy Hour Price 1"}, {10, 149, 17, "H&appy Hour Price 2"}, {10, 149, 18, "Ha&ppy Hour Price 3"},
        {10, 149, 19, "&Evening Price 1"}, {10, 149, 20, "E&vening Price 2"}, {10, 149, 21, "Eve&ning Price 3"}};
    for (int i = 0; i < 9; ++i)
        priceLb_[std::size_t(i)]->setText(Text(priceTexts[i]));
    // Labels are found by their object name, and a name that finds none is skipped. Renaming a
    // label in the pane therefore leaves its text untranslated without any error.
    auto label = [&](const char* name, const TextRef& ref) {
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name)))
            l->setText(Text(ref));
    };
    label("PluNameLb", {10, 149, 9, "PLU &Name"});
    label("PluNameLb2", {10, 149, 81, "PLU Name for KP"});
    label("GroupLb", {10, 149, 10, "&Group"});
    label("CatLb", {10, 149, 11, "&Category"});
    label("HALOLb", {10, 149, 12, "&HALO"});
    label("CookInstGrpLb", {10, 149, 22, "Cooking &Instruction Group"});
    label("ExtPriceLb", {10, 149, 30, "&Extra Price"});
    label("KpLb", {10, 149, 31, "&Kitchen Printers"});
    label("GaugeLb", {10, 149, 39, "Percentage of used PLU memory"});
    label("MpwLb", {10, 149, 63, "&Multiple Pound Weight"});
    label("MDisLb", {10, 149, 65, "Mi&x && Match Table"});
    label("PceCntLb", {10, 149, 67, "&Piece Count"});
    label("StockRLb", {10, 149, 78, "Stock Rate#"});
    label("StockLb", {10, 149, 79, "Stock"});
    label("StockALb", {10, 149, 80, "Stock Alert"});
    label("GBtnLb", {10, 149, 84, "Image Number"});
    label("KDSCategoryLb", {10, 149, 71, "KDS Category"});
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("GroupBox1")))
        box->setTitle(Text({10, 149, 32, "PLU Memory"}));
    SetToolCaptions();
}

// ---- reading -------------------------------------------------------------------------------

void TEditPluKelvForm::RowsRead() { SetLookUpPlu1List(); }

void TEditPluKelvForm::SetInformation()
{
    int err = 0;
    ShowPluMemory(orvik::GetRamOptionPluCount(err), 33);
}

// ---- the pane --------------------------------------------------------------------------------

void TEditPluKelvForm::setCell(char letter, int k, const std::string& bytes)
{
    // Without a table, or when the lookup gives no column above 0, nothing is written. The parts
    // of a field lie side by side, so part k is k columns to the right of the first.
    const int col = table_ ? table_->Context().ColumnOf(letter) : -1;
    if (col > 0)
        setTableCell(col + k, CurRow(), bytes);
}

void TEditPluKelvForm::ShowField(const orvik::PluParaEntry& e, int row)
{
    auto at = [&](char letter, int k = 0) { return RowCell(row, letter, k); };
    auto amount = [&](char letter) { return RowAmount(row, letter); };
    using pluparts::SelectNumbered;
    switch (e.Letter) {
    case 'A': kdsCatEdt_->setValue(NumberOf(at('A'))); break;
    case 'C': DispCondiment(row); break;
    case 'D': DispCondimentLimit(row); break;
    case 'E': extPriceEdt_->setValue(amount('E')); break;
    // The part number is read from the last character of the tab's caption, not from its index, as
    // the tabs may cover only chosen parts: with tabs for 1 and 3, index 1 means part 3. With no
    // current tab, part 1 is shown.
    case 'F': dispFlagData(flagTabs_->currentIndex() >= 0 ? flagTabs_->tabText(flagTabs_->currentIndex()).right(1).toInt() : 1); break;
    case 'G': SelectNumbered(catCb_, at('G')); break;
    // Values above 98 are shown as 98; the cell itself is not changed here.
    case 'H': haloEdt_->setValue(std::min(NumberOf(at('H')), 98)); break;
    case 'I': SelectNumbered(cookCb_, at('I')); break;
    case 'J': dispKdsIdData(kdsTabs_->currentIndex() + 1); break;
    case 'K': dispKpFlagData(); break;
    case 'L': SelectNumbered(groupCb_, at('L')); break;
    case 'P':
        for (int k = 0; k < 9; ++k)
            priceEdt_[std::size_t(k)]->setValue(RowAmount(row, 'P', k));
        break;
    case 'Q': mpwEdt_->setValue(amount('Q')); break;
    case 'S': stockEdit_->setText(FromBytes(at('S'))); break;
    case 'T': SelectNumbered(mdisCb_, at('T')); break;
    case 'V': {
        SelectNumbered(stockRCb_, at('V'));
        // The unit list runs parallel to the rate list, so the same index is selected, held to the
        // last unit if that list is shorter. The first rate, or none at all, shows no unit text.
        stockUnitCb_->setCurrentIndex(std::min(stockRCb_->currentIndex(), stockUnitCb_->count() - 1));
        const QString unit = stockRCb_->currentIndex() > 0 ? stockUnitCb_->currentText() : QString();
        for (QLabel* l : stockUnitLb_)
            l->setText(unit);
        break;
    }
    case 'Y': pceCntEdt_->setValue(NumberOf(at('Y'))); break;
    case 'Z': stockAEdt_->setValue(amount('Z')); break;
    case 'g': {
        // The padded number goes back into the grid so that the cell shows its full width. The row
        // is not marked as edited for this.
        const std::string g = ZeroPadded(at('g'), e.Width);
        Grid()->setCellBytes(e.Column, row, g);
        gBtnEdt_->setValue(std::min(NumberOf(g), gBtnEdt_->maximum()));
        // A number beyond the images at hand asks for image 0, while the number control still
        // shows the value, held to its own maximum.
        UploadBmp(NumberOf(g) <= images_.count ? NumberOf(g) : 0);
        break;
    }
    default: break;
    }
}

void TEditPluKelvForm::nameChanged(controls::TEcrNameEdit* edit, char letter)
{
    // Text set by the program, or typed while no PLU row is current, must not reach a cell.
    if (Updating() || CurRow() < 1)
        return;
    UpdatingScope scope(*this);
    setNameCell(letter, edit->Bytes());
    if (letter == 'N')
        TilNameLb()->setText(edit->text());
    // The key captions show the PLU name: the kitchen printer's name leaves them as they are.
    if (table_->Context().NameMarks && letter == 'N')
        table_->SetEditStatusName(CurRow());
    else
        markRow();
}

void TEditPluKelvForm::comboChanged(QComboBox* box, char letter)
{
    // Index -1 means that the combo has no selection, for example while it is being refilled, and
    // gives no number to store. Otherwise the index is the value: item 7 in a field of width 2 is
    // stored as "07".
    if (Updating() || CurRow() < 1 || box->currentIndex() < 0)
        return;
    UpdatingScope scope(*this);
    setCell(letter, 0, ZeroPadded(std::to_string(box->currentIndex()), table_->Context().WidthOf(letter)));
    markRow();
}

void TEditPluKelvForm::numberChanged(char letter, int value)
{
    if (Updating() || CurRow() < 1)
        return;
    // Kept until the row is marked, so that changes made by the program in between do not come
    // back here as new input.
    UpdatingScope scope(*this);
    setCell(letter, 0, ZeroPadded(std::to_string(value), table_->Context().WidthOf(letter)));
    markRow();
}

void TEditPluKelvForm::showCheckByte(QListWidget* list, const char* section, int group, int& loaded,
                                     const std::string& byte, bool flagRule)
{
    // The item texts change only with the group, so the file is read again only then. The caller
    // passes a separate loaded counter for each list. The check marks further down are set on
    // every call.
    if (loaded != group) {
        const std::vector<std::string> lines =
            orvik::ReadPadSection(orvik::PadPathOf(orvik::jobState().ParaPath), section);
        // Each group takes nine lines, a heading and eight item texts. Group 2 starts at index 9
        // and has its items at 10 to 17; all nine lines go into the tool tip.
        const std::size_t first = std::size_t(9 * (group - 1));
        if (lines.size() >= first + 1) {
            QString hint;
            for (std::size_t i = first; i < first + 9 && i < lines.size(); ++i)
                hint += FromBytes(lines[i]) + QStringLiteral("\r\n");
            list->setToolTip(hint);
            for (int i = 0; i < 8; ++i) {
                const std::size_t at = first + 1 + std::size_t(i);
                std::string text = at < lines.size() ? lines[at] : std::string();
                // A flag text has to begin with a letter from 'a' to 'h'. Otherwise it is cut to a
                // letter and a dot: an empty third line becomes "c.", one starting with 'X'
                // becomes "x.". Texts of two characters or fewer count as unused flags below.
                if (flagRule && (text.empty() || text[0] < 'a' || text[0] > 'h')) {
                    const char c = text.empty() ? char('a' + i) : char(std::tolower(static_cast<unsigned char>(text[0])));
                    text = std::string(1, c) + ".";
                }
                list->item(i)->setText(FromBytes(text));
            }
        }
        loaded = group;   // a missing file counts as loaded
    }
    // The cell holds one byte as two hex digits, the highest bit belonging to the first item. "A0"
    // is 0x80 plus 0x20 and checks items 0 and 2. A shorter cell, or a value not above zero,
    // checks nothing.
    const int value = byte.size() >= 2 ? common::HexPairValue(byte[0], byte[1]) : 0;
    for (int i = 0; i < 8; ++i) {
        const bool meaningful = !flagRule || list->item(i)->text().size() > 2;
        list->item(i)->setCheckState(meaningful && value > 0 && (value & (0x80 >> i)) ? Qt::Checked : Qt::Unchecked);
    }
}

void TEditPluKelvForm::dispFlagData(int n)
{
    // Tabs count from 1 and the parts of a cell from 0, hence n - 1 below. Raising n to 1 keeps
    // that index from going negative.
    if (n < 1)
        n = 1;
    showCheckByte(pluFlag_, "#210", n, flagTextGroup_, cell('F', n - 1), true);
}

void TEditPluKelvForm::dispKpFlagData() { showCheckByte(kpFlag_, "#211", 1, kpTextGroup_, cell('K'), false); }

void TEditPluKelvForm::dispKdsIdData(int n)
{
    // The caller passes the tab index plus one, which is 0 when no tab is current.
    if (n < 1)
        n = 1;
    showCheckByte(kdsId_, "#212", n, kdsTextGroup_, cell('J', n - 1), false);
}

void TEditPluKelvForm::checkListChanged(QListWidget* list, char letter)
{
    // showCheckByte changes the items itself; without this test its own marks would be taken for
    // input and stored.
    if (Updating() || CurRow() < 1)
        return;
    UpdatingScope scope(*this);
    int value = 0;
    // The reverse of showCheckByte: items 0 and 7 checked give 0x80 + 0x01, stored as "81". A flag
    // whose text is only a letter and a dot is unchecked again and adds no bit.
    for (int i = 0; i < 8; ++i) {
        QListWidgetItem* item = list->item(i);
        const bool meaningful = letter != 'F' || item->text().size() > 2;
        if (!meaningful)
            item->setCheckState(Qt::Unchecked);
        else if (item->checkState() == Qt::Checked)
            value |= 0x80 >> i;
    }
    int k = 0;
    // As in ShowField, the flag's part comes from the tab's caption, less one for the part index.
    // The 'J' tabs use their plain index.
    if (letter == 'F' && flagTabs_->currentIndex() >= 0)
        k = flagTabs_->tabText(flagTabs_->currentIndex()).right(1).toInt() - 1;
    if (letter == 'J')
        k = kdsTabs_->currentIndex();
    const std::string bytes = common::ByteToHexText(std::uint8_t(value));
    // An unchanged byte must not mark the row as edited, for instance after a click on an unused
    // flag that was just unchecked again.
    if (cell(letter, k) == bytes)
        return;
    setCell(letter, k, bytes);
    markRow();
}

void TEditPluKelvForm::FinishCell(int col, int row)
{
    // Only rows that hold a PLU are finished; the heading row and rows past the last PLU are left
    // alone.
    if (!table_ || row < 1 || row > table_->PluCount())
        return;
    // Keeps the text from before the edit, as the next line overwrites the member. It is needed
    // for FinishAmount and for the comparison at the end.
    const std::string entered = entered_;
    entered_ = Grid()->CellBytes(col, row);
    const plu::PluContext& ctx = table_->Context();
    const orvik::PluParaEntry* e = ctx.EntryAtColumn(col);
    if (!e)
        return;
    const std::string text = Grid()->CellBytes(col, row);
    std::string out = text;
    switch (e->Letter) {
    case 'S':
        // An empty stock cell stays empty, whereas an empty stock alert is checked as "0".
        if (!text.empty())
            out = plu::CheckStockText(text, e->Count, e->Width, ctx.Separator);
        break;
    case 'Z':
        out = plu::CheckStockAlertText(text.empty() ? "0" : text, e->Count, ctx.Separator);
        break;
    case 'E':
    case 'P':
        if (!FinishAmount(col, row, e->Width, entered, out)) {
            // The cell took its text back: so does the pane.
            if (row == CurRow())
                ShowField(*e, row);
            return;
        }
        break;
    case 'A': case 'C': case 'D': case 'H': case 'I': case 'L': case 'Q': case 'T': case 'V': case 'Y': case 'K':
        // 'K' is a flag byte written as two hex digits, so it is padded to 2 and not to the
        // layout's width. 'F' and 'J' below follow the same rule.
        out = ZeroPadded(text, e->Letter == 'K' ? 2 : e->Width);
        break;
    case 'F': case 'J':
        out = ZeroPadded(text, 2);
        break;
    default:
        return;
    }
    if (out != text)
        Grid()->setCellBytes(col, row, out);
    // Compares the finished text, not the typed one: "5" typed over "005" in a field of width 3
    // becomes "005" again and leaves the row unmarked.
    if (out == entered)
        return;
    // An entered stock value is marked separately, in addition to the general mark that the row
    // gets next.
    if (e->Letter == 'S' && !out.empty())
        table_->SetEditStatusStock(row);
    table_->SetEditStatus(row);
}

// ---- saving --------------------------------------------------------------------------------

bool TEditPluKelvForm::HasChanges() const { return table_ && (table_->HasChanges() || imageAttrs_.AttrDirty); }

void TEditPluKelvForm::WriteModData()
{
    if (!table_)
        return;
    // Has to come before the save is built, so that text still being typed in a cell is checked
    // and included.
    FinishEditedCell();
    // Holds until the method ends, so building the save, committing it and showing the row again
    // all happen without the row filter.
    const UnfilteredScope unfiltered(*this);
    plu::PluTable::SaveLines save = BuildComposedSave();
    // With renamed PLUs marked by name (option 1220 "3"), their key captions follow in the same write.
    common::LineBlock captions;
    if (table_->Context().NameMarks && !save.NameChanged.empty()) {
        // The job as the merge that follows reads it: read once for both.
        const std::shared_ptr<const orvik::JobFileText> job = orvik::ReadJobFile(orvik::corefiles::bytesPath(EdfFile()));
        const orvik::DataLists& lists = orvik::jobTables().Lists;
        // When the save reports codes or names as unchanged, the job's own lists are used in place
        // of the save's.
        const std::vector<plu::RenamedPlu> renamed =
            plu::RenamedPlus(save.CodesSame ? lists.PluCodeList.items : save.Codes,
                             save.NamesSame ? lists.PluNameList.items : save.Names, save.NameChanged);
        plu::CaptionOptions opt;
        opt.Width = plu::CaptionWidth(orvik::GetParaText(1207));
        opt.KanjiMode = orvik::jobTables().Chars.KanjiMode;
        opt.KeysPerScreen = plu::TouchKeysPerScreen(orvik::GetParaText(1204), orvik::GetParaText(1214));
        std::vector<orvik::ParaField> layout;
        int widthV = 0, widthW = 0;
        // If the layout of 9011 cannot be made, or lacks a 'V' or 'W' field, the width concerned
        // stays 0.
        if (orvik::MakeParaFieldList(orvik::jobTables().Para, 9011, layout) == 0)
            for (const orvik::ParaField& field : layout) {
                if (field.Letter == 'V')
                    widthV = field.Width;
                else if (field.Letter == 'W')
                    widthW = field.Width;
            }
        plu::NewCaptionColours(common::EcrColorDepthFromParam(orvik::GetParaText(1213)), widthV, widthW, opt);
        static const std::vector<std::string_view> noLines;
        for (const std::string& line : plu::CaptionLines(table_->Context(), renamed, job ? job->lines : noLines, opt))
            captions.push_back(line);
    }
    // The 5160 lines of the images whose colour or position changed or that a PLU took.
    const std::string imageLines = imageAttrs_.AttrDirty ? imageAttrs_.ModText(nullptr) : std::string();
    if (!save.Lines.empty() || !imageLines.empty()) {
        QString error;
        const std::string modPath = orvik::corefiles::bytesPath(ModFile());
        // The size must be taken before the append makes the file longer; KeepLinesWritten
        // receives it along with the new lines.
        const long long modBefore = orvik::corefiles::size(modPath);
        // Nothing is cleared unless the pending edits are written.
        if (!plu::AppendSaveLines(ModFile(), {&save.Lines, &captions}, imageLines, &error))
            throw std::runtime_error(error.toLocal8Bit().toStdString());
        // The merge of this save takes the lines as they are, not read back from the file.
        auto written = std::make_shared<orvik::WrittenPendingFile>();
        // The lines can be moved only now that they have been appended. From here on save.Lines
        // holds nothing to rely on, although save itself is still used for the commit below.
        written->lines.push_back(std::move(save.Lines));
        written->lines.push_back(std::move(captions));
        written->tail = imageLines;
        KeepLinesWritten(modPath, modBefore, std::move(written));
    }
    // The job's colour and position lists take over the edited values before the change marks are
    // cleared. An error in the append above leaves the method earlier, so the marks survive and
    // HasChanges stays true.
    if (imageAttrs_.AttrDirty) {
        orvik::DataLists& l = orvik::jobTables().Lists;
        orvik::ReplaceJobList(l.GButtonOList, imageAttrs_.ImageColors);
        orvik::ReplaceJobList(l.GButtonFList, imageAttrs_.ImageAligns);
        imageAttrs_.ClearChanges();
    }
    // Copied before the commit, because the codes are needed after it to remove the caption lines.
    const std::vector<std::string> deleted = table_->DeletedCodes();
    table_->CommitSave(save);
    TakeSavedLists(save, orvik::jobState().PluGFieldUsed && table_->Context().ColumnOf('g') > 0);
    if (!deleted.empty())
        rewriteEdfWithout(deleted);
    // The lookup list and the pane are brought up to date last, when the saved lists are in place.
    SetLookUpPlu1List();
    if (CurRow() >= 1)
        SetDataEdt(CurRow());
}

// The job file without the caption lines of deleted PLUs; lines without ":"
// dropped, the end mark and model code kept. One atomic replace in the job's
// own folder.
void TEditPluKelvForm::rewriteEdfWithout(const std::vector<std::string>& deleted)
{
    const std::string path = orvik::corefiles::bytesPath(EdfFile());
    const std::unordered_set<std::string> gone(deleted.begin(), deleted.end());
    // The job as the save's merge reads it: read once for both.
    const std::shared_ptr<const orvik::JobFileText> job = orvik::ReadJobFile(path);
    // A job file that cannot be read is left as it is.
    if (!job)
        return;
    const std::vector<std::string_view>& lines = job->lines;
    // These are views into the text that job owns, so job must stay alive until WriteEdfFile has
    // returned.
    std::vector<std::string_view> kept;
    kept.reserve(lines.size());
    bool changed = false;
    for (std::string_view l : lines) {
        const auto colon = l.find(':');
        if (colon == std::string_view::npos) {
            changed = true;
            continue;
        }
        // Only 9011 lines name a PLU this way. Its code is the text between the first 'R' and the
        // first tab, or the end of the line if there is no tab: "9011:R12" followed by a tab gives
        // "12".
        if (l.substr(0, colon) == "9011") {
            const auto r = l.find('R');
            const auto tab = l.find('\t');
            if (r != std::string_view::npos && gone.count(std::string(l.substr(r + 1, tab == std::string_view::npos ? l.npos : tab - r - 1)))) {
                changed = true;
                continue;
            }
        }
        kept.push_back(l);
    }
    // The file is written only if at least one line was dropped.
    if (changed)
        orvik::WriteEdfFile(path, kept, Host().ModelCode());
}

void TEditPluKelvForm::PageChosen()
{
    // The row is tested first, so the table is asked for its count only when a PLU row is current.
    if (CurRow() >= 1 && CurRow() <= table_->PluCount())
        DispCondiment(CurRow());
}

void TEditPluKelvForm::FormActivate()
{
    if (Updating())
        return;
    // Names may have been changed in other windows since this one was last active, so the lists
    // are filled again before the condiments of the current row are shown.
    fillCombos();
    // The filter combos follow renamed groups, categories and printers.
    RefillFilterCombos();
    SetLookUpPlu1List();
    option1313_ = orvik::IsParaOptionSet(1313);
    if (table_ && CurRow() >= 1 && CurRow() <= table_->PluCount())
        DispCondiment(CurRow());
}

}  // namespace editors

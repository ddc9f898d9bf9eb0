// The classic PLU window: set-up, the edit pane, the information page with
// the ECR RAM option, saving, and the add, copy and delete jobs on the PLU
// table's range engine.
#include "editors/plu/pluclassicform.h"
#include "editors/plu/pluwindowparts.h"

#include "app/core/corefiles.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "app/core/presetline.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/labelbuddies.h"
#include "controls/numberspinbox.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/frame/sheetexchange.h"
#include "editors/plu/core/pluamount.h"
#include "editors/plu/core/plucopyrules.h"
#include "editors/plu/core/pluvalues.h"
#include "editors/plu/plukelvform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QSpinBox>
#include <QStringListModel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "editors/plu/pluclassic_p.h"
namespace editors {

using namespace classic_detail;

using common::ui::DialogService;

namespace {


// Gives the heading texts of one column letter. L and P cover two grid columns, so they return two
// entries; an unknown letter returns an empty list, which ColumnLook answers with false.
std::vector<TextRef> headingsOf(char letter)
{
    switch (letter) {
    case 'R': return {{10, 145, 27, "PLU Code"}};
    case 'N': return {{10, 145, 28, "PLU Name"}};
    case 'U': return {{10, 145, 46, "PLU Name for Display"}};
    case 'L': return {{10, 145, 29, "GA"}, {10, 145, 30, "GB"}};
    case 'M': return {{10, 145, 47, "LM"}};
    case 'P': return {{10, 145, 48, "1st Price"}, {10, 145, 49, "2nd Price"}};
    case 'H': return {{10, 145, 50, "HL"}};
    case 'F': return {{10, 145, 51, "F"}};
    case 'O': return {{10, 145, 52, "RP"}};
    case 'T': return {{10, 145, 53, "QD"}};
    case 'B': return {{10, 145, 54, "L.PLU"}};
    case 'S': return {{10, 145, 55, "Stock"}};
    default: return {};
    }
}


// The characters that follow each occurrence of letter in the column setting.
std::string selectionOf(const std::string& columnList, char letter)
{
    std::string s;
    // The bound i + 1 < size() keeps an empty setting and a letter at the very end from being read
    // past. With "L1L2P1" the letter L gives "12", P gives "1" and H gives an empty string.
    for (std::size_t i = 0; i + 1 < columnList.size(); ++i)
        if (columnList[i] == letter)
            s += columnList[i + 1];
    return s;
}

}  // namespace

// ---- rules without a window ---------------------------------------------------------

std::vector<EcrRamOption> EcrRamOptions(const std::vector<std::string>& padLines, const std::string& option2000)
{
    std::vector<EcrRamOption> out;
    // Each option starts with count 0, and keeps it when option 2000 runs out of pairs before the
    // list ends.
    for (const std::string& l : padLines)
        out.push_back({orvik::StripComment(l), 0});
    std::string rest = orvik::StripComment(option2000);
    // Each pass cuts one count out of the front of rest. For "0_1000:1_2000" the first pass drops
    // "0_", reads "1000" and leaves "1_2000"; the second reads "2000" and empties rest.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto underscore = rest.find('_');
        if (underscore == std::string::npos)
            break;
        rest.erase(0, underscore + 1);
        const auto colon = rest.find(':');
        // Without a colon the position is npos, so substr takes the whole remainder as the last
        // count, and the erase below then empties rest and ends the loop on its next pass.
        const std::string digits = rest.substr(0, colon);
        const auto v = common::DecimalValue(digits, false);
        // A count of -1 is below any PLU number, so EcrRamOptionFor passes over the option, and
        // Capacity turns it into 0.
        out[i].Count = v ? *v : -1;
        rest.erase(0, colon == std::string::npos ? rest.size() : colon + 1);
    }
    return out;
}

// Searches upwards from the pick and does not look at smaller indexes. With counts 1000, 2000 and
// 4000 and 1500 PLUs, pick 0 gives 1 and pick 2 stays 2; a negative pick starts at 0.
int EcrRamOptionFor(const std::vector<EcrRamOption>& options, int picked, int plus)
{
    for (int i = std::max(picked, 0); i < int(options.size()); ++i)
        if (options[std::size_t(i)].Count >= plus)
            return i;
    return -1;
}

// The factor changes at the limits, so the width does not rise evenly: 2 characters give 40, 3
// give 39, 10 give 130 and 11 give 110.
int ClassicColumnWidth(int len) { return len < 3 ? 20 * len : len <= 10 ? 13 * len : 10 * len; }

// ---- the window ------------------------------------------------------------------------

TEditPluForm::TEditPluForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
    : PluWindowBase(host, cls, entry, {9001, 145, 'U', 120, 150, false, false, nullptr})
{
    resize(756, 530);
    setMinimumSize(350, 377);
    const std::string ram = orvik::ReadEdfRecord(9901, 1);
    const auto v = common::DecimalValue(ram, false);
    // A record that holds no number selects the first option. The index is not checked against the
    // option list here, because the list is read later, in makeEcrRamList.
    ramOption_ = v ? *v : 0;
    // The look-up link: option 1311 names the flag byte by its first character
    // ("5Pxxxx1xxx"); one whose first character is no digit gives no link.
    if (orvik::jobTables().Lists.LookUpPluNameList.made) {
        const std::string opt = orvik::GetParaText(1311);
        if (!opt.empty() && opt.find('P') != std::string::npos && opt[0] >= '1' && opt[0] <= '9') {
            option1311_ = opt;
            // Flag bytes count from 1, which leaves 0 to mean that there is no look-up link.
            // "5Pxxxx1xxx" gives 5.
            lookUpFlagNo_ = opt[0] - '0';
        }
    }
    buildPane();
}

TEditPluForm::~TEditPluForm() = default;

job::EditorBase* TEditPluForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    return new TEditPluForm(host, cls, entry);
}

void TEditPluForm::buildPane()
{
    AddToolButtons();
    auto* outer = new QVBoxLayout(EditPane());
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget(EditPane());
    pages_->setObjectName(QStringLiteral("PageControl1"));
    // The captions show whole; where the panel is narrower than its tabs, they scroll.
    pages_->setUsesScrollButtons(true);
    pages_->setElideMode(Qt::ElideNone);
    SetPageControl(pages_);
    outer->addWidget(pages_, 1);
    std::array<QFormLayout*, 5> forms{};
    // The index i is at once the tab position, the slot in forms and the place in SetCaption's
    // pageTexts, so the three have to keep the same order.
    for (int i = 0; i < 5; ++i) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        forms[std::size_t(i)] = new QFormLayout(sheet);
        pages_->addTab(sheet, QString());
    }
    connect(pages_, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    auto combo = [&](const char* name) {
        auto* c = new QComboBox;
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    // The labels are made without text. SetCaption finds them again by object name and skips a
    // name it cannot find, so a name changed here alone leaves its label blank.
    auto label = [&](const char* name) {
        auto* l = new QLabel;
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto withButton = [&](QWidget* w, const char* name, const QString& text, std::function<void()> click) {
        return pluparts::WithButton(w, name, text, QString(), this, std::move(click));
    };
    nameEdt_ = pluparts::NameEdit("PluNameEdt");
    nameEdt2_ = pluparts::NameEdit("PluNameEdt2");
    groupACb_ = combo("GroupACb");
    groupBCb_ = combo("GroupBCb");
    linkMesCb_ = combo("LinkMesCb");
    rPluCb_ = combo("RPluCb");
    qDisCb_ = combo("QDisCb");
    forms[Setup]->addRow(label("PluNameLb"),
                         withButton(nameEdt_, "DbBtn", QStringLiteral("W"), [this] { nameEdt_->InsertDoubleWidth(); }));
    forms[Setup]->addRow(label("PluNameDpLb"),
                         withButton(nameEdt2_, "Db2Btn", QStringLiteral("W"), [this] { nameEdt2_->InsertDoubleWidth(); }));
    const QString pickHint = Text({0, 1, 19, "P&ickup"});
    // The kind is captured by value, so each button hands PickUp its own number. The button is
    // fetched back by its object name for the tool tip, so WithButton has to give it exactly this
    // name.
    auto pickUp = [&](QWidget* w, const char* name, int kind) {
        QWidget* row = withButton(w, name, QStringLiteral("..."), [this, kind] { PickUp(kind); });
        row->findChild<QToolButton*>(QString::fromLatin1(name))->setToolTip(pickHint);
        return row;
    };
    forms[Setup]->addRow(label("GroupALb"), pickUp(groupACb_, "GroupA_PickUpBtn", 1));
    forms[Setup]->addRow(label("GroupBLb"), pickUp(groupBCb_, "GroupB_PickUpBtn", 2));
    forms[Setup]->addRow(label("LinkMesLb"), pickUp(linkMesCb_, "LinkMes_PickUpBtn", 3));
    // k counts from 0 while the names count from 1: k = 0 makes Price1Edt. Both k and e are
    // captured by value because the handler outlives the loop pass.
    for (int k = 0; k < 2; ++k) {
        auto* e = new controls::TVornNumericEdit;
        e->setObjectName(QStringLiteral("Price%1Edt").arg(k + 1));
        priceEdt_[std::size_t(k)] = e;
        forms[Price]->addRow(label(k == 0 ? "Price1Lb" : "Price2Lb"), e);
        readsAsAmount(e, 'P');
        e->OnChange = [this, k, e] { priceChanged(k, e); };
    }
    haloEdt_ = new controls::TNumberSpinBox;
    haloEdt_->setObjectName(QStringLiteral("HALOEdt"));
    // A first range; DispControl lowers the maximum once the width of the H field is known.
    haloEdt_->setRange(0, 99);
    forms[Price]->addRow(label("HALOLb"), haloEdt_);
    buildStockControls(forms[Price], label("StockLb"));
    auto* flagBox = new QWidget;
    auto* fv = new QVBoxLayout(flagBox);
    fv->setContentsMargins(0, 0, 0, 0);
    flagTabs_ = new QTabBar;
    flagTabs_->setObjectName(QStringLiteral("TabControl1"));
    pluFlag_ = new QListWidget;
    pluFlag_->setObjectName(QStringLiteral("PluFlagList"));
    pluFlag_->setAccessibleName(QStringLiteral("Flag"));
    // The item order is the bit order: item i stands for mask 0x80 >> i, so 'a' is the highest bit
    // and 'h' the lowest. The items are filled before itemChanged is connected, so this set-up
    // does not reach flagChanged.
    for (char c = 'a'; c <= 'h'; ++c) {
        auto* item = new QListWidgetItem(QString(QLatin1Char(c)) + QLatin1Char('.'), pluFlag_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    fv->addWidget(flagTabs_);
    fv->addWidget(pluFlag_, 1);
    forms[Flag]->addRow(flagBox);
    // Refilling the tabs in DispControl also moves the current tab; the test keeps that from
    // reading a flag cell in the middle of set-up. A tab change made by the user reloads the check
    // boxes and writes nothing.
    connect(flagTabs_, &QTabBar::currentChanged, this, [this] {
        if (!Updating())
            showFlagByte();
    });
    connect(pluFlag_, &QListWidget::itemChanged, this, [this] { flagChanged(); });
    forms[Other]->addRow(label("RPluLb"), pickUp(rPluCb_, "RPlu_PickUpBtn", 4));
    forms[Other]->addRow(label("QDisLb"), pickUp(qDisCb_, "QDis_PickUpBtn", 5));
    // The linked PLU's code: digits only, on the path every text box takes.
    lkPluNoEdt_ = new controls::TEcrNameEdit;
    lkPluNoEdt_->setObjectName(QStringLiteral("LkPluNoEdt"));
    lkPluNoEdt_->DigitsOnly = true;
    lkLookUpPluCb_ = combo("LkLookUpPluCb");
    lkLookUpRow_ = pickUp(lkLookUpPluCb_, "LPLU_PickupBtn", 6);
    lkLookUpRow_->setVisible(false);
    // The code box and the look-up list share one form row because both edit the same cell, column
    // B. The list's row starts hidden.
    auto* linkRow = new QWidget;
    auto* lh = new QHBoxLayout(linkRow);
    lh->setContentsMargins(0, 0, 0, 0);
    lh->addWidget(lkPluNoEdt_, 1);
    lh->addWidget(lkLookUpRow_, 1);
    lkPluNoLb_ = label("LkPluNoLb");
    forms[Other]->addRow(lkPluNoLb_, linkRow);
    // activated fires on a user's choice and not when code sets the index, so filling the list or
    // showing a row does not write back to the cell.
    connect(lkLookUpPluCb_, &QComboBox::activated, this, [this] { comboChanged(lkLookUpPluCb_, 'B', 0); });

    // Each label's mnemonic reaches the first control of its row.
    for (QFormLayout* form : forms)
        for (int r = 0; r < form->rowCount(); ++r) {
            QLayoutItem* l = form->itemAt(r, QFormLayout::LabelRole);
            QLayoutItem* f = form->itemAt(r, QFormLayout::FieldRole);
            auto* lb = l ? qobject_cast<QLabel*>(l->widget()) : nullptr;
            QWidget* buddy = f ? f->widget() : nullptr;
            if (!lb || !buddy)
                continue;
            // A field packed in a plain box has a parent that takes no focus, and a mnemonic
            // pointed at it would do nothing. The first child that accepts focus takes its place.
            if (buddy->focusPolicy() == Qt::NoFocus)
                for (QWidget* c : buddy->findChildren<QWidget*>())
                    if (c->focusPolicy() != Qt::NoFocus) {
                        buddy = c;
                        break;
                    }
            lb->setBuddy(buddy);
        }
    auto* memory = new QGroupBox;
    memory->setObjectName(QStringLiteral("PluMemoryGb"));
    auto* mv = new QVBoxLayout(memory);
    for (int i = 0; i < 3; ++i) {
        static const char* names[3] = {"MaxPluLb", "UsePluLb", "FreePluLb"};
        infoLb_[std::size_t(i)] = label(names[i]);
        infoLb_[std::size_t(i)]->setAlignment(Qt::AlignRight);
        mv->addWidget(infoLb_[std::size_t(i)]);
    }
    mv->addWidget(label("PluGaugeLb"));
    gauge_ = new QProgressBar;
    gauge_->setObjectName(QStringLiteral("PluGauge"));
    mv->addWidget(gauge_);
    forms[Information]->addRow(memory);
    ecrRamLb_ = label("EcrRAMLb");
    ecrRamLb_->setText(QStringLiteral("ECR RA&M"));
    ecrRamCb_ = combo("EcrRAMCb");
    forms[Information]->addRow(ecrRamLb_, ecrRamCb_);
    // The rows of the Information page are added after the buddy loop has run, so this pair is
    // linked by hand.
    ecrRamLb_->setBuddy(ecrRamCb_);
    // Both stay hidden until makeEcrRamList finds at least one option.
    ecrRamLb_->setVisible(false);
    ecrRamCb_->setVisible(false);
    connect(ecrRamCb_, &QComboBox::activated, this, &TEditPluForm::EcrRAMCbChange);

    // Updating() is true while code fills the controls, so showing a row does not count as an
    // edit. The scope opened below does the same in the other direction: writing the cell cannot
    // set off another round of change handlers.
    nameEdt_->OnChange = [this] {
        if (Updating() || CurRow() < 1)
            return;
        UpdatingScope scope(*this);
        setNameCell('N', nameEdt_->Bytes());
        TilNameLb()->setText(nameEdt_->text());
        markRow();
    };
    nameEdt2_->OnChange = [this] {
        if (Updating() || CurRow() < 1)
            return;
        UpdatingScope scope(*this);
        setNameCell('U', nameEdt2_->Bytes());
        markRow();
    };
    connect(groupACb_, &QComboBox::activated, this, [this] { comboChanged(groupACb_, 'L', 0); });
    connect(groupBCb_, &QComboBox::activated, this, [this] { comboChanged(groupBCb_, 'L', 1); });
    connect(linkMesCb_, &QComboBox::activated, this, [this] { comboChanged(linkMesCb_, 'M', 0); });
    connect(rPluCb_, &QComboBox::activated, this, [this] { comboChanged(rPluCb_, 'O', 0); });
    connect(qDisCb_, &QComboBox::activated, this, [this] { comboChanged(qDisCb_, 'T', 0); });
    // Unlike activated on the combo boxes, valueChanged also fires when ShowField sets the value,
    // so the Updating() test is what stops a mere row change from marking the row.
    connect(haloEdt_, &QSpinBox::valueChanged, this, [this](int v) {
        if (Updating() || CurRow() < 1 || !table_)
            return;
        UpdatingScope scope(*this);
        // The cell holds the number at the full width of its field: with width 2, a value of 5 is
        // stored as "05".
        setCell('H', 0, ZeroPadded(std::to_string(v), table_->Context().WidthOf('H')));
        markRow();
    });
    lkPluNoEdt_->OnChange = [this] {
        if (Updating() || CurRow() < 1 || !table_)
            return;
        UpdatingScope scope(*this);
        setCell('B', 0, ZeroPadded(lkPluNoEdt_->Bytes(), table_->Context().WidthOf('B')));
        markRow();
    };

    // Panel5: the group filter and the PLU buttons.
    BuildPanel5(Panel1()->layout(), {{"PluGARoundBtn", "PluGroupACb", QStringLiteral("GA")},
                 {"PluGBRoundBtn", "PluGroupBCb", QStringLiteral("GB")}});
}

// ---- set-up --------------------------------------------------------------------------------

void TEditPluForm::DispControl()
{
    // Held for the whole set-up, since new limits, tabs and list items can raise change signals
    // that would otherwise be taken for edits.
    UpdatingScope scope(*this);
    columnList_ = orvik::jobState().PluColumnList;
    // All pages are hidden first, and each field of the parameter list then shows the page it
    // belongs to. A page on which no field is chosen therefore stays hidden.
    for (int i = 0; i < 5; ++i)
        pages_->setTabVisible(i, false);
    auto show = [&](int page) { pages_->setTabVisible(page, true); };
    // The form row a field sits in (alone, or in a box with its button).
    auto showRow = [](QWidget* field, bool on) {
        for (QWidget* w = field; w && w->parentWidget(); w = w->parentWidget())
            if (auto* form = qobject_cast<QFormLayout*>(w->parentWidget()->layout()); form && form->indexOf(w) >= 0) {
                form->setRowVisible(w, on);
                return;
            }
    };
    // Hidden up front because the parameter list may hold no U entry, in which case nothing below
    // would touch this row.
    showRow(nameEdt2_, false);
    const orvik::JobTables& tables = orvik::jobTables();
    const int decimals = tables.Decimals[0].Decimals;
    // An empty column setting means that every column is chosen, not that none is.
    const bool all = columnList_.empty();
    for (const orvik::PluParaEntry& e : tables.PluParaList) {
        const bool chosen = all || columnList_.find(e.Letter) != std::string::npos;
        const std::string sel = selectionOf(columnList_, e.Letter);
        switch (e.Letter) {
        case 'N': nameEdt_->setMaxLength(e.Width); if (chosen) show(Setup); break;
        case 'U': nameEdt2_->setMaxLength(e.Width); showRow(nameEdt2_, chosen); if (chosen) show(Setup); break;
        case 'L': case 'M': if (chosen) show(Setup); break;
        case 'P':
            for (int k = 0; k < 2; ++k) {
                auto* edit = priceEdt_[std::size_t(k)];
                edit->setDecimals(decimals);
                // With decimals the separator needs a place of its own: a width of 6 digits allows
                // 7 characters, as in "1234.56".
                edit->setMaxLength(decimals > 0 ? e.Width + 1 : e.Width);
                // The digit after the letter picks the price. With "P2" in the setting, k = 0
                // looks for '1' and is hidden, while k = 1 looks for '2' and is shown.
                const bool on = all || (chosen && sel.find(char('1' + k)) != std::string::npos);
                if (auto* form = qobject_cast<QFormLayout*>(pages_->widget(Price)->layout()))
                    form->setRowVisible(edit, on);
                if (on) show(Price);
            }
            break;
        case 'H': haloEdt_->setMaximum(e.Width >= 2 ? 98 : 9); if (chosen) show(Price); break;
        // Stock is shown whatever the column setting says; ColumnLook makes the same exception for
        // the grid, and the two have to agree.
        case 'S':
            stockEdt_->setDecimals(3);
            stockEdt_->setMaxLength(e.Width);
            show(Price);
            break;
        case 'F':
            pluparts::FillFlagTabs(flagTabs_, !sel.empty(), sel, e.Count);
            if (chosen) show(Flag);
            break;
        case 'B': lkPluNoEdt_->setMaxLength(e.Width); if (chosen) show(Other); break;
        case 'O': case 'T': if (chosen) show(Other); break;
        default: break;
        }
    }
    show(Information);
    fillCombos();
    makeEcrRamList();
}

// An item's position is its number: comboChanged writes the current index into the cell, so the
// order of these lists decides what is stored.
void TEditPluForm::fillCombos()
{
    const orvik::DataLists& lists = orvik::jobTables().Lists;
    using pluparts::FillCombo;
    FillCombo(groupACb_, lists.GroupANameList);
    FillCombo(groupBCb_, lists.GroupBNameList);
    FillCombo(linkMesCb_, lists.SuppMessList);
    FillCombo(rPluCb_, lists.RPluNameList);
    FillCombo(qDisCb_, lists.QtyDiscNameList);
    FillCombo(lkLookUpPluCb_, lists.LookUpPluNameList);
}

void TEditPluForm::makeEcrRamList()
{
    const std::vector<std::string> lines =
        orvik::ReadPadSection(orvik::PadPathOf(orvik::jobState().ParaPath), "#150");
    ramOptions_ = EcrRamOptions(lines, orvik::GetParaText(2000));
    // With no options the controls stay hidden and Capacity returns 0.
    if (ramOptions_.empty())
        return;
    ecrRamLb_->setVisible(true);
    ecrRamCb_->setVisible(true);
    ecrRamCb_->clear();
    for (const EcrRamOption& o : ramOptions_)
        ecrRamCb_->addItem(FromBytes(o.Text));
    // The clamp affects what the box shows and leaves ramOption_ as it was read: a stored 7 with
    // three options shows item 2.
    ecrRamCb_->setCurrentIndex(std::clamp(ramOption_, 0, int(ramOptions_.size()) - 1));
}

int TEditPluForm::Capacity() const
{
    // Also covers the empty list, where any index is out of range.
    if (ramOption_ < 0 || ramOption_ >= int(ramOptions_.size()))
        return 0;
    return std::max(ramOptions_[std::size_t(ramOption_)].Count, 0);
}

void TEditPluForm::EcrRAMCbChange(int index)
{
    // Row 0 of the table is not a PLU, so it is taken off the count.
    const int used = table_ ? int(table_->AllRows().RowCount()) - 1 : 0;
    // A pick that is too small moves up to the next option that fits. setCurrentIndex does not
    // raise activated, so the corrections below do not call this method again.
    const int found = EcrRamOptionFor(ramOptions_, index, used);
    if (found < 0) {
        // No option holds the PLUs: the current one stays.
        ecrRamCb_->setCurrentIndex(ramOption_);
        return;
    }
    ecrRamCb_->setCurrentIndex(found);
    ecrRamCb_->setToolTip(ecrRamCb_->currentText());
    // The second test marks a change as well when the pick was moved up and landed on the option
    // already in use.
    if (found != ramOption_ || index != found) {
        ramOption_ = found;
        ramOptionChanged_ = true;
    }
    // GridControl gave the table the former capacity, so it has to be told of the new one before
    // the memory figures are shown again.
    if (table_)
        table_->SetCapacity(Capacity());
    SetInformation();
}

// Depends on DispControl having run: the capacity comes from ramOptions_ and ColumnLook reads
// columnList_, and both are filled there.
void TEditPluForm::GridControl()
{
    plu::PluContext ctx = MakeColumns();
    lookUpFlagCol_ = 0;
    // The look-up column must be found before ctx is moved into MakeTable. With F starting at
    // column 12 and look-up flag 5 the result is 16; without an F column, or with a flag number
    // beyond its cells, it stays 0.
    if (const orvik::PluParaEntry* f = ctx.Entry('F'); f && f->Column > 0 && lookUpFlagNo_ >= 1 &&
                                                       lookUpFlagNo_ <= plu::CellCount(ctx.series, *f))
        lookUpFlagCol_ = f->Column + lookUpFlagNo_ - 1;
    MakeTable(std::move(ctx));
    table_->SetCapacity(Capacity());
}

bool TEditPluForm::ColumnLook(const orvik::PluParaEntry& e, int k, int, PluColumn& out) const
{
    const std::vector<TextRef> heads = headingsOf(e.Letter);
    if (heads.empty())
        return false;
    // k is held to the last heading, so a field with more cells than texts repeats its last one.
    out.Heading = Text(heads.size() > 1 ? heads[std::size_t(std::min<int>(k, int(heads.size()) - 1))] : heads[0]);
    // The flag columns share one text and are told apart by number, counted from 1: "F1", "F2" and
    // so on.
    if (e.Letter == 'F')
        out.Heading += QString::number(k + 1);
    out.Align = e.Letter == 'R' || e.Letter == 'N' || e.Letter == 'U' ? controls::taLeftJustify
                : e.Letter == 'P' || e.Letter == 'S'                   ? controls::taRightJustify
                                                                       : controls::taCenter;
    out.Integer = std::string_view("LMPHOTB").find(e.Letter) != std::string_view::npos;
    const bool all = columnList_.empty();
    out.Shown = all || columnList_.find(e.Letter) != std::string::npos;
    // For the letters with several cells, the letter alone is not enough; the digit of this cell
    // must follow it. "L2" shows the second group column and hides the first.
    if (!all && (e.Letter == 'L' || e.Letter == 'P' || e.Letter == 'F'))
        out.Shown = out.Shown && selectionOf(columnList_, e.Letter).find(char('1' + k)) != std::string::npos;
    if (e.Letter == 'S')
        out.Shown = true;
    return true;
}

void TEditPluForm::SetCaption()
{
    static const TextRef pageTexts[5] = {{10, 145, 3, "Setup"}, {10, 145, 4, "Price"}, {10, 145, 5, "Flag"},
                                         {10, 145, 6, "Other"}, {10, 145, 7, "Information"}};
    for (int i = 0; i < 5; ++i)
        pages_->setTabText(i, Text(pageTexts[i]));
    auto label = [&](const char* name, const TextRef& ref) {
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name)))
            l->setText(Text(ref));
    };
    label("PluNameLb", {10, 145, 8, "PLU &Name"});
    label("PluNameDpLb", {10, 145, 9, "PLU Name for &Display"});
    label("GroupALb", {10, 145, 10, "Link To Group-&A"});
    label("GroupBLb", {10, 145, 11, "Link To Group-&B"});
    label("LinkMesLb", {10, 145, 12, "&Link Message"});
    label("Price1Lb", {10, 145, 13, "&1st Price"});
    label("Price2Lb", {10, 145, 14, "&2nd Price"});
    label("HALOLb", {10, 145, 15, "&HALO"});
    label("StockLb", {10, 145, 16, "&Stock"});
    label("RPluLb", {10, 145, 17, "&Recyclable PLU"});
    label("QDisLb", {10, 145, 18, "Quantity &Discount"});
    label("LkPluNoLb", {10, 145, 19, "&Link PLU Code"});
    label("PluGaugeLb", {10, 145, 56, "Percentage of used PLU memory"});
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("PluMemoryGb")))
        box->setTitle(Text({10, 145, 40, "PLU Memory"}));
    SetToolCaptions();
}

// ---- reading -------------------------------------------------------------------------------

void TEditPluForm::SetInformation() { ShowPluMemory(Capacity(), 20); }

// ---- the pane --------------------------------------------------------------------------------

void TEditPluForm::setCell(char letter, int k, const std::string& bytes)
{
    // Without a table, or when the job has no column for the letter, the write is dropped. k steps
    // to the neighbouring cells of the same field, so L with k = 1 is the group B column.
    const int col = table_ ? table_->Context().ColumnOf(letter) : -1;
    if (col > 0)
        setTableCell(col + k, CurRow(), bytes);
}

// Has to run while Updating() is true: setting the spin box raises valueChanged, and its handler
// would otherwise write the value back and mark the row.
void TEditPluForm::ShowField(const orvik::PluParaEntry& e, int row)
{
    auto at = [&](char letter, int k = 0) { return RowCell(row, letter, k); };
    using pluparts::SelectNumbered;
    switch (e.Letter) {
    case 'L':
        SelectNumbered(groupACb_, at('L', 0));
        SelectNumbered(groupBCb_, at('L', 1));
        break;
    case 'M': SelectNumbered(linkMesCb_, at('M')); break;
    case 'O': SelectNumbered(rPluCb_, at('O')); break;
    case 'T': SelectNumbered(qDisCb_, at('T')); break;
    case 'P':
        for (int k = 0; k < 2; ++k)
            priceEdt_[std::size_t(k)]->setValue(RowAmount(row, 'P', k));
        break;
    // Limited to the maximum DispControl set: where that is 98, a cell of "99" is shown as 98 and
    // the cell itself is left alone.
    case 'H': haloEdt_->setValue(std::min(NumberOf(at('H')), haloEdt_->maximum())); break;
    case 'S': {
        const std::string s = at('S');
        // An empty cell is shown as zero with three decimals, using the separator of the table.
        stockEdt_->setText(FromBytes(s.empty() ? std::string("0") + table_->Context().Separator + "000" : s));
        break;
    }
    case 'B': lkPluNoEdt_->setBytes(at('B')); break;
    case 'F': showFlagByte(); break;
    default: break;
    }
}

// The look-up flag can differ from PLU to PLU, so the kind of link field is decided anew for each
// row shown.
void TEditPluForm::RowShown(int) { SetLinkPluMode(); }

void TEditPluForm::comboChanged(QComboBox* box, char letter, int k)
{
    // An index below 0 means that no item is chosen, and would otherwise be written to the cell as
    // "-1".
    if (Updating() || CurRow() < 1 || box->currentIndex() < 0 || !table_)
        return;
    UpdatingScope scope(*this);
    std::string text = std::to_string(box->currentIndex());
    // Short numbers are padded and long ones keep their last three digits: 7 becomes "007" and
    // 1234 becomes "234".
    if (letter == 'O')
        text = ZeroPadded(text, 3).substr(text.size() > 3 ? text.size() - 3 : 0);   // always three digits
    else if (letter == 'L' && k == 1)
        text = ZeroPadded(text, 2);                                                 // group B: "0" before one digit
    else
        text = ZeroPadded(text, table_->Context().WidthOf(letter));
    setCell(letter, k, text);
    markRow();
}

// The tabs may cover just some of the flag bytes, so the byte number is read from the last
// character of the caption and not from the tab's position. With no tab it is 1.
int TEditPluForm::flagByte() const
{
    const int i = flagTabs_->currentIndex();
    return i >= 0 ? flagTabs_->tabText(i).right(1).toInt() : 1;
}

// The flag texts of #210, nine lines a byte; a line that does not start with
// a flag letter shows the bare letter and cannot be set.
void TEditPluForm::showFlagByte()
{
    // flagByte gives 0 for a caption that does not end in a digit; the lower limit keeps n - 1
    // from going negative.
    const int n = std::max(flagByte(), 1);
    const bool was = Updating();
    // Setting item texts and check states raises itemChanged, and flagChanged would write the
    // half-filled byte to the cell without this scope.
    UpdatingScope scope(*this);
    (void)was;
    // The texts depend on the byte and not on the PLU, so the section is read again only when
    // another byte is shown.
    if (flagTextGroup_ != n) {
        const std::vector<std::string> lines =
            orvik::ReadPadSection(orvik::PadPathOf(orvik::jobState().ParaPath), "#210");
        // The first of a byte's nine lines is its title, used as the tool tip, and the other eight
        // are the flags. Byte 2 has its title at index 9 and its flags at 10 to 17.
        const std::size_t first = std::size_t(9 * (n - 1));
        if (lines.size() >= first + 1) {
            pluFlag_->setToolTip(FromBytes(lines[first]));
            for (int i = 0; i < 8; ++i) {
                const std::size_t at = first + 1 + std::size_t(i);
                std::string text = at < lines.size() ? orvik::StripComment(lines[at]) : std::string();
                // The two-character text made here is also the mark by which flagChanged knows a
                // flag that cannot be set.
                if (text.empty() || text[0] < 'a' || text[0] > 'h')
                    text = std::string(1, char('a' + i)) + ".";
                pluFlag_->item(i)->setText(FromBytes(text));
            }
        }
        flagTextGroup_ = n;
    }
    const std::string byte = cell('F', n - 1);
    // A cell with fewer than two characters counts as no flags set. "A1" is 1010 0001 in binary,
    // which checks a, c and h.
    const int value = byte.size() >= 2 ? common::HexPairValue(byte[0], byte[1]) : 0;
    for (int i = 0; i < 8; ++i)
        pluFlag_->item(i)->setCheckState(value > 0 && (value & (0x80 >> i)) ? Qt::Checked : Qt::Unchecked);
}

// Rebuilds the whole byte from the eight boxes, not just the bit of the item that changed.
void TEditPluForm::flagChanged()
{
    if (Updating() || CurRow() < 1 || !table_)
        return;
    UpdatingScope scope(*this);
    int value = 0;
    for (int i = 0; i < 8; ++i) {
        QListWidgetItem* item = pluFlag_->item(i);
        // A text of at most two characters, such as "b.", is a flag without a meaning in this job:
        // its check mark is taken back and its bit is written as 0. The scope above keeps this
        // from calling the handler again.
        if (item->text().size() <= 2)
            item->setCheckState(Qt::Unchecked);
        else if (item->checkState() == Qt::Checked)
            value |= 0x80 >> i;
    }
    const std::string bytes = common::ByteToHexText(std::uint8_t(value));
    const int k = flagByte() - 1;
    // Nothing is written or marked when the byte is the same, as after a click on a flag that was
    // just taken back.
    if (cell('F', k) == bytes)
        return;
    setCell('F', k, bytes);
    markRow();
    // k counts from 0 and lookUpFlagNo_ from 1. A change in the look-up byte can switch the link
    // between a PLU code and a look-up PLU, so the field is set again at once.
    if (k + 1 == lookUpFlagNo_)
        SetLinkPluMode();
}

}  // namespace editors

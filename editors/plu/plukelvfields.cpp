// The large-register PLU window's further field controls: the condiment page
// (look-up condiments, topping, link key), the controls written back besides
// those of the main pane, the stock page with its edit panel, and Search.
#include "editors/plu/plukelvform.h"
#include "editors/plu/pluwindowparts.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "common/services.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/plu/core/plucondiment.h"
#include "editors/plu/core/pluamount.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace editors {

using pluparts::NumberOf;
using pluparts::ZeroPadded;

namespace {


// The stock, shown as text; a click opens the stock edit panel.
class StockLineEdit : public QLineEdit {
public:
    // May stay unset; a press then does no more than in a plain line edit.
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // The base class handles the press first, so its cursor work is done before the callback
        // opens the panel and disables this edit.
        QLineEdit::mousePressEvent(e);
        if (OnClick && isEnabled())
            OnClick();
    }
};

// The items of a combo replaced only when they differ, its index kept.
void fillKeeping(QComboBox* box, const std::vector<std::string>& items)
{
    // The counts are compared first, so the loop never reads past the end of items. An unchanged
    // list is left alone, which spares the clearing and the index changes that come with it.
    bool same = box->count() == int(items.size());
    for (int i = 0; same && i < box->count(); ++i)
        same = box->itemText(i) == common::DecodeText(items[std::size_t(i)]);
    if (same)
        return;
    const int keep = box->currentIndex();
    box->clear();
    for (const std::string& s : items)
        box->addItem(common::DecodeText(s));
    // An index past a shortened list falls to its last item: 7 with four items gives 3, and an
    // empty list gives -1. Refilling moves the current index, so callers hold an UpdatingScope to
    // keep the change handlers from writing cells.
    box->setCurrentIndex(std::min(keep, box->count() - 1));
}

}  // namespace

// ---- condiment page ---------------------------------------------------------------------------

std::vector<std::string> TEditPluKelvForm::flagBytes(int row) const
{
    // Returns the cells of field F for one row, in column order. The result is empty without a
    // table or such a field, and for the heading row or a row outside the grid.
    std::vector<std::string> bytes;
    const orvik::PluParaEntry* f = table_ ? table_->Context().Entry('F') : nullptr;
    if (!f || f->Column <= 0 || row < 1 || row >= Grid()->RowCount())
        return bytes;
    for (int k = 0; k < plu::CellCount(table_->Context().series, *f); ++k)
        bytes.push_back(Grid()->CellBytes(f->Column + k, row));
    return bytes;
}

// Joins the option kept in the window with the look-up PLU flags of the job. DispCondiment takes a
// result of 1 as a topping.
int TEditPluKelvForm::CheckTopping(int lookUpNo) const
{
    return plu::CheckTopping(option1315_, orvik::jobTables().Lists.LookUpPluFlagList.items, lookUpNo);
}

// Builds the list DispCondiment offers in the fifth combo when the link is on and option1313_ is
// off. DispCondiment uses it as it stands, so it has to be rebuilt here after its sources change.
// Without a table the code width passed is 0.
void TEditPluKelvForm::SetLookUpPlu1List()
{
    const orvik::DataLists& lists = orvik::jobTables().Lists;
    const int width = table_ ? table_->Context().WidthOf('R') : 0;
    lookUpPlu1_ = plu::LookUpPlu1Items(orvik::ReadEdfRecord(7004, 1), width, lists.PluCodeList.items,
                                       lists.PluNameList.items);
}

// Lays out the condiment page for one row: the flags and the first code decide which lists the
// five combos offer and which labels show, then the cells set the indexes. A row outside the grid
// reads as empty flags and empty cells.
void TEditPluKelvForm::DispCondiment(int row)
{
    if (!table_ || !condimentsShown_ || table_->Context().ColumnOf('C') <= 0)
        return;
    // Keeps condiComboChanged from writing the row while the combos are refilled and set.
    UpdatingScope scope(*this);
    const std::vector<std::string> flags = row >= 1 && row < Grid()->RowCount() ? flagBytes(row) : std::vector<std::string>{};
    const bool lookUp = plu::CondimentFlagTest(option1311_, 5, flags) == 1;
    const bool link = plu::CondimentFlagTest(option1312_, 4, flags) == 1;
    const bool topping = plu::CondimentFlagTest(option1314_, 5, flags) == 1;
    const int col = table_->Context().ColumnOf('C');
    auto cellAt = [&](int k) {
        return row >= 1 && row < Grid()->RowCount() ? Grid()->CellBytes(col + k, row) : std::string();
    };
    // The first code takes part in choosing the layout: look-up PLUs fill all five places only
    // when it is not 0.
    const int d = NumberOf(cellAt(0));
    const orvik::DataLists& lists = orvik::jobTables().Lists;
    const std::vector<std::string>& lookUpNames = lists.LookUpPluNameList.items;
    const std::vector<std::string>& groups = lists.CondGroupNameList.items;
    // The limits disappear as soon as the look-up flag is set, even while the first code is still
    // 0.
    if (limitsShown_)
        for (QSpinBox* s : condiLim_)
            s->setVisible(!lookUp);
    auto showRest = [&](bool on) {
        for (int k = 1; k < 5; ++k) {
            // Hides the widget around the combo, so that whatever shares it goes too. The first
            // condiment is not touched, as it shows in every layout.
            condiCb_[std::size_t(k)]->parentWidget()->setVisible(on);
            condiLb_[std::size_t(k)]->setVisible(on);
        }
    };
    if (lookUp && d != 0) {
        linkLb_->setVisible(false);
        condiHeadLb_->setText(Text({10, 149, 24, "&Look Up PLU"}));
        fillKeeping(condiCb_[0], lookUpNames);
        // A topping needs both the flag of the row and a matching look-up PLU. It stands alone, so
        // the other four places are hidden.
        if (topping && CheckTopping(d) == 1) {
            toppingLb_->setVisible(true);
            showRest(false);
        } else {
            toppingLb_->setVisible(false);
            showRest(true);
            for (int k = 1; k < 5; ++k)
                fillKeeping(condiCb_[std::size_t(k)], lookUpNames);
        }
    } else {
        // With the look-up flag set and code 0, the first combo already lists the look-up PLUs, so
        // that one can be picked. Picking it makes the code nonzero, and condiComboChanged then
        // redraws the page with the other layout.
        fillKeeping(condiCb_[0], lookUp ? lookUpNames : groups);
        toppingLb_->setVisible(false);
        // Must come before the link test below: it shows all the labels from the second on, and
        // the link then replaces the fifth one by linkLb_.
        showRest(true);
        condiHeadLb_->setText(Text({10, 149, 23, "&Condiment Group"}));
        // Stops before the fifth combo, whose list depends on the link and is filled below.
        for (int k = 1; k < 4; ++k)
            fillKeeping(condiCb_[std::size_t(k)], groups);
        if (link) {
            condiLb_[4]->setVisible(false);
            linkLb_->setVisible(true);
            if (option1313_) {
                fillKeeping(condiCb_[4], lookUpNames);
                linkLb_->setText(Text({10, 149, 60, "Look Up PLU key # [PF-4.f = YES, SF-20.e = YES]"}));
            } else {
                fillKeeping(condiCb_[4], lookUpPlu1_);
                linkLb_->setText(Text({10, 149, 61, "Look Up PLU 1 [PF-4.f = YES, SF-20.e = NO]"}));
            }
        } else {
            linkLb_->setVisible(false);
            condiLb_[4]->setVisible(true);
            fillKeeping(condiCb_[4], groups);
        }
    }
    // The indexes are set after the lists, because fillKeeping may have left an old index in a new
    // list. A code outside the list shows item 0, for example 12 with ten items, and an empty list
    // shows -1. The cells themselves are not changed.
    for (int k = 0; k < 5; ++k) {
        QComboBox* box = condiCb_[std::size_t(k)];
        const int n = NumberOf(cellAt(k));
        box->setCurrentIndex(n >= 0 && n < box->count() ? n : (box->count() > 0 ? 0 : -1));
    }
}

void TEditPluKelvForm::DispCondimentLimit(int row)
{
    if (!table_ || table_->Context().ColumnOf('D') <= 0 || row < 1 || row >= Grid()->RowCount())
        return;
    UpdatingScope scope(*this);
    const int col = table_->Context().ColumnOf('D');
    for (int k = 0; k < 5; ++k) {
        const int v = NumberOf(Grid()->CellBytes(col + k, row));
        // A limit has two digits, so a number of 100 or more shows as 0 in the edit; the cell
        // keeps its text.
        condiLim_[std::size_t(k)]->setValue(v >= 100 || v < 0 ? 0 : v);
    }
}

// Writes the combo's index to condiment column k as a padded code: index 3 at width 2 gives "03".
// An unchanged code returns before the row is marked.
void TEditPluKelvForm::condiComboChanged(int k)
{
    if (Updating() || CurRow() < 1 || !table_)
        return;
    QComboBox* box = condiCb_[std::size_t(k)];
    if (box->currentIndex() < 0)
        return;
    const std::string t = ZeroPadded(std::to_string(box->currentIndex()), table_->Context().WidthOf('C'));
    const std::string old = cell('C', k);
    if (t == old)
        return;
    {
        // This scope ends before DispCondiment below, which opens its own.
        UpdatingScope scope(*this);
        setCell('C', k, t);
        markRow();
    }
    // DispCondiment tells a zero first code from a nonzero one, so a change to or from 0 calls for
    // a new layout. A change from 2 to 5, say, leaves the page as it is.
    if (box->currentIndex() == 0 || NumberOf(old) == 0)
        DispCondiment(CurRow());
}

void TEditPluKelvForm::condiLimitChanged(int k)
{
    if (Updating() || CurRow() < 1 || !table_)
        return;
    // The text is read instead of the value so that an edit emptied during typing writes nothing.
    // A 7 is stored as "07".
    const QString text = condiLim_[std::size_t(k)]->text();
    if (text.isEmpty())
        return;
    UpdatingScope scope(*this);
    setCell('D', k, ZeroPadded(common::EncodeText(text), 2));
    markRow();
}

// ---- other controls -----------------------------------------------------------------------------

void TEditPluKelvForm::amountChanged(controls::TVornNumericEdit* edit, char letter)
{
    if (Updating() || CurRow() < 1 || !table_)
        return;
    // An edit whose content gives no amount leaves the cell and the row's mark as they are.
    const auto a = paneAmount(edit, letter);
    if (!a)
        return;
    UpdatingScope scope(*this);
    setCell(letter, 0, a->Cell);
    markRow();
}

void TEditPluKelvForm::mpwChanged()
{
    if (Updating() || CurRow() < 1 || !table_)
        return;
    const QString text = mpwEdt_->text().trimmed();
    if (text.isEmpty())
        return;
    // The weight is whole pounds: its first digit and three zero decimals.
    const char sep = table_->Context().Separator;
    // The cell uses the job's separator while the edit works with '.'. With ',' as separator a
    // typed 25 becomes "2,000" in the cell and 2 in the edit.
    const std::string value = common::EncodeText(text.left(1)) + sep + "000";
    UpdatingScope scope(*this);
    // The edit is set only when its text differs from the result; the scope above stops the change
    // this causes from running the method again.
    if (mpwEdt_->text() != common::DecodeText(value).replace(QLatin1Char(sep), QLatin1Char('.')))
        mpwEdt_->setValue(QString::fromStdString(value).replace(QLatin1Char(sep), QLatin1Char('.')).toDouble());
    setCell('Q', 0, value);
    markRow();
}

// The counterpart of the V case in DataGridSetEditText: the unit follows the rate by index, rate 0
// shows none, and the rate is stored as a padded code.
void TEditPluKelvForm::stockRateChanged()
{
    if (Updating() || CurRow() < 1 || !table_)
        return;
    const int i = stockRCb_->currentIndex();
    if (i < 0)
        return;
    UpdatingScope scope(*this);
    stockUnitCb_->setCurrentIndex(std::min(i, stockUnitCb_->count() - 1));
    const QString unit = i > 0 ? stockUnitCb_->currentText() : QString();
    for (QLabel* l : stockUnitLb_)
        l->setText(unit);
    setCell('V', 0, ZeroPadded(std::to_string(i), table_->Context().WidthOf('V')));
    markRow();
}

// ---- stock page -----------------------------------------------------------------------------------

void TEditPluKelvForm::buildStockPanel(QWidget* page)
{
    auto* form = qobject_cast<QFormLayout*>(page->layout());
    stockUnitCb_ = new QComboBox(page);
    stockUnitCb_->setObjectName(QStringLiteral("StockUnitCb"));
    stockUnitCb_->setVisible(false);
    // Puts a control and its unit label side by side. The index i is the label's place in
    // stockUnitLb_: 0 stock, 1 edit panel, 2 alert. All three are given the same unit when the
    // rate changes.
    auto unitRow = [&](QWidget* w, const char* unitName, int i) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(w, 1);
        stockUnitLb_[std::size_t(i)] = new QLabel;
        stockUnitLb_[std::size_t(i)]->setObjectName(QString::fromLatin1(unitName));
        h->addWidget(stockUnitLb_[std::size_t(i)]);
        return row;
    };
    auto* stock = new StockLineEdit;
    stock->setObjectName(QStringLiteral("StockEdit"));
    stock->setReadOnly(true);
    stock->OnClick = [this] { showStockPanel(true); };
    stockEdit_ = stock;
    auto* stockLb = new QLabel;
    stockLb->setObjectName(QStringLiteral("StockLb"));
    form->addRow(stockLb, unitRow(stockEdit_, "StockUnitLb", 0));

    stockEEdit_ = new controls::TVornNumericEdit;
    // The panel reports one character per button: 'c' closes it without writing, the others go to
    // stockButton as the sign.
    stockPanel_ = pluparts::StockEditPanel(stockEEdit_, unitRow(stockEEdit_, "StockEUnitLb", 1), [this](char sign) {
        if (sign == 'c')
            showStockPanel(false);
        else
            stockButton(sign);
    });
    form->addRow(stockPanel_);

    stockAEdt_ = new controls::TVornNumericEdit;
    stockAEdt_->setObjectName(QStringLiteral("StockAEdit"));
    stockAEdt_->setDecimals(3);
    stockAEdt_->setMaxValue(79999.999);
    auto* alertLb = new QLabel;
    alertLb->setObjectName(QStringLiteral("StockALb"));
    form->addRow(alertLb, unitRow(stockAEdt_, "StockAUnitLb", 2));

    // An amount of 80000 or more in either direction is set back to 0. The scope makes the nested
    // change return at once.
    stockEEdit_->OnChange = [this] {
        if (Updating())
            return;
        const double v = stockEEdit_->Value();
        if (v >= 80000 || v <= -80000) {
            UpdatingScope scope(*this);
            stockEEdit_->setValue(0);
        }
    };
    stockAEdt_->OnChange = [this] { stockAlertChanged(); };
}

// Opening starts from 0, not from the stock shown. The stock and alert edits are disabled while
// the panel is open, so a click on the stock cannot start it again and clear the amount.
void TEditPluKelvForm::showStockPanel(bool on)
{
    if (on) {
        UpdatingScope scope(*this);
        stockEEdit_->setValue(0);
    }
    stockPanel_->setVisible(on);
    stockEdit_->setEnabled(!on);
    stockAEdt_->setEnabled(!on);
    if (on)
        stockEEdit_->setFocus();
}

void TEditPluKelvForm::stockButton(char sign)
{
    if (Updating() || !table_)
        return;
    if (CurRow() >= 1 && CurRow() <= table_->PluCount()) {
        UpdatingScope scope(*this);
        // The edit's '.' becomes the cell's separator. A 5 entered with '+' is stored as "+5", and
        // with '=' as plain "5".
        std::string value = common::EncodeText(stockEEdit_->text().trimmed());
        std::replace(value.begin(), value.end(), '.', table_->Context().Separator);
        const std::string text = sign == '=' ? value : std::string(1, sign) + value;
        stockEdit_->setText(common::DecodeText(text));
        setCell('S', 0, text);
        table_->SetEditStatusStock(CurRow());
        // If the stock cell is the one being edited, entered_ must follow. Otherwise the S case of
        // DataGridSetEditText would compare later typing with the old stock.
        if (editRow_ == CurRow() && editCol_ == table_->Context().ColumnOf('S'))
            entered_ = text;
    }
    // The panel closes even when the current row is no PLU and nothing was written.
    showStockPanel(false);
}

void TEditPluKelvForm::stockAlertChanged()
{
    if (Updating() || CurRow() < 1 || !table_)
        return;
    UpdatingScope scope(*this);
    // The value is limited before the text is read, so the cell gets the corrected amount and not
    // the one typed.
    if (stockAEdt_->Value() >= 80000)
        stockAEdt_->setValue(0);
    std::string text = common::EncodeText(stockAEdt_->text().trimmed());
    std::replace(text.begin(), text.end(), '.', table_->Context().Separator);
    setCell('Z', 0, text);
    markRow();
}

void TEditPluKelvForm::SearchBtnClick()
{
    pluparts::FindInMainWindow(this);
}

}  // namespace editors

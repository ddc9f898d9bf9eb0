// The classic PLU window's Link PLU field, which turns into the look-up PLU
// list for a PLU whose look-up flag is set, and its stock controls with the
// stock edit panel of the models that edit stock by increase, reduce and
// override (option 1180).
#include "editors/plu/pluclassicform.h"
#include "editors/plu/pluwindowparts.h"

#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "common/services.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include "editors/plu/pluclassic_p.h"

namespace editors {

using namespace classic_detail;

namespace {

// The stock edit; a press opens the stock edit panel where the model has one.
class ClassicStockEdit : public controls::TVornNumericEdit {
public:
    // Stays empty until the owner sets it, and mousePressEvent tests for that before calling it.
    std::function<void()> OnPress;

protected:
    // The base class handles the press first, so the edit has done its own work before OnPress may
    // disable it. A disabled edit opens nothing.
    void mousePressEvent(QMouseEvent* e) override
    {
        controls::TVornNumericEdit::mousePressEvent(e);
        if (OnPress && isEnabled())
            OnPress();
    }
};

}  // namespace

// ---- the Link PLU field ---------------------------------------------------------------------

bool TEditPluForm::IsLookUpLink() const
{
    // Row 0 is the grid's header, so a PLU row starts at 1. Without the option text, a flag column
    // or a valid row the answer is no, and the field stays a plain link code.
    if (option1311_.empty() || lookUpFlagCol_ <= 0 || CurRow() < 1 || CurRow() >= Grid()->RowCount())
        return false;
    // Up to eight characters from the third on form the mask; a text of two characters or fewer
    // gives an empty mask.
    const std::string mask = option1311_.size() > 2 ? option1311_.substr(2, 8) : std::string();
    return common::MaskFlagBits(Grid()->CellBytes(lookUpFlagCol_, CurRow()), mask) == 1;
}

// Shows either the code field or the look-up list for the current row, and records the choice in
// lookUpShown_, which DataGridDblClick reads to decide whether there is anything to pick.
void TEditPluForm::SetLinkPluMode()
{
    if (!orvik::jobTables().Lists.LookUpPluNameList.made || !table_ || table_->Context().ColumnOf('B') <= 0)
        return;
    const std::string b = CurRow() >= 1 && CurRow() < Grid()->RowCount() ? cell('B') : std::string();
    // Handlers that test Updating(), as the stock field's OnChange does, ignore changes made by
    // the program inside this scope.
    UpdatingScope scope(*this);
    lookUpShown_ = IsLookUpLink();
    if (lookUpShown_) {
        lkPluNoLb_->setText(Text({10, 145, 41, "Look Up PLU key #  [PF-5.e=1]"}));
        lkPluNoEdt_->setVisible(false);
        lkLookUpRow_->setVisible(true);
        // The number in the B cell is used directly as the list index. With 10 entries, 0 to 9
        // select an entry; 10, a negative number or an empty cell gives -1, which shows no choice.
        const int n = b.empty() ? -1 : NumberOf(b);
        lkLookUpPluCb_->setCurrentIndex(n >= 0 && n < lkLookUpPluCb_->count() ? n : -1);
    } else {
        lkPluNoLb_->setText(Text({10, 145, 19, "&Link PLU Code"}));
        lkPluNoEdt_->setVisible(true);
        lkLookUpRow_->setVisible(false);
        if (!b.empty())
            lkPluNoEdt_->setBytes(b);
    }
}

// ---- the stock controls -------------------------------------------------------------------------

void TEditPluForm::buildStockControls(QFormLayout* form, QLabel* label)
{
    auto* stock = new ClassicStockEdit;
    stock->setObjectName(QStringLiteral("StockEdt"));
    stock->setMinValue(-79999.999);
    stock->setMaxValue(79999.999);
    stock->setDecimals(3);
    stock->OnPress = [this] { StockEdtClick(); };
    stockEdt_ = stock;
    form->addRow(label, stockEdt_);
    // Any key but Backspace: room for ten characters with a minus, else nine.
    stockEdt_->OnKeyPress = [this](QChar& key) {
        // The lengths fit the limits set above: -79999.999 takes ten characters and 79999.999
        // takes nine.
        if (key != QChar(8))
            stockEdt_->setMaxLength(stockEdt_->text().contains(QLatin1Char('-')) ? 10 : 9);
    };
    stockEdt_->OnChange = [this] {
        // Changes made by the program are skipped, as are edits with no PLU row to store them in.
        if (Updating() || CurRow() < 1 || !table_ || table_->PluCount() == 0)
            return;
        UpdatingScope scope(*this);
        std::string text = common::EncodeText(stockEdt_->text().trimmed());
        // The cell holds the model's own separator: with a comma as Separator, 12.5 is stored as
        // 12,5.
        std::replace(text.begin(), text.end(), '.', table_->Context().Separator);
        setCell('S', 0, text);
        markRow();
    };

    stockEEdit_ = new controls::TVornNumericEdit;
    stockPanel_ = pluparts::StockEditPanel(stockEEdit_, stockEEdit_, [this](char sign) { StockButtonClick(sign); });
    stockEEdit_->setMinValue(0);
    stockEEdit_->setMaxLength(9);
    // The panel's value has no sign: the button gives it.
    stockEEdit_->OnKeyPress = [](QChar& key) {
        if (key == QLatin1Char('-') || key == QLatin1Char('+'))
            key = QChar();
    };
    form->addRow(stockPanel_);
}

bool TEditPluForm::JudgeStockDsp() const { return table_ && table_->Context().StockOption1180; }

// Opens the panel with its value at 0 and locks the stock field, so that the amount is entered in
// the panel until StockButtonClick closes it. Models without option 1180 keep editing in the field
// itself.
void TEditPluForm::StockEdtClick()
{
    if (!JudgeStockDsp())
        return;
    {
        UpdatingScope scope(*this);
        stockEEdit_->setValue(0);
    }
    stockPanel_->setVisible(true);
    stockEdt_->setEnabled(false);
    stockEEdit_->setFocus();
}

// Closes the panel, storing the entered amount first unless sign is 'c'. The sign '=' stores the
// bare value and any other sign is put before it: 25 with '+' gives "+25", with '=' it gives "25".
void TEditPluForm::StockButtonClick(char sign)
{
    if (Updating())
        return;
    if (sign != 'c' && table_ && CurRow() >= 1 && CurRow() <= table_->PluCount()) {
        // Setting the stock field's text below would otherwise run its OnChange, which writes the
        // same cell.
        UpdatingScope scope(*this);
        std::string value = common::EncodeText(stockEEdit_->text().trimmed());
        std::replace(value.begin(), value.end(), '.', table_->Context().Separator);
        const std::string text = sign == '=' ? value : std::string(1, sign) + value;
        stockEdt_->setText(FromBytes(text));
        setCell('S', 0, text);
        markRow();
        // If the grid's edit position is this same cell, entered_ must follow, or it would still
        // hold the text from before the button was pressed.
        if (editRow_ == CurRow() && editCol_ == table_->Context().ColumnOf('S'))
            entered_ = text;
    }
    stockPanel_->setVisible(false);
    stockEdt_->setEnabled(true);
}

}  // namespace editors

// The keyboard editor's character-key mode: the character grid's row
// assigned to the current key's upper (A) or lower (B) character slot, and
// the symbol text and font of a row edited.
// The key core comes first: its symbol lines have a member Qt's keywords hide.
#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/core/keyedit.h"

#include "editors/keyboard/keyform.h"

#include "app/core/jobstate.h"
#include "common/codepage.h"
#include "controls/ecrnameedit.h"
#include "controls/strcolgrid.h"
#include "editors/frame/editorframe.h"
#include "editors/keyboard/keysheetpainter.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace keyboard {

using editors::Text;

void TEditKeyForm::BuildCharControls(QVBoxLayout *layout)
{
    auto *grid = new QGridLayout;
    auto label = [&](const char *name, const QString &text, int row) {
        auto *l = new QLabel(text, charPanel1_);
        l->setObjectName(QString::fromLatin1(name));
        grid->addWidget(l, row, 0);
        return l;
    };
    QLabel *ascLb = label("ECRChLb", Text({10, 102, 51, "ECR Character"}), 0);
    QLabel *symLb = label("SymChLb", Text({10, 102, 52, "Character Symbol"}), 1);
    QLabel *fontLb = label("FontLb", Text({10, 102, 53, "Font Name"}), 2);
    chrAscEdit_ = new QLineEdit(charPanel1_);
    chrAscEdit_->setObjectName(QStringLiteral("ChrAscEdit"));
    chrAscEdit_->setReadOnly(true);
    chrAscEdit_->setMaxLength(1);
    // The symbol of a character key: taken whole in the bytes of its font,
    // by whatever route it comes, or refused.
    chrSymEdit_ = new controls::TEcrNameEdit(charPanel1_);
    chrSymEdit_->setObjectName(QStringLiteral("ChrSymEdit"));
    chrSymEdit_->Holds = [this](const QString &text) -> std::optional<common::ui::Refusal> {
        const std::string &font = job_->Symbols.font(charRow_);
        const std::string bytes = SheetBytes(font, text);
        if (SheetLoses(text, bytes))
            return common::ui::Refusal::Unheld;
        if (bytes.size() > 16)
            return common::ui::Refusal::TooLong;
        return std::nullopt;
    };
    charFontCb_ = new QFontComboBox(charPanel1_);
    charFontCb_->setObjectName(QStringLiteral("CharFontCb"));
    // A stored name the system does not know is shown as text and kept.
    charFontCb_->setEditable(true);
    charFontCb_->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(chrAscEdit_, 0, 1);
    grid->addWidget(chrSymEdit_, 1, 1);
    grid->addWidget(charFontCb_, 2, 1);
    // Each label names the box beside it to a screen reader.
    ascLb->setBuddy(chrAscEdit_);
    symLb->setBuddy(chrSymEdit_);
    fontLb->setBuddy(charFontCb_);
    layout->addLayout(grid);

    chrSymEdit_->OnChange = [this] { ChrSymEditChange(); };
    connect(charFontCb_, &QComboBox::textActivated, this, [this](const QString &) { CharFontCbChange(); });
    // A font name the box took another way (set through the accessibility
    // interface, committed by an input method) is taken when the box is left.
    connect(charFontCb_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (common::EncodeText(charFontCb_->currentText()) != job_->Symbols.font(charRow_))
            CharFontCbChange();
    });
    connect(upRdBtn_, &QRadioButton::clicked, this, &TEditKeyForm::UpRdBtnClick);
    connect(lowRdBtn_, &QRadioButton::clicked, this, &TEditKeyForm::UpRdBtnClick);
    for (QCheckBox *box : {chkBxUp_, chkBxLow_})
        connect(box, &QCheckBox::clicked, this, [this] {
            if (image_)
                image_->updateCanvas();
        });
    dataGrid_->OnClick = [this] { DataGridClick(); };
    dataGrid_->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        // A click on the code column applies its row even when the row did not change.
        if (charUpdating_ || !opened_ || EditMode() != 2)
            return;
        if (dataGrid_->Col() == 0)
            SetDataEdt(charRow_);
    };
}

void TEditKeyForm::SetDataEdt(int row)
{
    KeyboardJob &kb = *job_;
    if (row < 1 || row > SymbolData::kCodes || !kb.family().characterKeys())
        return;
    charUpdating_ = true;
    chrAscEdit_->setText(dataGrid_->Cells(1, row));
    const std::string &font = kb.Symbols.font(row);
    charFontCb_->setEditText(common::DecodeText(font));
    chrSymEdit_->setShownText(SheetText(font, kb.Symbols.text(row)));
    chrSymEdit_->setFont(SheetFont(font, 13));
    TKeyCell *cell = kb.Sheet.cell(CurCol(), CurRow());
    const bool upper = upRdBtn_->isChecked();
    if (cell && CharRowKindOf(row, orvik::jobState().EcrCharTable) != CharRowKind::Grey) {
        std::uint8_t &slot = upper ? cell->symbol(3) : cell->symbol(4);
        if (slot != kEmptySymbol) {
            slot = std::uint8_t(row);
            if (image_)
                image_->updateCanvas();
            (upper ? kb.Records.Rec210List : kb.Records.Rec211List).Modified = true;
            kb.Modified = true;
        }
    }
    charUpdating_ = false;
}

void TEditKeyForm::DataGridClick()
{
    if (charUpdating_ || !opened_ || EditMode() != 2)
        return;
    const int row = dataGrid_->Row();
    const TKeyCell *cell = job_->Sheet.cell(CurCol(), CurRow());
    const int slot = cell ? (upRdBtn_->isChecked() ? cell->symbol(3) : cell->symbol(4)) : -1;
    if (row != slot) {
        charRow_ = row;
        SetDataEdt(row);
    }
}

void TEditKeyForm::ChrSymEditChange()
{
    if (charUpdating_)
        return;
    charUpdating_ = true;
    KeyboardJob &kb = *job_;
    const std::string text = SheetBytes(kb.Symbols.font(charRow_), chrSymEdit_->text());
    kb.Symbols.setText(charRow_, text);
    // The box shows the symbol as the sheet draws it.
    if (const QString shown = SheetText(kb.Symbols.font(charRow_), text); shown != chrSymEdit_->text()) {
        const int pos = chrSymEdit_->cursorPosition();
        chrSymEdit_->setShownText(shown);
        chrSymEdit_->setCursorPosition(std::min(pos, int(shown.size())));
    }
    dataGrid_->setCellBytes(2, charRow_, text);
    kb.Records.CharTableModified = true;
    kb.Modified = true;
    if (image_)
        image_->updateCanvas();
    charUpdating_ = false;
}

void TEditKeyForm::CharFontCbChange()
{
    if (charUpdating_)
        return;
    charUpdating_ = true;
    KeyboardJob &kb = *job_;
    const std::string name = common::EncodeText(charFontCb_->currentText());
    kb.Symbols.setFont(charRow_, name);
    dataGrid_->setCellBytes(3, charRow_, name);
    if (controls::TSCGCellFont *f = dataGrid_->Fonts().GetItem(charFontBase_ + charRow_ - 1)) {
        const QFont base = f->Font;
        QFont changed = SheetFont(name, base.pixelSize() > 0 ? base.pixelSize() : 13);
        if (base.pointSizeF() > 0)
            changed.setPointSizeF(base.pointSizeF());
        f->Font = changed;
    }
    // The symbol cell again, so that it shows in the new font.
    dataGrid_->setCellBytes(2, charRow_, kb.Symbols.text(charRow_));
    chrSymEdit_->setFont(SheetFont(name, 13));
    // The symbol box too shows the symbol as the sheet now draws it.
    chrSymEdit_->setShownText(SheetText(name, kb.Symbols.text(charRow_)));
    kb.Records.CharTableModified = true;
    kb.Modified = true;
    if (image_)
        image_->updateCanvas();
    charUpdating_ = false;
}

void TEditKeyForm::UpRdBtnClick() { DispKeyImg(); }

} // namespace keyboard

#include "asciitableform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/dialogs/tableformkit.h"
#include "app/formtext.h"
#include "app/helpsystem.h"
#include "common/codepage.h"
#include "controls/ecrnameedit.h"
#include "controls/strcolgrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvik {

namespace {

constexpr int kHelpContext = 76;
const QColor kNavy(0, 0, 128);
const QColor kGrey(128, 128, 128);

} // namespace

std::string TAsciiTableForm::TargetFile(const JobState &state)
{
    if (state.JobOpen && !state.EcmPath.empty())
        return state.EcmPath;
    return state.ProgramDir + "ascii.dat";
}

void TAsciiTableForm::ReloadJobTable(JobState &state)
{
    if (!state.JobOpen)
        return;
    CharMaps &chars = jobTables().Chars;
    chars.ReadEcrCharFile(state.EcmPath, state.ModelCode);
    state.EcrCharTable.assign(chars.EcrCharTable.begin(), chars.EcrCharTable.end());
    state.DoubleWidthChar = chars.DoubleWidthChar;
}

TAsciiTableForm::TAsciiTableForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AsciiTableForm"));
    grid_ = makeTableGrid(this, "AsciiGrid", 15, 17, 30, 20);
    dwLbl_ = new QLabel(this);
    dwLbl_->setObjectName(QStringLiteral("DwLbl"));
    // The mark is one character of the code page that no other code of the
    // table stands for (a character the table holds would turn into the mark
    // in every name): any other is refused with a beep.
    dwChar_ = new controls::TEcrNameEdit(this);
    dwChar_->setObjectName(QStringLiteral("DwChar"));
    dwChar_->setMaxLength(1);
    dwChar_->FilterRefusal = common::ui::Refusal::InTable;
    dwChar_->Filter = [this](std::string &text, int &caret) {
        if (!mapped(text))
            return true;
        caret = 0;
        text.clear();
        return false;
    };
    dwChar_->setFixedWidth(40);
    QHBoxLayout *buttons = makeOkCancelHelpRow(this, okBtn_, canBtn_, hlpBtn_);

    auto *dw = new QHBoxLayout;
    dw->addWidget(dwLbl_);
    dw->addWidget(dwChar_);
    dw->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(dw);
    layout->addLayout(buttons);
    resize(15 * 31 + 40, 17 * 21 + 110);

    connect(okBtn_, &QPushButton::clicked, this, [this] {
        if (OkBtnClick())
            accept();
    });
    connect(canBtn_, &QPushButton::clicked, this, &QDialog::reject);
    connect(hlpBtn_, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
    SetHelpContext(this, kHelpContext);
    dwChar_->OnChange = [this] { grid_->setCellBytes(kDoubleWidthCol, kDoubleWidthRow, dwChar_->Bytes()); };

    grid_->OnKeyDown = [this](int &key, Qt::KeyboardModifiers shift) {
        const bool altAlone = (shift & Qt::AltModifier) && !(shift & (Qt::ShiftModifier | Qt::ControlModifier));
        if ((key >= Qt::Key_0 && key < Qt::Key_Escape) || ((key == Qt::Key_Return || key == Qt::Key_Enter) && !altAlone))
            switchEditing(grid_->Col(), grid_->Row());
    };
    grid_->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        int col = 0, row = 0;
        grid_->MouseToCell(x, y, col, row);
        if (col >= 1 && row >= 1)
            switchEditing(col, row);
    };
    FormCreate();
}

void TAsciiTableForm::FormCreate()
{
    setWindowTitle(FormText(10, 13, 1));
    dwLbl_->setText(FormText(10, 13, 2));
    okBtn_->setText(FormText(0, 1, 1));
    canBtn_->setText(FormText(0, 1, 2));
    hlpBtn_->setText(FormText(0, 1, 4));

    const auto &source = jobTables().Chars.EcrCharTable;
    table_.assign(source.begin(), source.end());
    table_.resize(225, '\0');

    for (int c = 1; c <= 14; ++c)
        grid_->setCells(c, 0, QStringLiteral("%1").arg((c + 1) * 16, 2, 16, QLatin1Char('0')).toUpper());
    for (int r = 1; r <= 16; ++r)
        grid_->setCells(0, r, QString::number(r - 1, 16).toUpper());
    for (int c = 0; c <= 14; ++c)
        for (int r = 0; r <= 16; ++r)
            grid_->SetCellAlignment(c, r, controls::taCenter);
    for (int c = 1; c <= 14; ++c) {
        for (int r = 1; r <= 16; ++r) {
            const auto b = static_cast<unsigned char>(table_[size_t(TableIndex(c, r))]);
            if (c == kDoubleWidthCol && r == kDoubleWidthRow) {
                grid_->SetCellColor(c, r, kGrey);
            } else if (b == 1) {
                grid_->SetCellColor(c, r, kNavy);
                grid_->SetCellFontColor(c, r, Qt::white);
            } else if (b == 2) {
                grid_->SetCellColor(c, r, kGrey);
            }
            if (b >= 32)
                grid_->setCellBytes(c, r, std::string(1, char(b)));
        }
    }
    // The mark's byte read alone by the code page; a lead byte of a
    // double-byte code page shows the stand-in the name edits show.
    dwByte_ = table_[size_t(TableIndex(kDoubleWidthCol, kDoubleWidthRow))];
    const QString own = grid_->Cells(kDoubleWidthCol, kDoubleWidthRow);
    const bool single = own.size() == 1 && common::EncodeText(own) == std::string(1, dwByte_);
    dwStandIn_ = single || uint8_t(dwByte_) < 32 ? QString() : common::DecodeText("\x7F");
    if (dwStandIn_ == QStringLiteral("\x7F"))
        dwStandIn_.clear();   // windows-1252: every byte is a character
    // The box shows the stand-in; the cell keeps the mark's byte until the
    // box takes another character.
    dwChar_->setBytes(common::EncodeText(dwStandIn_.isEmpty() ? own : dwStandIn_));
    grid_->setOptions(grid_->Options() & ~controls::goEditing);
}

bool TAsciiTableForm::mapped(const std::string &ch) const
{
    if (ch.empty())
        return false;
    for (int c = 1; c <= 14; ++c)
        for (int r = 1; r <= 16; ++r)
            if (!(c == kDoubleWidthCol && r == kDoubleWidthRow) && grid_->CellBytes(c, r) == ch)
                return true;
    return false;
}

bool TAsciiTableForm::isGrey(int col, int row) const { return grid_->GetCellColor(col, row) == kGrey; }

void TAsciiTableForm::switchEditing(int col, int row)
{
    const auto options = grid_->Options();
    if (isGrey(col, row))
        grid_->setOptions(options & ~controls::goEditing);
    else
        grid_->setOptions(options | controls::goEditing);
}

bool TAsciiTableForm::OkBtnClick()
{
    for (int c = 1; c <= 14; ++c) {
        for (int r = 1; r <= 16; ++r) {
            char &b = table_[size_t(TableIndex(c, r))];
            const std::string &text = grid_->CellBytes(c, r);
            if (!text.empty())
                b = text[0];
            else if (grid_->GetCellColor(c, r) == kNavy)
                b = 1;
            else if (isGrey(c, r))
                b = 2;
        }
    }
    table_[224] = '\0';
    return writeTableFile(this, TargetFile(jobState()), table_);
}

} // namespace orvik

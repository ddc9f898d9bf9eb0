#include "asciitableform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/dialogs/tableformkit.h"
#include "app/formtext.h"
#include "app/helpsystem.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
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
    // A cell takes what its byte can hold, by every route: the Double width
    // character box's rule, refused whole with the word.
    grid_->CellRefusal = [this](int col, int row, const QString &text) -> std::optional<common::ui::Refusal> {
        if (const std::optional<int> why = cellRefusal(col, row, text))
            return common::ui::Refusal(*why);
        return std::nullopt;
    };
    grid_->OnSetEditText = [this](int col, int row, const QString &) { cellEdited(col, row); };
    // A job open read-only is only shown: nothing in the window changes it.
    JobState &state = jobState();
    readOnly_ = state.JobOpen && state.ReadOnly;
    // The map as the file now holds it (another program may have written it
    // since the job was opened).
    ReloadJobTable(state);
    found_ = mapFileAsFound(TargetFile(state));
    FormCreate();
    shown_ = cellTable();
    if (readOnly_)
        dwChar_->setReadOnly(true);
}

std::optional<int> TAsciiTableForm::cellRefusal(int col, int row, const QString &text) const
{
    using common::ui::Refusal;
    if (text.isEmpty())
        return std::nullopt;
    if (text.toUcs4().size() > 1)
        return int(Refusal::TooLong);
    const std::string bytes = common::EncodeText(text);
    // One byte of the code page: a double-byte character has no byte of its own.
    if (bytes.size() != 1 || (bytes == "?" && text != QLatin1String("?")) || uint8_t(bytes[0]) < 32)
        return int(Refusal::Unheld);
    // The double-width character, or another code's character: every name
    // would read that code as the other one.
    if (bytes == grid_->CellBytes(kDoubleWidthCol, kDoubleWidthRow) || mapped(bytes, col, row))
        return int(Refusal::InTable);
    return std::nullopt;
}

void TAsciiTableForm::cellEdited(int col, int row)
{
    // An emptied cell is a code the user may give a character (navy), as the
    // file will hold it; it never falls back to the character it had.
    if (col == kDoubleWidthCol && row == kDoubleWidthRow)
        return;
    if (grid_->CellBytes(col, row).empty() && !isGrey(col, row)) {
        grid_->SetCellColor(col, row, kNavy);
        grid_->SetCellFontColor(col, row, Qt::white);
    }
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

bool TAsciiTableForm::mapped(const std::string &ch, int col, int row) const
{
    if (ch.empty())
        return false;
    for (int c = 1; c <= 14; ++c)
        for (int r = 1; r <= 16; ++r)
            if (!(c == kDoubleWidthCol && r == kDoubleWidthRow) && !(c == col && r == row) && grid_->CellBytes(c, r) == ch)
                return true;
    return false;
}

bool TAsciiTableForm::isGrey(int col, int row) const { return grid_->GetCellColor(col, row) == kGrey; }

void TAsciiTableForm::switchEditing(int col, int row)
{
    const auto options = grid_->Options();
    if (readOnly_ || isGrey(col, row))
        grid_->setOptions(options & ~controls::goEditing);
    else
        grid_->setOptions(options | controls::goEditing);
}

bool TAsciiTableForm::OkBtnClick()
{
    if (readOnly_)
        return true;
    if (dwChar_->Bytes().empty()) {
        // Without it no name can show or take the double-width mark.
        common::ui::DialogService::warning(
            this, windowTitle(),
            QStringLiteral("The Double width character box is empty: type the character that stands for the "
                           "double-width mark (one that no cell of the table holds)."));
        dwChar_->setFocus();
        return false;
    }
    const std::string target = TargetFile(jobState());
    table_ = cellTable();
    // What the file holds past the table (the keyboard window keeps its key
    // symbols there) stays as it is.
    std::string bytes = table_;
    if (const std::optional<std::string> now = mapFileAsFound(target); now && now->size() > table_.size())
        bytes += now->substr(table_.size());
    // Without a job OK sets the program's own map as shown.
    const bool edited = table_ != shown_ || !jobState().JobOpen;
    return saveMapFile(this, target, bytes, edited, found_) != MapSave::Back;
}

std::string TAsciiTableForm::cellTable() const
{
    std::string table = table_;
    for (int c = 1; c <= 14; ++c) {
        for (int r = 1; r <= 16; ++r) {
            char &b = table[size_t(TableIndex(c, r))];
            const std::string &text = grid_->CellBytes(c, r);
            if (!text.empty())
                b = text[0];
            else if (isGrey(c, r))
                b = 2;
            else
                b = 1;   // navy, or an ordinary cell the user emptied
        }
    }
    table[224] = '\0';
    return table;
}

} // namespace orvik

/*
 * Edits the job's kanji table in place, one page at a time, in a 10 by 10 grid of cells. The table
 * lives in the shared job tables: the constructor reads it from the .kcm and keeps a copy, and
 * each accepted edit goes straight into the shared table. OK therefore has just the file left to
 * write, and Cancel undoes edits by reading the file again. Cell positions pass through
 * tableEntry, which shows, storing and the editing switch all rely on.
 */
#include "kanjitableform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/dialogs/tableformkit.h"
#include "app/formtext.h"
#include "app/helpsystem.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "controls/numberspinbox.h"
#include "controls/strcolgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvik {

namespace {

constexpr int kHelpContext = 77;
const QColor kGrey(128, 128, 128);

// Each lead value from KanjiLeadMin to KanjiLeadMax has its page, counted from 0: leads 5 to 8
// would give pages 0 to 3. The bound at 0 keeps the range valid for setRange and std::clamp.
int lastPage()
{
    const CharMaps &maps = jobTables().Chars;
    return std::max(0, maps.KanjiLeadMax - maps.KanjiLeadMin);
}

} // namespace

int TKanjiTableForm::CellEntry(int col, int row)
{
    if (col < 1 || col > 10 || row < 1 || row > 10)
        return -1;
    // Entries run down the columns and start one cell late, so that the two headings add up to the
    // entry's number counted from 1. Cell (1, 1) gives -1, (1, 2) gives 0, (10, 6) gives 94, the
    // last, and (10, 7) gives 95, which is refused.
    const int entry = (col - 1) * 10 + row - 2;
    return entry >= 0 && entry < kPageEntries ? entry : -1;
}

void TKanjiTableForm::ReloadJobTable(JobState &state)
{
    if (!state.JobOpen || state.KcmPath.empty())
        return;
    // A damaged file leaves the table as it is (named at the job's open).
    jobTables().Chars.ReadKanjiFile(state.KcmPath);
    // The job state holds its own copy of the table, so it is brought level with the shared one
    // after each read.
    state.KanjiTable = jobTables().Chars.KanjiTable();
}

TKanjiTableForm::TKanjiTableForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KanjiTableForm"));
    grid_ = makeTableGrid(this, "KanjiGrid", 11, 11, 36, 22);
    kanPage_ = new QLabel(this);
    kanPage_->setObjectName(QStringLiteral("KanPage"));
    pageChange_ = new controls::TNumberSpinBox(this);
    pageChange_->setObjectName(QStringLiteral("PageChange"));
    QHBoxLayout *buttons = makeOkCancelHelpRow(this, okBtn_, canBtn_, hlpBtn_);
    relBtn_ = new QPushButton(this);
    relBtn_->setObjectName(QStringLiteral("RelBtn"));

    auto *pageRow = new QHBoxLayout;
    pageRow->addWidget(kanPage_);
    pageRow->addWidget(pageChange_);
    pageRow->addStretch();
    pageRow->addWidget(relBtn_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(pageRow);
    layout->addLayout(buttons);
    resize(11 * 37 + 40, 11 * 23 + 110);

    connect(okBtn_, &QPushButton::clicked, this, [this] {
        if (OkBtnClick())
            accept();
    });
    connect(canBtn_, &QPushButton::clicked, this, [this] {
        CanBtnClick();
        reject();
    });
    connect(hlpBtn_, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
    SetHelpContext(this, kHelpContext);
    connect(relBtn_, &QPushButton::clicked, this, &TKanjiTableForm::RelBtnClick);
    // ShowPage sets page_ before it sets the spin box, so the signal raised by its own setValue
    // finds the two equal and does not start a second fill.
    connect(pageChange_, &QSpinBox::valueChanged, this, [this](int value) {
        if (value != page_)
            ShowPage(value);
    });

    grid_->OnSetEditText = [this](int col, int row, const QString &) { storeCell(col, row); };
    connect(grid_, &controls::TCustomStringGrid::cellTextEdited, this, [this](int col, int row) { storeCell(col, row); });
    // A cell shows only what its entry will hold: one kanji (or up to two
    // single-byte characters) of the code page; anything else is refused
    // whole with the word, the cell keeping its text.
    grid_->CellRefusal = [this](int col, int row, const QString &text) -> std::optional<common::ui::Refusal> {
        using common::ui::Refusal;
        if (tableEntry(col, row) < 0)
            return Refusal::Unheld;
        if (text.isEmpty())
            return std::nullopt;
        // Encoding and decoding must give the same text back; a character the code page lacks
        // would otherwise be stored as something else.
        const std::string bytes = common::EncodeText(text);
        if (common::DecodeText(bytes) != text)
            return Refusal::Unheld;
        // Three ASCII letters make three bytes and are too long, while a single character that
        // needs more than two bytes can't be held at all. Counting in UCS-4 takes a surrogate pair
        // as one character.
        if (bytes.size() > 2)
            return text.toUcs4().size() > 1 ? Refusal::TooLong : Refusal::Unheld;
        return std::nullopt;
    };
    connect(grid_, &controls::TCustomStringGrid::currentCellChanged, this,
            [this](int col, int row) { followCell(col, row); });
    JobState &state = jobState();
    readOnly_ = state.JobOpen && state.ReadOnly;
    // The table as the file now holds it (another program may have written
    // it since the job was opened).
    ReloadJobTable(state);
    // Both are taken after the reload and before any edit: OkBtnClick hands found_ to saveMapFile,
    // and compares the table with shown_ to tell whether anything was changed here.
    found_ = mapFileAsFound(state.KcmPath);
    shown_ = jobTables().Chars.KanjiTable();
    FormCreate();
    relBtn_->setEnabled(!readOnly_);
    followCell(grid_->Col(), grid_->Row());
}

int TKanjiTableForm::tableEntry(int col, int row) const
{
    const int entry = CellEntry(col, row);
    if (entry < 0)
        return -1;
    // On page 2 the cell (1, 2) holds entry 2 * 95 + 0 = 190. The check against KanjiCount covers
    // a table that ends within the page.
    const int k = page_ * kPageEntries + entry;
    return k < jobTables().Chars.KanjiCount ? k : -1;
}

void TKanjiTableForm::followCell(int col, int row)
{
    // Editing is an option of the whole grid, so it is switched each time the current cell moves.
    // ShowPage calls this as well, since a new page can change what the same cell holds.
    const auto options = grid_->Options();
    if (!readOnly_ && tableEntry(col, row) >= 0)
        grid_->setOptions(options | controls::goEditing);
    else
        grid_->setOptions(options & ~controls::goEditing);
}

void TKanjiTableForm::FormCreate()
{
    setWindowTitle(FormText(10, 13, 3));
    kanPage_->setText(FormText(10, 13, 4));
    okBtn_->setText(FormText(0, 1, 1));
    canBtn_->setText(FormText(0, 1, 2));
    hlpBtn_->setText(FormText(0, 1, 4));
    relBtn_->setText(FormText(0, 1, 20));

    // Values outside the range are put back to the nearest bound.
    pageChange_->setRange(0, lastPage());
    // The columns are headed 00 to 90 and the rows 0 to 9; entry 0 in cell (1, 2) thus reads as 00
    // + 1.
    for (int c = 1; c <= 10; ++c)
        grid_->setCells(c, 0, QStringLiteral("%1").arg((c - 1) * 10, 2, 10, QLatin1Char('0')));
    for (int r = 1; r <= 10; ++r)
        grid_->setCells(0, r, QString::number(r - 1));
    for (int c = 0; c <= 10; ++c)
        for (int r = 0; r <= 10; ++r)
            grid_->SetCellAlignment(c, r, controls::taCenter);
    ShowPage(0);
}

void TKanjiTableForm::ShowPage(int page)
{
    page_ = std::clamp(page, 0, lastPage());
    // Filling the cells can reach storeCell through the grid's callbacks; the flag keeps the fill
    // from being written back as if it were typed.
    filling_ = true;
    pageChange_->setValue(page_);
    const CharMaps &maps = jobTables().Chars;
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 10; ++r) {
            // The cells beside the page's entries and past the table's last
            // entry hold nothing and take nothing: grey.
            const int k = tableEntry(c, r);
            grid_->setCellBytes(c, r, k < 0 ? std::string() : maps.KanjiEntry(k));
            if (k < 0)
                grid_->SetCellColor(c, r, kGrey);
            else
                grid_->SetCellColor(c, r, grid_->Color());
        }
    filling_ = false;
    followCell(grid_->Col(), grid_->Row());
}

void TKanjiTableForm::storeCell(int col, int row)
{
    const int k = tableEntry(col, row);
    if (filling_ || k < 0 || readOnly_)
        return;
    std::string text = grid_->CellBytes(col, row);
    if (text.size() > 2)
        return;   // the cell's rule lets no longer text in
    // An entry is exactly two bytes: "A" is stored with one space after it, an emptied cell as two
    // spaces.
    text.resize(2, ' ');
    jobTables().Chars.SetKanjiEntry(k, text);
}

bool TKanjiTableForm::OkBtnClick()
{
    const std::string target = jobState().KcmPath;
    if (readOnly_) {
        CanBtnClick();
        return true;
    }
    if (target.empty())
        return true;
    const std::string &table = jobTables().Chars.KanjiTable();
    // Kept leaves the file as it is, so the edits are dropped from the shared table before the
    // window closes. Back returns false, which keeps the window open with the edits still in the
    // table.
    switch (saveMapFile(this, target, table, table != shown_, found_)) {
    case MapSave::Written: return true;
    case MapSave::Kept: CanBtnClick(); return true;
    case MapSave::Back: return false;
    }
    return false;
}

void TKanjiTableForm::CanBtnClick()
{
    if (!jobState().KcmPath.empty())
        jobTables().Chars.ReadKanjiFile(jobState().KcmPath);
}

void TKanjiTableForm::RelBtnClick()
{
    const auto answer = common::ui::DialogService::question(
        this, windowTitle(), FormText(10, 901, 121) + QLatin1Char('\n') + FormText(10, 901, 122),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok)
        return;
    // This replaces the table in memory; the .kcm is not written until OK, and Cancel still brings
    // its contents back.
    jobTables().Chars.LayKanjiFile(jobState().ProgramDir + "kanji.dat");
    ShowPage(0);
    grid_->FocusCell(1, 2);
}

} // namespace orvik

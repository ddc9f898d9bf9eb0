#include "editors/masters/masterframe.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "common/services.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace editors {

namespace {

constexpr int kFlagTabs = 9;
// Digits of the largest record number a line may carry.
constexpr size_t kRecordNoDigits = 9;

controls::TAlignment alignmentOf(int align)
{
    return align == 1 ? controls::taRightJustify : align == 2 ? controls::taCenter : controls::taLeftJustify;
}

}  // namespace

TMasterForm::TMasterForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                         const FrameSettings& frame, const MasterSettings& master)
    : EditorFrame(host, cls, entry, frame), master_(master)
{
    ctx_.Separator = common::SystemDecimalSeparator();
    ctx_.PriceWidth = orvik::jobTables().PriceDigits();
    ctx_.PriceDecimals = orvik::jobTables().Decimals[0].Decimals;
    auto* outer = new QVBoxLayout(EditPane());
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget(EditPane());
    SetPageControl(pages_);
    outer->addWidget(pages_, 1);
    Panel1()->setMinimumWidth(260);
}

QString TMasterForm::FormItem(int item, const char* builtIn) const
{
    return Text({10, master_.TextForm, item, builtIn});
}

const orvik::ParaField* TMasterForm::Field(char letter) const
{
    for (const orvik::ParaField& f : fields_)
        if (f.Letter == letter)
            return &f;
    return nullptr;
}

std::string TMasterForm::key(int row) const { return Grid()->CellBytes(0, row); }

int TMasterForm::ColumnsOf(const orvik::ParaField& f) const
{
    const orvik::MasterLetter* spec = orvik::FindMasterLetter(master_.Letters, f.Letter);
    if (!spec || f.Extra < 0)
        return 0;
    return orvik::MasterSingleColumn(*spec, f) ? 1 : std::max(f.Count, 1);
}

QLabel* TMasterForm::MakeLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

controls::TVornNumericEdit* TMasterForm::MakeNumericEdit(QWidget* parent, const char* name, int decimals,
                                                         double maxValue)
{
    auto* e = new controls::TVornNumericEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDecimals(decimals);
    e->setMaxValue(maxValue);
    return e;
}

void TMasterForm::LimitToDigits(controls::TVornNumericEdit* edit, const orvik::ParaField& f) const
{
    const orvik::MasterLetter* spec = orvik::FindMasterLetter(master_.Letters, f.Letter);
    const std::optional<double> limit = spec ? orvik::MasterDigitsLimit(*spec, f, ctx_) : std::nullopt;
    if (!limit)
        return;
    edit->setMaxValue(std::min(edit->MaxValue(), *limit));
    edit->RefuseAboveMax = true;
}

double TMasterForm::CellValue(const std::string& cell) const
{
    std::string t = cell;
    for (char& c : t)
        if (c == ctx_.Separator)
            c = '.';
    bool ok = false;
    const double v = QString::fromLatin1(t.c_str()).trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// ---- pages -------------------------------------------------------------------

QWidget* TMasterForm::AddPage(const char* name, int item, const char* builtIn)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    const int index = pages_->addTab(page, FormItem(item, builtIn));
    pages_->setTabVisible(index, false);
    return page;
}

void TMasterForm::ShowPage(QWidget* page)
{
    const int index = pages_->indexOf(page);
    if (index >= 0)
        pages_->setTabVisible(index, true);
}

void TMasterForm::BuildFlagPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    flagBar_ = new QTabBar(page);
    flagBar_->setObjectName(QString::fromLatin1(master_.FlagBarName));
    flagBar_->setDrawBase(false);
    flagBar_->setExpanding(false);
    flagBar_->setUsesScrollButtons(true);
    const QString prefix = Text(master_.FlagTabPrefix);
    for (int i = 1; i <= kFlagTabs; ++i)
        flagBar_->addTab(prefix + QString::number(i));
    flagTitle_ = new QLabel(page);
    flagTitle_->setObjectName(QStringLiteral("FlagTitleLb"));
    flagList_ = new QListWidget(page);
    flagList_->setObjectName(QString::fromLatin1(master_.FlagListName));
    flagList_->setAccessibleName(QStringLiteral("Flag"));
    for (int k = 0; k < 8; ++k) {
        auto* item = new QListWidgetItem(QStringLiteral("%1.").arg(QChar('a' + k)), flagList_);
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(flagBar_);
    layout->addWidget(flagTitle_);
    layout->addWidget(flagList_, 1);
    connect(flagBar_, &QTabBar::currentChanged, this, [this](int index) {
        if (!Updating() && RowValid(CurRow()))
            DispFlagData(index + 1);
    });
    connect(flagList_, &QListWidget::itemChanged, this, [this] { FlagClickCheck(); });
}

// ---- name edits ------------------------------------------------------------------

controls::TEcrNameEdit* TMasterForm::MakeNameEdit(char letter, QWidget* parent, const char* name,
                                                  const char* buttonName, QToolButton** button)
{
    const orvik::CharMaps& chars = orvik::jobTables().Chars;
    auto* e = new controls::TEcrNameEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->Filter = [](std::string& t, int& caret) { return orvik::FilterEcrText(t, caret); };
    // The display name has no double-width typing rules.
    e->KanjiMode = letter == 'N' ? chars.KanjiMode : 0;
    e->DoubleWidthChar = chars.DoubleWidthChar;
    e->EnterMovesFocus = true;
    e->OnChange = [this, letter] { nameChanged(letter); };
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(buttonName));
    b->setText(QStringLiteral("W"));
    b->setToolTip(QStringLiteral("Double Width Character"));
    connect(b, &QToolButton::clicked, this, letter == 'N' ? &TMasterForm::DbBtnClick : &TMasterForm::Db2BtnClick);
    if (button)
        *button = b;
    (letter == 'N' ? nameEdt_ : name2Edt_) = e;
    return e;
}

void TMasterForm::nameChanged(char letter)
{
    if (Updating() || !RowValid(CurRow()) || !HasField(letter))
        return;
    controls::TEcrNameEdit* e = letter == 'N' ? nameEdt_ : name2Edt_;
    if (!SetCell(letter, 1, e->Bytes()))
        return;
    if (letter == 'N')
        TilNameLb()->setText(common::DecodeText(e->Bytes()));
    MarkModified();
}

void TMasterForm::DbBtnClick()
{
    if (nameEdt_ && HasField('N'))
        nameEdt_->InsertDoubleWidth();
}

void TMasterForm::Db2BtnClick()
{
    if (name2Edt_ && HasField('U'))
        name2Edt_->InsertDoubleWidth();
}

// ---- set-up ------------------------------------------------------------------

void TMasterForm::DispControl()
{
    UpdatingScope scope(*this);
    readNumbers_.clear();
    fields_ = ExParList();
    AdjustFields(fields_);
    for (int i = 0; i < pages_->count(); ++i)
        pages_->setTabVisible(i, false);
    for (const orvik::ParaField& f : fields_) {
        if (f.Letter == 'F' && flagBar_) {
            for (int i = flagBar_->count(); i > std::clamp(f.Count, 0, kFlagTabs); --i)
                flagBar_->removeTab(i - 1);
            ShowPage(flagBar_->parentWidget());
        }
        if ((f.Letter == 'N' && nameEdt_) || (f.Letter == 'U' && name2Edt_)) {
            controls::TEcrNameEdit* e = f.Letter == 'N' ? nameEdt_ : name2Edt_;
            e->setMaxLength(f.Width);
        }
        ShowLetter(f);
    }
}

void TMasterForm::GridControl()
{
    controls::TStringGridEx* g = Grid();
    plan_ = orvik::MasterColumnPlan(fields_, ColumnOrder(), master_.Letters);
    g->ResetColumns();
    g->setColCount(int(plan_.size()) + 1);
    g->setGridStyle(controls::gsStriped);
    g->setStripeColor(QColor(0xFF, 0xFF, 0xC0));  // 12648447
    g->setSortOps(controls::soBoth);
    g->setCells(0, 0, Text(master_.NumberHeading));
    for (size_t i = 0; i < plan_.size(); ++i) {
        const orvik::MasterColumn& c = plan_[i];
        // A heading shares its text with the field's label: its mnemonic
        // marker is the label's, not the heading's.
        QString heading = Text({10, c.HeadingForm ? c.HeadingForm : master_.TextForm, c.HeadingItem, c.Heading.c_str()})
                              .replace(QLatin1String("&&"), QChar(1))
                              .remove(QLatin1Char('&'))
                              .replace(QChar(1), QLatin1Char('&'));
        if (c.Value > 0 && c.Numbered)
            heading += QString::number(c.Value);
        g->setCells(int(i) + 1, 0, heading);
        if (controls::TGridColumn* col = g->GridColumns()[int(i) + 1]) {
            col->setAlignment(alignmentOf(c.Align));
            col->setCanEdit(false);
        }
    }
    if (controls::TGridColumn* col = g->GridColumns()[0]) {
        col->setAlignment(controls::taCenter);
        col->setCanEdit(false);
    }
    g->setColWidths(0, std::max(3 * QFontInfo(g->font()).pointSize(), 24));
    // A pending secret code or other checked edit is committed before the
    // panel moves to another row.
    auto frameClick = g->OnClick;
    g->OnClick = [this, frameClick] {
        if (!Updating() && Grid()->Row() != CurRow())
            CommitEdits();
        if (frameClick)
            frameClick();
    };
}

// ---- reading -------------------------------------------------------------------

bool TMasterForm::TakesLine(std::string_view line, const orvik::TPresetDat& data)
{
    // A record is a line whose number is written as this editor writes one
    // (digits, no leading zero) and not read before: the save writes it
    // back under the same number. A line with a number twice, or one that
    // is no record number (text, 0, a sign, leading zeros, too many digits),
    // stays in the job as it is and is not shown.
    const size_t colon = line.find(':'), slash = line.find('/');
    if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon)
        return false;
    const std::string_view number = line.substr(colon + 1, slash - colon - 1);
    if (number.empty() || number.size() > kRecordNoDigits || number[0] == '0'
        || number.find_first_not_of("0123456789") != std::string_view::npos || data.RecNo < 1)
        return false;
    return readNumbers_.insert(data.RecNo).second;
}

void TMasterForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    orvik::MasterLine line = master_.ReadByPosition
                                 ? orvik::ReadMasterLineByPosition(data, fields_, master_.Letters, ctx_)
                                 : orvik::ReadMasterLine(data, fields_, master_.Letters, ctx_);
    controls::GridStore& store = Grid()->Store();
    for (size_t c = 0; c < plan_.size(); ++c) {
        const orvik::MasterColumn& col = plan_[c];
        const std::vector<std::string>& values = line.Values[size_t(col.Field)];
        const size_t v = size_t(std::max(col.Value, 1) - 1);
        store.SetCell(int(c) + 1, row, v < values.size() ? values[v] : std::string());
    }
    lines_[std::string(store.Cell(0, row))] = std::move(line);
}

void TMasterForm::DataRead()
{
    EditPane()->setEnabled(DataRowCount() > 0);
}

std::string TMasterForm::Cell(char letter, int value, int row) const
{
    if (row < 0)
        row = CurRow();
    if (!RowValid(row))
        return {};
    for (size_t i = 0; i < fields_.size(); ++i) {
        const orvik::ParaField& f = fields_[i];
        if (f.Letter != letter)
            continue;
        if (value < 1 || value > std::max(f.Count, 1))
            return {};
        if (f.Extra >= 0)
            return value <= ColumnsOf(f) ? Grid()->CellBytes(f.Extra + value - 1, row) : std::string();
        const auto it = lines_.find(key(row));
        if (it == lines_.end() || i >= it->second.Values.size() || size_t(value) > it->second.Values[i].size())
            return {};
        return it->second.Values[i][size_t(value - 1)];
    }
    return {};
}

bool TMasterForm::SetCell(char letter, int value, const std::string& text, int row)
{
    if (row < 0)
        row = CurRow();
    const orvik::ParaField* f = Field(letter);
    if (!RowValid(row) || !f || f->Extra < 0 || value < 1 || value > ColumnsOf(*f))
        return false;
    Grid()->setCellBytes(f->Extra + value - 1, row, text);
    return true;
}

const orvik::MasterLine* TMasterForm::LineOf(int row) const
{
    if (!RowValid(row))
        return nullptr;
    const auto it = lines_.find(key(row));
    return it == lines_.end() ? nullptr : &it->second;
}

bool TMasterForm::RowAsRead(int row) const
{
    const orvik::MasterLine line = rowLine(row);
    const std::vector<orvik::MasterFieldOverride> overrides = FieldOverrides(row);
    return orvik::MasterRowAsRead(fields_, master_.Letters, line, overrides.empty() ? nullptr : &overrides);
}

std::string TMasterForm::RowData(int row) const
{
    const orvik::MasterLine line = rowLine(row);
    const std::vector<orvik::MasterFieldOverride> overrides = FieldOverrides(row);
    // A row nobody changed is written as it was read.
    if (orvik::MasterRowAsRead(fields_, master_.Letters, line, overrides.empty() ? nullptr : &overrides))
        return line.Data;
    return orvik::WriteMasterData(fields_, master_.Letters, line, ctx_, overrides.empty() ? nullptr : &overrides);
}

orvik::MasterLine TMasterForm::rowLine(int row) const
{
    orvik::MasterLine line;
    const auto it = lines_.find(key(row));
    if (it != lines_.end())
        line = it->second;
    line.Values.resize(fields_.size());
    line.Raw.resize(fields_.size());
    line.Present.resize(fields_.size(), false);
    for (size_t i = 0; i < fields_.size(); ++i) {
        const orvik::ParaField& f = fields_[i];
        if (f.Extra < 0)
            continue;
        line.Values[i].resize(size_t(std::max(f.Count, 1)));
        for (int v = 0; v < ColumnsOf(f); ++v)
            line.Values[i][size_t(v)] = Grid()->CellBytes(f.Extra + v, row);
    }
    return line;
}

// ---- the panel -----------------------------------------------------------------

void TMasterForm::ShowRow(int row)
{
    if (!RowValid(row)) {
        TilNameLb()->clear();
        return;
    }
    if (nameEdt_ && HasField('N')) {
        // The name without the blanks the job pads it with: the box takes
        // as many letters as the name holds.
        std::string name = Cell('N', 1, row);
        name.erase(name.find_last_not_of(' ') + 1);
        nameEdt_->setBytes(name);
        TilNameLb()->setText(common::DecodeText(Cell('N', 1, row)));
    }
    if (name2Edt_ && HasField('U'))
        name2Edt_->setBytes(Cell('U', 1, row));
    ShowRecord(row);
    if (flagBar_ && HasField('F'))
        DispFlagData(std::max(flagBar_->currentIndex(), 0) + 1);
}

std::string TMasterForm::ColumnOrder() const { return orvik::GetParaText(master_.ColumnOption); }

std::string TMasterForm::FlagSection(int row) const
{
    (void)row;
    return master_.FlagSection;
}

void TMasterForm::DispFlagData(int tab)
{
    if (!flagList_ || !HasField('F') || tab < 1 || !RowValid(CurRow()))
        return;
    UpdatingScope scope(*this);
    const std::string section = FlagSection(CurRow());
    if (tab != flagTab_ || section != flagLoadedSection_) {
        const std::string pad = orvik::PadPathOf(orvik::jobState().ParaPath);
        flagTexts_ = orvik::MasterFlagTexts(section.empty() ? std::vector<std::string>()
                                                            : orvik::ReadPadSection(pad, section),
                                            tab);
        for (int k = 0; k < 8; ++k)
            flagList_->item(k)->setText(common::DecodeText(flagTexts_.Items[size_t(k)]));
        flagTitle_->setText(common::DecodeText(flagTexts_.Title));
        flagList_->setToolTip(flagTexts_.Found ? common::DecodeText(flagTexts_.Hint) : QString());
        flagTab_ = tab;
        flagLoadedSection_ = section;
    }
    const uint8_t v = orvik::FlagByteOf(Cell('F', tab));
    for (int k = 0; k < 8; ++k) {
        const bool tickable = flagTexts_.Tickable[size_t(k)];
        QListWidgetItem* item = flagList_->item(k);
        item->setFlags(tickable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled);
        item->setCheckState(tickable && (v & (0x80 >> k)) ? Qt::Checked : Qt::Unchecked);
    }
}

void TMasterForm::FlagClickCheck()
{
    if (Updating() || !flagList_ || !RowValid(CurRow()) || flagTab_ < 1)
        return;
    const std::string old = Cell('F', flagTab_);
    std::array<bool, 8> checked{};
    for (int k = 0; k < 8; ++k)
        checked[size_t(k)] = flagList_->item(k)->checkState() == Qt::Checked;
    const uint8_t v = orvik::RebuildFlagByte(orvik::FlagByteOf(old), checked, flagTexts_.Tickable);
    const std::string text = orvik::WithFlagByte(old, v);
    if (text != old && SetCell('F', flagTab_, text))
        MarkModified();
    else if (master_.FlagClickModifies)
        MarkModified();
}

// ---- saving --------------------------------------------------------------------

std::vector<std::pair<int, std::string>> TMasterForm::ColumnEntries(char letter) const
{
    std::vector<std::pair<int, std::string>> out;
    for (int row = 1; row <= DataRowCount(); ++row)
        out.emplace_back(RowRecordNo(row), Cell(letter, 1, row));
    return out;
}

void TMasterForm::HandOver(orvik::NamedList& list, std::vector<std::string> items)
{
    if (items.size() > 1)
        orvik::ReplaceJobList(list, std::move(items));
}

void TMasterForm::HandOverLists() {}

void TMasterForm::WriteModData()
{
    CommitEdits();
    if (!Modified())
        return;
    EditorFrame::WriteModData();
    HandOverLists();
}

}  // namespace editors

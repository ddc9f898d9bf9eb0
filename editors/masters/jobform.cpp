/*
 * Edits three kinds of small records with one form: grace periods, overtime and stock rates, told
 * apart by record code. The constructor lays out all inputs hidden, and ShowLetter reveals those
 * for the letters in the layout. The current row's cells in the grid hold the data; ShowRecord
 * copies rate and times to the edits, and the change handlers write them back and mark the form as
 * modified. When the form saves, FieldOverrides and RowData adjust the base encoding, and
 * HandOverLists passes new names to the shared lists.
 */
#include "editors/masters/jobform.h"

#include "app/core/jobtables.h"
#include "app/core/timetext.h"
#include "common/codepage.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace editors {

using orvik::MasterCodec;

namespace {

constexpr int kForm = 189;

// An exact comparison; null or an unknown name gives nullptr. The pointer leads into the static
// table and stays valid.
const JobFormClass* findClass(const char* name)
{
    for (const JobFormClass& c : JobFormClasses())
        if (name && std::string_view(name) == c.ClassName)
            return &c;
    return nullptr;
}

FrameSettings jobSettings(const JobFormClass& c)
{
    FrameSettings s;
    s.RecordCode = c.Record;
    s.Title = c.Title;
    s.HelpContext = c.HelpContext;
    s.Parser = LayoutParser::Plain;
    s.Read = ReadScope::Block;
    s.InitDataFallback = true;
    s.StoresActivePage = true;
    s.NumberLabel = c.NumberLabel;
    return s;
}

// Called for the base class before the form's own members exist, so it relies on the table row and
// the static JobLetters alone.
MasterSettings jobMaster(const JobFormClass& c)
{
    MasterSettings m;
    m.ColumnOption = 0;  // the layout's own order
    m.TextForm = kForm;
    // (10, 147, 9) is the PLU window's "&Delete": the groups' "No." stands in.
    m.NumberHeading = {10, 142, 6, "No."};
    m.Letters = TEditJobForm::JobLetters(c.Record);
    m.ReadByPosition = true;
    m.FlagBarName = "OverTimeFlag";
    m.FlagListName = "OvrFlag";
    m.FlagTabPrefix = {0, 0, 0, "OF-"};
    m.FlagSection = "#311";
    m.FlagClickModifies = true;
    return m;
}

}  // namespace

// The number in each row is the record code, which the form later compares with 7005, 7006 and
// 7010. The number label differs too, down to the blank in the stock rate's text.
const std::vector<JobFormClass>& JobFormClasses()
{
    static const std::vector<JobFormClass> rows = {
        {"TEditGraceP", 7005, {10, 189, 1, "Grace Period"}, {10, 189, 2, "Grace Period#-"}, 37},
        {"TEditOverTime", 7006, {10, 189, 11, "OverTime"}, {10, 189, 12, "OverTime#-"}, 37},
        {"TEditStockRate", 7010, {10, 203, 1, "Stock Rate"}, {10, 203, 3, "STOCK RATE# -"}, 56},
    };
    return rows;
}

// The same four letters serve all three records, with differences by code. In a stock rate N is
// the unit and J has three decimals; overtime has one heading "Time" without a number, while the
// others number a heading for each value.
std::vector<orvik::MasterLetter> TEditJobForm::JobLetters(int record)
{
    orvik::MasterLetter name{'N', MasterCodec::NameBare, false, 0, 0, 7, "Name", 0};
    name.HeadingForm = 116;
    if (record == 7010) {
        name.HeadingForm = 203;
        name.HeadingItem = 2;
        name.Heading = "Unit";
    }
    orvik::MasterLetter rate{'J', MasterCodec::AsRead, false, 0, 0, 45, "Rate", 1};
    rate.HeadingForm = 1;
    rate.Single = true;
    if (record == 7010) {
        rate.Codec = MasterCodec::Decimals;
        rate.Decimals = 3;
        rate.WidthAdjust = -1;
    }
    orvik::MasterLetter time{'T', MasterCodec::Time, true, 0, 0, 7, "Time 1", 2};
    if (record == 7006) {
        time.HeadingItem = 13;
        time.Heading = "Time";
        time.Headings = orvik::MasterLetter::Numbering::None;
    } else {
        time.Headings = orvik::MasterLetter::Numbering::ItemPerValue;
    }
    orvik::MasterLetter flag{'F', MasterCodec::FlagHex, true, 0, 0, 4, "Flag", 2};
    flag.Single = true;
    return {name, rate, time, flag};
}

TEditJobForm::TEditJobForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                           const JobFormClass& c)
    : TMasterForm(host, cls, entry, jobSettings(c), jobMaster(c)), record_(c.Record)
{
    sheet1_ = AddPage("TabSheet1", 3, "Setup");
    sheet2_ = AddPage("TabSheet2", 4, "Flag");
    auto* s = new QVBoxLayout(sheet1_);
    nameLb_ = MakeLabel(sheet1_, "NameLb");
    unitLb_ = MakeLabel(sheet1_, "UnitLb");
    // The N field is edited by the unit edit of a stock rate, else by the
    // name edit; the other one stays hidden.
    auto plainEdit = [&](const char* name) {
        // This edit is not tied to a field, so typing in it would store nothing. It exists so that
        // both pointers are valid whichever record is edited, as SetCaption and the hiding below
        // use them without a test.
        auto* e = new controls::TEcrNameEdit(sheet1_);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    if (StockRates()) {
        unitEdt_ = MakeNameEdit('N', sheet1_, "UnitEdt", "DbBtn", &dbBtn_);
        nameEdt_ = plainEdit("NameEdt");
    } else {
        nameEdt_ = MakeNameEdit('N', sheet1_, "NameEdt", "DbBtn", &dbBtn_);
        unitEdt_ = plainEdit("UnitEdt");
    }
    // The button sits in the name row even for stock rates, where it was made together with the
    // unit edit. ShowLetter does not show it in that case.
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameEdt_, 1);
    nameRow->addWidget(dbBtn_);
    rateLb_ = MakeLabel(sheet1_, "RateLb");
    // Three decimals match the codec JobLetters gives the stock rate; the other records take whole
    // numbers. The wide maximum is only a start, as ShowLetter narrows the edit to its field.
    rateEdt_ = MakeNumericEdit(sheet1_, "RateEdt", StockRates() ? 3 : 0, 1e15);
    s->addWidget(nameLb_);
    s->addLayout(nameRow);
    s->addWidget(unitLb_);
    s->addWidget(unitEdt_);
    s->addWidget(rateLb_);
    s->addWidget(rateEdt_);
    for (int k = 0; k < 4; ++k) {
        timeLb_[size_t(k)] = MakeLabel(sheet1_, QStringLiteral("Jtimelb%1").arg(k + 1).toLatin1().constData());
        auto* e = new controls::TEcrNameEdit(sheet1_);
        e->setObjectName(QStringLiteral("JtimeEdt%1").arg(k + 1));
        e->setMaxLength(6);  // hh:mm and the character typed over
        e->EnterMovesFocus = k == 0;
        // A time holds digits and its separator: a text that brings in any
        // other character is refused whole (the repair below would turn
        // letters into a time nobody typed).
        auto timeCharacters = [](std::string& t, int& caret) {
            // Blanks are let through as well. The caret moves back by the number of characters
            // removed, but not below 0: "1a:30" with the caret at 2 becomes "1:30" with the caret
            // at 1. As the length changed from 5 to 4 the result is false, and the filter refuses
            // the text.
            const size_t before = t.size();
            t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return !(c >= '0' && c <= '9') && c != ':' && c != ' '; }),
                    t.end());
            caret = std::max(0, caret - int(before - t.size()));
            return t.size() == before;
        };
        // Overtime's first edit has its own repair, which runs after the separators are in place.
        // The character test comes first in both filters, and the lambda is captured by value
        // because the filters outlive this loop pass.
        if (record_ == 7006 && k == 0) {
            e->Filter = [timeCharacters](std::string& t, int& caret) {
                if (!timeCharacters(t, caret))
                    return false;
                orvik::TimeSeparatorsTyped(t, caret, ':');
                orvik::FixOverTimeText(t, caret);
                return true;
            };
        } else {
            e->Filter = [timeCharacters](std::string& t, int& caret) {
                if (!timeCharacters(t, caret))
                    return false;
                orvik::TypeTimeText(t, caret, ':');
                return true;
            };
        }
        // k is captured by value, so each edit keeps its own index after the loop has moved on.
        e->OnChange = [this, k] { timeChanged(k); };
        timeEdt_[size_t(k)] = e;
        s->addWidget(timeLb_[size_t(k)]);
        s->addWidget(e);
    }
    s->addStretch(1);
    BuildFlagPage(sheet2_);

    // This label belongs to the title area, not to the page. It is inserted at the position of the
    // name label and so stands in front of it.
    tilRateLb_ = MakeLabel(TilNameLb()->parentWidget(), "TilRateLb");
    tilRateLb_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (auto* title = qobject_cast<QHBoxLayout*>(TilNameLb()->parentWidget()->layout()))
        title->insertWidget(title->indexOf(TilNameLb()), tilRateLb_);
    tilRateLb_->hide();

    // Hidden until ShowLetter finds the letter in the layout; of the edits NameEdt and UnitEdt,
    // one stays hidden for good.
    for (QWidget* w : std::initializer_list<QWidget*>{nameLb_, nameEdt_, dbBtn_, unitLb_, unitEdt_, rateLb_, rateEdt_})
        w->hide();
    for (int k = 0; k < 4; ++k) {
        timeLb_[size_t(k)]->hide();
        timeEdt_[size_t(k)]->hide();
    }

    // For stock rates the title repeats the rate, so it follows the typing here even when SetCell
    // reports no change.
    rateEdt_->OnChange = [this] {
        if (Updating() || !HasField('J') || !RowValid(CurRow()))
            return;
        const QString text = rateEdt_->text();
        if (SetCell('J', 1, text.toStdString()))
            MarkModified();
        if (StockRates())
            tilRateLb_->setText(text);
    };
}

// Returns nullptr when the table has no such class name.
job::EditorBase* TEditJobForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    const JobFormClass* c = findClass(cls.name);
    return c ? new TEditJobForm(host, cls, entry, *c) : nullptr;
}

// ---- set-up ------------------------------------------------------------------

std::string TEditJobForm::ColumnOrder() const
{
    // The layout's order; a stock rate shows its rate before its unit.
    std::string order;
    for (const orvik::ParaField& f : Fields())
        order += f.Letter;
    if (StockRates())
        order = "JN";
    return order;
}

void TEditJobForm::ShowLetter(const orvik::ParaField& f)
{
    // One call handles one layout field. N leads to different inputs, since a stock rate has a
    // unit where the other records have a name.
    switch (f.Letter) {
    case 'F': break;  // the frame shows the flag page
    case 'J':
        ShowPage(sheet1_);
        rateLb_->show();
        rateEdt_->show();
        rateEdt_->setMaxLength(f.Width);
        LimitToDigits(rateEdt_, f);
        if (StockRates())
            tilRateLb_->show();
        break;
    case 'N':
        ShowPage(sheet1_);
        if (StockRates()) {
            unitLb_->show();
            unitEdt_->show();
        } else {
            nameLb_->show();
            nameEdt_->show();
            dbBtn_->show();
        }
        break;
    case 'T':
        ShowPage(sheet1_);
        // The page has four time edits, so a larger Count is cut to four; a Count of 2 shows the
        // first two. ShowRecord uses the same limit.
        for (int k = 0; k < std::min(f.Count, 4); ++k) {
            timeLb_[size_t(k)]->show();
            timeEdt_[size_t(k)]->show();
        }
        break;
    default: break;
    }
}

void TEditJobForm::SetCaption()
{
    nameLb_->setText(FormItem(5, "&Name"));
    rateLb_->setText(FormItem(6, "&Rate"));
    unitLb_->setText(Text({10, 203, 2, "Unit"}));
    const std::array<const char*, 4> times{"Time 1", "Time 2", "Time 3", "Time 4"};
    // The four captions are consecutive text items, 7 to 10.
    for (size_t k = 0; k < 4; ++k)
        timeLb_[k]->setText(FormItem(7 + int(k), times[k]));
    // Has to follow the loop, which would otherwise put "Time 1" back on the single overtime edit.
    if (record_ == 7006)
        timeLb_[0]->setText(FormItem(14, "&Time"));
    nameLb_->setBuddy(nameEdt_);
    unitLb_->setBuddy(unitEdt_);
    rateLb_->setBuddy(rateEdt_);
    for (size_t k = 0; k < 4; ++k)
        timeLb_[k]->setBuddy(timeEdt_[k]);
}

// ---- the panel -----------------------------------------------------------------

void TEditJobForm::ShowRecord(int row)
{
    // The rate is shown as the cell's own text and is not converted to a number first, so the edit
    // and the title show the same characters.
    if (HasField('J')) {
        const std::string rate = Cell('J', 1, row);
        rateEdt_->setText(QString::fromLatin1(rate.c_str()));
        if (StockRates())
            tilRateLb_->setText(QString::fromLatin1(rate.c_str()));
    }
    if (const orvik::ParaField* t = Field('T'))
        for (int k = 0; k < std::min(t->Count, 4); ++k)
            timeEdt_[size_t(k)]->setBytes(Cell('T', k + 1, row));
}

void TEditJobForm::timeChanged(int k)
{
    // Text set by the program under an updating scope is not written back. An edit beyond the
    // field's Count has no value in the row, so it is refused too. The edits count from 0 but the
    // values from 1, hence k + 1.
    const orvik::ParaField* t = Field('T');
    if (Updating() || !t || k >= t->Count || !RowValid(CurRow()))
        return;
    if (SetCell('T', k + 1, timeEdt_[size_t(k)]->Bytes()))
        MarkModified();
}

// ---- saving --------------------------------------------------------------------

std::vector<orvik::MasterFieldOverride> TEditJobForm::FieldOverrides(int row) const
{
    std::vector<orvik::MasterFieldOverride> out;
    // An empty vector means no overrides. Once there are some, the vector needs one slot for each
    // layout field, in the same order.
    if (!StockRates())
        return out;
    out.resize(Fields().size());
    for (size_t i = 0; i < Fields().size(); ++i)
        if (Fields()[i].Letter == 'N' && Fields()[i].Extra >= 0 && Cell('N', 1, row).empty()) {
            out[i].How = orvik::MasterFieldOverride::Text;  // an empty unit is one blank
            out[i].Value = " ";
            break;
        }
    return out;
}

std::string TEditJobForm::RowData(int row) const
{
    // Every field is followed by a TAB but a T field that ends the layout.
    std::string data = TMasterForm::RowData(row);
    // A row kept as it was read gets no extra TAB, because its text goes out unchanged. A layout
    // ending in N gets one, a layout ending in T does not; the empty test must come before back().
    if (!Fields().empty() && Fields().back().Letter != 'T' && !RowAsRead(row))
        data += '\t';
    return data;
}

void TEditJobForm::HandOverLists()
{
    orvik::DataLists& lists = orvik::jobTables().Lists;
    // Overtime (7006) has no shared list, so its names go nowhere.
    const std::vector<std::string> names = orvik::NameListByRecord(ColumnEntries('N'));
    if (record_ == 7005) {
        HandOver(lists.GracePeriodNameList, names);
    } else if (record_ == 7010) {
        // Each entry joins the row's number, rate and unit: number "03", rate "1.250" and unit
        // "kg" give "03 - 1.250 kg".
        std::vector<std::pair<int, std::string>> rates;
        for (int row = 1; row <= DataRowCount(); ++row)
            rates.emplace_back(RowRecordNo(row),
                               Grid()->CellBytes(0, row) + " - " + Cell('J', 1, row) + " " + Cell('N', 1, row));
        // With one entry or none there is nothing beyond the leading entry, so both shared lists
        // stay as they are. They are handed over together to keep rates and units in step.
        if (names.size() > 1) {
            HandOver(lists.StockRateList, orvik::NameListByRecord(rates));
            HandOver(lists.StockRateNameList, names);
        }
    }
}

}  // namespace editors

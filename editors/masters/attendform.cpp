/*
 * Edits clerk login and logout records in a grid, with date, time and job code pickers for the
 * current row. SetDataToGrid splits each row's raw fields into a RowState, and showCells turns
 * that state into locale text for the grid. ShowRecord loads the pickers from the same state, and
 * pickerChanged writes an accepted change back into it, or into the grid cell for the job code.
 * FieldOverrides then hands the kept text to saving, because the displayed dates, times and names
 * are not in the record's own form.
 */
#include "editors/masters/attendform.h"

#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/numberspinbox.h"
#include "controls/stringgridex.h"

#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace editors {

using orvik::MasterCodec;

namespace {

constexpr int kForm = 175;

FrameSettings attendSettings()
{
    FrameSettings s;
    s.RecordCode = 5304;
    s.Title = {10, kForm, 1, "Clerk Time & Attendance"};
    s.HelpContext = 37;
    s.Parser = LayoutParser::Merging;
    s.Read = ReadScope::Block;
    s.NumberLabel = {0, 0, 0, "Number#-"};
    return s;
}

std::vector<orvik::MasterLetter> attendLetters()
{
    // Heading numbering is switched off for every letter built here, and Y alone is passed as
    // slashed.
    auto letter = [](char l, int item, const char* heading, int align, bool slashed = false) {
        orvik::MasterLetter m{l, MasterCodec::AsRead, slashed, 0, 0, item, heading, align};
        m.Headings = orvik::MasterLetter::Numbering::None;
        return m;
    };
    // S is kept per row, never a column.
    return {letter('C', 8, "  Clerk Name", 0), letter('D', 9, "In Date", 2),   letter('E', 11, "Out Date", 2),
            letter('T', 10, "In Time", 2),     letter('U', 12, "Out Time", 2), letter('Y', 13, "Job Code", 2, true)};
}

MasterSettings attendMaster()
{
    MasterSettings m;
    m.ColumnOption = 1108;
    m.TextForm = kForm;
    m.NumberHeading = {10, kForm, 7, "No."};
    m.Letters = attendLetters();
    return m;
}

// Gives an invalid QDate when AttendDate refuses the text, so callers test isValid() before they
// show or load it.
QDate dateOf(const std::string& v)
{
    int y = 0, m = 0, d = 0;
    return orvik::AttendDate(v, y, m, d) ? QDate(y, m, d) : QDate();
}

QTime timeOf(const std::string& v)
{
    // Exactly six digits are required before the conversions, so std::stoi gets nothing it would
    // throw on. "093015" becomes 09:30:15, while "250000" passes this test but still yields an
    // invalid QTime.
    if (v.size() != 6 || v.find_first_not_of("0123456789") != std::string::npos)
        return {};
    return QTime(std::stoi(v.substr(0, 2)), std::stoi(v.substr(2, 2)), std::stoi(v.substr(4, 2)));
}

// Drops the century: 7 March 2024 is written as "240307".
std::string dateText(const QDate& d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", d.year() % 100, d.month(), d.day());
    return buf;
}

// Writes the six-digit form that timeOf reads, seconds included: five past nine gives "090500".
std::string timeText(const QTime& t)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.hour(), t.minute(), t.second());
    return buf;
}

std::string firstValue(const orvik::MasterLine& line, const std::vector<orvik::ParaField>& fields, char letter)
{
    // Fields and Values run in parallel by index. A matching field without a value is passed over
    // and the search goes on, so an empty result means no field of that letter had one.
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Letter == letter && i < line.Values.size() && !line.Values[i].empty())
            return line.Values[i][0];
    return {};
}

// Returns the field's text unsplit, which splitFirst needs to find the "/" and keep what follows
// it.
std::string rawValue(const orvik::MasterLine& line, const std::vector<orvik::ParaField>& fields, char letter)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Letter == letter && i < line.Raw.size())
            return line.Raw[i];
    return {};
}

// A date or time field's first value, up to the first "/", and what follows
// it as read ("/" and any further values), which a correction keeps.
void splitFirst(const std::string& raw, std::string& value, std::string& tail)
{
    const size_t slash = raw.find('/');
    value = raw.substr(0, slash);
    tail = slash == std::string::npos ? std::string() : raw.substr(slash);
}

}  // namespace

TEditTimeAttendForm::TEditTimeAttendForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
    : TMasterForm(host, cls, entry, attendSettings(), attendMaster())
{
    QWidget* page = AddPage("TabSheet1", 0, "");
    Pages()->tabBar()->hide();
    auto* s = new QVBoxLayout(page);
    const QLocale locale = QLocale::system();
    inDateLb_ = MakeLabel(page, "InDateLb");
    inDateEdt_ = new controls::TNumberDateEdit(page);
    inDateEdt_->setObjectName(QStringLiteral("InDateEdt"));
    outDateLb_ = MakeLabel(page, "OutDateLb");
    outDateEdt_ = new controls::TNumberDateEdit(page);
    outDateEdt_->setObjectName(QStringLiteral("OutDateEdt"));
    for (QDateEdit* e : {inDateEdt_, outDateEdt_}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(locale.dateFormat(QLocale::ShortFormat));
    }
    inTimeLb_ = MakeLabel(page, "InTimeLb");
    inTimeEdt_ = new controls::TNumberTimeEdit(page);
    inTimeEdt_->setObjectName(QStringLiteral("InTimeEdt"));
    outTimeLb_ = MakeLabel(page, "OutTimeLb");
    outTimeEdt_ = new controls::TNumberTimeEdit(page);
    outTimeEdt_->setObjectName(QStringLiteral("OutTimeEdt"));
    for (QTimeEdit* e : {inTimeEdt_, outTimeEdt_})
        e->setDisplayFormat(locale.timeFormat(QLocale::ShortFormat));
    jobCdLb_ = MakeLabel(page, "JobCdLb");
    jobCdEdt_ = new controls::TNumberSpinBox(page);
    jobCdEdt_->setObjectName(QStringLiteral("JobCdEdt"));
    jobCdEdt_->setAlignment(Qt::AlignRight);
    // This list sets the order on the page, with each date followed by its time. Label and control
    // both start hidden, and ShowLetter reveals the pair when its letter is asked for.
    for (QWidget* w : std::initializer_list<QWidget*>{inDateLb_, inDateEdt_, inTimeLb_, inTimeEdt_, outDateLb_,
                                                     outDateEdt_, outTimeLb_, outTimeEdt_, jobCdLb_, jobCdEdt_}) {
        s->addWidget(w);
        w->hide();
    }
    s->addStretch(1);

    // Connected last, so nothing set on the controls during construction reaches pickerChanged.
    // The letter passed tells it which part of the row to update.
    connect(inDateEdt_, &QDateEdit::dateChanged, this, [this] { pickerChanged('D'); });
    connect(outDateEdt_, &QDateEdit::dateChanged, this, [this] { pickerChanged('E'); });
    connect(inTimeEdt_, &QTimeEdit::timeChanged, this, [this] { pickerChanged('T'); });
    connect(outTimeEdt_, &QTimeEdit::timeChanged, this, [this] { pickerChanged('U'); });
    connect(jobCdEdt_, &QSpinBox::valueChanged, this, [this] { pickerChanged('Y'); });
}

job::EditorBase* TEditTimeAttendForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    return new TEditTimeAttendForm(host, cls, entry);
}

// ---- set-up ------------------------------------------------------------------

void TEditTimeAttendForm::ShowLetter(const orvik::ParaField& f)
{
    ShowPage(Pages()->widget(0));
    switch (f.Letter) {
    case 'D': inDateLb_->show(), inDateEdt_->show(); break;
    case 'E': outDateLb_->show(), outDateEdt_->show(); break;
    case 'T': inTimeLb_->show(), inTimeEdt_->show(); break;
    case 'U': outTimeLb_->show(), outTimeEdt_->show(); break;
    case 'Y':
        jobCdLb_->show();
        jobCdEdt_->show();
        // The largest number the field's width can hold: width 4 gives 10^4 - 1 = 9999. Clamping
        // to 1..9 keeps the result within an int, and a width of 0 is treated as one digit.
        jobCdEdt_->setMaximum(int(std::pow(10.0, std::clamp(f.Width, 1, 9))) - 1);
        break;
    default: break;
    }
}

void TEditTimeAttendForm::SetCaption()
{
    inDateLb_->setText(FormItem(2, "Login Date"));
    inTimeLb_->setText(FormItem(3, "Login Time"));
    outDateLb_->setText(FormItem(4, "Logout Date"));
    outTimeLb_->setText(FormItem(5, "Logout Time"));
    jobCdLb_->setText(FormItem(6, "Job Code"));
    // The buddy lets a label's mnemonic key move the focus to its picker.
    inDateLb_->setBuddy(inDateEdt_);
    inTimeLb_->setBuddy(inTimeEdt_);
    outDateLb_->setBuddy(outDateEdt_);
    outTimeLb_->setBuddy(outTimeEdt_);
    jobCdLb_->setBuddy(jobCdEdt_);
}

// ---- reading -------------------------------------------------------------------

TEditTimeAttendForm::RowState* TEditTimeAttendForm::state(int row)
{
    if (!RowValid(row))
        return nullptr;
    // The state is found by the text in column 0, not by the row number, so that text must be
    // unique and must match the key SetDataToGrid stored. An unknown key gives null, which callers
    // have to check.
    const auto it = rows_.find(Grid()->CellBytes(0, row));
    return it == rows_.end() ? nullptr : &it->second;
}

const TEditTimeAttendForm::RowState* TEditTimeAttendForm::state(int row) const
{
    // Casting away const is only to share the lookup, which changes nothing; the result goes out
    // as a pointer to const.
    return const_cast<TEditTimeAttendForm*>(this)->state(row);
}

void TEditTimeAttendForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    // The base class handles the row first; the line and the column 0 key are read only
    // afterwards.
    TMasterForm::SetDataToGrid(data, row);
    const orvik::MasterLine* line = LineOf(row);
    if (!line)
        return;
    RowState st;
    st.C = firstValue(*line, Fields(), 'C');
    splitFirst(rawValue(*line, Fields(), 'D'), st.D, st.DTail);
    splitFirst(rawValue(*line, Fields(), 'E'), st.E, st.ETail);
    splitFirst(rawValue(*line, Fields(), 'T'), st.T, st.TTail);
    splitFirst(rawValue(*line, Fields(), 'U'), st.U, st.UTail);
    st.S = rawValue(*line, Fields(), 'S');
    // Six zeros as the logout date mean the clerk has not logged out. The flag is kept apart from
    // E so that showCells blanks both logout cells and pickerChanged knows to fill both at the
    // first correction.
    st.OutOpen = st.E == "000000";
    // Replaces any state already held under this key, so reading a row again drops corrections
    // made to it through the pickers.
    rows_[std::string(Grid()->Store().Cell(0, row))] = st;
    showCells(row);
}

// Changes only what the grid displays; the RowState stays as it is. It has to run after each
// change to the state, or the cells keep the old text.
void TEditTimeAttendForm::showCells(int row)
{
    const RowState* st = state(row);
    if (!st)
        return;
    const QLocale locale = QLocale::system();
    auto put = [&](char letter, const QString& text) {
        // Extra is the field's grid column. A field that is absent, or has a negative column, is
        // skipped.
        if (const orvik::ParaField* f = Field(letter); f && f->Extra >= 0)
            Grid()->Store().SetCell(f->Extra, row, common::EncodeText(text));
    };
    // The clerk's name: entry n of the clerk list, the number itself beyond it.
    const std::vector<std::string>& clerks = orvik::jobTables().Lists.ClerkNameList.items;
    if (const orvik::ParaField* c = Field('C'); c && c->Extra >= 0) {
        const orvik::MasterLine* line = LineOf(row);
        for (int v = 0; v < std::max(c->Count, 1) && line; ++v) {
            std::string value;
            for (size_t i = 0; i < Fields().size(); ++i)
                if (Fields()[i].Letter == 'C' && size_t(v) < line->Values[i].size())
                    value = line->Values[i][size_t(v)];
            // The list is indexed from zero, so with three entries "2" shows the last one and "3"
            // is shown as it stands. Text that DecimalValue gives no number for falls back to
            // entry 1.
            const std::optional<int> n = common::DecimalValue(value, false);
            const int k = n.value_or(1);
            const std::string shown = k >= 0 && size_t(k) < clerks.size() ? clerks[size_t(k)] : value;
            // Several values go into neighbouring columns from Extra on; those beyond the field's
            // columns are not shown.
            if (v < ColumnsOf(*c))
                Grid()->Store().SetCell(c->Extra + v, row, shown);
        }
    }
    const QDate d = dateOf(st->D), e = dateOf(st->E);
    const QTime t = timeOf(st->T), u = timeOf(st->U);
    // An invalid date or time writes an empty string, which also clears whatever the cell showed
    // before.
    put('D', d.isValid() ? locale.toString(d, QLocale::ShortFormat) : QString());
    put('T', t.isValid() ? locale.toString(t, QLocale::ShortFormat) : QString());
    put('E', !st->OutOpen && e.isValid() ? locale.toString(e, QLocale::ShortFormat) : QString());
    put('U', !st->OutOpen && u.isValid() ? locale.toString(u, QLocale::ShortFormat) : QString());
}

void TEditTimeAttendForm::DataRead()
{
    TMasterForm::DataRead();
    if (DataRowCount() == 0) {
        // Nothing to correct: the grid and the pickers are out of use.
        Grid()->hide();
        Grid()->setEnabled(false);
        TilNoLb()->clear();
        TilNameLb()->clear();
    }
    Grid()->Changed();
}

// ---- the panel -----------------------------------------------------------------

void TEditTimeAttendForm::ShowRecord(int row)
{
    const RowState* st = state(row);
    if (!st)
        return;
    if (Grid()->ColCount() > 1)
        TilNameLb()->setText(Grid()->Cells(1, row));
    const QDate today = QDate::currentDate();
    const QTime now = QTime::currentTime();
    const QDate d = dateOf(st->D), e = dateOf(st->E);
    const QTime t = timeOf(st->T), u = timeOf(st->U);
    inDateEdt_->setDate(d.isValid() ? d : today);
    inTimeEdt_->setTime(t.isValid() ? t : QTime(0, 0));
    outDateEdt_->setDate(!st->OutOpen && e.isValid() ? e : today);
    outTimeEdt_->setTime(!st->OutOpen && u.isValid() ? u : now);
    if (HasField('Y'))
        jobCdEdt_->setValue(common::DecimalValue(Cell('Y', 1, row), false).value_or(0));
}

bool TEditTimeAttendForm::OutOpen(int row) const
{
    const RowState* st = state(row);
    return st && st->OutOpen;
}

// Gives the text to be saved. A date or time is its first value plus the untouched tail, so
// correcting "240307/240308" to the 9th yields "240309/240308". Y comes from its cell, since that
// is where pickerChanged puts it.
std::string TEditTimeAttendForm::Stored(char letter, int row) const
{
    const RowState* st = state(row);
    if (!st)
        return {};
    switch (letter) {
    case 'C': return st->C;
    case 'D': return st->D + st->DTail;
    case 'E': return st->E + st->ETail;
    case 'T': return st->T + st->TTail;
    case 'U': return st->U + st->UTail;
    case 'S': return st->S;
    default: return Cell(letter, 1, row);
    }
}

bool TEditTimeAttendForm::CheckEditDate()
{
    const QDateTime in(inDateEdt_->date(), inTimeEdt_->time());
    const QDateTime out(outDateEdt_->date(), outTimeEdt_->time());
    // The span runs from login to logout in seconds and is negative when the logout is earlier;
    // 22:00 to 06:00 the next day is 28800 without a clock change. All four pickers count, so on
    // an open row a login correction is measured against whatever the logout pickers show.
    if (orvik::AttendSpanValid(in.secsTo(out)))
        return true;
    common::ui::Beep();
    return false;
}

void TEditTimeAttendForm::pickerChanged(char letter)
{
    // Setting a picker from code emits the same signals as a user's change, and the Updating()
    // test is what keeps those from being taken as corrections.
    if (Updating() || !RowValid(CurRow()))
        return;
    RowState* st = state(CurRow());
    if (!st)
        return;
    // The check comes before the state is touched, so a refused change can be undone by loading
    // the row again.
    if (!CheckEditDate()) {
        SetDataEdt(CurRow());  // the row's values back into every control
        return;
    }
    {
        UpdatingScope scope(*this);
        switch (letter) {
        case 'D': st->D = dateText(inDateEdt_->date()); break;
        case 'T': st->T = timeText(inTimeEdt_->time()); break;
        case 'E':
        case 'U':
            // A logout corrected: both cells take what the pickers show.
            if (st->OutOpen || letter == 'E')
                st->E = dateText(outDateEdt_->date());
            // On an open row either logout picker fills both parts, since a time beside a zero
            // date would be half a logout: setting 17:30 also stores the date shown. On a closed
            // row only the part that was changed is replaced.
            if (st->OutOpen || letter == 'U')
                st->U = timeText(outTimeEdt_->time());
            // Cleared after both tests above, which still need the old value, and before
            // showCells, which would otherwise leave the logout cells blank.
            st->OutOpen = false;
            break;
        // The job code has no place in RowState and goes straight to its cell; an emptied box
        // counts as "0".
        case 'Y': SetCell('Y', 1, jobCdEdt_->text().isEmpty() ? std::string("0") : jobCdEdt_->text().toStdString()); break;
        default: break;
        }
        showCells(CurRow());
        Grid()->Changed();
    }
    setEditStatus(CurRow());
}

void TEditTimeAttendForm::setEditStatus(int row)
{
    // The status has no column, so the new value lives in the RowState until FieldOverrides passes
    // it on.
    if (RowState* st = state(row); st && HasField('S'))
        st->S = orvik::AttendStatusEdited(st->S);
    // Also without an S field the correction is kept for the next save.
    MarkModified();
}

// ---- saving --------------------------------------------------------------------

std::vector<orvik::MasterFieldOverride> TEditTimeAttendForm::FieldOverrides(int row) const
{
    // One entry per field, in the same order as Fields(). Entries not filled below keep their
    // default, and so does the whole list when the row has no state.
    std::vector<orvik::MasterFieldOverride> out(Fields().size());
    const RowState* st = state(row);
    if (!st)
        return out;
    for (size_t i = 0; i < Fields().size(); ++i) {
        const char l = Fields()[i].Letter;
        // These letters are saved from the RowState because their cells hold locale dates, clerk
        // names or, for S, nothing at all. Y is left out, as its cell already holds the value
        // itself.
        if (l == 'C' || l == 'D' || l == 'E' || l == 'T' || l == 'U' || l == 'S') {
            out[i].How = orvik::MasterFieldOverride::Text;
            out[i].Value = Stored(l, row);
        }
    }
    return out;
}

}  // namespace editors

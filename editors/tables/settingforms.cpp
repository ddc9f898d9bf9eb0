/*
 * Provides small fixed-size windows for settings that need no grid: price and menu levels, look-up
 * shift, flash report times, PLU modifiers and GST thresholds. They use the frame's grid hooks for
 * plain controls: DispControl builds these, SetDataToGrid takes in one line at a time, ShowRow
 * settles what can be edited once reading is done, and WriteRecords turns the controls back into
 * records. Except for the level window, they keep the lines as read in lines_, which supplies the
 * record numbers and the data of lines without a control. Handlers check Updating(), so that
 * filling the controls does not count as a change by the user.
 */
#include "editors/tables/settingforms.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "common/services.h"
#include "common/ui/errorbox.h"
#include "controls/numbertext.h"
#include "controls/numericedit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QVBoxLayout>

namespace editors {

namespace {

// A small window of fixed size (set by each window) with the toolbar and its controls.
FrameSettings single(int code, TextRef title, int help, LayoutParser parser = LayoutParser::None)
{
    FrameSettings s;
    s.RecordCode = code;
    s.Title = title;
    s.HelpContext = help;
    s.Parser = parser;
    // Without a grid the row passed to SetDataToGrid is just the position of the line, counted
    // from 1.
    s.HasGrid = false;
    s.InitDataFallback = false;
    s.Font = FontScope::Window;
    return s;
}

bool largeSeries()
{
    // Both ends belong to the range: 200 and 399 are large, 199 and 400 are not.
    const int m = orvik::jobState().ModelCode;
    return m >= 200 && m <= 399;
}

QLabel* makeLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// max limits the value and chars the typed length, and the two need not agree: with 39 and two
// characters, 40 to 99 can be typed and are then brought down to 39 by clampTyped.
TRangeSpinEdit* makeSpin(const char* name, int max, int chars, QWidget* parent)
{
    auto* s = new TRangeSpinEdit(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, max);
    s->MaxLength = chars;
    s->setAlignment(Qt::AlignRight);
    return s;
}

// A record read, or the number the Part gives by position.
int recNoOf(const std::vector<ReadLine>& lines, size_t i)
{
    // For example, the third line (i = 2) with record number 0 is written as record 3, and so is a
    // third line that was not read at all.
    return i < lines.size() && lines[i].RecNo > 0 ? lines[i].RecNo : int(i) + 1;
}

}  // namespace

// ---- spin edit -----------------------------------------------------------------

TRangeSpinEdit::TRangeSpinEdit(QWidget* parent) : controls::TNumberSpinBox(parent)
{
    // textEdited reports typing but not setText, so the correction in clampTyped does not call
    // itself again.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { clampTyped(); });
}

// Checks characters and length, not the range. The text is narrowed in place, so the edit goes on
// with plain digits. Empty text is Intermediate and not Invalid, otherwise the user could not
// clear the field before typing a new number.
QValidator::State TRangeSpinEdit::validate(QString& text, int&) const
{
    // Full-width digits read as the digits.
    text = controls::NarrowNumberText(text);
    if (text.isEmpty())
        return QValidator::Intermediate;
    if (text.size() > MaxLength)
        return QValidator::Invalid;
    for (QChar c : text)
        if (!c.isDigit())
            return QValidator::Invalid;
    // A number above the maximum passes too: 75 in an edit for 0 to 59 is accepted here, and
    // clampTyped makes it 59.
    return QValidator::Acceptable;
}

int TRangeSpinEdit::valueFromText(const QString& text) const
{
    // Text that is no number gives 0. The cap keeps the value within range even while the text
    // still shows the larger number.
    return std::min(controls::NarrowNumberText(text).toInt(), maximum());
}

void TRangeSpinEdit::clampTyped()
{
    bool ok = false;
    const int typed = lineEdit()->text().toInt(&ok);
    if (ok && typed > maximum()) {
        // The text is set as well as the value, because the value may already stand at the maximum
        // through valueFromText while the edit still shows what was typed.
        lineEdit()->setText(QString::number(maximum()));
        setValue(maximum());
    }
}

// ---- levels --------------------------------------------------------------------

TEditLevelForm::TEditLevelForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry, int record)
    // Titled after its Edit-menu entry ("Price Level", "Menu Level"): the
    // security titles of the text table name other windows.
    : EditorFrame(host, cls, entry, single(record, TextRef{}, 16))
{
    setFixedSize(260, 130);
}

job::EditorBase* TEditLevelForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    // The first code of the class chooses the record, with 901 when the class lists none.
    // DispControl later picks the list of level names by it.
    return new TEditLevelForm(host, cls, entry, cls.codes.empty() ? 901 : cls.codes.front());
}

void TEditLevelForm::DispControl()
{
    // A drop-down list without typing: the level written is one of its items.
    dataCb_ = new QComboBox(EditPane());
    dataCb_->setObjectName(QStringLiteral("DataCb"));
    dataCb_->setEditable(false);
    auto* label = makeLabel("DataLb", EditPane());
    label->setText(Text({10, 163, 2, "&Level"}));
    label->setBuddy(dataCb_);
    std::vector<std::string> names;
    // Record 901 takes its names from list 1321, any other record from 1322.
    if (RecordCode() == 901)
        orvik::ReadParaRecordList1321(names);
    else
        orvik::ReadParaRecordList1322(names);
    for (const std::string& n : names)
        dataCb_->addItem(common::DecodeText(n));
    auto* l = new QVBoxLayout(EditPane());
    l->addWidget(label);
    l->addWidget(dataCb_);
    l->addStretch(1);
    // Connected after the items are added: the first item added to an empty box becomes current,
    // and that must not mark the form as modified.
    connect(dataCb_, &QComboBox::currentIndexChanged, this, [this] {
        if (!Updating())
            MarkModified();
    });
}

void TEditLevelForm::SetDataToGrid(const orvik::TPresetDat& data, int)
{
    // A level beyond the names leaves the box without a choice: index 5 with four names gives -1,
    // not the nearest item.
    const int index = orvik::LevelIndex(data.Data);
    dataCb_->setCurrentIndex(index < dataCb_->count() ? index : -1);
}

void TEditLevelForm::WriteRecords(std::vector<ModRecord>& out)
{
    // The position in the list is the data, written as decimal text: choosing the third item
    // writes 2 to record 1.
    out.push_back({1, std::to_string(dataCb_->currentIndex())});
}

// ---- look-up shift -------------------------------------------------------------

TEditLookUpShiftForm::TEditLookUpShiftForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
    : EditorFrame(host, cls, entry, single(903, {10, 170, 1, "Lookup PLU Menu Shift"}, 13))
{
    setFixedSize(260, 210);
}

job::EditorBase* TEditLookUpShiftForm::Create(job::EditorHost& host, const job::EditorClass& cls,
                                              job::TActionA* entry)
{
    return new TEditLookUpShiftForm(host, cls, entry);
}

void TEditLookUpShiftForm::DispControl()
{
    // Settled once here, because the other methods have to agree on it: it decides the ranges, how
    // many edits show, and how a line is read and written.
    large_ = largeSeries();
    auto* form = new QFormLayout(EditPane());
    static const char* const labels[] = {"Label1", "Label2", "Label3", "Label4"};
    static const char* const vals[] = {"Val1", "Val2", "Val3", "Val4"};
    // All four edits are made on both series, so vals_ holds no null pointer; the classic series
    // just hides the last two rows.
    for (int i = 0; i < 4; ++i) {
        labels_[size_t(i)] = makeLabel(labels[i], EditPane());
        vals_[size_t(i)] = makeSpin(vals[i], large_ ? 127 : 39, large_ ? 3 : 2, EditPane());
        labels_[size_t(i)]->setBuddy(vals_[size_t(i)]);
        form->addRow(labels_[size_t(i)], vals_[size_t(i)]);
        form->setRowVisible(i, large_ || i < 2);
        connect(vals_[size_t(i)], &QSpinBox::valueChanged, this, [this] {
            if (!Updating())
                MarkModified();
        });
    }
    // On the classic series the edits are locked until the look-up list has been made. This stops
    // typing, not saving: WriteRecords still takes the values they show.
    if (!large_ && !orvik::jobTables().Lists.LookUpPluNameList.made)
        for (int i = 0; i < 2; ++i)
            vals_[size_t(i)]->setEnabled(false);
}

void TEditLookUpShiftForm::SetCaption()
{
    if (large_) {
        // The menu level names 1 to 4; missing names leave their labels empty.
        std::vector<std::string> names;
        orvik::ReadParaRecordList1322(names);
        // names[0] is passed over, so label 1 gets names[1]. With three names, labels 1 and 2 are
        // filled and 3 and 4 stay empty.
        for (size_t i = 0; i < 4; ++i)
            labels_[i]->setText(i + 1 < names.size() ? common::DecodeText(names[i + 1]) : QString());
    } else {
        const QString base = Text({10, 164, 1, "Programing Security"});
        labels_[0]->setText(base + QStringLiteral(" 1"));
        labels_[1]->setText(base + QStringLiteral(" 2"));
    }
}

void TEditLookUpShiftForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    // Lines have to arrive in rising order from row 1: the last call leaves the count, and
    // position k in lines_ must belong to edit k, as WriteRecords pairs them by index.
    lineCount_ = row;
    lines_.push_back({data.RecNo, data.Data});
    // A line past the visible edits is kept in lines_ alone, ready to go back as read.
    const int shown = large_ ? 4 : 2;
    if (row >= 1 && row <= shown)
        vals_[size_t(row - 1)]->setValue(orvik::LookUpShiftValue(data.Data, large_));
}

void TEditLookUpShiftForm::ShowRow(int)
{
    // After the reading: the classic form always writes its two lines; on
    // the large series a job without a line has nothing to write to.
    if (!large_ && lineCount_ == 0)
        lineCount_ = 2;
    if (large_ && lines_.empty())
        for (TRangeSpinEdit* v : vals_)
            v->setEnabled(false);
}

void TEditLookUpShiftForm::WriteRecords(std::vector<ModRecord>& out)
{
    const size_t shown = large_ ? 4 : 2;
    // Counts by lineCount_ and not by lines_: on the classic series with nothing read, ShowRow has
    // set it to 2, and recNoOf then numbers the records 1 and 2.
    for (size_t k = 0; k < size_t(lineCount_); ++k) {
        if (k < shown)
            out.push_back({recNoOf(lines_, k), orvik::LookUpShiftData(vals_[k]->value(), large_)});
        else if (k < lines_.size())
            out.push_back({recNoOf(lines_, k), lines_[k].Data});   // no edit of its own: as read
    }
}

// ---- flash report times --------------------------------------------------------

TEditFlashRepTimeForm::TEditFlashRepTimeForm(job::EditorHost& host, const job::EditorClass& cls,
                                             job::TActionA* entry)
    : EditorFrame(host, cls, entry, single(5303, {10, 171, 1, "Flash Report Times"}, 104, LayoutParser::Merging))
{
    setFixedSize(260, 210);
}

job::EditorBase* TEditFlashRepTimeForm::Create(job::EditorHost& host, const job::EditorClass& cls,
                                               job::TActionA* entry)
{
    return new TEditFlashRepTimeForm(host, cls, entry);
}

void TEditFlashRepTimeForm::DispControl()
{
    auto* form = new QFormLayout(EditPane());
    static const char* const labels[] = {"Label1", "Label2", "Label3", "Label4"};
    static const char* const vals[] = {"Val1", "Val2", "Val3", "Val4"};
    for (int i = 0; i < 4; ++i) {
        labels_[size_t(i)] = makeLabel(labels[i], EditPane());
        // The first two edits are minutes, the last two hours. This order has to match the array
        // of FlashTimes and FlashTimesData, as values are passed by position.
        vals_[size_t(i)] = makeSpin(vals[i], i < 2 ? 59 : 23, 2, EditPane());
        labels_[size_t(i)]->setBuddy(vals_[size_t(i)]);
        form->addRow(labels_[size_t(i)], vals_[size_t(i)]);
        connect(vals_[size_t(i)], &QSpinBox::valueChanged, this, [this] {
            if (!Updating())
                MarkModified();
        });
    }
}

void TEditFlashRepTimeForm::SetCaption()
{
    labels_[0]->setText(Text({10, 171, 2, "Start Minute 1"}));
    labels_[1]->setText(Text({10, 171, 3, "Start Minute 2"}));
    labels_[2]->setText(Text({10, 171, 4, "Fast Hour"}));
    labels_[3]->setText(Text({10, 171, 5, "Last Hour"}));
}

void TEditFlashRepTimeForm::SetDataToGrid(const orvik::TPresetDat& data, int)
{
    // Each further line overwrites the edits, so the last one stays on show. WriteRecords depends
    // on this when it compares with lines_.back().
    lines_.push_back({data.RecNo, data.Data});
    const std::array<int, 4> v = orvik::FlashTimes(data.Data);
    for (size_t i = 0; i < 4; ++i)
        vals_[i]->setValue(v[i]);
}

void TEditFlashRepTimeForm::ShowRow(int)
{
    if (lines_.empty())
        for (TRangeSpinEdit* v : vals_)
            v->setEnabled(false);   // nothing to write to
}

void TEditFlashRepTimeForm::WriteRecords(std::vector<ModRecord>& out)
{
    // The window shows the last line: the edit goes to it and to every line
    // that held the same times; a line with times of its own stays as read.
    const std::array<int, 4> v{vals_[0]->value(), vals_[1]->value(), vals_[2]->value(), vals_[3]->value()};
    // With lines A, B, A the window shows A; changing it to C writes C, B, C. When nothing was
    // read, v merely avoids back() on an empty vector, and the loop below does not run.
    const std::array<int, 4> shown = lines_.empty() ? v : orvik::FlashTimes(lines_.back().Data);
    for (size_t i = 0; i < lines_.size(); ++i) {
        // Compares the times, not the text, so a line that spells the same times differently
        // follows the edit too.
        const bool same = orvik::FlashTimes(lines_[i].Data) == shown;
        out.push_back({recNoOf(lines_, i), same ? orvik::FlashTimesData(v) : lines_[i].Data});
    }
}

// ---- PLU modifiers (classic series) --------------------------------------------

TEditPluModifierForm::TEditPluModifierForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
    : EditorFrame(host, cls, entry, single(801, {0, 0, 0, "PLU Modifier"}, 16))
{
    setFixedSize(279, 302);
}

job::EditorBase* TEditPluModifierForm::Create(job::EditorHost& host, const job::EditorClass& cls,
                                              job::TActionA* entry)
{
    return new TEditPluModifierForm(host, cls, entry);
}

void TEditPluModifierForm::DispControl()
{
    auto* outer = new QVBoxLayout(EditPane());
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        auto* box = new QGroupBox(QStringLiteral("PLU Modifier#-") + n, EditPane());
        box->setObjectName(QStringLiteral("Modifier") + n);
        auto* form = new QFormLayout(box);
        // The temporary string lives until the call is over, which is enough because makeSpin
        // makes its own QString from the name.
        vals_[size_t(i)] = makeSpin(("Val" + std::to_string(i + 1)).c_str(), 9, 2, box);
        digits_[size_t(i)] = makeSpin(("Digi" + std::to_string(i + 1)).c_str(), 14, 2, box);
        form->addRow(QStringLiteral("Value"), vals_[size_t(i)]);
        form->addRow(QStringLiteral("Number of digit to be modified"), digits_[size_t(i)]);
        // One handler for both edits of a modifier, since value and digits are written together as
        // one line.
        for (TRangeSpinEdit* s : {vals_[size_t(i)], digits_[size_t(i)]})
            connect(s, &QSpinBox::valueChanged, this, [this] {
                if (!Updating())
                    MarkModified();
            });
        // Kept so that ShowRow can switch off a modifier with its labels and both edits in one
        // call.
        groups_[size_t(i)] = box;
        outer->addWidget(box);
    }
    outer->addStretch(1);
}

void TEditPluModifierForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    // Every line is kept, but just the first three have edits. As in the look-up window, lines
    // must come in order so that index and modifier agree.
    lines_.push_back({data.RecNo, data.Data});
    if (row >= 1 && row <= 3) {
        const orvik::ModifierPair m = orvik::ModifierOf(data.Data);
        vals_[size_t(row - 1)]->setValue(m.Value);
        digits_[size_t(row - 1)]->setValue(m.Digits);
    }
}

// With one line read, i runs over 1 and 2 and the second and third groups go off; with three or
// more lines the loop does nothing.
void TEditPluModifierForm::ShowRow(int)
{
    // A modifier without a line of its own would write nothing.
    for (size_t i = lines_.size(); i < 3; ++i)
        groups_[i]->setEnabled(false);
}

void TEditPluModifierForm::WriteRecords(std::vector<ModRecord>& out)
{
    // Goes by the lines read, so as many records go out as came in, and a group that is switched
    // off adds none.
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i < 3)
            out.push_back({recNoOf(lines_, i), orvik::ModifierData({vals_[i]->value(), digits_[i]->value()})});
        else
            out.push_back({recNoOf(lines_, i), lines_[i].Data});   // beyond the three modifiers: as read
    }
}

// ---- GST thresholds ------------------------------------------------------------

TEditTaxGstForm::TEditTaxGstForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                                 const orvik::GstLayout& layout)
    : EditorFrame(host, cls, entry,
                  single(5202, layout.QuantityMode ? TextRef{10, 174, 4, "Canada Threshold"}
                                                   : TextRef{10, 174, 1, "GST Thresholds"},
                         9, LayoutParser::Merging)),
      layout_(layout)
{
    setFixedSize(200, 170);
}

job::EditorBase* TEditTaxGstForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    std::vector<orvik::ParaField> items;
    orvik::GstLayout layout;
    // The order counts: the layout is looked for after the field list was filled without an error.
    if (orvik::MakeParaFieldList(items, 5202) != 0 || !orvik::GstLayoutOf(items, layout)) {
        // Without an L or V item mode and width are unknown: the descriptor
        // counts as missing.
        common::ui::ShowErrorCode(34, host.MdiArea() ? host.MdiArea()->window() : nullptr);
        // The message has been shown and no window was made, so the caller gets nothing to open.
        return nullptr;
    }
    return new TEditTaxGstForm(host, cls, entry, layout);
}

void TEditTaxGstForm::DispControl()
{
    priceDecimals_ = orvik::jobTables().Decimals[0].Decimals;
    // Leaves one character for the separator: width 6 with 2 price decimals gives 7, and without
    // decimals it stays 6.
    const int w = layout_.Width + (priceDecimals_ > 0 ? 1 : 0);
    auto* form = new QVBoxLayout(EditPane());
    label1_ = makeLabel("Label1", EditPane());
    label2_ = makeLabel("Label2", EditPane());
    val1_ = new controls::TVornNumericEdit(EditPane());
    val1_->setObjectName(QStringLiteral("Val1"));
    val2_ = new controls::TVornNumericEdit(EditPane());
    val2_->setObjectName(QStringLiteral("Val2"));
    if (layout_.QuantityMode) {
        // The quantity is one digit narrower than the amount, which matches the width - 1 that
        // WriteRecords passes for it. With width 6 and 2 price decimals the quantity gets 6
        // characters and the amount 7.
        val1_->setMaxLength(w - 1);
        val1_->setDecimals(3);
    } else {
        val1_->setMaxLength(w);
        val1_->setDecimals(priceDecimals_);
    }
    val2_->setMaxLength(w);
    val2_->setDecimals(priceDecimals_);
    for (controls::TVornNumericEdit* e : {val1_, val2_}) {
        e->setMinValue(0);
        e->setMaxValue(1e18);
        e->setText(QString());
        // Set after the edit has been emptied, so that clearing it does not mark the form as
        // modified.
        e->OnChange = [this] {
            if (!Updating())
                MarkModified();
        };
        e->OnValidChange = e->OnChange;
    }
    label1_->setBuddy(val1_);
    label2_->setBuddy(val2_);
    form->addWidget(label1_);
    form->addWidget(val1_);
    form->addWidget(label2_);
    form->addWidget(val2_);
    form->addStretch(1);
}

void TEditTaxGstForm::SetCaption()
{
    // The mode changes the meaning of the first edit, a quantity or the first threshold; the
    // second is formatted with the price decimals in both.
    if (layout_.QuantityMode) {
        label1_->setText(Text({10, 174, 5, "Threshold Quantity"}));
        label2_->setText(Text({10, 174, 6, "Threshold Amount"}));
    } else {
        label1_->setText(Text({10, 174, 2, "GST Thresholds &1"}));
        label2_->setText(Text({10, 174, 3, "GST Thresholds &2"}));
    }
}

void TEditTaxGstForm::SetDataToGrid(const orvik::TPresetDat& data, int)
{
    // The edits show the line read last, and WriteRecords gives their two values to each line kept
    // here.
    lines_.push_back({data.RecNo, data.Data});
    const std::array<std::string, 2> v = orvik::GstValues(data.Data);
    const char sep = common::SystemDecimalSeparator();
    // Each value is formatted with the decimals of its own edit, so in quantity mode the first
    // gets three and the second the price decimals.
    val1_->setText(QString::fromStdString(orvik::FormatDecimalText(v[0], val1_->Decimals(), sep)));
    val2_->setText(QString::fromStdString(orvik::FormatDecimalText(v[1], val2_->Decimals(), sep)));
}

void TEditTaxGstForm::ShowRow(int)
{
    if (lines_.empty()) {
        val1_->setEnabled(false);   // nothing to write to
        val2_->setEnabled(false);
    }
}

void TEditTaxGstForm::WriteRecords(std::vector<ModRecord>& out)
{
    // Collects one width for each L or V field. Line n uses entry n, and further lines repeat the
    // last: widths 6 and 8 with three lines give 6, 8, 8.
    std::vector<int> widths;
    for (const orvik::ParaField& f : ExParList())
        if (f.Letter == 'L' || f.Letter == 'V')
            widths.push_back(f.Width);
    // Keeps the list from being empty; otherwise widths.size() - 1 below would wrap round to a
    // huge index.
    if (widths.empty())
        widths.push_back(layout_.Width);
    const std::string v1 = common::EncodeText(val1_->text());
    const std::string v2 = common::EncodeText(val2_->text());
    for (size_t n = 0; n < lines_.size(); ++n) {
        const int width = widths[std::min(n, widths.size() - 1)];
        out.push_back({recNoOf(lines_, n),
                       orvik::GstData(layout_.QuantityMode, v1, layout_.QuantityMode ? width - 1 : width, v2, width)});
    }
}

}  // namespace editors

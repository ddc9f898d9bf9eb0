/*
 * Builds the editor for media records, with a Setup page of edits and a flag page. The constructor
 * creates all the Setup controls hidden, ShowLetter reveals the ones belonging to a layout field,
 * and ShowRecord copies a row's cells into the symbol and numeric edits and the title label.
 * Typing in those edits runs back through their OnChange handlers to SetCell, and the record is
 * marked modified only when SetCell returns true. A new edit on the Setup page therefore needs an
 * entry in MediaLetters, a case in both ShowLetter and ShowRecord, and a handler.
 */
#include "editors/masters/mediaform.h"

#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "common/services.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace editors {

using orvik::MasterCodec;

namespace {

constexpr int kForm = 148;

FrameSettings mediaSettings()
{
    FrameSettings s;
    s.RecordCode = 5001;
    s.Title = {10, kForm, 1, "Media"};
    s.HelpContext = 54;
    s.Parser = LayoutParser::Merging;
    s.Read = ReadScope::Block;
    s.StoresActivePage = true;
    s.NumberLabel = {10, kForm, 2, "Media#-"};
    return s;
}

MasterSettings mediaMaster(int rateDecimals)
{
    MasterSettings m;
    m.ColumnOption = 1103;
    m.TextForm = kForm;
    m.NumberHeading = {10, kForm, 8, "No."};
    m.Letters = TEditMediaForm::MediaLetters(rateDecimals);
    m.FlagBarName = "MediaFlag";
    m.FlagListName = "MdaFlag";
    m.FlagTabPrefix = {0, 0, 0, "MF-"};
    m.FlagSection = "#610";
    return m;
}

}  // namespace

// Only the J entry depends on the argument; the rest of the table is fixed. F has no case in
// ShowLetter or ShowRecord, as its controls are not among the Setup edits.
std::vector<orvik::MasterLetter> TEditMediaForm::MediaLetters(int rateDecimals)
{
    // Only the flags take one value per count; every other letter is one
    // value of Width digits or characters, whatever its count (a classic
    // layout gives the count as the field's bytes in the register record).
    return {
        {'N', MasterCodec::Name, false, 0, 0, 9, "Media Name", 0},
        {'U', MasterCodec::Name, false, 0, 0, 16, "Media Name for Display", 0},
        {'M', MasterCodec::Name, false, 0, 0, 10, "Symbol", 2},
        {'J', MasterCodec::Decimals, false, rateDecimals, 0, 11, "F.C. Rate", 1, true},
        {'H', MasterCodec::AsRead, false, 0, 0, 14, "HL", 2, true},
        {'L', MasterCodec::AsRead, false, 0, 0, 19, "&LL", 2, true},
        {'P', MasterCodec::Price, false, 0, 0, 20, "T.Amount", 1, true},
        {'F', MasterCodec::FlagHex, true, 0, 0, 12, "F", 2},
    };
}

int TEditMediaForm::RateDecimalsOption()
{
    const std::optional<int> v = common::DecimalValue(orvik::GetParaText(1301), false);
    // The range check guards the number of decimals, so "4" gives 4, while "12" falls back to 6
    // just as unreadable text does.
    return v && *v >= 0 && *v <= 9 ? *v : 6;
}

// The option is read twice because the base class is constructed before rateDecimals_ exists, so
// the member cannot be passed to it. Both reads must give the same number, or the J entry and the
// rate edit would differ in decimals.
TEditMediaForm::TEditMediaForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
    : TMasterForm(host, cls, entry, mediaSettings(), mediaMaster(RateDecimalsOption())),
      rateDecimals_(RateDecimalsOption())
{
    TilNoLb()->setObjectName(QStringLiteral("TilMdaNoLb"));
    TilNameLb()->setObjectName(QStringLiteral("TilMdaNameLb"));
    setup_ = AddPage("TabSheet1", 3, "Setup");
    flag_ = AddPage("TabSheet2", 4, "Flag");

    auto* s = new QVBoxLayout(setup_);
    nameLb_ = MakeLabel(setup_, "NameLb");
    mdaNameEdt_ = MakeNameEdit('N', setup_, "MdaNameEdt", "DbBtn", &dbBtn_);
    nameDpLb_ = MakeLabel(setup_, "NameDpLb");
    mdaNameEdt2_ = MakeNameEdit('U', setup_, "MdaNameEdt2", "Db2Btn", &db2Btn_);
    symLb_ = MakeLabel(setup_, "SymLb");
    mdaSymEdt_ = new controls::TEcrNameEdit(setup_);
    mdaSymEdt_->setObjectName(QStringLiteral("MdaSymEdt"));
    mdaSymEdt_->Filter = [](std::string& t, int& caret) { return orvik::FilterEcrText(t, caret); };
    mdaSymEdt_->EnterMovesFocus = true;
    // The order of the tests matters: SetCell comes last, so nothing is written during an update,
    // without an M field or without a valid current row.
    mdaSymEdt_->OnChange = [this] {
        if (!Updating() && HasField('M') && RowValid(CurRow()) && SetCell('M', 1, mdaSymEdt_->Bytes()))
            MarkModified();
    };
    fcLb_ = MakeLabel(setup_, "FcLb");
    mdaFcEdt_ = MakeNumericEdit(setup_, "MdaFcEdt", rateDecimals_, 1e15);
    haloLb_ = MakeLabel(setup_, "HALOLb");
    haloEdt_ = MakeNumericEdit(setup_, "HALOEdt", 0, 98);
    laloLb_ = MakeLabel(setup_, "LALOLb");
    laloEdt_ = MakeNumericEdit(setup_, "LALOEdt", 0, 99);
    tendAmtLb_ = MakeLabel(setup_, "TendAmtLb");
    tendAmtEdt_ = MakeNumericEdit(setup_, "TendAmtEdt", CodecContext().PriceDecimals, 9999999);
    // The edit has stretch 1 and takes the spare width, while the button keeps its own. The layout
    // has no parent until addLayout hands it to the page's layout.
    auto row = [](QWidget* edit, QWidget* button) {
        auto* h = new QHBoxLayout;
        h->addWidget(edit, 1);
        h->addWidget(button);
        return h;
    };
    s->addWidget(nameLb_);
    s->addLayout(row(mdaNameEdt_, dbBtn_));
    s->addWidget(nameDpLb_);
    s->addLayout(row(mdaNameEdt2_, db2Btn_));
    for (QWidget* w : std::initializer_list<QWidget*>{symLb_, mdaSymEdt_, fcLb_, mdaFcEdt_, haloLb_, haloEdt_,
                                                     laloLb_, laloEdt_, tendAmtLb_, tendAmtEdt_})
        s->addWidget(w);
    // The stretch takes up the space left below, so the controls stay together at the top when a
    // layout shows only a few of them.
    s->addStretch(1);
    BuildFlagPage(flag_);

    // Qt keeps an explicitly hidden widget hidden when its parent is shown, so a control whose
    // letter the layout lacks does not appear with the page.
    for (QWidget* w : std::initializer_list<QWidget*>{nameLb_, mdaNameEdt_, dbBtn_, nameDpLb_, mdaNameEdt2_, db2Btn_,
                                                     symLb_, mdaSymEdt_, fcLb_, mdaFcEdt_, haloLb_, haloEdt_, laloLb_,
                                                     laloEdt_, tendAmtLb_, tendAmtEdt_})
        w->hide();

    mdaFcEdt_->OnChange = [this] { valueChanged('J', mdaFcEdt_); };
    haloEdt_->OnChange = [this] { valueChanged('H', haloEdt_); };
    laloEdt_->OnChange = [this] { valueChanged('L', laloEdt_); };
    tendAmtEdt_->OnChange = [this] { valueChanged('P', tendAmtEdt_); };
}

job::EditorBase* TEditMediaForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    return new TEditMediaForm(host, cls, entry);
}

void TEditMediaForm::ShowLetter(const orvik::ParaField& f)
{
    auto show = [this](std::initializer_list<QWidget*> widgets, bool setupPage = true) {
        if (setupPage)
            ShowPage(setup_);
        for (QWidget* w : widgets)
            w->show();
    };
    switch (f.Letter) {
    case 'N': show({nameLb_, mdaNameEdt_, dbBtn_}); break;
    // The false leaves out ShowPage, so a U field by itself does not bring up the Setup page.
    case 'U': show({nameDpLb_, mdaNameEdt2_, db2Btn_}, false); break;
    case 'M':
        show({symLb_, mdaSymEdt_});
        mdaSymEdt_->setMaxLength(f.Width);
        break;
    case 'J':
        show({fcLb_, mdaFcEdt_});
        // The extra character is for the decimal point: a Width of 8 allows 9 characters. Length
        // alone would then let a ninth digit in, which is why LimitToDigits gets the field as
        // well.
        mdaFcEdt_->setMaxLength(f.Width + 1);
        LimitToDigits(mdaFcEdt_, f);
        break;
    case 'H':
        show({haloLb_, haloEdt_});
        haloEdt_->setMaxLength(f.Width);
        break;
    case 'L':
        show({laloLb_, laloEdt_});
        laloEdt_->setMaxLength(f.Width);
        break;
    case 'P':
        show({tendAmtLb_, tendAmtEdt_});
        // Room for a point is added only if prices have decimals: a Width of 6 gives 7 characters
        // with two decimals and 6 with none.
        tendAmtEdt_->setMaxLength(CodecContext().PriceDecimals > 0 ? f.Width + 1 : f.Width);
        LimitToDigits(tendAmtEdt_, f);
        break;
    default: break;
    }
}

void TEditMediaForm::SetCaption()
{
    nameLb_->setText(FormItem(5, "Media &Name"));
    nameDpLb_->setText(FormItem(15, "Media Name for &Display"));
    symLb_->setText(FormItem(6, "Media S&ymbol"));
    fcLb_->setText(FormItem(7, "Foreign Currency Exchange &Rate"));
    haloLb_->setText(FormItem(13, "&HALO"));
    laloLb_->setText(FormItem(17, "&LALO"));
    tendAmtLb_->setText(FormItem(18, "Preset Tender &Amount"));
    // Qt turns an "&" in a label's text into a shortcut that moves the focus to the label's buddy,
    // so each label must be paired with its own edit.
    nameLb_->setBuddy(mdaNameEdt_);
    nameDpLb_->setBuddy(mdaNameEdt2_);
    symLb_->setBuddy(mdaSymEdt_);
    fcLb_->setBuddy(mdaFcEdt_);
    haloLb_->setBuddy(haloEdt_);
    laloLb_->setBuddy(laloEdt_);
    tendAmtLb_->setBuddy(tendAmtEdt_);
}

// Walks the layout's fields, so edits of letters outside the layout keep what they hold. It does
// not set the Updating() state that the change handlers test. N and U reach only the title label
// here, not the name edits.
void TEditMediaForm::ShowRecord(int row)
{
    for (const orvik::ParaField& f : Fields()) {
        const std::string cell = Cell(f.Letter, 1, row);
        switch (f.Letter) {
        case 'H': haloEdt_->setValue(CellValue(cell)); break;
        case 'J': mdaFcEdt_->setValue(CellValue(cell)); break;
        case 'L': laloEdt_->setValue(CellValue(cell)); break;
        case 'P': tendAmtEdt_->setValue(CellValue(cell)); break;
        case 'M': mdaSymEdt_->setBytes(cell); break;
        case 'N':
        case 'U': TilNameLb()->setText(common::DecodeText(cell)); break;  // the later name field wins
        default: break;
        }
    }
}

void TEditMediaForm::valueChanged(char letter, controls::TVornNumericEdit* edit)
{
    if (Updating() || !HasField(letter) || !RowValid(CurRow()))
        return;
    const std::string text = edit->text().toStdString();
    // The comparison is of text, not numbers: "1.5" over a cell of "1.50" counts as a change,
    // while setting the same text again does not mark the record.
    if (Cell(letter, 1) != text && SetCell(letter, 1, text))
        MarkModified();
}

std::string TEditMediaForm::FlagSection(int row) const
{
    // The record number is the media number, whatever the row's place.
    const int local = orvik::jobTables().LocalCurrencyMedia;
    // A local-currency number of 0 or less matches no row. With 3 configured, the row whose record
    // number is 3 gets "#611". RowValid must come before RowRecordNo so that no record number is
    // asked of an invalid row.
    return local > 0 && RowValid(row) && RowRecordNo(row) == local ? "#611" : "#610";
}

void TEditMediaForm::HandOverLists()
{
    // The list is built from the N column alone; the display names under U are not part of it.
    HandOver(orvik::jobTables().Lists.MediaNameList, orvik::NameListByRecord(ColumnEntries('N')));
}

}  // namespace editors

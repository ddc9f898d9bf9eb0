/*
 * Shows the records of one text table as grid rows, lets the user edit them in a side pane and
 * writes them back. The class name selects a row of the table list, the record code there selects
 * the kind, and the kind steers columns, reading, editing and writing. Records come in through
 * SetDataToGrid, change through the pane's handlers and leave through WriteRecords. What the grid
 * cannot show, such as real passwords, bytes as read, alignment and typed flags, is kept in sides_
 * under the text of column 0, so that cell must be filled before a row's side is used.
 */
#include "editors/tables/nameform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/namerecords.h"
#include "app/core/timetext.h"
#include "common/codepage.h"
#include "common/services.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace editors {

namespace {

using Kind = TEditNameForm::Kind;

const TextRef kNoHeading{10, 104, 4, "No."};
const TextRef kDataHeading{10, 104, 5, "  Data"};
const TextRef kDisplayHeading{10, 104, 6, "Data for Display"};
const TextRef kUserHeading{10, 104, 8, "User Name"};
const TextRef kPasswordHeading{10, 104, 9, "Password"};
const TextRef kTimeHeading{10, 104, 10, "Time"};
const TextRef kTime2Heading{10, 104, 11, "Time 2"};
const TextRef kIButtonHeading{10, 204, 2, "iButton Number"};
const TextRef kBarcodeHeading{10, 204, 3, "Barcode Number"};
const TextRef kClerkLabel{10, 204, 4, "Clerk"};

// One star per byte, so the grid gives away the length of a password but not its text. The real
// one stays in the row's side.
std::string maskOf(const std::string& password) { return std::string(password.size(), '*'); }

// A name as its edit shows it: the blanks that pad the record to its width
// are room to type, not text.
std::string withoutPadding(std::string text)
{
    // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased. Leading blanks stay, since they carry a centred or right-aligned
    // position.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The separator of the system's short time format.
FrameSettings nameSettings(const NameTableClass& t)
{
    FrameSettings s;
    s.RecordCode = t.Record;
    s.Title = t.Title;
    // Record 418 serves two purposes: with parameter 1216 set to "1" it takes this other title
    // instead of the one in the class table.
    if (t.Record == 418 && orvik::GetParaText(1216) == "1")
        s.Title = {10, 1, 197, "Merchant Message"};
    s.HelpContext = t.HelpContext;
    s.Parser = LayoutParser::None;
    s.Read = ReadScope::WholeFile;
    // User names do not fall back to initial data. When the file has none, DataRead makes one
    // empty row instead.
    s.InitDataFallback = t.Record != 422;
    s.Font = FontScope::Grid;
    s.FixedPitch = false;
    if (t.Record == 425)
        s.NumberLabel = kClerkLabel;
    else
        s.NumberLabel = {10, 104, 2, "Number-"};
    return s;
}

QToolButton* speedButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    return b;
}

}  // namespace

// Create finds a row by ClassName, and the constructor then derives the kind from Record. A row
// added here with a record code that the constructor's switch does not know becomes a plain table
// with a number and one text column.
const std::vector<NameTableClass>& NameTableClasses()
{
    static const std::vector<NameTableClass> rows = {
        {.ClassName = "TEditSuppMess", .Record = 405, .Template = "AEdit_SuppMess", .Index = 0, .HelpContext = 23, .Title = {10, 104, 1, "Supplementary Message"}},
        {.ClassName = "TEditWarnMess", .Record = 410, .Template = "AEdit_WarnMess", .Index = 1, .HelpContext = 23, .Title = {10, 105, 1, "Warning Message"}},
        {.ClassName = "TEditRearMess", .Record = 412, .Template = "AEdit_RearMess", .Index = 2, .HelpContext = 23, .Title = {10, 106, 1, "Rear Dot Display Message"}},
        {.ClassName = "TEditCheqMess", .Record = 709, .Template = "AEdit_CheqMess", .Index = 3, .HelpContext = 23, .Title = {10, 182, 1, "Cheque Print Message"}},
        {.ClassName = "TEditKySyName", .Record = 401, .Template = "AEdit_KySyName", .Index = 10, .HelpContext = 25, .Title = {10, 107, 1, "Key/Symbol Name"}},
        {.ClassName = "TEditStokName", .Record = 402, .Template = "AEdit_StokName", .Index = 11, .HelpContext = 25, .Title = {10, 108, 1, "Stock Unit Name"}},
        {.ClassName = "TEditECR_Name", .Record = 406, .Template = "AEdit_ECR_Name", .Index = 12, .HelpContext = 25, .Title = {10, 109, 1, "ECR Name"}},
        {.ClassName = "TEditKcPrName", .Record = 407, .Template = "AEdit_KcPrName", .Index = 13, .HelpContext = 25, .Title = {10, 110, 1, "Kitchen Printer Name"}},
        {.ClassName = "TEditSlipName", .Record = 408, .Template = "AEdit_SlipName", .Index = 14, .HelpContext = 25, .Title = {10, 111, 1, "Slip Printer Name"}},
        {.ClassName = "TEditRcptLowerLogo", .Record = 423, .Template = "AEdit_RcptLowerLogo", .Index = 19, .HelpContext = 44, .Title = {10, 112, 2, "Receipt Lower Logo"}},
        {.ClassName = "TEditRcptLogo", .Record = 403, .Template = "AEdit_RcptLogo", .Index = 20, .HelpContext = 44, .Title = {10, 112, 1, "Receipt Logo"}},
        {.ClassName = "TEditSpUpLogo", .Record = 409, .Template = "AEdit_SpUpLogo", .Index = 21, .HelpContext = 44, .Title = {10, 114, 1, "Slip Logo / Wide Receipt Logo"}},
        {.ClassName = "TEditPersonTyp", .Record = 413, .Template = "AEdit_PersonTyp", .Index = 22, .HelpContext = 25, .Title = {10, 153, 1, "Person Type"}},
        {.ClassName = "TEditCategory", .Record = 415, .Template = "AEdit_Category", .Index = 23, .HelpContext = 25, .Title = {10, 154, 1, "Category Names"}},
        {.ClassName = "TEditPaidOutName", .Record = 417, .Template = "AEdit_PaidOut", .Index = 25, .HelpContext = 25, .Title = {10, 156, 1, "Paid Out Name"}},
        {.ClassName = "TEditCooking", .Record = 414, .Template = "AEdit_Cooking", .Index = 26, .HelpContext = 23, .Title = {10, 157, 1, "Cooking Instruction"}},
        {.ClassName = "TEditGSTmerchant", .Record = 418, .Template = "AEdit_GSTmerchant", .Index = 27, .HelpContext = 23, .Title = {10, 158, 1, "GST Merchant"}},
        {.ClassName = "TEditInvoiceLine", .Record = 419, .Template = "AEdit_InvoiceLines", .Index = 28, .HelpContext = 23, .Title = {10, 159, 1, "Invoice Lines"}},
        {.ClassName = "TEditTimeZone", .Record = 708, .Template = "AEdit_TimeZone", .Index = 29, .HelpContext = 104, .Title = {10, 169, 1, "Hourly Report Time Zone"}},
        {.ClassName = "TEditMercMess", .Record = 404, .Template = "AEdit_MercMess", .Index = 30, .HelpContext = 44, .Title = {10, 183, 1, "Merchant Logo/Sub Message"}},
        {.ClassName = "TEditJbCdName", .Record = 420, .Template = "AEdit_JbCdName", .Index = 31, .HelpContext = 37, .Title = {10, 188, 1, ""}},
        {.ClassName = "TEditBarCode", .Record = 421, .Template = "AEdit_BarCode", .Index = 32, .HelpContext = 25, .Title = {10, 191, 1, ""}},
        {.ClassName = "TEditUName", .Record = 422, .Template = "AEdit_UName", .Index = 33, .HelpContext = 25, .Title = {10, 194, 1, ""}},
        {.ClassName = "TEditScrMess", .Record = 424, .Template = "AEdit_ScrMess", .Index = 34, .HelpContext = 23, .Title = {10, 197, 1, "Screen Saver Message"}},
        {.ClassName = "TEditClkIBtnBCode", .Record = 425, .Template = "AEdit_ClkIBtnBCode", .Index = 35, .HelpContext = 37, .Title = {10, 204, 1, "Clerk iButton/Barcode"}},
    };
    return rows;
}

TEditNameForm::TEditNameForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                             const NameTableClass& table)
    : EditorFrame(host, cls, entry, nameSettings(table)), table_(table)
{
    const orvik::JobState& st = orvik::jobState();
    const int kanji = orvik::jobTables().Chars.KanjiMode;
    // The kind is fixed here for the life of the form. The records with a format of their own are
    // chosen by code alone. Records 401 and 405 become pairs only if the job is in kanji mode 1
    // and the option belonging to that record is on; otherwise they are plain names.
    switch (table.Record) {
    case 422: kind_ = Kind::UserName; break;
    case 424: kind_ = Kind::ScreenMessage; break;
    case 425: kind_ = Kind::Barcode; break;
    case 708: kind_ = Kind::TimeZone; break;
    default:
        if (kanji == 1 && ((table.Record == 401 && st.Option1360 == 1) || (table.Record == 405 && st.Option1361 == 1)))
            kind_ = Kind::KanjiPair;
        break;
    }
    // In hex mode the number is edited as text of the record's full width. Otherwise the pane
    // takes decimal digits, and the record is converted on reading and writing.
    hexMode_ = table.Record == 425 && orvik::IsParaOptionSet(1410);
    timeSep_ = common::SystemTimeSeparator();
}

job::EditorBase* TEditNameForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    // The first matching class name wins, and a class without a name or not in the table gives
    // nullptr. The caller receives a newly allocated form.
    for (const NameTableClass& t : NameTableClasses())
        if (cls.name && std::string_view(cls.name) == t.ClassName)
            return new TEditNameForm(host, cls, entry, t);
    return nullptr;
}

int TEditNameForm::recordBytes() const { return ParaDat() ? ParaDat()->RecBytes : 0; }

// Gives the bytes of the field behind a grid column, where column 1 is the first field because
// column 0 holds the number. With "N16_16:N8_8:" column 1 gives 16 and column 2 gives 8, while
// column 3 has no field and gets the whole record's bytes. An unreadable or zero length falls back
// the same way.
int TEditNameForm::fieldBytes(int col) const
{
    // The record's layout names its fields in order, each as a letter, its
    // bytes and its position ("N16_16:N8_8:").
    if (!ParaDat())
        return 0;
    const QStringList fields = QString::fromStdString(ParaDat()->Layout).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (col < 1 || col > fields.size())
        return recordBytes();
    bool ok = false;
    // For "N16_16", mid(1) drops the letter and leaves "16_16", and the part before the underscore
    // is the 16 wanted.
    const int bytes = fields[col - 1].mid(1).section(QLatin1Char('_'), 0, 0).toInt(&ok);
    return ok && bytes > 0 ? bytes : recordBytes();
}

// At least 1 even without a grid, because the callers use it as the upper bound of std::clamp with
// a lower bound of 1, and a bound below that would be undefined behaviour.
int TEditNameForm::DataColumns() const { return Grid() ? std::max(1, Grid()->ColCount() - 1) : 1; }

// ---- set-up ------------------------------------------------------------------

void TEditNameForm::DispControl()
{
    const orvik::CharMaps& chars = orvik::jobTables().Chars;
    auto* pane = EditPane();
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);

    // Both edits start out alike, set up for ordinary names. The blocks for barcodes and time
    // zones further down override length, filter and kanji mode, so they must come after these
    // calls.
    auto makeEdit = [&](const char* name) {
        auto* e = new controls::TEcrNameEdit(pane);
        e->setObjectName(QString::fromLatin1(name));
        e->Filter = [](std::string& t, int& caret) { return orvik::FilterEcrText(t, caret); };
        e->KanjiMode = chars.KanjiMode;
        e->DoubleWidthChar = chars.DoubleWidthChar;
        e->setMaxLength(recordBytes());
        return e;
    };
    nameLb_ = new QLabel(pane);
    nameLb_->setObjectName(QStringLiteral("NameLb"));
    nameEdt_ = makeEdit("NameEdt");
    nameLb_->setBuddy(nameEdt_);
    name2Lb_ = new QLabel(pane);
    name2Lb_->setObjectName(QStringLiteral("Name2Lb"));
    name2Edt_ = makeEdit("Name2Edt");
    name2Lb_->setBuddy(name2Edt_);

    auto* buttons = new QHBoxLayout;
    lefBtn_ = speedButton(pane, "LefBtn", QStringLiteral("L"), QStringLiteral("Left"));
    cenBtn_ = speedButton(pane, "CenBtn", QStringLiteral("C"), QStringLiteral("Center"));
    rgtBtn_ = speedButton(pane, "RgtBtn", QStringLiteral("R"), QStringLiteral("Right"));
    dbBtn_ = speedButton(pane, "DbBtn", QStringLiteral("W"), QStringLiteral("Double Width Character"));
    for (QToolButton* b : {lefBtn_, cenBtn_, rgtBtn_, dbBtn_})
        buttons->addWidget(b);
    buttons->addStretch(1);

    outer->addWidget(nameLb_);
    outer->addWidget(nameEdt_);
    outer->addLayout(buttons);
    outer->addWidget(name2Lb_);
    outer->addWidget(name2Edt_);
    outer->addStretch(1);
    // The second edit serves the second time of a time zone only. It stays hidden until DataRead
    // knows that some record has one.
    name2Lb_->hide();
    name2Edt_->hide();

    if (kind_ == Kind::Barcode) {
        if (hexMode_) {
            nameEdt_->setMaxLength(recordBytes());
        } else {
            // Two hex digits per character: a number never outgrows its record.
            nameEdt_->setMaxLength(std::min(20, recordBytes() / 2));
            nameEdt_->DigitsOnly = true;
            // Takes away the name filter set by makeEdit, as DigitsOnly decides what may be typed
            // here.
            nameEdt_->Filter = nullptr;
        }
        nameEdt_->KanjiMode = 0;
    }
    if (kind_ == Kind::TimeZone) {
        const char sep = timeSep_;
        for (controls::TEcrNameEdit* e : {nameEdt_, name2Edt_}) {
            // hh, the separator, mm and the character being typed over.
            e->setMaxLength(std::max(1 + recordBytes() + 1, 6));
            e->KanjiMode = 0;
            e->Filter = [sep](std::string& t, int& caret) {
                orvik::TypeTimeText(t, caret, sep);
                return true;
            };
        }
    }
    // Alignment and double width only make sense for printed or displayed names, so numbers and
    // times go without these buttons.
    if (kind_ == Kind::Barcode || kind_ == Kind::TimeZone)
        for (QToolButton* b : {lefBtn_, cenBtn_, rgtBtn_, dbBtn_})
            b->hide();

    nameEdt_->OnChange = [this] { nameChanged(); };
    name2Edt_->OnChange = [this] { name2Changed(); };
    connect(lefBtn_, &QToolButton::clicked, this, &TEditNameForm::LefBtnClick);
    connect(cenBtn_, &QToolButton::clicked, this, &TEditNameForm::CenBtnClick);
    connect(rgtBtn_, &QToolButton::clicked, this, &TEditNameForm::RgtBtnClick);
    connect(dbBtn_, &QToolButton::clicked, this, &TEditNameForm::DbBtnClick);
}

void TEditNameForm::GridControl()
{
    controls::TStringGridEx* g = Grid();
    g->ResetColumns();
    // Two columns are the number and one text. Pairs and user names need a third from the start,
    // whereas a time zone table gets its third in SetDataToGrid, when the first record with a
    // second time turns up.
    int columns = 2;
    if (kind_ == Kind::KanjiPair || kind_ == Kind::UserName)
        columns = 3;
    g->setColCount(columns);
    g->setGridStyle(controls::gsStriped);
    g->setStripeColor(QColor(0xFF, 0xFF, 0xC0));
    // Sorting moves rows about, which is why sides_ goes by the number in column 0 and not by the
    // row's index.
    g->setSortOps(controls::soBoth);
    QStringList headings{Text(kind_ == Kind::Barcode ? kClerkLabel : kNoHeading)};
    switch (kind_) {
    case Kind::KanjiPair: headings << Text(kDataHeading) << Text(kDisplayHeading); break;
    case Kind::UserName: headings << Text(kUserHeading) << Text(kPasswordHeading); break;
    case Kind::Barcode: headings << Text(hexMode_ ? kIButtonHeading : kBarcodeHeading); break;
    case Kind::TimeZone: headings << Text(kTimeHeading); break;
    default: headings << Text(kDataHeading); break;
    }
    for (int c = 0; c < columns; ++c) {
        g->setCells(c, 0, headings.value(c));
        // The cells are not edited in place. All typing goes through the pane, whose handlers keep
        // the passwords and flags in sides_ in step with the grid.
        if (controls::TGridColumn* col = g->GridColumns()[c])
            col->setCanEdit(false);
    }
    if (controls::TGridColumn* col = g->GridColumns()[0])
        col->setAlignment(controls::taCenter);
    // A text column is as wide as a name of its record's width.
    if (kind_ != Kind::UserName && kind_ != Kind::Barcode && kind_ != Kind::TimeZone)
        for (int c = 1; c < columns; ++c)
            g->GridColumns()[c]->setFitText(WidestNameText(fieldBytes(c)));
    // The pane's edits show a whole name of the widest field they edit, so the
    // pane is as wide as that needs.
    if (kind_ != Kind::Barcode && kind_ != Kind::TimeZone) {
        int widest = 0;
        for (int c = 1; c < columns; ++c)
            widest = std::max(widest, fieldBytes(c));
        for (controls::TEcrNameEdit* e : {nameEdt_, name2Edt_})
            e->setMinimumWidth(WholeNameEditWidth(*e, widest));
    }

    // The pane follows the selected column too (column 0 counts as 1), and a
    // hex number is padded when the selection leaves its row.
    auto frameClick = g->OnClick;
    // The frame's own handler is kept and called first, since it is what moves the current row.
    // The old row has to be noted before that call, or there would be no telling which row was
    // left.
    g->OnClick = [this, frameClick] {
        const int oldRow = CurRow();
        if (frameClick)
            frameClick();
        if (hexMode_ && oldRow != CurRow())
            padHexRow(oldRow);
        const int col = std::clamp(Grid()->Col(), 1, DataColumns());
        // ShowRow records the column it has loaded in editCol_, so the pane is loaded again only
        // if the click ended on another data column. This is how a click on the password column
        // switches the edit from name to password.
        if (Grid()->Col() != 0 && col != editCol_)
            SetDataEdt(CurRow());
    };
    auto frameMouseUp = g->OnMouseUp;
    g->OnMouseUp = [this, frameMouseUp](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        if (frameMouseUp)
            frameMouseUp(b, m, x, y);
        // After a click the whole number is selected in the edit, so that the next input replaces
        // it instead of being added to it.
        if (kind_ == Kind::Barcode) {
            nameEdt_->setFocus();
            nameEdt_->selectAll();
        }
    };
}

void TEditNameForm::SetCaption()
{
    nameLb_->setText(Text({10, 104, 3, "&Data"}));
    if (kind_ == Kind::Barcode)
        nameLb_->setText(Text(hexMode_ ? kIButtonHeading : kBarcodeHeading));
    if (kind_ == Kind::TimeZone) {
        nameLb_->setText(Text(kTimeHeading));
        name2Lb_->setText(Text(kTime2Heading));
    }
}

// ---- reading -------------------------------------------------------------------

TEditNameForm::RowSide& TEditNameForm::side(int row) { return sides_[Grid()->CellBytes(0, row)]; }

// Looks a row's side up without creating it, unlike side(), which adds an empty entry for an
// unknown number. Readers must cope with nullptr. As the key is the text of column 0, two rows
// with the same number would share one side.
const TEditNameForm::RowSide* TEditNameForm::findSide(int row) const
{
    const auto it = sides_.find(Grid()->CellBytes(0, row));
    return it == sides_.end() ? nullptr : &it->second;
}

// Turns one record into cells and notes in the row's side whatever the cells lose. The kinds that
// do not set column 0 here rely on its being filled already, because side() reads it.
void TEditNameForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    controls::GridStore& store = Grid()->Store();
    switch (kind_) {
    case Kind::KanjiPair: {
        // Two successive records make one row. The first opens row 1 and sets pendingPair_ to 1;
        // the second arrives for row 2, finds 2 - 1 equal to it and goes into column 2 of row 1.
        if (pendingPair_ > 0 && pendingPair_ == row - 1) {
            // The second line of a pair fills the row before.
            store.SetCell(2, row - 1, orvik::EcrToPcText(data.Data));
            // Each half remembers the number of the record it came from, so that both go back to
            // their own records whatever the row's place in the grid.
            side(row - 1).RecNo[1] = data.RecNo;
            keepRead(row - 1, 1, data.Data);
            // The second half needs no row of its own. The count includes the heading, so for row
            // 2 this leaves the heading and row 1.
            store.SetRowCount(row);
            pendingPair_ = 0;
            return;
        }
        // Column 0 counts pairs here, not records, so it is written from the row and padded with
        // zeros: row 2 with three digits becomes "002". It must be set before side(row) below,
        // which uses it as the key.
        std::string no = std::to_string(row);
        if (int(no.size()) < RecordNoDigits())
            no.insert(0, size_t(RecordNoDigits()) - no.size(), '0');
        store.SetCell(0, row, no);
        store.SetCell(1, row, orvik::EcrToPcText(data.Data));
        side(row).RecNo[0] = data.RecNo;
        keepRead(row, 0, data.Data);
        pendingPair_ = row;
        return;
    }
    case Kind::UserName: {
        // A record may yield fewer than two fields, and a missing name or password is then taken
        // as empty. Only the name goes through the character conversion; the password is held as
        // it was read.
        const std::vector<std::string> f = orvik::SplitTaggedFields(data.Data, 2);
        RowSide& s = side(row);
        s.Password = f.size() > 1 ? f[1] : std::string();
        const std::string user = f.empty() ? std::string() : f[0];
        store.SetCell(1, row, orvik::EcrToPcText(user));
        keepRead(row, 0, user);
        store.SetCell(2, row, maskOf(s.Password));
        return;
    }
    case Kind::ScreenMessage: {
        // The grave accents that pad the message are no text.
        const std::string message = orvik::ScreenMessageFromRecord(data.Data);
        store.SetCell(1, row, orvik::EcrToPcText(message));
        keepRead(row, 0, message);
        return;
    }
    case Kind::Barcode: {
        RowSide& s = side(row);
        // The record is kept unconverted, and WriteRecords returns exactly these bytes until the
        // number is changed. FromLine marks that Original really came from a record, and is not
        // just the empty default.
        s.Original = data.Data;
        s.FromLine = true;
        store.SetCell(1, row, hexMode_ ? orvik::EcrToPcText(data.Data) : orvik::BarcodeFromRecord(data.Data));
        return;
    }
    case Kind::TimeZone: {
        const auto [first, second] = orvik::TimeZoneFromRecord(data.Data, timeSep_);
        store.SetCell(1, row, first);
        if (!second.empty()) {
            // The first record with a second time widens the grid for the entire table. Rows
            // without one keep an empty cell there.
            if (!twoTimes_) {
                twoTimes_ = true;
                Grid()->setColCount(3);
                Grid()->setCells(2, 0, Text(kTime2Heading));
                if (controls::TGridColumn* col = Grid()->GridColumns()[2])
                    col->setCanEdit(false);
            }
            store.SetCell(2, row, second);
        }
        return;
    }
    default:
        store.SetCell(1, row, orvik::EcrToPcText(data.Data));
        keepRead(row, 0, data.Data);
        return;
    }
}

void TEditNameForm::keepRead(int row, int which, std::string_view data)
{
    // Most text survives the way to the screen and back, and then nothing needs keeping. Only data
    // that would come back different is stored, with which being 0 for column 1 and 1 for column
    // 2.
    if (orvik::PcToEcrText(orvik::EcrToPcText(data)) == data)
        return;
    RowSide& s = side(row);
    s.Read[which] = std::string(data);
    s.Kept[which] = true;
}

// Gives the bytes to write for a cell without padding them. Screen messages and user names use it,
// because nameBytes would fill a typed text up to the width of the whole record, which does not
// fit one field among several.
std::string TEditNameForm::storedBytes(int col, int row) const
{
    const std::string text = cellText(col, row);
    const RowSide* s = findSide(row);
    const int which = col == 2 ? 1 : 0;
    // The kept bytes count only while the cell still shows what they convert to. An edit makes
    // them stale without any flag being cleared, and typing the old text again brings them back.
    if (s && s->Kept[which] && orvik::EcrToPcText(s->Read[which]) == text)
        return s->Read[which];
    return orvik::PcToEcrText(text);
}

// Like storedBytes, but a name that was typed or aligned is filled with blanks to the record's
// width: "COFFEE" in a record of 16 bytes gets 10 blanks. A name that was only read keeps its
// length, so saving does not alter untouched rows.
std::string TEditNameForm::nameBytes(int col, int row) const
{
    const std::string text = cellText(col, row);
    const RowSide* s = findSide(row);
    const int which = col == 2 ? 1 : 0;
    if (s && s->Kept[which] && orvik::EcrToPcText(s->Read[which]) == text)
        return s->Read[which];
    std::string bytes = orvik::PcToEcrText(text);
    if (s && s->Typed[which] && int(bytes.size()) < recordBytes())
        bytes.append(size_t(recordBytes() - int(bytes.size())), ' ');
    return bytes;
}

void TEditNameForm::DataRead()
{
    // An odd number of records leaves the last pair open. Clearing the mark keeps it from catching
    // a record of a later reading.
    pendingPair_ = 0;
    if (kind_ == Kind::UserName && DataRowCount() == 0) {
        // No user yet: one empty row numbered 1 (never the initial data).
        std::string no = "1";
        if (int(no.size()) < RecordNoDigits())
            no.insert(0, size_t(RecordNoDigits()) - no.size(), '0');
        // Two rows are the heading and the one empty user row.
        Grid()->Store().SetRowCount(2);
        Grid()->Store().SetCell(0, 1, no);
        Grid()->Changed();
    }
    if (twoTimes_) {
        name2Lb_->show();
        name2Edt_->show();
    }
}

// ---- the edit pane -------------------------------------------------------------

std::string TEditNameForm::cellText(int col, int row) const
{
    // The grid holds only stars in this column, so the real password must come from the side.
    // Reading the cell directly would save or show the stars as the password.
    if (kind_ == Kind::UserName && col == 2) {
        const RowSide* s = findSide(row);
        return s ? s->Password : std::string();
    }
    return Grid()->CellBytes(col, row);
}

// The counterpart of cellText: a password goes to the side and its mask to the grid. Code that
// changes a cell should use this pair, or the two fall apart.
void TEditNameForm::setCellText(int col, int row, const std::string& text)
{
    if (kind_ == Kind::UserName && col == 2) {
        side(row).Password = text;
        Grid()->setCellBytes(col, row, maskOf(text));
        return;
    }
    Grid()->setCellBytes(col, row, text);
}

// 0 means that no alignment button was used for the row; 1, 2 and 3 are left, centre and right.
int TEditNameForm::RowAlignment(int row) const
{
    const RowSide* s = findSide(row);
    return s ? s->Align : 0;
}

void TEditNameForm::ShowRow(int row)
{
    // With no valid row the pane is emptied, so that it does not go on showing the text of a row
    // that is gone.
    if (row < 1 || row > DataRowCount()) {
        nameEdt_->setBytes({});
        name2Edt_->setBytes({});
        TilNameLb()->clear();
        return;
    }
    editCol_ = std::clamp(Grid()->Col(), 1, DataColumns());
    if (kind_ == Kind::TimeZone) {
        // Both times have an edit of their own, so the selected column does not matter and
        // nameEdt_ stays with column 1.
        editCol_ = 1;
        const std::string first = cellText(1, row);
        nameEdt_->setBytes(first);
        if (twoTimes_) {
            const std::string second = cellText(2, row);
            name2Edt_->setBytes(second);
            TilNameLb()->setText(QStringLiteral("<1> ") + common::DecodeText(first) + QStringLiteral("   <2> ")
                                 + common::DecodeText(second));
        } else {
            TilNameLb()->setText(common::DecodeText(first));
        }
        return;
    }
    const bool password = kind_ == Kind::UserName && editCol_ == 2;
    nameEdt_->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    // A user's name and password are two fields of the record, each of its own length.
    if (kind_ == Kind::UserName)
        nameEdt_->setMaxLength(fieldBytes(editCol_));
    const std::string text = cellText(editCol_, row);
    // Numbers and passwords are shown whole, because a blank at their end may belong to them. The
    // label below reads the grid cell itself and therefore shows a password as stars.
    nameEdt_->setBytes(kind_ == Kind::Barcode || password ? text : withoutPadding(text));
    TilNameLb()->setText(common::DecodeText(Grid()->CellBytes(editCol_, row)));
}

void TEditNameForm::nameChanged()
{
    // Updating() is true while the form itself sets the edit. Without this check, loading or
    // aligning a text would be taken for typing and mark the table as modified.
    if (Updating() || CurRow() < 1 || CurRow() > DataRowCount())
        return;
    UpdatingScope scope(*this);
    const std::string text = nameEdt_->Bytes();
    const int col = kind_ == Kind::TimeZone ? 1 : editCol_;
    setCellText(col, CurRow(), text);
    if (kind_ == Kind::Barcode)
        side(CurRow()).Changed = true;
    markTyped(col);
    if (kind_ == Kind::TimeZone && twoTimes_)
        TilNameLb()->setText(QStringLiteral("<1> ") + common::DecodeText(text) + QStringLiteral("   <2> ")
                             + common::DecodeText(cellText(2, CurRow())));
    else
        TilNameLb()->setText(common::DecodeText(Grid()->CellBytes(col, CurRow())));
    MarkModified();
}

// Handles the second time only. It sets no typed flag, since times are written by TimeZoneRecord
// and never padded by nameBytes.
void TEditNameForm::name2Changed()
{
    if (Updating() || !twoTimes_ || CurRow() < 1 || CurRow() > DataRowCount())
        return;
    UpdatingScope scope(*this);
    const std::string text = name2Edt_->Bytes();
    setCellText(2, CurRow(), text);
    TilNameLb()->setText(QStringLiteral("<1> ") + common::DecodeText(cellText(1, CurRow())) + QStringLiteral("   <2> ")
                         + common::DecodeText(text));
    MarkModified();
}

void TEditNameForm::markTyped(int col)
{
    side(CurRow()).Typed[col == 2 ? 1 : 0] = true;
}

// Brings a hex number to the edit's full length once its row is left, so that typing is not
// disturbed. It does not set Changed: a row that was only visited may look padded, yet is still
// written with its original bytes.
void TEditNameForm::padHexRow(int row)
{
    if (row < 1 || row > DataRowCount())
        return;
    const std::string text = Grid()->CellBytes(1, row);
    const std::string padded = orvik::PadHexText(text, nameEdt_->MaxLength());
    if (padded != text)
        Grid()->setCellBytes(1, row, padded);
}

void TEditNameForm::alignGridText(int mode)
{
    if (CurRow() < 1 || CurRow() > DataRowCount())
        return;
    // Any mode other than 2 or 3 aligns left, including the 0 of a row that was never aligned,
    // which DbBtnClick passes on.
    const auto align = mode == 2 ? orvik::NameAlign::Center : mode == 3 ? orvik::NameAlign::Right : orvik::NameAlign::Left;
    // The screen-saver message shows in its 24 places, however many bytes its record has.
    const int places = kind_ == Kind::ScreenMessage ? std::min(nameEdt_->MaxLength(), orvik::kScreenMessagePlaces)
                                                    : nameEdt_->MaxLength();
    const std::string text = orvik::AlignNameText(nameEdt_->Bytes(), places, align);
    {
        // The cell keeps the aligned text in full, while the edit gets it without the blanks at
        // the end. The scope keeps nameChanged from copying that shortened text back over the
        // cell.
        UpdatingScope scope(*this);
        setCellText(editCol_, CurRow(), text);
        markTyped(editCol_);
        nameEdt_->setBytes(withoutPadding(text));
        TilNameLb()->setText(common::DecodeText(Grid()->CellBytes(editCol_, CurRow())));
    }
    MarkModified();
}

void TEditNameForm::LefBtnClick()
{
    // The choice is remembered per row, so that DbBtnClick can apply it again. The range check
    // comes first because side() would create an entry for a row that holds no data.
    if (CurRow() >= 1 && CurRow() <= DataRowCount())
        side(CurRow()).Align = 1;
    alignGridText(1);
}

void TEditNameForm::CenBtnClick()
{
    if (CurRow() >= 1 && CurRow() <= DataRowCount())
        side(CurRow()).Align = 2;
    alignGridText(2);
}

void TEditNameForm::RgtBtnClick()
{
    if (CurRow() >= 1 && CurRow() <= DataRowCount())
        side(CurRow()).Align = 3;
    alignGridText(3);
}

void TEditNameForm::DbBtnClick()
{
    // The inserted character changes the room the text takes, so the row's alignment is applied
    // anew. That call also carries the edit's text into the cell.
    nameEdt_->InsertDoubleWidth();
    alignGridText(RowAlignment(CurRow()));
}

// ---- writing -------------------------------------------------------------------

void TEditNameForm::ReadingAnew()
{
    // What the reading keeps of each row is kept again as the rows are read.
    sides_.clear();
    pendingPair_ = 0;
}

// Gives the two record numbers of a pair. Numbers noted while reading win; a row without them is
// worked out from its own number, so row number 3 gives 2 * 3 - 1 = 5 and then 6. If only the
// second is missing, it follows the first.
std::pair<int, int> TEditNameForm::pairRecords(int row) const
{
    const RowSide* s = findSide(row);
    const int first = s && s->RecNo[0] > 0 ? s->RecNo[0] : 2 * RowRecordNo(row) - 1;
    const int second = s && s->RecNo[1] > 0 ? s->RecNo[1] : first + 1;
    return {first, second};
}

// A pair answers for two records. The numbers come from pairRecords, as they do in WriteRecords,
// so the keys reported always match the records written.
std::vector<RecordKey> TEditNameForm::RecordsOfRow(int row) const
{
    if (kind_ != Kind::KanjiPair)
        return EditorFrame::RecordsOfRow(row);
    const auto [first, second] = pairRecords(row);
    return {{RecordCode(), first}, {RecordCode(), second}};
}

// Writes every data row, changed or not, and leaves it to the kept bytes to return untouched data
// as it was read. The order is that of the grid, with the record number travelling along in each
// entry.
void TEditNameForm::WriteRecords(std::vector<ModRecord>& out)
{
    for (int row = 1; row <= DataRowCount(); ++row) {
        const int no = RowRecordNo(row);
        const RowSide* s = findSide(row);
        const std::string c1 = cellText(1, row);
        switch (kind_) {
        case Kind::KanjiPair: {
            // Both halves are written even if one is empty, so each row of pairs yields two
            // records.
            const auto [first, second] = pairRecords(row);
            out.push_back({first, nameBytes(1, row)});
            out.push_back({second, nameBytes(2, row)});
            break;
        }
        case Kind::UserName: {
            const std::string password = s ? s->Password : std::string();
            out.push_back({no, orvik::UserNameRecord(storedBytes(1, row), password)});
            break;
        }
        case Kind::ScreenMessage: out.push_back({no, orvik::ScreenMessageRecord(storedBytes(1, row))}); break;
        case Kind::Barcode:
            // A row that was not read from a record has no original to return, so it is built from
            // its cell even when nothing was typed.
            if (s && s->FromLine && !s->Changed)
                out.push_back({no, s->Original});
            else
                out.push_back({no, orvik::BarcodeRecord(c1, recordBytes(), hexMode_)});
            break;
        case Kind::TimeZone:
            out.push_back({no, orvik::TimeZoneRecord(c1, twoTimes_ ? cellText(2, row) : std::string(), timeSep_)});
            break;
        default: out.push_back({no, nameBytes(1, row)}); break;
        }
    }
}

void TEditNameForm::WriteModData()
{
    // Asked before the frame writes, because writing may reset the modified state and the lists
    // would then not be refreshed.
    const bool writing = Modified();
    EditorFrame::WriteModData();
    if (writing)
        replaceLists();
}

void TEditNameForm::replaceLists()
{
    // The other windows offer the saved names at once, each list as reading the saved job
    // builds it (kitchen printer n at item n, category n at item n).
    std::vector<std::pair<int, std::string>> rows;
    // The names pass through nameBytes and back, so the lists receive the text as the written
    // bytes convert it, padding included. Only column 1 is offered; the second name of a pair does
    // not enter the lists.
    for (int row = 1; row <= DataRowCount(); ++row)
        rows.emplace_back(RowRecordNo(row), orvik::EcrToPcText(nameBytes(1, row)));
    orvik::ReplaceNameRecordLists(orvik::jobTables().Lists, table_.Record, orvik::jobState().ModelCode, rows);
}

}  // namespace editors

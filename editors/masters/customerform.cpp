/*
 * Shows a job's customer records in a grid beside an edit panel and asks for a new customer in a
 * small dialog. GridControl makes the column plan first, since reading, showing and noting index
 * by it. SetDataToGrid splits a record into cells and keeps its bytes in a column past the plan's;
 * that line stays the base while panel handlers write cells through setRowCell, which notes
 * changed fields in edits_ under RowKey. setRowFromJob lays those notes over a record taken from
 * the job anew. Handlers return at once while an UpdatingScope is open, so the editor's own writes
 * are not noted as the user's.
 */
#include "editors/masters/customerform.h"

#include "app/core/corefiles.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/masterrecord.h"
#include "app/core/merge.h"
#include "app/core/recordcompose.h"
#include "app/formtext.h"
#include "app/helpsystem.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/keycode.h"
#include "controls/labelbuddies.h"
#include "controls/numberspinbox.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/frame/sheetexchange.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace editors {

using common::ui::DialogService;

namespace {

constexpr int kForm = 137;
constexpr int kHelp = 5;

// Called in the constructor's base initializer, before the form's own members exist, so it has to
// stay a free function that builds the settings from constants.
FrameSettings customerSettings()
{
    FrameSettings s;
    s.RecordCode = customer::kRecordCode;
    s.Title = {10, kForm, 1, "Customer File"};
    s.HelpContext = kHelp;
    s.Parser = LayoutParser::Plain;
    s.Read = ReadScope::Block;
    s.SortOnWrite = false;
    s.NumberLabel = {10, kForm, 2, "Number:"};
    return s;
}

QString item(int n, const char* builtIn) { return Text({10, kForm, n, builtIn}); }

// The common base of the text boxes of both forms. The Filter set here may be replaced by the
// caller, as numberEdit does, while the object name and the Enter behaviour stay.
controls::TEcrNameEdit* ecrEdit(QWidget* parent, const char* name)
{
    auto* e = new controls::TEcrNameEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->Filter = [](std::string& t, int& caret) { return orvik::FilterEcrText(t, caret); };
    e->EnterMovesFocus = true;
    return e;
}

// A customer number's box: digits, and the separators a number may be
// typed with ("12-34"), which the add drops; a text that brings in any other
// character is refused whole, with the word. Full-width digits read as
// digits, as an input method in full-width mode types them.
controls::TEcrNameEdit* numberEdit(QWidget* parent)
{
    auto* e = ecrEdit(parent, "NumberEdt");
    e->Filter = [](std::string& t, int& caret) {
        const std::size_t was = t.size();
        std::string kept;
        kept.reserve(was);
        for (std::size_t i = 0; i < was; ++i) {
            if (common::KeyCodeChar(common::KeyKind::Customer, t[i]) || common::KeyCodeSeparator(t[i]))
                kept += t[i];
            else if (int(i) < caret)
                --caret;
        }
        t = std::move(kept);
        // Accepts a text only if nothing was dropped from it: "12-34" keeps its five bytes and
        // passes, while "12x4" comes out one byte shorter and gives false. Comparing lengths is
        // enough, because the loop drops bytes but never changes or adds one.
        return t.size() == was;
    };
    e->FilterRefusal = common::ui::Refusal::NotDigits;
    e->NarrowsWidth = true;
    return e;
}

// The largest group number Width digits hold.
int groupMaximum(int width) { return width >= 9 ? 999999999 : int(std::pow(10, std::max(width, 1))) - 1; }

// A reference into the job's tables, so a call sees the list as it is at that moment. The combo
// boxes hold decoded copies of its items and have to be refilled to follow a change; groupList
// does that for the editor.
const orvik::NamedList& groupNames() { return orvik::jobTables().Lists.CustGroupNameList; }

}  // namespace

// ---- the add dialog --------------------------------------------------------------------

std::function<void(TEditCustomerFileAddForm&)> TEditCustomerFileAddForm::ExecHook;

TEditCustomerFileAddForm::TEditCustomerFileAddForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditCustomerFileAddForm"));
    setFont(orvik::toQFont(orvik::jobState().Font));
    std::vector<orvik::ParaField> layout;
    const int index = orvik::FindParaIndex(orvik::jobTables().Para, customer::kRecordCode);
    // Without a layout for the record there is nothing to build boxes from. The return leaves
    // ready_ unset, and Run then answers false without showing the bare dialog.
    if (index < 0) {
        common::ui::ShowErrorCode(34, parent);
        return;
    }
    orvik::ParseFieldLayoutPlain(orvik::jobTables().Para[std::size_t(index)].Layout, layout);
    ready_ = true;
    auto* form = new QFormLayout(this);
    auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    int addresses = 0;
    QLabel* adrLb = nullptr;
    for (const orvik::ParaField& f : layout) {
        switch (f.Letter) {
        // The number goes in at row 0, so it stands at the top wherever the layout has its R item;
        // the other fields are appended in layout order.
        case 'R':
            numberEdt_ = numberEdit(this);
            numberEdt_->setMaxLength(f.Width);
            form->insertRow(0, label("NumberLb", item(5, "N&umber:")), numberEdt_);
            break;
        case 'N':
            nameEdt_ = ecrEdit(this, "NameEdt");
            nameEdt_->setMaxLength(f.Width);
            form->addRow(label("NameLb", item(3, "&Name:")), nameEdt_);
            break;
        case 'A':
            // adrEdt_ has five places, so a sixth A item gets no box. The count is raised as the
            // box is stored, which makes it the line's number from 1 by the time the accessible
            // name is set.
            if (addresses < 5) {
                auto* e = ecrEdit(this, ("AdrEdt" + std::to_string(addresses + 1)).c_str());
                e->setMaxLength(f.Width);
                adrEdt_[std::size_t(addresses++)] = e;
                if (!adrLb)
                    form->addRow(adrLb = label("AdrLb", item(4, "&Address:")), e);
                else
                    form->addRow(QString(), e);
                // The lines below the first are named by their number.
                e->setAccessibleName(controls::ShownCaption(adrLb->text()) + QLatin1Char(' ') +
                                     QString::number(addresses));
            }
            break;
        case 'G':
            // One of two controls is made for the group: a combo where the job has a list of group
            // names, a spin box otherwise. Entry finds out which by testing the pointers, so the
            // two must not both be created.
            if (groupNames().made) {
                grpCb_ = new QComboBox(this);
                grpCb_->setObjectName(QStringLiteral("CFGrpCb2"));
                for (const std::string& s : groupNames().items)
                    grpCb_->addItem(common::DecodeText(s));
                // On an empty list this selects nothing and the index stays -1; Entry turns that
                // into group 0.
                grpCb_->setCurrentIndex(0);
                form->addRow(label("GrpLb", item(9, "&Group:")), grpCb_);
            } else {
                grpEdt_ = new controls::TNumberSpinBox(this);
                grpEdt_->setObjectName(QStringLiteral("GrpEdt"));
                // The limit follows the layout's width: 2 digits give 99, 3 give 999. A width of 9
                // or more stops at 999999999, which still fits an int, and a width below 1 counts
                // as 1.
                grpEdt_->setMaximum(groupMaximum(f.Width));
                // Spin buttons only.
                if (auto* line = grpEdt_->findChild<QLineEdit*>())
                    line->setReadOnly(true);
                form->addRow(label("GrpLb", item(9, "&Group:")), grpEdt_);
            }
            break;
        default:
            break;
        }
    }
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    QPushButton* ok = button("OkBtn", Text({0, 1, 13, "&Create"}));
    QPushButton* cancel = button("CanBtn", Text({0, 1, 2, "&Cancel"}));
    QPushButton* help = button("HlpBtn", Text({0, 1, 4, "&Help"}));
    // A push button in a QDialog is auto-default unless told otherwise. Both settings are off so
    // that Enter, which moves the focus from box to box, does not also press Create.
    ok->setDefault(false);
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TEditCustomerFileAddForm::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TEditCustomerFileAddForm::CanBtnClick);
    connect(help, &QPushButton::clicked, this, [] { orvik::ShowHelpContext(kHelp); });
    form->addRow(buttons);
    // Each label's mnemonic reaches its input, which it names.
    controls::BuddyFormLabels(form);
    // Create and Cancel start with the same letter: Create takes the next of
    // its letters no other control of the dialog has.
    auto mnemonic = [](const QString& text) {
        // "&Name:" gives N. A caption without a mnemonic gives the null QChar, which goes into the
        // set below like a letter and does no harm there, since the search for a free one looks at
        // letters only.
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toUpper() : QChar();
    };
    QSet<QChar> taken;
    // Has to run after the boxes, labels and buttons are made and captioned, because it collects
    // the letters from the finished children. Create itself is left out, or it would always find
    // its own letter taken.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != ok) {
            if (auto* l = qobject_cast<QLabel*>(w))
                taken.insert(mnemonic(l->text()));
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                taken.insert(mnemonic(b->text()));
        }
    if (taken.contains(mnemonic(ok->text()))) {
        QString plain = ok->text();
        plain.remove(QLatin1Char('&'));
        // Starts at the second character, the first having lost out already. With the built-in
        // captions C is taken by Cancel and r is free, so "&Create" becomes "C&reate". When no
        // letter is free the caption keeps the mnemonic it had.
        for (qsizetype i = 1; i < plain.size(); ++i)
            if (plain.at(i).isLetter() && !taken.contains(plain.at(i).toUpper())) {
                ok->setText(plain.left(i) + QLatin1Char('&') + plain.mid(i));
                break;
            }
    }
    setWindowTitle(Text({10, 138, 1, "New Customer File Addition"}));
    orvik::SetHelpContext(this, kHelp);
}

bool TEditCustomerFileAddForm::Run()
{
    // Cleared on each run, so an earlier Create does not count for this one. Closing the dialog
    // with Esc goes to reject() without passing CanBtnClick, and the false set here is then the
    // answer.
    accepted_ = false;
    if (!ready_)
        return false;
    // A hook takes the place of the modal loop. The result is still read from accepted_, so a hook
    // has to go through OkBtnClick for Run to answer true.
    if (ExecHook)
        ExecHook(*this);
    else
        exec();
    return accepted_;
}

void TEditCustomerFileAddForm::OkBtnClick()
{
    accepted_ = true;
    accept();
}

void TEditCustomerFileAddForm::CanBtnClick()
{
    accepted_ = false;
    reject();
}

CustomerEntry TEditCustomerFileAddForm::Entry() const
{
    // A field the layout gave no box stays as CustomerEntry makes it. The number is handed over as
    // typed, separators included: "12-34" is still "12-34" here, and bringing it to the field's
    // form is left to whoever takes the entry.
    CustomerEntry e;
    if (numberEdt_)
        e.Number = numberEdt_->Bytes();
    if (nameEdt_)
        e.Name = nameEdt_->Bytes();
    for (std::size_t k = 0; k < 5; ++k)
        if (adrEdt_[k])
            e.Address[k] = adrEdt_[k]->Bytes();
    // The group is the position in the list, from 0: the third name gives "2". An index of -1,
    // with nothing selected, is taken as 0.
    if (grpCb_)
        e.Group = std::to_string(std::max(grpCb_->currentIndex(), 0));
    else if (grpEdt_) {
        // Two digits, as the editor's spin box stores them.
        e.Group = std::to_string(grpEdt_->value());
        // Zero-fills short values only: 7 becomes "07", 12 and 123 stay as they are.
        if (e.Group.size() < 2)
            e.Group.insert(0, 2 - e.Group.size(), '0');
    }
    return e;
}

// ---- the editor --------------------------------------------------------------------------

TEditCustomerFileForm::TEditCustomerFileForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
    : EditorFrame(host, cls, entry, customerSettings())
{
    TilNoLb()->setObjectName(QStringLiteral("TilNumberLb"));

    // Add, Inactive and Delete after Send.
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("ToolBar1"))) {
        // Stays null when the bar has no Help button, and insertWidget then appends at the end.
        // Because the three buttons go in before the same action, they stand in the order of the
        // calls below: Add, Inactive, Delete.
        QAction* before = nullptr;
        for (QAction* a : bar->actions())
            if (bar->widgetForAction(a) && bar->widgetForAction(a)->objectName() == QLatin1String("HelpBtn"))
                before = a;
        auto button = [&](const char* name, void (TEditCustomerFileForm::*slot)()) {
            auto* b = new QToolButton(bar);
            b->setObjectName(QString::fromLatin1(name));
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            connect(b, &QToolButton::clicked, this, slot);
            bar->insertWidget(before, b);
            return b;
        };
        newBtn_ = button("NewBtn", &TEditCustomerFileForm::NewBtnClick);
        inABtn_ = button("InABtn", &TEditCustomerFileForm::InABtnClick);
        delBtn_ = button("DelBtn", &TEditCustomerFileForm::DelBtnClick);
    }

    auto* outer = new QVBoxLayout(EditPane());
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget(EditPane());
    pages_->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(pages_, 1);

    // Made without a parent; addTab hands the page to the tab widget, which owns it from then on.
    setup_ = new QWidget;
    setup_->setObjectName(QStringLiteral("Setup"));
    auto* form = new QFormLayout(setup_);
    auto label = [&](const char* name) {
        auto* l = new QLabel(setup_);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    nameLb_ = label("NameLb");
    nameEdt_ = ecrEdit(setup_, "NameEdt");
    nameEdt_->KanjiMode = orvik::jobTables().Chars.KanjiMode;
    nameEdt_->DoubleWidthChar = orvik::jobTables().Chars.DoubleWidthChar;
    nameEdt_->OnChange = [this] {
        if (Updating() || Empty())
            return;
        // While this scope is open, the handlers that test Updating() return at once, so nothing
        // set off by writing the cell and the caption comes back in here as another edit.
        UpdatingScope scope(*this);
        setRowCell(plan_.Column('N'), nameEdt_->Bytes());
        TilNameLb()->setText(common::DecodeText(nameEdt_->Bytes()));
    };
    dbBtn_ = new QToolButton(setup_);
    dbBtn_->setObjectName(QStringLiteral("DbBtn"));
    dbBtn_->setText(QStringLiteral("W"));
    dbBtn_->setToolTip(QStringLiteral("Double Width Character"));
    connect(dbBtn_, &QToolButton::clicked, this, [this] { nameEdt_->InsertDoubleWidth(); });
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameEdt_, 1);
    nameRow->addWidget(dbBtn_);
    form->addRow(nameLb_, nameRow);

    grpLb_ = label("GrpLb");
    grpCb_ = new QComboBox(setup_);
    grpCb_->setObjectName(QStringLiteral("CFGrpCb1"));
    // activated is sent for a choice made by the user, not for setCurrentIndex or a refill, so
    // groupList and ShowRow do not arrive here.
    connect(grpCb_, &QComboBox::activated, this, [this](int index) {
        if (Updating() || Empty())
            return;
        // The index is stored in the field's full width: index 3 in a field of four digits is
        // "0003".
        setRowCell(plan_.Column('G'),
                   customer::FullWidth(std::to_string(std::max(index, 0)), widthOfColumn(plan_.Column('G'))));
    });
    grpEdt_ = new controls::TNumberSpinBox(setup_);
    grpEdt_->setObjectName(QStringLiteral("GrpEdt"));
    // Holds until DispControl sets the limit from the width of the layout's G item.
    grpEdt_->setMaximum(99);
    // Unlike the combo's activated, valueChanged is also sent for setValue. ShowRow sets the value
    // and opens no UpdatingScope itself, so it has to run inside its caller's, or showing a row
    // would note a group change.
    connect(grpEdt_, &QSpinBox::valueChanged, this, [this](int v) {
        if (Updating() || Empty())
            return;
        std::string text = std::to_string(std::max(v, 0));
        if (text.size() < 2)
            text.insert(0, 2 - text.size(), '0');
        setRowCell(plan_.Column('G'), text);
    });
    auto* grpRow = new QHBoxLayout;
    grpRow->addWidget(grpCb_, 1);
    grpRow->addWidget(grpEdt_, 1);
    form->addRow(grpLb_, grpRow);

    adrLb_ = label("AdrLb");
    auto* adrBox = new QVBoxLayout;
    for (int k = 0; k < 5; ++k) {
        auto* e = ecrEdit(setup_, ("AdrEdt" + std::to_string(k + 1)).c_str());
        e->OnChange = [this, k] {
            if (Updating() || Empty())
                return;
            // Asked for at each change, not captured, because GridControl makes the plan anew. A
            // box beyond the plan's address columns writes nowhere.
            const std::vector<int> cols = plan_.AddressColumns();
            if (std::size_t(k) < cols.size())
                setRowCell(cols[std::size_t(k)], adrEdt_[std::size_t(k)]->Bytes());
        };
        adrEdt_[std::size_t(k)] = e;
        adrBox->addWidget(e);
    }
    form->addRow(adrLb_, adrBox);

    numberLb_ = label("NumberLb");
    numberEdt_ = numberEdit(setup_);
    numberEdt_->OnChange = [this] {
        if (Updating() || Empty())
            return;
        setRowCell(plan_.Column('R'), numberEdt_->Bytes());
        TilNoLb()->setText(common::DecodeText(numberEdt_->Bytes()));
        // The changed number must leave the index as well as the new one enter it. NumberSet has
        // no way to take a key out, and another row may share the old one, so the whole index is
        // built again from the cells.
        rebuildNumberIndex();
    };
    form->addRow(numberLb_, numberEdt_);
    // Each label's mnemonic reaches its input, which it names (the group's is
    // the combo or the number, whichever the job shows).
    nameLb_->setBuddy(nameEdt_);
    grpLb_->setBuddy(grpCb_);
    adrLb_->setBuddy(adrEdt_[0]);
    numberLb_->setBuddy(numberEdt_);
    // Everything starts hidden, and DispControl shows what the layout has: name, group and address
    // lines. It has no case for the R item; the number is seen in the caption label that ShowRow
    // fills.
    for (QWidget* w : std::initializer_list<QWidget*>{nameLb_, nameEdt_, dbBtn_, grpLb_, grpCb_, grpEdt_, adrLb_,
                                                      adrEdt_[0], adrEdt_[1], adrEdt_[2], adrEdt_[3], adrEdt_[4],
                                                      numberLb_, numberEdt_})
        w->hide();
    pages_->addTab(setup_, QString());

    flagPage_ = new QWidget;
    flagPage_->setObjectName(QStringLiteral("FlagPage"));
    auto* flagLayout = new QVBoxLayout(flagPage_);
    flagPanel_ = new QTabBar(flagPage_);
    flagPanel_->setObjectName(QStringLiteral("FlagPanel"));
    flagPanel_->setDrawBase(false);
    flagPanel_->setExpanding(false);
    clkFlag_ = new QListWidget(flagPage_);
    clkFlag_->setObjectName(QStringLiteral("ClkFlag"));
    clkFlag_->setAccessibleName(QStringLiteral("Flag"));
    // Eight fixed rows, one per bit of a flag byte, the first for the highest bit. The letters
    // stand in until DispFlagData puts in the job's texts, and the rows cannot be ticked before it
    // says which may be.
    for (int k = 0; k < 8; ++k) {
        auto* it = new QListWidgetItem(QStringLiteral("%1.").arg(QChar('a' + k)), clkFlag_);
        it->setFlags(Qt::ItemIsEnabled);
        it->setCheckState(Qt::Unchecked);
    }
    flagLayout->addWidget(flagPanel_);
    flagLayout->addWidget(clkFlag_, 1);
    // Tab indexes count from 0, the F values from 1, hence the added one. Removing and adding tabs
    // in DispControl sends this signal too, and the Updating() test keeps those from drawing
    // flags.
    connect(flagPanel_, &QTabBar::currentChanged, this, [this](int index) {
        if (!Updating())
            DispFlagData(index + 1);
    });
    // itemChanged is sent for a new text, new item flags and a new check state alike. It is
    // connected after the rows are made, and flagClickCheck ignores what DispFlagData writes.
    connect(clkFlag_, &QListWidget::itemChanged, this, [this] { flagClickCheck(); });
    pages_->addTab(flagPage_, QString());

    // The exchange with workbooks.
    pluBox_ = new QGroupBox(EditPane());
    pluBox_->setObjectName(QStringLiteral("PLU"));
    auto* box = new QHBoxLayout(pluBox_);
    importBtn_ = new QPushButton(pluBox_);
    importBtn_->setObjectName(QStringLiteral("ImportBtn"));
    exportBtn_ = new QPushButton(pluBox_);
    exportBtn_->setObjectName(QStringLiteral("ExportBtn"));
    // A click leaves the keys with the list, as the PLU window's exchange buttons do; Tab still reaches them.
    for (QPushButton* b : {importBtn_, exportBtn_}) {
        b->setFocusPolicy(Qt::TabFocus);
        box->addWidget(b);
    }
    outer->addWidget(pluBox_);
    connect(importBtn_, &QPushButton::clicked, this, &TEditCustomerFileForm::ImportBtnClick);
    connect(exportBtn_, &QPushButton::clicked, this, &TEditCustomerFileForm::ExportBtnClick);
    // 280 pixels at least, more where a whole name or address of the
    // record's widths needs it (the pane's own least width).
    outer->addStrut(272);
}

job::EditorBase* TEditCustomerFileForm::Create(job::EditorHost& host, const job::EditorClass& cls,
                                               job::TActionA* entry)
{
    return new TEditCustomerFileForm(host, cls, entry);
}

// ---- set-up ------------------------------------------------------------------------------

void TEditCustomerFileForm::DispControl()
{
    UpdatingScope scope(*this);
    // Both are reset first, so that a job of type 1 shown earlier leaves neither its type nor its
    // mask behind.
    custFileType_ = 0;
    inactiveMask_ = 0;
    // A missing, non-numeric or unknown type is type 0.
    if (const auto type = common::DecimalValue(orvik::GetParaText(1340), false); type && *type == 1)
        custFileType_ = 1;
    // The mask is cut to eight bits because the status it is tested against is a single byte. For
    // type 0 it stays 0 and inactive customers are not told apart.
    if (custFileType_ == 1)
        inactiveMask_ = orvik::GetParaOptionMask(1341) & 0xFF;

    // Both pages start out of sight, and an item of the layout brings its page back: A, G or N the
    // first, F the second. A layout with none of them shows neither page.
    pages_->setTabVisible(0, false);
    pages_->setTabVisible(1, false);
    int addresses = 0;
    // Remembers which group control this set-up shows. The handlers and ShowRow go by this value,
    // not by the list's state at the time, so that they agree with the control on screen.
    groupCombo_ = groupNames().made;
    for (const orvik::ParaField& f : ExParList()) {
        switch (f.Letter) {
        case 'A':
            pages_->setTabVisible(0, true);
            if (addresses < 5) {
                adrEdt_[std::size_t(addresses)]->show();
                adrEdt_[std::size_t(addresses)]->setMaxLength(f.Width);
                if (addresses == 0)
                    adrLb_->show();
                ++addresses;
            }
            break;
        case 'F':
            pages_->setTabVisible(1, true);
            // The old tabs go first, or a further set-up would add its tabs to them. A Count of 3
            // gives CFF-1 to CFF-3; a Count of 0 still gives one tab.
            while (flagPanel_->count() > 0)
                flagPanel_->removeTab(0);
            for (int i = 1; i <= std::max(f.Count, 1); ++i)
                flagPanel_->addTab(item(14, "CFF-") + QString::number(i));
            break;
        case 'G':
            pages_->setTabVisible(0, true);
            grpLb_->show();
            grpLb_->setBuddy(groupCombo_ ? static_cast<QWidget*>(grpCb_) : static_cast<QWidget*>(grpEdt_));
            if (groupCombo_) {
                grpCb_->show();
            } else {
                grpEdt_->show();
                grpEdt_->setMaximum(groupMaximum(f.Width));
            }
            break;
        case 'N':
            pages_->setTabVisible(0, true);
            nameLb_->show();
            nameEdt_->show();
            dbBtn_->show();
            nameEdt_->setMaxLength(f.Width);
            break;
        default:
            break;
        }
    }
    inABtn_->setEnabled(custFileType_ == 1);
}

void TEditCustomerFileForm::GridControl()
{
    controls::TStringGridEx* g = Grid();
    // The plan settles the grid's shape and has to exist before a row is read: SetDataToGrid, the
    // panel's handlers and the number index find their columns through it.
    plan_ = customer::MakePlan(ExParList(), orvik::GetParaText(1104));
    // One column more than the plan has, to hold the record data as read. With a ColumnCount of 7,
    // columns 0 to 6 are the plan's, this is column 7 and the grid gets 8. Loops over cells stop
    // at ColumnCount and so leave it alone.
    lineCol_ = plan_.ColumnCount;
    g->ResetColumns();
    g->setColCount(plan_.ColumnCount + 1);
    g->setRowCount(1);
    g->setGridStyle(controls::gsStriped);
    g->setStripeColor(QColor(0xFF, 0xFF, 0xC0));
    g->setSortOps(controls::soBoth);
    for (int c = 1; c < plan_.ColumnCount; ++c) {
        const orvik::ParaField& f = plan_.Items[std::size_t(plan_.ItemOfColumn[std::size_t(c)])];
        QString heading;
        controls::TAlignment align = controls::taLeftJustify;
        switch (f.Letter) {
        case 'R': heading = item(6, "Number"); break;
        case 'N': heading = item(7, " Customer Name"); break;
        case 'A': heading = item(8, " Address ") + QString::number(plan_.AddressNo(plan_.ItemOfColumn[std::size_t(c)])); break;
        case 'G': heading = item(10, "Group"); align = controls::taCenter; break;
        case 'S': heading = item(15, "Status"); align = controls::taCenter; break;
        case 'F': heading = item(13, "F") + QString::number(plan_.ValueOfColumn[std::size_t(c)]); align = controls::taCenter; break;
        default: break;
        }
        g->setCells(c, 0, heading);
        if (controls::TGridColumn* col = g->GridColumns()[c]) {
            col->setAlignment(align);
            // Cells cannot be typed into. A change has to come through the panel and setRowCell,
            // which notes it; text typed straight into a cell would show but not be noted.
            col->setCanEdit(false);
        }
    }
    // Inactive customers in red.
    g->OnDrawCell = [this](QPainter& p, int col, int row, const QRect& rect, controls::TGridDrawState state) {
        // Leaves the cell as it is for the heading row, for jobs of type 0, for layouts without a
        // status column and for an empty file, so the status is read only where there is one.
        if (row < 1 || custFileType_ != 1 || plan_.StatusCol < 0 || Empty())
            return;
        if (!customer::Inactive(Grid()->CellBytes(plan_.StatusCol, row), inactiveMask_))
            return;
        const bool selected = state & controls::gdSelected;
        // A cell that is not selected is covered with its own colour and its text drawn in red
        // below. For a selected cell only the pen is changed, and no text is drawn here.
        if (!selected)
            p.fillRect(rect, Grid()->GetCellColor(col, row));
        p.setPen(QColor(255, 0, 0));
        int flags = Qt::AlignVCenter;
        const controls::TGridColumn* c = Grid()->GridColumns()[col];
        const controls::TAlignment a = c ? c->Alignment() : controls::taLeftJustify;
        flags |= a == controls::taCenter ? Qt::AlignHCenter : a == controls::taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
        if (!selected)
            p.drawText(rect.adjusted(2, 0, -2, 0), flags, Grid()->Cells(col, row));
    };
}

void TEditCustomerFileForm::SetCaption()
{
    nameLb_->setText(item(3, "&Name:"));
    adrLb_->setText(item(4, "&Address:"));
    numberLb_->setText(item(5, "N&umber:"));
    grpLb_->setText(item(9, "&Group:"));
    // Reads the label's text, so it has to follow the line that sets adrLb_. The first line is
    // named by the label it is the buddy of; k = 1 is the second line and gets the number 2.
    for (int k = 1; k < 5; ++k)
        adrEdt_[std::size_t(k)]->setAccessibleName(controls::ShownCaption(adrLb_->text()) + QLatin1Char(' ') +
                                                   QString::number(k + 1));
    SendBtn()->setText(Text({0, 1, 7, "Send"}));
    newBtn_->setText(Text({0, 1, 8, "Add"}));
    delBtn_->setText(Text({0, 1, 9, "Delete"}));
    inABtn_->setText(Text({0, 1, 17, "Inactive"}));
    pages_->setTabText(0, Text({0, 0, 0, "Setup"}));
    pages_->setTabText(1, Text({0, 0, 0, "Flag"}));
    pluBox_->setTitle(Text({0, 0, 0, "Excel"}));   // the customers' workbook, not PLUs
    importBtn_->setText(Text({10, 145, 43, "Excel Import"}));
    exportBtn_->setText(Text({10, 145, 44, "Excel Export"}));
}

// ---- reading -------------------------------------------------------------------------------

void TEditCustomerFileForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    std::vector<std::string> cells, raw;
    std::vector<bool> present;
    customer::ReadLine(plan_, data.Data, cells, raw, present);
    controls::GridStore& store = Grid()->Store();
    // "0" in column 0 means unchanged. A row with changes noted has to get its "1" back
    // afterwards, as setRowFromJob does.
    store.SetCell(0, row, "0");
    for (int c = 1; c < plan_.ColumnCount; ++c)
        store.SetCell(c, row, cells[std::size_t(c)]);
    // The fields as read are the line's: rowRaw reads them from it again.
    store.SetCell(lineCol_, row, data.Data);
}

void TEditCustomerFileForm::DataRead()
{
    // The records' form is learned from the fields as read, so this waits until the rows are in
    // the grid. The loop ends as soon as each field's form is known, which in a uniform file takes
    // few rows.
    customer::RecordFormReader forms(plan_);
    for (int r = 1; r <= DataRowCount() && !forms.Done(); ++r) {
        std::vector<std::string> raw;
        std::vector<bool> present;
        rowRaw(r, raw, present);
        forms.Add(raw, present);
    }
    form_ = forms.Form();
    // The noted edits belong to the records of the block read before. Kept, they would be laid
    // over customers of the new one that have the same key.
    deleted_.clear();
    edits_.clear();
    readChars_ = orvik::jobTables().Chars;
    // The rows stand in the job's order once read.
    std::vector<customer::LineStamp> stamps;
    stamps.reserve(std::size_t(DataRowCount()));
    for (int r = 1; r <= DataRowCount(); ++r)
        stamps.push_back(customer::StampOf(Grid()->Store().Cell(lineCol_, r)));
    // One stamp per row in row order, taken from the kept record lines and not from the cells. A
    // later comparison with the job's block can then tell which customers changed, whatever the
    // user has typed since.
    blockStamps_ = std::move(stamps);
    outside_.clear();
    noteJobNumbers();
    rebuildNumberIndex();
    Grid()->AutoSizeColumns();
    // The change mark and the kept record line are working data, not for the user. Their widths
    // are set after the automatic sizing so that these values are the last ones given.
    Grid()->setColWidths(0, -1);
    Grid()->setColWidths(lineCol_, -1);
    showEmptyState(Empty());
    SetDelBtnCondition();
}

void TEditCustomerFileForm::showEmptyState(bool empty)
{
    Grid()->setEnabled(!empty);
    Grid()->setVisible(!empty);
    for (QWidget* w : std::initializer_list<QWidget*>{nameLb_, nameEdt_, dbBtn_, grpLb_, grpCb_, grpEdt_, adrLb_,
                                                      adrEdt_[0], adrEdt_[1], adrEdt_[2], adrEdt_[3], adrEdt_[4],
                                                      numberLb_, numberEdt_})
        w->setEnabled(!empty);
    flagPage_->setEnabled(!empty);
    delBtn_->setEnabled(!empty);
    // Needs a customer to act on and a job of type 1, the one type for which DispControl reads a
    // mask.
    inABtn_->setEnabled(!empty && custFileType_ == 1);
    // Usable in every state; the import while a column matching is there.
    exportBtn_->setEnabled(true);
    importBtn_->setEnabled(bool(ColumnMatcher()));
}

void TEditCustomerFileForm::rebuildNumberIndex()
{
    // Emptied before the column is looked up, so that a layout without an R item leaves an empty
    // index and not the previous job's.
    numbers_.Clear();
    const int col = plan_.Column('R');
    if (col < 0)
        return;
    const controls::GridStore& store = Grid()->Store();
    std::vector<std::string> keys;
    keys.reserve(std::size_t(DataRowCount()));
    // Keys come from the cells, so a number just edited counts at once. NumberKey brings "1" and
    // "0001" to one key, and a customer is found whatever zeros stand in front.
    for (int r = 1; r <= DataRowCount(); ++r)
        keys.push_back(customer::NumberKey(store.Cell(col, r)));
    numbers_.Assign(std::move(keys));
}

void TEditCustomerFileForm::rowRaw(int row, std::vector<std::string>& raw, std::vector<bool>& present) const
{
    // Reads the kept line, not the cells: the result is what the job's record held, even after the
    // user has changed the row.
    customer::ReadFields(plan_, Grid()->Store().Cell(lineCol_, row), raw, present);
}

std::string TEditCustomerFileForm::rowLine(int row) const { return Grid()->CellBytes(lineCol_, row); }

std::string TEditCustomerFileForm::RowKey(int row) const
{
    // The key of a tagged record: its code and first field (RecordKeyOf).
    const std::string_view line = Grid()->Store().Cell(lineCol_, row);
    // For the line "R0012", TAB, "NSmith" the key is "6501:R0012". Since an edit of the number
    // cell does not touch the kept line, a customer from the job keeps its key while being
    // renumbered.
    if (!line.empty())
        return std::to_string(customer::kRecordCode) + ":" + std::string(line.substr(0, line.find('\t')));
    // A row with no record line is a customer made in the window. Its key comes from the number
    // cell and changes with it, which is why setRowCell moves its edits.
    const int col = plan_.Column('R');
    return std::to_string(customer::kRecordCode) + ":R" +
           orvik::PcToEcrText(col >= 0 ? Grid()->CellBytes(col, row) : std::string());
}

int TEditCustomerFileForm::rowOfJobKey(std::string_view key) const
{
    const controls::GridStore& store = Grid()->Store();
    for (int r = 1; r <= DataRowCount(); ++r) {
        const std::string_view line = store.Cell(lineCol_, r);
        // Compares the first field alone, so key comes without the "6501:" that RowKey puts in
        // front: "R0012", not "6501:R0012". Rows made in the window have an empty line and are
        // passed over; -1 means the job's customer has no row here.
        if (!line.empty() && line.substr(0, line.find('\t')) == key)
            return r;
    }
    return -1;
}

// ---- the panel -----------------------------------------------------------------------------

void TEditCustomerFileForm::ShowRow(int row)
{
    // Out of range, only the two captions are cleared. The boxes keep their last texts, and
    // setRowCell refuses such a row, so nothing left in them can be written.
    if (row < 1 || row > DataRowCount()) {
        TilNoLb()->clear();
        TilNameLb()->clear();
        return;
    }
    auto cell = [&](int col) { return col >= 0 ? Grid()->CellBytes(col, row) : std::string(); };
    TilNoLb()->setText(common::DecodeText(cell(plan_.Column('R'))));
    numberEdt_->setBytes(cell(plan_.Column('R')));
    TilNameLb()->setText(common::DecodeText(cell(plan_.Column('N'))));
    // The boxes show names without the blanks that fill them to their width.
    nameEdt_->setBytes(customer::Unpadded(cell(plan_.Column('N'))));
    const std::vector<int> adr = plan_.AddressColumns();
    // Boxes past the plan's address columns are emptied, so they do not keep a text from an
    // earlier row.
    for (std::size_t k = 0; k < 5; ++k)
        adrEdt_[k]->setBytes(k < adr.size() ? customer::Unpadded(cell(adr[k])) : std::string());
    if (plan_.Column('G') >= 0) {
        const std::string g = cell(plan_.Column('G'));
        if (groupCombo_) {
            groupList(false);
            // An empty group cell leaves the combo as the refill left it. A text that is no
            // decimal number is shown as index 0; the cell itself is not changed.
            if (!g.empty())
                grpCb_->setCurrentIndex(common::DecimalValue(g, false).value_or(0));
        } else {
            grpEdt_->setValue(common::DecimalValue(g, false).value_or(0));
        }
    }
    // Moving to another row keeps the flag tab that is open. With no current tab the index is -1,
    // which is raised to 0 and shows the first value.
    if (plan_.Column('F') >= 0)
        DispFlagData(std::max(flagPanel_->currentIndex(), 0) + 1);
}

void TEditCustomerFileForm::groupList(bool keepIndex)
{
    // Taken before clear(), which drops the selection. ShowRow passes false because it sets the
    // index from the row's cell right after.
    const int index = grpCb_->currentIndex();
    grpCb_->clear();
    for (const std::string& s : groupNames().items)
        grpCb_->addItem(common::DecodeText(s));
    if (keepIndex)
        grpCb_->setCurrentIndex(index);
}

void TEditCustomerFileForm::FormActivate()
{
    // The names may have been changed while another window was in front. Both conditions are
    // needed: the combo must be the control this set-up shows, and the list must still be there to
    // fill it from.
    if (groupNames().made && groupCombo_ && grpCb_->isVisible()) {
        UpdatingScope scope(*this);
        groupList(true);
    }
}

void TEditCustomerFileForm::setRowCell(int col, const std::string& text)
{
    const int row = CurRow();
    // The plan's columns end before lineCol_, so the kept record line cannot be overwritten from
    // here. A col of -1, for a field the layout lacks, ends here as well, and callers can pass
    // Column()'s answer unchecked.
    if (col < 0 || col >= plan_.ColumnCount || row < 1 || row > DataRowCount())
        return;
    // A customer the window made is known by its number: its edits follow a new one.
    const std::string was = RowKey(row);
    // The key is taken before and after this write. For a new customer typed from "12" to "123" it
    // goes from "6501:R12" to "6501:R123" and the noted fields move along; a row with a record
    // line gives the same key twice.
    Grid()->setCellBytes(col, row, text);
    if (const std::string now = RowKey(row); now != was)
        if (auto it = edits_.find(was); it != edits_.end()) {
            // Moved out and the old entry erased before the new key is inserted, since an
            // insertion into the map may leave the iterator unusable.
            customer::NotedFields fields = std::move(it->second);
            edits_.erase(it);
            edits_[now] = std::move(fields);
        }
    // Comes last, because it reads the new text back from the cell and files the note under the
    // row's new key.
    noteItem(row, plan_.ItemOfColumn[std::size_t(col)]);
}

void TEditCustomerFileForm::noteItem(int row, int item) { noteItems(row, {item}); }

void TEditCustomerFileForm::noteItems(int row, const std::vector<int>& items)
{
    const auto known = [this](int item) { return item >= 0 && std::size_t(item) < plan_.Items.size(); };
    // Leaves before edits_ is indexed: operator[] would create an empty entry, and setRowFromJob
    // marks a row as changed for merely having one.
    if (row < 1 || row > DataRowCount() || std::none_of(items.begin(), items.end(), known))
        return;
    customer::NotedFields& noted = edits_[RowKey(row)];
    // The items' own cells, and the row's fields as read where an item asks
    // for them, gathered once for every item.
    const controls::GridStore& store = Grid()->Store();
    // Sized for the whole plan so that column numbers fit, but filled just for the items asked
    // about. The other places stay empty and must not be taken for the row's values.
    std::vector<std::string> cells(std::size_t(plan_.ColumnCount)), raw;
    std::vector<bool> present;
    bool asRead = false, flags = false;
    for (const int item : items) {
        if (!known(item))
            continue;
        const orvik::ParaField& f = plan_.Items[std::size_t(item)];
        // An item's columns stand side by side from Extra on: one for R, N, G, S or an A line,
        // Count of them for F. Changing one flag thus gathers all values of the list, as the field
        // is built whole before it is compared.
        if (f.Extra >= 0)
            for (int c = f.Extra; c < plan_.ColumnCount && plan_.ItemOfColumn[std::size_t(c)] == item; ++c)
                cells[std::size_t(c)] = store.Cell(c, row);
        // The fields as read are needed for flags, whose "/" endings follow the record, and for
        // items without a column, whose value can come from nowhere else. Other items are spared
        // the parsing.
        asRead = asRead || f.Letter == 'F' || f.Extra < 0;
        flags = flags || f.Letter == 'F';
    }
    if (asRead)
        rowRaw(row, raw, present);
    // The flags as the row showed them before this change (the job's record
    // with the fields noted so far over it): only the bytes the user changed
    // are noted.
    std::vector<std::string> shown;
    std::vector<bool> shownPresent;
    if (flags) {
        std::vector<std::string> shownCells;
        // Must come before the loop below adds to noted, or the new change would already be part
        // of what was shown. If the record has "00/00/" and the second cell now says "80", the
        // comparison is "00/00/" with "00/80/" and only the second value is noted.
        customer::ReadLine(plan_, customer::ComposeFields(plan_, rowLine(row), noted), shownCells, shown, shownPresent);
    }
    for (const int item : items) {
        if (!known(item))
            continue;
        const std::size_t i = std::size_t(item);
        // Filled for flag changes alone; otherwise was is nullopt, or at most unused, as a field
        // other than the flags is noted whole.
        const std::optional<std::string_view> was =
            i < shownPresent.size() && shownPresent[i] ? std::optional<std::string_view>(shown[i]) : std::nullopt;
        customer::NoteField(noted, plan_, item, was, customer::ItemField(plan_, item, cells, form_, raw, present));
    }
    Grid()->Store().SetCell(0, row, "1");   // the change mark; the caller shows the row
}

void TEditCustomerFileForm::noteAllItems(int row)
{
    // Collects the items that have a column and a letter the editor shows, then notes them in one
    // call, so the row's record is parsed once and not once per item. Items without a column are
    // left to the record's own bytes.
    std::vector<int> items;
    for (int item = 0; item < int(plan_.Items.size()); ++item)
        if (plan_.Items[std::size_t(item)].Extra >= 0 && customer::KnownLetter(plan_.Items[std::size_t(item)].Letter))
            items.push_back(item);
    noteItems(row, items);
}

void TEditCustomerFileForm::showCells(int row, std::string_view data)
{
    // Changes what the row shows and nothing else: the kept record line and the change mark stay,
    // so composed data can be shown without becoming the base for later edits.
    std::vector<std::string> cells, raw;
    std::vector<bool> present;
    customer::ReadLine(plan_, data, cells, raw, present);
    controls::GridStore& store = Grid()->Store();
    for (int c = 1; c < plan_.ColumnCount; ++c)
        store.SetCell(c, row, cells[std::size_t(c)]);
}

void TEditCustomerFileForm::setRowFromJob(int row, std::string_view data)
{
    // Has to come first: it stores the record line that RowKey reads in the next step, and it
    // resets the change mark, which is set again below if edits are found.
    SetDataToGrid(orvik::TPresetDat{customer::kRecordCode, 0, std::string(data)}, row);
    if (const auto it = edits_.find(RowKey(row)); it != edits_.end()) {
        // The cells show the job's record with the user's changes over it, while the kept line
        // holds the job's bytes alone. Another change by the user is therefore composed over what
        // the job has now.
        showCells(row, customer::ComposeFields(plan_, data, it->second));
        Grid()->Store().SetCell(0, row, "1");
    }
}

void TEditCustomerFileForm::SetEditStatus(int row)
{
    // Sets the mark alone. It puts nothing into edits_, so a caller that changed fields has to
    // note them through noteItems as well.
    if (row >= 1 && row <= DataRowCount())
        Grid()->setCellBytes(0, row, "1");
}

void TEditCustomerFileForm::DispFlagData(int tab)
{
    const int col = plan_.Column('F', tab);
    if (col < 0 || Empty())
        return;
    UpdatingScope scope(*this);
    // The texts are read from the job's file only when another flag value is shown; flagTab_
    // remembers which one the list holds. Moving between rows on the same tab goes straight to the
    // check marks.
    if (tab != flagTab_) {
        const std::string pad = orvik::PadPathOf(orvik::jobState().ParaPath);
        const orvik::FlagTexts texts = orvik::MasterFlagTexts(orvik::ReadPadSection(pad, "#330"), tab);
        for (int k = 0; k < 8; ++k)
            clkFlag_->item(k)->setText(common::DecodeText(texts.Items[std::size_t(k)]));
        clkFlag_->setToolTip(texts.Found ? common::DecodeText(texts.Hint) : QString());
        flagTickable_ = texts.Tickable;
        flagTab_ = tab;
    }
    // The first row stands for 0x80 and the last for 0x01, so a byte of 0x81 ticks the first and
    // the eighth.
    const std::uint8_t v = orvik::FlagByteOf(Grid()->CellBytes(col, CurRow()));
    for (int k = 0; k < 8; ++k) {
        QListWidgetItem* it = clkFlag_->item(k);
        const bool tickable = flagTickable_[std::size_t(k)];
        it->setFlags(tickable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled);
        // A bit that may not be ticked is shown unticked even when the byte has it set. An empty
        // box on such a row therefore says nothing about the bit.
        it->setCheckState(tickable && (v & (0x80 >> k)) ? Qt::Checked : Qt::Unchecked);
    }
}

void TEditCustomerFileForm::flagClickCheck()
{
    // Drops the signals DispFlagData causes, and those that come before a flag value has been
    // shown, when flagTickable_ has not been filled.
    if (Updating() || Empty() || flagTab_ < 1)
        return;
    const int col = plan_.Column('F', flagTab_);
    if (col < 0)
        return;
    const std::string old = Grid()->CellBytes(col, CurRow());
    std::array<bool, 8> checked{};
    for (int k = 0; k < 8; ++k)
        checked[std::size_t(k)] = clkFlag_->item(k)->checkState() == Qt::Checked;
    // The old byte goes in with the ticks and the tickable rows, because the ticks alone do not
    // tell the state of bits the list shows unticked for not being tickable.
    const std::string text =
        orvik::WithFlagByte(old, orvik::RebuildFlagByte(orvik::FlagByteOf(old), checked, flagTickable_));
    // itemChanged can come without a change of the byte. Writing the same text would still mark
    // the row as changed, so it is left out.
    if (text != old)
        setRowCell(col, text);
}

}  // namespace editors

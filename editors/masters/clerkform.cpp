/*
 * Builds the clerk/cashier editor: a grid of records with four pages of controls beside it, and a
 * small dialog that asks for a secret code. The constructor creates the controls up front;
 * ShowLetter then reveals those whose letter the layout has. ShowRecord copies a row's cells into
 * the controls, and the change handlers write edits back into the current row's cells, doing
 * nothing while an UpdatingScope is open. A typed secret code reaches its cell at once, but
 * CommitEdits checks it for duplicates later, against the code and row key that ShowRecord
 * remembered. The dialog and the editor pass the code through ClerkSecretCode in the shared job
 * state.
 */
#include "editors/masters/clerkform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/frame/filterchoices.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace editors {

using common::ui::DialogService;
using orvik::MasterCodec;

namespace {

// Second number in the text references of this editor and of its prompt. Shared texts, such as the
// OK, Cancel and Search captions, use other numbers.
constexpr int kForm = 141;

FrameSettings clerkSettings()
{
    FrameSettings s;
    s.RecordCode = 7001;
    s.Title = {10, kForm, 1, "Clerk/Cashier"};
    s.HelpContext = 37;
    s.Parser = LayoutParser::Merging;
    s.Read = ReadScope::Block;
    s.StoresActivePage = true;
    s.NumberLabel = {10, kForm, 2, "Clerk/Cashier#-"};
    // The pages beside the grid scroll where a laptop's workspace is lower than they are.
    s.PanelWidth = 260;
    return s;
}

MasterSettings clerkMaster()
{
    MasterSettings m;
    m.ColumnOption = 1102;
    m.TextForm = kForm;
    m.NumberHeading = {10, kForm, 9, "No."};
    // ClerkLetters is static, so it can be called here while the base class is still waiting for
    // its constructor arguments and no editor object exists.
    m.Letters = TEditClerkForm::ClerkLetters();
    m.FlagBarName = "ClerkFlag";
    m.FlagListName = "ClkFlag";
    m.FlagTabPrefix = {0, 0, 0, "CF-"};
    m.FlagSection = "#310";
    return m;
}

// Reads a zero-padded cell as a number. The loop drops leading zeros but keeps the last character:
// "0042" becomes "42" and gives 42, while "0000" becomes "0" and gives 0. Text that DecimalValue
// refuses also gives 0, so a caller that must tell it from a real 0 has to test the cell itself,
// as codeTaken does.
int cellNumber(const std::string& cell)
{
    size_t i = 0;
    while (i + 1 < cell.size() && cell[i] == '0')
        ++i;
    const std::optional<int> v = common::DecimalValue(std::string_view(cell).substr(i), false);
    return v.value_or(0);
}

}  // namespace

// ---- the secret code prompt ----------------------------------------------------

std::function<void(TEditScodeForm&)> TEditScodeForm::ExecHook;

TEditScodeForm::TEditScodeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditScodeForm"));
    setWindowTitle(QStringLiteral("Secret Clerk/Cashier Code"));
    auto* layout = new QVBoxLayout(this);
    eslabel_ = TMasterForm::MakeLabel(this, "Eslabel");
    eslabel_->setAlignment(Qt::AlignCenter);
    scodeEnt_ = TMasterForm::MakeNumericEdit(this, "ScodeEnt", 0, 9999);
    // Four characters match the upper bound of 9999 given to the box.
    scodeEnt_->setMaxLength(4);
    okbtn_ = new QPushButton(this);
    okbtn_->setObjectName(QStringLiteral("Okbtn"));
    okbtn_->setDefault(true);
    cbtn_ = new QPushButton(this);
    cbtn_->setObjectName(QStringLiteral("Cbtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okbtn_);
    buttons->addWidget(cbtn_);
    layout->addWidget(eslabel_);
    layout->addWidget(scodeEnt_);
    layout->addLayout(buttons);
    connect(okbtn_, &QPushButton::clicked, this, &TEditScodeForm::OkbtnClick);
    connect(cbtn_, &QPushButton::clicked, this, &TEditScodeForm::CbtnClick);

    // FormCreate: the code to change, the label and the buttons.
    scodeEnt_->setText(QString::fromStdString(orvik::jobState().ClerkSecretCode));
    // The label is joined from two texts, so the space at the end of the first one separates the
    // words.
    eslabel_->setText(Text({10, kForm, 28, "Enter "}) + Text({10, kForm, 29, "Secret Clerk/Cashier Code"}));
    okbtn_->setText(Text({0, 1, 1, "&OK"}));
    cbtn_->setText(Text({0, 1, 2, "&Cancel"}));
    scodeEnt_->setFocus();
}

// The flag is cleared first, so a dialog run a second time can't report its former answer. With
// ExecHook set no window is shown; the hook has to call OkbtnClick itself, or the result stays
// false.
bool TEditScodeForm::Run()
{
    accepted_ = false;
    if (ExecHook) {
        ExecHook(*this);
    } else {
        adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        exec();
    }
    return accepted_;
}

// Stores the text as typed, even when it is empty. Whether it is a number and still free is
// decided by SecretNoEdtDblClick after the dialog has closed.
void TEditScodeForm::OkbtnClick()
{
    orvik::jobState().ClerkSecretCode = scodeEnt_->text().toStdString();
    accepted_ = true;
    accept();
}

// ClerkSecretCode keeps the value it had on opening, which SecretNoEdtDblClick takes as "no
// change".
void TEditScodeForm::CbtnClick() { reject(); }

// ---- the clerk editor ------------------------------------------------------------

const std::vector<orvik::MasterLetter>& TEditClerkForm::ClerkLetters()
{
    // Job codes, pay rates, grace periods and flags take one value per
    // count; every other letter is one value of Width digits or characters,
    // whatever its count (a classic layout gives the count as the field's
    // bytes in the register record).
    static const std::vector<orvik::MasterLetter> letters = {
        {'R', MasterCodec::ZeroPad, false, 0, 0, 11, "Code", 2, true},
        {'N', MasterCodec::Name, false, 0, 0, 10, "Clerk/Cashier Name", 0},
        {'U', MasterCodec::Name, false, 0, 0, 27, "Clerk/Cashier Name for Display", 0},
        {'C', MasterCodec::ZeroPad, false, 0, 0, 13, "  Card", 0, true},
        {'K', MasterCodec::ZeroPad, false, 0, 0, 12, "Key", 2, true},
        {'E', MasterCodec::AsRead, false, 0, 0, 23, "Report", 2, true},
        {'O', MasterCodec::AsRead, false, 0, 0, 24, "Program", 2, true},
        {'Y', MasterCodec::AsRead, true, 0, 0, 25, "JB", 2},
        {'J', MasterCodec::Decimals, false, 2, 0, 22, "Rate", 1, true},
        {'P', MasterCodec::AsRead, true, 0, 0, 32, "PAY", 2},
        {'G', MasterCodec::AsRead, true, 0, 0, 33, "GP", 2},
        {'F', MasterCodec::AsRead, true, 0, 0, 14, "F", 2},
    };
    // The list is built on the first call and lives until the program ends, so the reference stays
    // valid for the callers.
    return letters;
}

TEditClerkForm::TEditClerkForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
    : TMasterForm(host, cls, entry, clerkSettings(), clerkMaster())
{
    TilNoLb()->setObjectName(QStringLiteral("TilClkNoLb"));
    TilNameLb()->setObjectName(QStringLiteral("TilClkNameLb"));

    // The Search button before Help.
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("ToolBar1"))) {
        QAction* helpAction = nullptr;
        for (QAction* a : bar->actions())
            if (bar->widgetForAction(a) && bar->widgetForAction(a)->objectName() == QLatin1String("HelpBtn"))
                helpAction = a;
        searchBtn_ = new QToolButton(bar);
        searchBtn_->setObjectName(QStringLiteral("SearchBtn"));
        searchBtn_->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // When no HelpBtn was found, helpAction is null and the button goes to the end of the bar.
        bar->insertWidget(helpAction, searchBtn_);
        connect(searchBtn_, &QToolButton::clicked, this, &TEditClerkForm::SearchBtnClick);
    }

    setup_ = AddPage("TabSheet1", 3, "Setup");
    flag_ = AddPage("TabSheet2", 4, "Flag");
    security_ = AddPage("TabSheet3", 15, "Security");
    others_ = AddPage("TabSheet4", 16, "Others");

    // Setup.
    auto* s = new QVBoxLayout(setup_);
    secretNoLb_ = MakeLabel(setup_, "SecretNoLb");
    secretNoEdt_ = MakeNumericEdit(setup_, "SecretNoEdt", 0, 9999);
    // Double clicks on the box arrive in eventFilter, which opens the secret code prompt.
    secretNoEdt_->installEventFilter(this);
    clkNameLb_ = MakeLabel(setup_, "ClkNameLb");
    // MakeNameEdit also hands back the button through its last argument; it must run before the
    // row is laid out with dbBtn_ below.
    clkNameEdt_ = MakeNameEdit('N', setup_, "ClkNameEdt", "DbBtn", &dbBtn_);
    clkNameDpLb_ = MakeLabel(setup_, "ClkNameDpLb");
    clkNameEdt2_ = MakeNameEdit('U', setup_, "ClkNameEdt2", "Db2Btn", &db2Btn_);
    clkCrdLb_ = MakeLabel(setup_, "ClkCrdLb");
    // The card number: digits only, on the path every text box takes.
    clkCrdEdt_ = new controls::TEcrNameEdit(setup_);
    clkCrdEdt_->setObjectName(QStringLiteral("ClkCrdEdt"));
    clkCrdEdt_->DigitsOnly = true;
    clkCrdEdt_->EnterMovesFocus = true;
    clkKeyLb_ = MakeLabel(setup_, "ClkKeyLb");
    clkKeyEdt_ = MakeNumericEdit(setup_, "ClkKeyEdt", 0, 98);
    // Puts an edit and its button on one line, with the spare width going to the edit. The layout
    // has no parent until addLayout takes it over.
    auto row = [](QWidget* edit, QWidget* button) {
        auto* h = new QHBoxLayout;
        h->addWidget(edit, 1);
        h->addWidget(button);
        return h;
    };
    s->addWidget(clkNameLb_);
    s->addLayout(row(clkNameEdt_, dbBtn_));
    s->addWidget(clkNameDpLb_);
    s->addLayout(row(clkNameEdt2_, db2Btn_));
    s->addWidget(secretNoLb_);
    s->addWidget(secretNoEdt_);
    s->addWidget(clkCrdLb_);
    s->addWidget(clkCrdEdt_);
    s->addWidget(clkKeyLb_);
    s->addWidget(clkKeyEdt_);
    s->addStretch(1);
    // Tab goes down the page as it is laid out.
    {
        QWidget* const order[] = {clkNameEdt_, dbBtn_, clkNameEdt2_, db2Btn_, secretNoEdt_, clkCrdEdt_, clkKeyEdt_};
        // Links each control to its neighbour in the list, so a control added to the page needs
        // its place in the array as well as in the layout. The controls are created in a different
        // order, which would otherwise set the Tab order.
        for (size_t i = 1; i < std::size(order); ++i)
            QWidget::setTabOrder(order[i - 1], order[i]);
    }

    BuildFlagPage(flag_);

    // Security.
    auto* sec = new QVBoxLayout(security_);
    repSecuLb_ = MakeLabel(security_, "RepSecuLb");
    repSecuEdt_ = MakeNumericEdit(security_, "RepSecuEdt", 0, 8);
    prgSecuLb_ = MakeLabel(security_, "PrgSecuLb");
    prgSecuEdt_ = MakeNumericEdit(security_, "PrgSecuEdt", 0, 8);
    for (QWidget* w : {static_cast<QWidget*>(repSecuLb_), static_cast<QWidget*>(repSecuEdt_),
                       static_cast<QWidget*>(prgSecuLb_), static_cast<QWidget*>(prgSecuEdt_)})
        sec->addWidget(w);
    auto combo = [](QWidget* parent, const QString& name) {
        auto* c = new QComboBox(parent);
        c->setObjectName(name);
        return c;
    };
    // All four boxes are created whatever the layout holds; ShowLetter decides later how many are
    // seen. The array index runs from 0, while names and field values count from 1.
    for (int i = 0; i < 4; ++i) {
        jobCdLb_[size_t(i)] = MakeLabel(security_, QStringLiteral("JobCd%1Lb").arg(i + 1).toLatin1().constData());
        jobCode_[size_t(i)] = combo(security_, QStringLiteral("JobCode%1").arg(i + 1));
        jobCdLb_[size_t(i)]->setBuddy(jobCode_[size_t(i)]);
        sec->addWidget(jobCdLb_[size_t(i)]);
        sec->addWidget(jobCode_[size_t(i)]);
    }
    sec->addStretch(1);

    // Others.
    auto* oth = new QVBoxLayout(others_);
    comRateLb_ = MakeLabel(others_, "ComRateLb");
    // The range is only a wide bound here, since the field's size isn't known yet. ShowLetter
    // narrows the box to the Width of the J field.
    comRateEdt_ = MakeNumericEdit(others_, "ComRateEdt", 2, 1e12);
    oth->addWidget(comRateLb_);
    oth->addWidget(comRateEdt_);
    for (int i = 0; i < 4; ++i) {
        payRateLb_[size_t(i)] = MakeLabel(others_, QStringLiteral("PayRate%1Lb").arg(i + 1).toLatin1().constData());
        payRate_[size_t(i)] = combo(others_, QStringLiteral("PayRate%1").arg(i + 1));
        payRateLb_[size_t(i)]->setBuddy(payRate_[size_t(i)]);
        oth->addWidget(payRateLb_[size_t(i)]);
        oth->addWidget(payRate_[size_t(i)]);
    }
    for (int i = 0; i < 4; ++i) {
        gracePLb_[size_t(i)] = MakeLabel(others_, QStringLiteral("GraceP%1Lb").arg(i + 1).toLatin1().constData());
        graceP_[size_t(i)] = combo(others_, QStringLiteral("GraceP%1").arg(i + 1));
        gracePLb_[size_t(i)]->setBuddy(graceP_[size_t(i)]);
        oth->addWidget(gracePLb_[size_t(i)]);
        oth->addWidget(graceP_[size_t(i)]);
    }
    oth->addStretch(1);

    // Every field control is hidden until the layout has its letter.
    for (QWidget* w : std::initializer_list<QWidget*>{secretNoLb_, secretNoEdt_, clkNameLb_, clkNameEdt_, dbBtn_,
                                                     clkNameDpLb_, clkNameEdt2_, db2Btn_, clkCrdLb_, clkCrdEdt_,
                                                     clkKeyLb_, clkKeyEdt_, repSecuLb_, repSecuEdt_, prgSecuLb_,
                                                     prgSecuEdt_, comRateLb_, comRateEdt_})
        w->hide();
    for (int i = 0; i < 4; ++i)
        for (QWidget* w : {static_cast<QWidget*>(jobCdLb_[size_t(i)]), static_cast<QWidget*>(jobCode_[size_t(i)])})
            w->hide();

    // Change handlers.
    secretNoEdt_->OnChange = [this] { numberChanged('R', secretNoEdt_); };
    secretNoEdt_->OnExit = [this] { CommitEdits(); };
    secretNoEdt_->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            CommitEdits();
    };
    clkKeyEdt_->OnChange = [this] { numberChanged('K', clkKeyEdt_); };
    repSecuEdt_->OnChange = [this] { levelChanged('E', repSecuEdt_); };
    prgSecuEdt_->OnChange = [this] { levelChanged('O', prgSecuEdt_); };
    comRateEdt_->OnChange = [this] {
        if (Updating() || !HasField('J') || !RowValid(CurRow()))
            return;
        // The rate is stored as the box shows it, without the zero padding that the code, key and
        // card number go through.
        if (SetCell('J', 1, comRateEdt_->text().toStdString()))
            MarkModified();
    };
    clkCrdEdt_->OnChange = [this] { cardChanged(); };
    for (int i = 0; i < 4; ++i) {
        // i is captured by value, as the loop is long over when the signal comes. Box 0 holds
        // value 1 of its letter, hence i + 1.
        connect(jobCode_[size_t(i)], &QComboBox::currentIndexChanged, this,
                [this, i] { boxChanged('Y', i + 1, jobCode_[size_t(i)]); });
        connect(payRate_[size_t(i)], &QComboBox::currentIndexChanged, this,
                [this, i] { boxChanged('P', i + 1, payRate_[size_t(i)]); });
        connect(graceP_[size_t(i)], &QComboBox::currentIndexChanged, this,
                [this, i] { boxChanged('G', i + 1, graceP_[size_t(i)]); });
    }
}

job::EditorBase* TEditClerkForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    return new TEditClerkForm(host, cls, entry);
}

// ---- set-up ------------------------------------------------------------------

void TEditClerkForm::ShowLetter(const orvik::ParaField& f)
{
    auto show = [](std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            w->show();
    };
    // Called with a field of the layout: reveals its controls and limits what can be typed to the
    // field's Width. A letter without a case here leaves the pages unchanged.
    switch (f.Letter) {
    case 'R':
        ShowPage(setup_);
        show({secretNoLb_, secretNoEdt_});
        secretNoEdt_->setMaxLength(f.Width);
        break;
    case 'N':
        ShowPage(setup_);
        show({clkNameLb_, clkNameEdt_, dbBtn_});
        break;
    case 'U': show({clkNameDpLb_, clkNameEdt2_, db2Btn_}); break;
    case 'C':
        ShowPage(setup_);
        show({clkCrdLb_, clkCrdEdt_});
        // A Width of 0 still lets one digit be typed.
        clkCrdEdt_->setMaxLength(std::max(f.Width, 1));
        break;
    case 'K':
        ShowPage(setup_);
        show({clkKeyLb_, clkKeyEdt_});
        clkKeyEdt_->setMaxLength(f.Width);
        break;
    case 'E':
    case 'O': {
        ShowPage(security_);
        controls::TVornNumericEdit* e = f.Letter == 'E' ? repSecuEdt_ : prgSecuEdt_;
        show({f.Letter == 'E' ? repSecuLb_ : prgSecuLb_, e});
        e->setMaxLength(f.Width);
        break;
    }
    case 'Y':
        ShowPage(security_);
        show({jobCdLb_[0], jobCode_[0], jobCdLb_[1], jobCode_[1]});
        // Job code boxes appear in pairs: a Count of 2 or less shows the first two, and a Count of
        // 3 or more shows all four. Pay rates and grace periods go by the exact Count instead.
        if (f.Count > 2)
            show({jobCdLb_[2], jobCode_[2], jobCdLb_[3], jobCode_[3]});
        break;
    case 'J':
        ShowPage(others_);
        show({comRateLb_, comRateEdt_});
        // One character more than Width leaves room for the decimal point.
        comRateEdt_->setMaxLength(f.Width + 1);
        LimitToDigits(comRateEdt_, f);
        break;
    case 'P':
    case 'G': {
        ShowPage(others_);
        // As many boxes as the field has values (at most four).
        auto& labels = f.Letter == 'P' ? payRateLb_ : gracePLb_;
        auto& boxes = f.Letter == 'P' ? payRate_ : graceP_;
        for (int i = 0; i < 4; ++i) {
            // With a Count of 3, indexes 0 to 2 are shown and index 3 is hidden. setVisible is
            // used rather than the show helper because boxes beyond the Count have to be hidden
            // here.
            labels[size_t(i)]->setVisible(i < f.Count);
            boxes[size_t(i)]->setVisible(i < f.Count);
        }
        break;
    }
    default: break;
    }
}

void TEditClerkForm::SetCaption()
{
    clkNameLb_->setText(FormItem(5, "Clerk/Cashier &Name"));
    clkNameDpLb_->setText(FormItem(26, "Clerk/Cashier Name for &Display"));
    clkCrdLb_->setText(FormItem(6, "Clerk/Cashier &Card Number"));
    secretNoLb_->setText(FormItem(7, "&Secret Clerk/Cashier Code"));
    clkKeyLb_->setText(FormItem(8, "Link to Insert &Key"));
    repSecuLb_->setText(FormItem(17, "&Report Security"));
    prgSecuLb_->setText(FormItem(18, "&Programing Security"));
    // The text numbers of the job codes are not consecutive, so each is listed with its caption.
    // Those of the pay rates run from 34 to 37 and those of the grace periods from 38 to 41, so
    // they are computed: i = 2 gives 36 for "Pay Rate 3".
    const std::array<std::pair<int, const char*>, 4> jobs{
        {{19, "Job Code &1"}, {20, "Job Code &2"}, {30, "Job Code &3"}, {31, "Job Code &4"}}};
    const std::array<const char*, 4> pays{"Pay Rate 1", "Pay Rate 2", "Pay Rate 3", "Pay Rate 4"};
    const std::array<const char*, 4> graces{"Grace Period 1", "Grace Period 2", "Grace Period 3", "Grace Period 4"};
    for (size_t i = 0; i < 4; ++i) {
        jobCdLb_[i]->setText(FormItem(jobs[i].first, jobs[i].second));
        payRateLb_[i]->setText(FormItem(34 + int(i), pays[i]));
        gracePLb_[i]->setText(FormItem(38 + int(i), graces[i]));
    }
    comRateLb_->setText(FormItem(21, "Commission &Rate"));
    // The buddy is the control that gets the focus when the letter marked with & in the label is
    // pressed with Alt. The combo boxes got theirs in the constructor.
    clkNameLb_->setBuddy(clkNameEdt_);
    clkNameDpLb_->setBuddy(clkNameEdt2_);
    clkCrdLb_->setBuddy(clkCrdEdt_);
    secretNoLb_->setBuddy(secretNoEdt_);
    clkKeyLb_->setBuddy(clkKeyEdt_);
    repSecuLb_->setBuddy(repSecuEdt_);
    prgSecuLb_->setBuddy(prgSecuEdt_);
    comRateLb_->setBuddy(comRateEdt_);
    searchBtn_->setText(Text({0, 1, 10, "Search"}));
}

// ---- the panel -----------------------------------------------------------------

void TEditClerkForm::fillBoxes(char letter, bool keepIndex)
{
    // Fills the four boxes of Y, P or G from the shared name lists. With keepIndex the present
    // choice is kept and only the entries are renewed; without it the choice is read from the
    // current row's cells. A cell holds the position in the list, counted from 0.
    const orvik::DataLists& lists = orvik::jobTables().Lists;
    const orvik::NamedList& list = letter == 'Y' ? lists.JobCodeNameList
                                   : letter == 'P' ? lists.PayRateNameList
                                                   : lists.GracePeriodNameList;
    if (!list.made)
        return;  // the boxes stay as they are
    // An entry without a name reads as its number, as the filter lists show it.
    const QStringList items = FilterChoices(list.items);
    const auto& boxes = letter == 'Y' ? jobCode_ : letter == 'P' ? payRate_ : graceP_;
    const orvik::ParaField* f = Field(letter);
    for (size_t i = 0; i < 4; ++i) {
        QComboBox* box = boxes[i];
        // When only the entries are renewed, boxes that aren't visible are left alone.
        if (keepIndex && !box->isVisible())
            continue;
        // Read before the entries are touched, because clear() below loses the choice.
        int index = box->currentIndex();
        if (!keepIndex) {
            const std::string cell = f && int(i) < f->Count ? Cell(letter, int(i) + 1) : std::string();
            const std::optional<int> v = common::DecimalValue(cell, false);
            // With five entries, a cell of "3" selects the fourth one, while "7", an empty cell or
            // other text gives -1 and nothing is selected. boxChanged ignores -1, so a cell
            // outside the list isn't overwritten just by being shown.
            index = v && *v >= 0 && *v < items.size() ? *v : -1;
        }
        QStringList current;
        for (int k = 0; k < box->count(); ++k)
            current << box->itemText(k);
        // Equal entries are not refilled, which spares the box a needless clear and the index
        // signals that come with it.
        if (current != items) {
            box->clear();
            box->addItems(items);
        }
        // The list may have become shorter while the index was kept; an index past its end becomes
        // -1.
        box->setCurrentIndex(index < items.size() ? index : -1);
    }
}

void TEditClerkForm::ShowRecord(int row)
{
    // The row's key and code are what CommitEdits compares with later. They are overwritten here,
    // so a code typed in the former row must have gone through CommitEdits before the next row is
    // shown.
    committedKey_ = Grid()->CellBytes(0, row);
    committedCode_ = Cell('R', 1, row);
    auto number = [](char letter, const std::string& cell) {
        (void)letter;
        return double(cellNumber(cell));
    };
    // Code and key go in as numbers, so a cell without a readable number is passed on as 0. The
    // levels and the rate below are set as text, and an empty cell leaves their boxes empty.
    if (HasField('R'))
        secretNoEdt_->setValue(number('R', Cell('R', 1, row)));
    if (HasField('K'))
        clkKeyEdt_->setValue(number('K', Cell('K', 1, row)));
    if (HasField('C'))
        clkCrdEdt_->setBytes(Cell('C', 1, row));
    if (HasField('E'))
        repSecuEdt_->setText(QString::fromLatin1(Cell('E', 1, row).c_str()));
    if (HasField('O'))
        prgSecuEdt_->setText(QString::fromLatin1(Cell('O', 1, row).c_str()));
    if (HasField('J'))
        comRateEdt_->setText(QString::fromLatin1(Cell('J', 1, row).c_str()));
    for (char letter : {'Y', 'P', 'G'})
        if (HasField(letter))
            fillBoxes(letter, false);
}

void TEditClerkForm::FormActivate()
{
    // Refilling an empty combo box makes Qt select entry 0 and signal it. Without the scope,
    // boxChanged would write that 0 into the current row merely because the window was activated.
    UpdatingScope scope(*this);
    for (char letter : {'Y', 'P', 'G'})
        fillBoxes(letter, true);
}

void TEditClerkForm::numberChanged(char letter, controls::TVornNumericEdit* edit)
{
    // The guard the change handlers share: nothing is written while the program itself sets the
    // controls, when the layout lacks the letter, or when no valid row is current. The second test
    // must come before Field(letter) is used below.
    if (Updating() || !HasField(letter) || !RowValid(CurRow()))
        return;
    // The cell gets the text through ZeroPadDigits at the field's Width; ShowRecord goes the other
    // way through cellNumber.
    if (SetCell(letter, 1, orvik::ZeroPadDigits(edit->text().toStdString(), Field(letter)->Width)))
        MarkModified();
}

void TEditClerkForm::levelChanged(char letter, controls::TVornNumericEdit* edit)
{
    if (Updating() || !HasField(letter) || !RowValid(CurRow()))
        return;
    // Opened after the Updating test, which would otherwise end this very call. It covers setText
    // below: the change handler that this sets off returns at once, and the level is written to
    // the cell only here.
    UpdatingScope scope(*this);
    const std::string typed = edit->text().toStdString();
    const std::string level = orvik::ClampLevelText(typed);
    if (level != typed)
        edit->setText(QString::fromStdString(level));
    if (SetCell(letter, 1, level))
        MarkModified();
}

void TEditClerkForm::cardChanged()
{
    // The box took the text whole (digits only, as many as the field holds)
    // or refused it with a beep.
    if (Updating() || !HasField('C') || !RowValid(CurRow()))
        return;
    if (SetCell('C', 1, orvik::ZeroPadDigits(clkCrdEdt_->Bytes(), Field('C')->Width)))
        MarkModified();
}

void TEditClerkForm::boxChanged(char letter, int value, QComboBox* box)
{
    // An index below 0 means nothing is selected and must not reach the cell.
    if (Updating() || !HasField(letter) || !RowValid(CurRow()) || box->currentIndex() < 0)
        return;
    // The cell stores the position, not the name: choosing the fourth entry writes "3". A choice
    // equal to the cell's text neither writes nor marks the record as modified.
    const std::string text = std::to_string(box->currentIndex());
    if (Cell(letter, value) != text && SetCell(letter, value, text))
        MarkModified();
}

// ---- the secret code -------------------------------------------------------------

bool TEditClerkForm::codeTaken(const std::string& code, int row) const
{
    // A code that is empty or not a number counts as free, so the prompt has to refuse such input
    // itself before it asks here.
    const std::optional<int> wanted = common::DecimalValue(code, false);
    if (!wanted)
        return false;
    for (int r = 1; r <= DataRowCount(); ++r) {
        // The row being edited is left out, or each code would clash with itself.
        if (r == row)
            continue;
        const std::string cell = Cell('R', 1, r);
        // cellNumber gives 0 for text it can't read. The last test keeps such a cell from matching
        // a wanted code of 0.
        if (!cell.empty() && cellNumber(cell) == *wanted && common::DecimalValue(cell, false))
            return true;
    }
    return false;
}

void TEditClerkForm::CommitEdits()
{
    // An empty key means there is no remembered row to check.
    if (!HasField('R') || committedKey_.empty())
        return;
    int row = CurRow();
    // The current row may no longer be the one that was typed in, so the remembered key decides.
    // If it doesn't match, the rows are searched for it, and if the key is gone there is nothing
    // left to check.
    if (!RowValid(row) || Grid()->CellBytes(0, row) != committedKey_) {
        row = 0;
        for (int r = 1; r <= DataRowCount(); ++r)
            if (Grid()->CellBytes(0, r) == committedKey_)
                row = r;
        if (!row)
            return;
    }
    const std::string cell = Cell('R', 1, row);
    // Only a changed code is checked, so duplicates that were already in the data when it was read
    // raise no message until one of them is edited.
    if (cell == committedCode_)
        return;
    // Example: the row had "0012", "0034" was typed, and another row holds "0034". The message
    // appears, the cell goes back to "0012", and committedCode_ stays as it was for the next
    // attempt.
    if (codeTaken(cell, row)) {
        // Another clerk signs on with it: the row's code comes back.
        DialogService::message(this, QMessageBox::Critical, windowTitle(),
                               Text({10, 901, 123, "Duplicate Clerk/Cashier Secret Code."}), QMessageBox::Ok);
        SetCell('R', 1, committedCode_, row);
        // The box is reset only when it still shows this row. The scope keeps numberChanged from
        // treating the reset as typing.
        if (row == CurRow()) {
            UpdatingScope scope(*this);
            secretNoEdt_->setValue(double(cellNumber(committedCode_)));
        }
        return;
    }
    // The accepted code becomes the new basis, so calling this again without further typing does
    // nothing.
    committedCode_ = cell;
}

void TEditClerkForm::SecretNoEdtDblClick()
{
    if (!RowValid(CurRow()))
        return;
    // Settles a code already typed in the box before the prompt opens. It must come before current
    // is read, as it may put the former code back into the box.
    CommitEdits();
    orvik::JobState& st = orvik::jobState();
    const std::string current = secretNoEdt_->text().toStdString();
    st.ClerkSecretCode = current;
    // Asks until the code is left unchanged or a free number is given. The inner block destroys
    // each dialog before any message appears, and the next one fills itself again from
    // ClerkSecretCode.
    for (;;) {
        {
            TEditScodeForm prompt(this);
            prompt.Run();
        }
        // The result of Run isn't needed: Cancel, and OK on an unedited code, both leave the text
        // equal to current.
        if (!HasField('R') || st.ClerkSecretCode == current)
            return;
        const std::string code = st.ClerkSecretCode;
        if (code.empty() || !common::DecimalValue(code, false)) {
            st.ClerkSecretCode = current;  // nothing to compare: asked again
            continue;
        }
        if (codeTaken(code, CurRow())) {
            DialogService::message(this, QMessageBox::Critical, windowTitle(),
                                   Text({10, 901, 123, "Duplicate Clerk/Cashier Secret Code."}), QMessageBox::Ok);
            // The refused code must be taken back before asking again. Otherwise Cancel in the
            // next prompt would leave it in ClerkSecretCode, where it differs from current and
            // would be refused over and over.
            st.ClerkSecretCode = current;
            continue;
        }
        // Setting the box leaves the writing of the cell to its change handler, numberChanged.
        secretNoEdt_->setText(QString::fromStdString(code));
        // Taken from the cell rather than from code, so it has the same padded form that
        // CommitEdits compares with, and the code isn't checked a second time.
        committedCode_ = Cell('R', 1, CurRow());
        return;
    }
}

// The double click is used up here, so the edit box doesn't also select text with it. Other events
// go on to the base class.
bool TEditClerkForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == secretNoEdt_ && event->type() == QEvent::MouseButtonDblClick) {
        SecretNoEdtDblClick();
        return true;
    }
    return TMasterForm::eventFilter(watched, event);
}

void TEditClerkForm::SearchBtnClick()
{
    // The main window's Find dialog on this window's grid.
    if (QWidget* main = window())
        if (auto* find = main->findChild<QAction*>(QStringLiteral("ASearch_FindNew")))
            find->trigger();
}

// ---- saving --------------------------------------------------------------------

void TEditClerkForm::HandOverLists()
{
    // The N and R columns go into the same shared tables from which fillBoxes takes its entries.
    // The job code, pay rate and grace period lists are only read by this editor and are not
    // handed over.
    orvik::DataLists& lists = orvik::jobTables().Lists;
    HandOver(lists.ClerkNameList, orvik::NameListByRecord(ColumnEntries('N')));
    HandOver(lists.ClerkCodeList, orvik::NameListByRecord(ColumnEntries('R')));
}

}  // namespace editors

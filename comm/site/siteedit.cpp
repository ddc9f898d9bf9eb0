/*
 * Builds the dialog that edits the tree of sites, register networks and registers of a site file,
 * and fills its pages from the node selected. The constructor creates the widgets first and then
 * runs FormCreate, which sets fonts and texts, measures the pages, loads the tree or starts a new
 * one, and selects the first row. A change of row goes through SiteTreeChange to SetDataDisplay,
 * which records the node in CurrentNode and has one of the three SetDisplay methods fill and show
 * its page. Updating is set during that filling and keeps it from being entered again. The rows of
 * SiteTree refer to nodes held in tree_, so the nodes must outlive the rows.
 */
#include "comm/site/siteedit.h"

#include "comm/dialogkit.h"
#include "comm/selmod.h"
#include "comm/services.h"
#include "comm/site/siteeditrules.h"
#include "comm/site/sitewidgets.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/focusframe.h"
#include "controls/numberspinbox.h"
#include "controls/multicolcombobox.h"
#include "controls/strcolgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "comm/site/siteedit_p.h"

namespace varrow::site {

using namespace edit_detail;

namespace {


QLabel *label(QWidget *parent, const char *name) { return named(new QLabel(parent), name); }
QLineEdit *lineEdit(QWidget *parent, const char *name) { return named(new QLineEdit(parent), name); }
// The boxes whose text goes into the site file: on the editors' text path, a
// text with a character the code page lacks refused whole with the word why.
controls::TEcrNameEdit *textEdit(QWidget *parent, const char *name)
{
    return named(new controls::TEcrNameEdit(parent), name);
}
// The box shows the field's bytes as the site file holds them (no rules run).
void showBytes(controls::TEcrNameEdit *edit, const QByteArray &bytes)
{
    edit->setBytes(std::string_view(bytes.constData(), size_t(bytes.size())));
}
QPushButton *button(QWidget *parent, const char *name) { return named(new QPushButton(parent), name); }
QCheckBox *checkBox(QWidget *parent, const char *name) { return named(new QCheckBox(parent), name); }

// The white title area of a page: a black band with the page's title and the node's name in bold.
QWidget *titleArea(QWidget *page, const char *titleName, QLabel *&title, const char *labelName, QLabel *&name)
{
    auto *area = new QWidget(page);
    // A child widget paints its own Window colour only when it fills its background itself, so
    // both the white area and the black band below need this flag besides the palette.
    area->setAutoFillBackground(true);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, Qt::white);
    area->setPalette(palette);
    auto *layout = new QVBoxLayout(area);
    // The two labels go back through the reference parameters into the form's members, where
    // SetFont, SetCaption and the SetDisplay methods reach them.
    title = label(area, titleName);
    title->setAutoFillBackground(true);
    QPalette band = title->palette();
    band.setColor(QPalette::Window, Qt::black);
    band.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(band);
    name = label(area, labelName);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(name);
    return area;
}

// The size is fixed, so the six buttons line up whatever their texts. The text is missing here,
// since SetCaption sets it later together with the tool tip.
QToolButton *toolButton(QToolBar *bar, const char *name, int image)
{
    auto *b = named(new QToolButton(bar), name);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFixedSize(57, 49);
    b->setIcon(siteImage(image));
    bar->addWidget(b);
    return b;
}

} // namespace

// The order counts: FormCreate measures and fills widgets that buildWindow must have created, and
// the window is resized before it is centred because the centring uses its size.
TEdit_SiteForm::TEdit_SiteForm(QWidget *owner, const QString &siteFile) : QDialog(owner, Qt::Tool), SiteFile(siteFile)
{
    setObjectName(QStringLiteral("Edit_SiteForm"));
    setSizeGripEnabled(true);
    buildWindow();
    resize(626, 657);
    // Centres the window on the part of the screen free of task bars. With 1920 by 1040 free at
    // the origin, the centres are 959,519 and 312,328, which puts the corner at 647,191.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

// Takes down in the reverse order of FormCreate. The filter goes first, so that no application
// event reaches a window half gone, and the rows go before the nodes they refer to.
TEdit_SiteForm::~TEdit_SiteForm()
{
    qApp->removeEventFilter(this);
    SiteTree->clear();
    FreeSiteTree(tree_);
}

// ---- The window ----------------------------------------------------------------------

void TEdit_SiteForm::buildWindow()
{
    auto *outer = new QVBoxLayout(this);
    auto *splitter = named(new QSplitter(Qt::Horizontal, this), "Splitter1");
    splitter->setHandleWidth(3);
    SiteTree = named(new QTreeWidget(splitter), "SiteTree");
    SiteTree->setHeaderHidden(true);
    // Rows cannot be edited in place; a name is changed in the box on the node's page.
    SiteTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SiteTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    SiteTree->setMouseTracking(true);
    SiteTree->setIndentation(23);
    SiteTree->setIconSize(QSize(20, 20));
    SiteTree->setItemDelegate(new controls::FocusFrameDelegate(SiteTree));
    Panel1 = named(new QWidget(splitter), "Panel1");
    // The designed least width; the height is what the page shown needs.
    Panel1->setMinimumWidth(349);
    Panel1->setMaximumWidth(500);
    splitter->addWidget(SiteTree);
    splitter->addWidget(Panel1);
    // Width gained by the window goes to the tree, while the panel keeps its own.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = named(new QToolBar(Panel1), "ToolBar1");
    // The add and delete buttons of a kind share one image and are told apart by their text.
    SiteAddBtn = toolButton(ToolBar1, "SiteAddBtn", ImgSite);
    SiteDelBtn = toolButton(ToolBar1, "SiteDelBtn", ImgSite);
    NetAddBtn = toolButton(ToolBar1, "NetAddBtn", ImgNet);
    NetDelBtn = toolButton(ToolBar1, "NetDelBtn", ImgNet);
    EcrAddBtn = toolButton(ToolBar1, "EcrAddBtn", ImgEcr);
    EcrDelBtn = toolButton(ToolBar1, "EcrDelBtn", ImgEcr);
    panel->addWidget(ToolBar1);
    // The three pages lie in one column with the same stretch. showPage keeps one of them visible,
    // which then takes all the height under the tool bar.
    panel->addWidget(buildSitePage(), 1);
    panel->addWidget(buildNetPage(), 1);
    panel->addWidget(buildEcrPage(), 1);
    outer->addWidget(splitter, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    OkBtn = button(this, "OkBtn");
    OkBtn->setDefault(true);
    CanBtn = button(this, "CanBtn");
    HlpBtn = button(this, "HlpBtn");
    bottom->addWidget(OkBtn);
    bottom->addWidget(CanBtn);
    bottom->addWidget(HlpBtn);
    outer->addLayout(bottom);
    ApplicationEvents1 = named(new QObject(this), "ApplicationEvents1");

    // This signal comes for a change by mouse, by key and by setCurrentItem alike, so the row that
    // FormCreate selects takes the same way as one the user picks. It is connected before
    // FormCreate runs for that reason.
    connect(SiteTree, &QTreeWidget::currentItemChanged, this, [this] {
        refreshSiteImages(SiteTree);
        SiteTreeChange();
    });
    connect(SiteAddBtn, &QToolButton::clicked, this, &TEdit_SiteForm::SiteAddBtnClick);
    connect(SiteDelBtn, &QToolButton::clicked, this, &TEdit_SiteForm::SiteDelBtnClick);
    connect(NetAddBtn, &QToolButton::clicked, this, &TEdit_SiteForm::NetAddBtnClick);
    connect(NetDelBtn, &QToolButton::clicked, this, &TEdit_SiteForm::NetDelBtnClick);
    connect(EcrAddBtn, &QToolButton::clicked, this, &TEdit_SiteForm::EcrAddBtnClick);
    connect(EcrDelBtn, &QToolButton::clicked, this, &TEdit_SiteForm::EcrDelBtnClick);
    connect(OkBtn, &QPushButton::clicked, this, &TEdit_SiteForm::OkBtnClick);
    connect(CanBtn, &QPushButton::clicked, this, &TEdit_SiteForm::CanBtnClick);
    connect(HlpBtn, &QPushButton::clicked, this, &TEdit_SiteForm::HlpBtnClick);
}

QWidget *TEdit_SiteForm::buildSitePage()
{
    Pnl_Site = named(new QWidget(Panel1), "Pnl_Site");
    auto *layout = new QVBoxLayout(Pnl_Site);
    layout->addWidget(titleArea(Pnl_Site, "Sit_Title", Sit_Title, "Sit_Label", Sit_Label));
    auto *nameRow = new QHBoxLayout;
    Sit_NameLb = label(Pnl_Site, "Sit_NameLb");
    Sit_NameEdt = textEdit(Pnl_Site, "Sit_NameEdt");
    nameRow->addWidget(Sit_NameLb);
    nameRow->addWidget(Sit_NameEdt, 1);
    layout->addLayout(nameRow);
    Sit_PageControl = named(new QTabWidget(Pnl_Site), "Sit_PageControl");
    // The sheet starts without a parent; addTab below hands it to the tab widget, which then owns
    // it.
    TabSheet5 = named(new QWidget, "TabSheet5");
    auto *sheet = new QVBoxLayout(TabSheet5);
    auto *buttons = new QHBoxLayout;
    Sit_LocAddBtn = button(TabSheet5, "Sit_LocAddBtn");
    Sit_LocDelBtn = button(TabSheet5, "Sit_LocDelBtn");
    buttons->addWidget(Sit_LocAddBtn);
    buttons->addWidget(Sit_LocDelBtn);
    buttons->addStretch();
    sheet->addLayout(buttons);
    Sit_LocGrid = named(new controls::TStrColGrid(TabSheet5), "Sit_LocGrid");
    sheet->addWidget(Sit_LocGrid, 1);
    // The tab has no text yet. SetCaption sets it by index, as it does for the tabs of the network
    // page.
    Sit_PageControl->addTab(TabSheet5, QString());
    layout->addWidget(Sit_PageControl, 1);
    Sit_NameLb->setBuddy(Sit_NameEdt);

    Sit_NameEdt->OnChange = [this] { Sit_NameEdtChange(); };
    connect(Sit_LocAddBtn, &QPushButton::clicked, this, &TEdit_SiteForm::Sit_LocAddBtnClick);
    connect(Sit_LocDelBtn, &QPushButton::clicked, this, &TEdit_SiteForm::Sit_LocDelBtnClick);
    Sit_LocGrid->OnSetEditText = [this](int col, int row, const QString &text) { Sit_LocGridSetEditText(col, row, text); };
    return Pnl_Site;
}

QWidget *TEdit_SiteForm::buildNetPage()
{
    // Creates the network page with its three sheets. The widgets get their start values first and
    // their change handlers last, so that building the page runs none of the handlers.
    Pnl_PoS = named(new QWidget(Panel1), "Pnl_PoS");
    auto *layout = new QVBoxLayout(Pnl_PoS);
    layout->addWidget(titleArea(Pnl_PoS, "Net_Title", Net_Title, "Net_Label", Net_Label));
    auto *nameRow = new QHBoxLayout;
    Net_NameLb = label(Pnl_PoS, "Net_NameLb");
    Net_NameEdt = textEdit(Pnl_PoS, "Net_NameEdt");
    nameRow->addWidget(Net_NameLb);
    nameRow->addWidget(Net_NameEdt, 1);
    layout->addLayout(nameRow);
    Net_PageControl1 = named(new QTabWidget(Pnl_PoS), "Net_PageControl1");
    layout->addWidget(Net_PageControl1, 1);

    // Setup.
    Net_SetupTabSheet = named(new QWidget, "Net_SetupTabSheet");
    auto *setup = new QGridLayout(Net_SetupTabSheet);
    Net_ModelLb = label(Net_SetupTabSheet, "Net_ModelLb");
    Net_ModelNameEdt = lineEdit(Net_SetupTabSheet, "Net_ModelNameEdt");
    // For display: the text comes from modelName, looked up from the model number held in the
    // network's data.
    Net_ModelNameEdt->setReadOnly(true);
    Net_SelECRBtn = button(Net_SetupTabSheet, "Net_SelECRBtn");
    setup->addWidget(Net_ModelLb, 0, 0);
    setup->addWidget(Net_ModelNameEdt, 0, 1);
    setup->addWidget(Net_SelECRBtn, 0, 2);
    Net_ConTypeGrp = named(new QGroupBox(Net_SetupTabSheet), "Net_ConTypeGrp");
    auto *types = new QGridLayout(Net_ConTypeGrp);
    QRadioButton **radios[] = {&Net_ConType0, &Net_ConType1, &Net_ConType2, &Net_ConType3};
    const char *radioNames[] = {"Net_ConType0", "Net_ConType1", "Net_ConType2", "Net_ConType3"};
    // The loop fills the members through pointers to them. Auto exclusion is off because Qt
    // refuses to uncheck the checked button of an exclusive set, and SetDisplay_Net has to clear
    // all four. Qt therefore does not switch the others off when one is checked.
    for (int t = 0; t < 4; ++t) {
        *radios[t] = named(new QRadioButton(Net_ConTypeGrp), radioNames[t]);
        (*radios[t])->setAutoExclusive(false);
    }
    Net_MasterECRLb = label(Net_ConTypeGrp, "Net_MasterECRLb");
    Net_MasterECRCb = named(new QComboBox(Net_ConTypeGrp), "Net_MasterECRCb");
    Net_HobrinIdLb = label(Net_ConTypeGrp, "Net_HobrinIdLb");
    Net_HobrinIdEdt = named(new controls::TNumberSpinBox(Net_ConTypeGrp), "Net_HobrinIdEdt");
    // 62 is also the default MasterID of TNetData. A spin box clamps what it is given, so a stored
    // 70 would show as 62.
    Net_HobrinIdEdt->setRange(1, 62);
    Net_HobrinIdEdt->setEnabled(false);
    // Each button spans the three columns, and the fields that go with it stand below it: the
    // master register under type 1, the number box under type 2, the FTP group under type 3.
    types->addWidget(Net_ConType0, 0, 0, 1, 3);
    types->addWidget(Net_ConType1, 1, 0, 1, 3);
    types->addWidget(Net_MasterECRLb, 2, 1);
    types->addWidget(Net_MasterECRCb, 2, 2);
    types->addWidget(Net_ConType2, 3, 0, 1, 3);
    types->addWidget(Net_HobrinIdLb, 4, 1);
    types->addWidget(Net_HobrinIdEdt, 4, 2);
    types->addWidget(Net_ConType3, 5, 0, 1, 3);
    FtpSrvGrp = named(new QGroupBox(Net_ConTypeGrp), "FtpSrvGrp");
    auto *ftp = new QGridLayout(FtpSrvGrp);
    FtpComChk = checkBox(FtpSrvGrp, "FtpComChk");
    PcSrvChk = checkBox(FtpSrvGrp, "PcSrvChk");
    HostIPLb = label(FtpSrvGrp, "HostIPLb");
    HostIPEdt = textEdit(FtpSrvGrp, "HostIPEdt");
    // The callback is assigned further down, so this start text does not count as a change by the
    // user.
    HostIPEdt->setText(QStringLiteral("0.0.0.0"));
    BranchNoLb = label(FtpSrvGrp, "BranchNoLb");
    BranchNoEdt = textEdit(FtpSrvGrp, "BranchNoEdt");
    UserNameLb = label(FtpSrvGrp, "UserNameLb");
    UserNameEdt = textEdit(FtpSrvGrp, "UserNameEdt");
    PasswordLb = label(FtpSrvGrp, "PasswordLb");
    PasswordEdt = textEdit(FtpSrvGrp, "PasswordEdt");
    MakeAddressEdit(HostIPEdt, true);
    MakePortEdit(BranchNoEdt, 4);
    PasswordEdt->setEchoMode(QLineEdit::Password);
    ftp->addWidget(FtpComChk, 0, 0, 1, 2);
    ftp->addWidget(PcSrvChk, 1, 0, 1, 2);
    QLabel *labels[] = {HostIPLb, BranchNoLb, UserNameLb, PasswordLb};
    QLineEdit *edits[] = {HostIPEdt, BranchNoEdt, UserNameEdt, PasswordEdt};
    // Labels and boxes are paired by position, so both arrays must keep the same order. The two
    // check boxes hold rows 0 and 1, which puts the host in row 2 and the password in row 5.
    for (int r = 0; r < 4; ++r) {
        ftp->addWidget(labels[r], r + 2, 0);
        ftp->addWidget(edits[r], r + 2, 1);
    }
    types->addWidget(FtpSrvGrp, 6, 0, 1, 3);
    setup->addWidget(Net_ConTypeGrp, 1, 0, 1, 3);
    setup->setRowStretch(2, 1);
    // The order in which the three sheets are added is their index, and SetCaption goes by it: 0
    // for setup, 1 for modem, 2 for the other actions. A sheet put in between would shift the
    // texts.
    Net_PageControl1->addTab(Net_SetupTabSheet, QString());

    // Modem.
    Net_ModemTabSheet = named(new QWidget, "Net_ModemTabSheet");
    auto *modem = new QGridLayout(Net_ModemTabSheet);
    Net_UseModem = checkBox(Net_ModemTabSheet, "Net_UseModem");
    Net_TelNoLb = label(Net_ModemTabSheet, "Net_TelNoLb");
    Net_TelNoEdt = textEdit(Net_ModemTabSheet, "Net_TelNoEdt");
    Net_ModemInitLb = label(Net_ModemTabSheet, "Net_ModemInitLb");
    Net_ModemInitEdt = textEdit(Net_ModemTabSheet, "Net_ModemInitEdt");
    Net_ModemSetupLb = label(Net_ModemTabSheet, "Net_ModemSetupLb");
    Net_ModemSetupEdt = textEdit(Net_ModemTabSheet, "Net_ModemSetupEdt");
    // What the modem is sent: ASCII (full-width forms read as it), or refused whole.
    for (controls::TEcrNameEdit *edit : {Net_TelNoEdt, Net_ModemInitEdt, Net_ModemSetupEdt})
        MakeAsciiEdit(edit, 254);
    Net_ModemSetBtn = button(Net_ModemTabSheet, "Net_ModemSetBtn");
    modem->addWidget(Net_UseModem, 0, 0);
    modem->addWidget(Net_TelNoLb, 1, 0);
    modem->addWidget(Net_TelNoEdt, 2, 0);
    modem->addWidget(Net_ModemInitLb, 3, 0);
    modem->addWidget(Net_ModemInitEdt, 4, 0);
    modem->addWidget(Net_ModemSetupLb, 5, 0);
    modem->addWidget(Net_ModemSetupEdt, 6, 0);
    modem->addWidget(Net_ModemSetBtn, 7, 0, Qt::AlignRight);
    // The empty row 8 takes the spare height and keeps the fields together at the top.
    modem->setRowStretch(8, 1);
    Net_PageControl1->addTab(Net_ModemTabSheet, QString());

    // Port and the other link actions.
    Net_OtherTabSheet = named(new QWidget, "Net_OtherTabSheet");
    auto *other = new QVBoxLayout(Net_OtherTabSheet);
    Net_CommBtn = button(Net_OtherTabSheet, "Net_CommBtn");
    Net_NetOpBtn = button(Net_OtherTabSheet, "Net_NetOpBtn");
    Net_StsChkBtn = button(Net_OtherTabSheet, "Net_StsChkBtn");
    other->addWidget(Net_CommBtn);
    other->addWidget(Net_NetOpBtn);
    other->addWidget(Net_StsChkBtn);
    other->addStretch();
    Net_PageControl1->addTab(Net_OtherTabSheet, QString());
    // Each label's mnemonic reaches its input, which it also names.
    const std::pair<QLabel *, QWidget *> netBuddies[] = {
        {Net_NameLb, Net_NameEdt},         {Net_ModelLb, Net_ModelNameEdt}, {Net_MasterECRLb, Net_MasterECRCb},
        {Net_HobrinIdLb, Net_HobrinIdEdt}, {HostIPLb, HostIPEdt},           {BranchNoLb, BranchNoEdt},
        {UserNameLb, UserNameEdt},         {PasswordLb, PasswordEdt},       {Net_TelNoLb, Net_TelNoEdt},
        {Net_ModemInitLb, Net_ModemInitEdt}, {Net_ModemSetupLb, Net_ModemSetupEdt}};
    for (const auto &[l, w] : netBuddies)
        l->setBuddy(w);

    Net_NameEdt->OnChange = [this] { Net_NameEdtChange(); };
    connect(Net_SelECRBtn, &QPushButton::clicked, this, &TEdit_SiteForm::Net_SelECRBtnClick);
    connect(Net_PageControl1, &QTabWidget::currentChanged, this, &TEdit_SiteForm::Net_PageControl1Change);
    // toggled, unlike clicked, also comes when code checks a button, and it comes for switching
    // off as well as on. SetDisplay_Net relies on the first and blocks signals where it does not
    // want them.
    connect(Net_ConType0, &QRadioButton::toggled, this, &TEdit_SiteForm::Net_ConType0Click);
    connect(Net_ConType1, &QRadioButton::toggled, this, &TEdit_SiteForm::Net_ConType1Click);
    connect(Net_ConType2, &QRadioButton::toggled, this, &TEdit_SiteForm::Net_ConType2Click);
    connect(Net_ConType3, &QRadioButton::toggled, this, &TEdit_SiteForm::Net_ConType3Click);
    // Also comes when code changes the selection, which is why SetDisplay_Net fills the list with
    // signals blocked.
    connect(Net_MasterECRCb, &QComboBox::currentTextChanged, this, &TEdit_SiteForm::Net_MasterECRCbChange);
    connect(FtpComChk, &QCheckBox::toggled, this, &TEdit_SiteForm::FtpComChkClick);
    connect(PcSrvChk, &QCheckBox::toggled, this, &TEdit_SiteForm::PCSrvChkClick);
    HostIPEdt->OnChange = [this] { HostIPEdtChange(); };
    BranchNoEdt->OnChange = [this] { BranchNoEdtChange(); };
    UserNameEdt->OnChange = [this] { UserNameEdtChange(); };
    PasswordEdt->OnChange = [this] { PasswordEdtChange(); };
    connect(Net_UseModem, &QCheckBox::toggled, this, &TEdit_SiteForm::Net_UseModemClick);
    Net_TelNoEdt->OnChange = [this] { Net_TelNoEdtChange(); };
    Net_ModemInitEdt->OnChange = [this] { Net_ModemInitEdtChange(); };
    Net_ModemSetupEdt->OnChange = [this] { Net_ModemSetupEdtChange(); };
    connect(Net_ModemSetBtn, &QPushButton::clicked, this, &TEdit_SiteForm::Net_ModemSetBtnClick);
    connect(Net_CommBtn, &QPushButton::clicked, this, &TEdit_SiteForm::Net_CommBtnClick);
    connect(Net_NetOpBtn, &QPushButton::clicked, this, &TEdit_SiteForm::Net_NetOpBtnClick);
    connect(Net_StsChkBtn, &QPushButton::clicked, this, &TEdit_SiteForm::Net_StsChkBtnClick);
    return Pnl_PoS;
}

QWidget *TEdit_SiteForm::buildEcrPage()
{
    // Creates the register page. It holds the fields for every connect type at once;
    // SetDisplay_ECR then hides or disables those that the network's type does not use.
    Pnl_ECR = named(new QWidget(Panel1), "Pnl_ECR");
    auto *layout = new QVBoxLayout(Pnl_ECR);
    layout->addWidget(titleArea(Pnl_ECR, "ECR_Title", ECR_Title, "ECR_Label", ECR_Label));
    auto *grid = new QGridLayout;
    ECR_NameLb = label(Pnl_ECR, "ECR_NameLb");
    ECR_NameEdt = textEdit(Pnl_ECR, "ECR_NameEdt");
    ECR_ModelLb = label(Pnl_ECR, "ECR_ModelLb");
    ECR_ModelEdt = lineEdit(Pnl_ECR, "ECR_ModelEdt");
    ECR_ModelEdt->setReadOnly(true);
    ECR_LocationLb = label(Pnl_ECR, "ECR_LocationLb");
    Ecr_LocationCb = named(new controls::TMultiColComboBox(Pnl_ECR), "Ecr_LocationCb");
    // Two columns for the "ID,name" lines of the site's locations: a narrow centred one for the ID
    // and a wide one for the name.
    Ecr_LocationCb->Columns().Add()->setWidth(40);
    Ecr_LocationCb->Columns()[0]->setAlignment(controls::taCenter);
    Ecr_LocationCb->Columns().Add()->setWidth(249);
    Ecr_LocationCb->setTargetColumn(1);
    Ecr_LocationCb->setDropDownCount(20);
    Ecr_LocationCb->setCanEdit(false);
    IpAddEdt = textEdit(Pnl_ECR, "IpAddEdt");
    Ecr_PortLb = label(Pnl_ECR, "Ecr_PortLb");
    PortEdt = textEdit(Pnl_ECR, "PortEdt");
    // The address and the port hold ASCII digits; full-width ones read as them.
    MakeAddressEdit(IpAddEdt, true);
    MakePortEdit(PortEdt, 4);
    // 21 is the standard FTP control port. It is set before OnChange is assigned, so no handler
    // runs for it.
    PortEdt->setBytes("21");
    ECR_PortChk = checkBox(Pnl_ECR, "ECR_PortChk");
    ECR_PASVLb = label(Pnl_ECR, "ECR_PASVLb");
    ECR_PASVChk = checkBox(Pnl_ECR, "ECR_PASVChk");
    grid->addWidget(ECR_NameLb, 0, 0);
    grid->addWidget(ECR_NameEdt, 0, 1, 1, 2);
    grid->addWidget(ECR_ModelLb, 1, 0);
    grid->addWidget(ECR_ModelEdt, 1, 1, 1, 2);
    grid->addWidget(ECR_LocationLb, 2, 0);
    grid->addWidget(Ecr_LocationCb, 2, 1, 1, 2);
    // Rows 3 to 5 belong to FTP networks. On other networks SetDisplay_ECR hides them and shows
    // the location box of row 2 instead.
    grid->addWidget(IpAddEdt, 3, 1, 1, 2);
    grid->addWidget(Ecr_PortLb, 4, 0);
    grid->addWidget(PortEdt, 4, 1);
    grid->addWidget(ECR_PortChk, 4, 2);
    grid->addWidget(ECR_PASVLb, 5, 0);
    grid->addWidget(ECR_PASVChk, 5, 1);
    layout->addLayout(grid);

    ECR_TerminalAdrsGb = named(new QGroupBox(Pnl_ECR), "ECR_TerminalAdrsGb");
    auto *terminal = new QGridLayout(ECR_TerminalAdrsGb);
    ECR_ID1Lb = label(ECR_TerminalAdrsGb, "ECR_ID1Lb");
    ECR_ID1Edt = textEdit(ECR_TerminalAdrsGb, "ECR_ID1Edt");
    MakeTerminalIdEdit(ECR_ID1Edt, 1, false);
    ECR_ID2Lb = label(ECR_TerminalAdrsGb, "ECR_ID2Lb");
    ECR_ID2Edt = textEdit(ECR_TerminalAdrsGb, "ECR_ID2Edt");
    MakeTerminalIdEdit(ECR_ID2Edt, 8, true);
    // Without an input method, keys reach the two ID boxes directly and no text is composed in
    // them first.
    for (QLineEdit *e : {ECR_ID1Edt, ECR_ID2Edt})
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
    terminal->addWidget(ECR_ID1Lb, 0, 0);
    terminal->addWidget(ECR_ID1Edt, 0, 1);
    terminal->addWidget(ECR_ID2Lb, 1, 0);
    terminal->addWidget(ECR_ID2Edt, 1, 1);
    layout->addWidget(ECR_TerminalAdrsGb);
    ECR_MNoGb = named(new QGroupBox(Pnl_ECR), "ECR_MNoGb");
    auto *machine = new QHBoxLayout(ECR_MNoGb);
    ECR_MNoLb = label(ECR_MNoGb, "ECR_MNoLb");
    Ecr_EcrIDEdt = named(new controls::TNumberSpinBox(ECR_MNoGb), "Ecr_EcrIDEdt");
    // Just the lower end is fixed here. The upper end depends on the network's model and is set by
    // SetDisplay_ECR for each register shown.
    Ecr_EcrIDEdt->setMinimum(1);
    machine->addWidget(ECR_MNoLb);
    machine->addWidget(Ecr_EcrIDEdt, 1);
    layout->addWidget(ECR_MNoGb);
    layout->addStretch();
    // The location label names the location, or the IP address on an FTP network.
    const std::pair<QLabel *, QWidget *> ecrBuddies[] = {
        {ECR_NameLb, ECR_NameEdt}, {ECR_ModelLb, ECR_ModelEdt}, {ECR_LocationLb, Ecr_LocationCb},
        {Ecr_PortLb, PortEdt},     {ECR_PASVLb, ECR_PASVChk},   {ECR_ID1Lb, ECR_ID1Edt},
        {ECR_ID2Lb, ECR_ID2Edt},   {ECR_MNoLb, Ecr_EcrIDEdt}};
    for (const auto &[l, w] : ecrBuddies)
        l->setBuddy(w);

    ECR_NameEdt->OnChange = [this] { ECR_NameEdtChange(); };
    Ecr_LocationCb->OnChange = [this] { Ecr_LocationCbChange(); };
    IpAddEdt->OnChange = [this] { IpAddEdtChange(); };
    PortEdt->OnChange = [this] { PortEdtChange(); };
    connect(ECR_PortChk, &QCheckBox::toggled, this, &TEdit_SiteForm::ECR_PortChkClick);
    connect(ECR_PASVChk, &QCheckBox::toggled, this, &TEdit_SiteForm::ECR_PASVChkClick);
    ECR_ID1Edt->OnChange = [this] { ECR_ID1EdtChange(); };
    ECR_ID2Edt->OnChange = [this] { ECR_ID2EdtChange(); };
    // Comes for changes made by code too, including a value cut by a new range, so SetDisplay_ECR
    // can set it off while it fills the page.
    connect(Ecr_EcrIDEdt, &QSpinBox::valueChanged, this, &TEdit_SiteForm::ECR_ECRIDEdtChange);
    return Pnl_ECR;
}

// ---- Opening -------------------------------------------------------------------------

void TEdit_SiteForm::FormCreate()
{
    // Font and texts come first because the widths and heights measured below follow from them. A
    // text or font changed afterwards is not measured again here.
    SetFont();
    SetCaption();
    // The panel is as wide as the widest of its pages needs in the font and
    // the texts it now has, at least its designed width.
    Panel1->setMinimumWidth(std::max(349, Panel1->layout()->minimumSize().width()));
    // Each page as tall as the tallest needs, so that the window opens in the
    // size every page fits and does not grow when a page is first shown.
    int pageHeight = 0;
    for (QWidget *p : {Pnl_Site, Pnl_PoS, Pnl_ECR})
        pageHeight = std::max(pageHeight, p->minimumSizeHint().height());
    for (QWidget *p : {Pnl_Site, Pnl_PoS, Pnl_ECR})
        p->setMinimumHeight(pageHeight);
    // The grid must have its columns and heading before the first site page is filled.
    GridControl();
    // Stays false both when there is no such file and when the load fails, so both cases end in
    // the same new tree below.
    bool loaded = false;
    if (QFileInfo(SiteFile).isFile()) {
        loaded = LoadSiteTree(SiteFile, false, 3, tree_);
        SiteCounter = int32_t(tree_.roots.size());
    }
    if (!loaded) {
        // Drops whatever a failed load may have left in the tree. The counter starts again and
        // stands at 1 when MakeSiteData is called.
        FreeSiteTree(tree_);
        SiteCounter = 0;
        ++SiteCounter;
        MakeSiteData(tree_);
    }
    {
        // With signals blocked, filling the tree does not set off page changes. Selecting the
        // first row afterwards, unblocked, gives the one change that is wanted.
        const QSignalBlocker block(SiteTree);
        showSiteTree(SiteTree, tree_);
        SiteTree->expandAll();
    }
    // A file that loads without a single site leaves no row to select.
    if (SiteTree->topLevelItemCount() > 0)
        SiteTree->setCurrentItem(SiteTree->topLevelItem(0));
    // Cleared after the first selection, because filling a page can run change handlers. The
    // window thus opens as unmodified.
    Updating = false;
    Modified = false;
    // A filter on the application sees the events of all its objects, not just this window's. It
    // is installed last, when the members are all set up, and the destructor takes it out again.
    qApp->installEventFilter(this);
}

void TEdit_SiteForm::SetFont()
{
    applyIniFont(this, hostIniPath(), 9);
    // The lambda reads HelpContext when it is called, not now, so a value set later by a page is
    // the one used.
    helpKeyFor(this, [this] { return HelpContext; });
    // Replaces the family and nothing else: the bold that titleArea gave to the name labels and
    // the size of each label stay as they are.
    for (QLabel *l : {Sit_Title, Net_Title, ECR_Title, Sit_Label, Net_Label, ECR_Label}) {
        QFont f = l->font();
        f.setFamily(font().family());
        l->setFont(f);
    }
}

void TEdit_SiteForm::SetCaption()
{
    setHelpContext(HelpContext);
    setWindowTitle(text8(1));
    Sit_Title->setText(text8(2));
    Net_Title->setText(text8(7));
    ECR_Title->setText(text8(24));
    Sit_NameLb->setText(text8(3));
    Sit_LocAddBtn->setText(text8(4));
    Sit_LocDelBtn->setText(text8(5));
    Sit_PageControl->setTabText(0, text8(6));
    // The tree and the grid have no label as a buddy, so screen readers get a name for them here:
    // the window's title and the text of the grid's tab.
    SiteTree->setAccessibleName(text8(1));
    Sit_LocGrid->setAccessibleName(text8(6));
    Net_NameLb->setText(text8(8));
    Net_PageControl1->setTabText(0, text8(9));
    Net_PageControl1->setTabText(1, text8(15));
    Net_PageControl1->setTabText(2, text8(21));
    Net_ModelLb->setText(text8(10));
    ECR_ModelLb->setText(text8(26));
    Net_SelECRBtn->setText(text8(11));
    Net_ConTypeGrp->setTitle(text8(12));
    Net_ConType0->setText(text8(33));
    Net_ConType1->setText(text8(34));
    Net_ConType2->setText(text8(35));
    Net_ConType3->setText(text8(67));
    Net_MasterECRLb->setText(text8(13));
    Net_HobrinIdLb->setText(text8(14));
    FtpSrvGrp->setTitle(text8(70));
    FtpComChk->setText(QStringLiteral("Use FTP Communication"));
    PcSrvChk->setText(text8(72));
    HostIPLb->setText(text8(73));
    BranchNoLb->setText(text8(68));
    UserNameLb->setText(text8(74));
    PasswordLb->setText(text8(75));
    Net_UseModem->setText(text8(16));
    Net_TelNoLb->setText(text8(17));
    Net_ModemInitLb->setText(text8(18));
    Net_ModemSetupLb->setText(text8(19));
    Net_ModemSetBtn->setText(text8(20));
    Net_CommBtn->setText(text8(22));
    Net_NetOpBtn->setText(text8(23));
    Net_StsChkBtn->setText(text8(66));
    ECR_NameLb->setText(text8(25));
    ECR_LocationLb->setText(text8(27));
    Ecr_PortLb->setText(text8(77));
    ECR_PortChk->setText(text8(78));
    ECR_PASVLb->setText(text8(79));
    ECR_TerminalAdrsGb->setTitle(text8(28));
    ECR_ID1Lb->setText(text8(29));
    ECR_ID2Lb->setText(text8(30));
    ECR_MNoGb->setTitle(text8(31));
    ECR_MNoLb->setText(text8(32));
    // The position in this array picks the text numbers: button n has its caption at 48 + 2n and
    // its tool tip at 49 + 2n. SiteAddBtn takes 48 and 49, EcrDelBtn 58 and 59, so the order must
    // not change without the texts.
    QToolButton *tools[] = {SiteAddBtn, SiteDelBtn, NetAddBtn, NetDelBtn, EcrAddBtn, EcrDelBtn};
    for (int n = 0; n < 6; ++n) {
        tools[n]->setText(text8(48 + 2 * n));
        tools[n]->setToolTip(text8(49 + 2 * n));
    }
    OkBtn->setText(formText(0, 1, 1));
    CanBtn->setText(formText(0, 1, 2));
    HlpBtn->setText(formText(0, 1, 4));
}

void TEdit_SiteForm::GridControl()
{
    Sit_LocGrid->setColCount(2);
    // The heading and one row for locations. SetDisplay_Site keeps to this least count of two even
    // for a site without locations.
    Sit_LocGrid->setRowCount(2);
    Sit_LocGrid->setFixedCols(0);
    Sit_LocGrid->setFixedRows(1);
    Sit_LocGrid->setDefaultRowHeight(21);
    Sit_LocGrid->setOptions(Sit_LocGrid->Options() | controls::goEditing);
    // The bar is kept on show so that the viewport does not change its width when rows come or go,
    // since FitLocationColumn works from that width.
    Sit_LocGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Sit_LocGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Cells are addressed by column first and row second: column 0 holds the ID, column 1 the
    // name, and row 0 the headings.
    Sit_LocGrid->setCells(0, 0, text8(41));
    Sit_LocGrid->setCells(1, 0, text8(36));
    // The ID column has to have its width before the next call, which gives the name column what
    // is left.
    Sit_LocGrid->setColWidths(0, 50);
    FitLocationColumn();
    Sit_LocGrid->setCells(0, 1, QString());
    Sit_LocGrid->setCells(1, 1, QString());
}

// The location name fills the grid's client width left by the ID, at every size
// of the grid: wider, the grid would scroll its texts out of sight.
void TEdit_SiteForm::FitLocationColumn()
{
    // A viewport 300 wide with an ID column of 50 leaves 250 for the name; one of 90 would leave
    // 40, which is raised to 60. The width is set only when it differs from the present one.
    const int width = std::max(60, Sit_LocGrid->viewport()->width() - Sit_LocGrid->ColWidths(0));
    if (Sit_LocGrid->ColWidths(1) != width)
        Sit_LocGrid->setColWidths(1, width);
}

// ---- Pages ---------------------------------------------------------------------------

TSiteData *TEdit_SiteForm::currentSite() const
{
    // Null when nothing is selected or the node is of another kind, so a caller has to test the
    // result. The node keeps ownership. The two methods after this one work the same way for
    // networks and registers.
    return CurrentNode && CurrentNode->kind == NodeKind::Site ? CurrentNode->site.get() : nullptr;
}
TNetData *TEdit_SiteForm::currentNet() const
{
    return CurrentNode && CurrentNode->kind == NodeKind::Network ? CurrentNode->net.get() : nullptr;
}
TECRData *TEdit_SiteForm::currentEcr() const
{
    return CurrentNode && CurrentNode->kind == NodeKind::Register ? CurrentNode->ecr.get() : nullptr;
}


QString TEdit_SiteForm::modelName(int32_t model) const
{
    // The site data holds just the model's number; its name is read from the parameter file found
    // for that number, anew at each call.
    return fromBytes(getParaTextFrom(QFile::decodeName(FindParaFile(model)), 1000).toStdString());
}

void TEdit_SiteForm::showPage(QWidget *page)
{
    // The others are hidden before the page is shown. Two pages visible at once would share the
    // panel's height and could push the window to grow.
    for (QWidget *p : {Pnl_Site, Pnl_PoS, Pnl_ECR})
        if (p != page)
            p->hide();
    page->show();
}

void TEdit_SiteForm::setEditColour(QWidget *edit, bool enabled)
{
    edit->setEnabled(enabled);
    QPalette palette = edit->palette();
    // Both colours come from the application's palette, because the box's own Base may already
    // have been replaced by an earlier call. A disabled box takes the button colour and looks
    // grey.
    palette.setColor(QPalette::Base, enabled ? QApplication::palette().color(QPalette::Base)
                                             : QApplication::palette().color(QPalette::Button));
    edit->setPalette(palette);
}

void TEdit_SiteForm::SiteTreeChange()
{
    // When the tree has no current node, the page and CurrentNode stay as they were.
    if (SiteNode *node = nodeOf(SiteTree->currentItem()))
        SetDataDisplay(node);
}

void TEdit_SiteForm::SetDataDisplay(SiteNode *node)
{
    // The node is recorded even while a page is being filled, but the filling is not started a
    // second time inside itself. A caller that sets Updating can thus move the selection without a
    // redraw of the page.
    CurrentNode = node;
    if (Updating || !node)
        return;
    Updating = true;
    // The page is picked by the node's depth, while the methods called use its site, net or ecr
    // data without a test. Depth and kind must therefore agree: sites at 0, networks at 1,
    // registers at 2.
    switch (node->level()) {
    case 0: SetDisplay_Site(); break;
    case 1: SetDisplay_Net(); break;
    case 2: SetDisplay_ECR(); break;
    default: break;
    }
    Updating = false;
}

void TEdit_SiteForm::SetDisplay_Site()
{
    const TSiteData &site = *CurrentNode->site;
    showPage(Pnl_Site);
    // A site can be deleted when it has no networks left and another site remains, so the button
    // cannot empty the tree.
    SiteDelBtn->setEnabled(CurrentNode->children.empty() && tree_.roots.size() >= 2);
    NetDelBtn->setEnabled(false);
    EcrAddBtn->setEnabled(false);
    EcrDelBtn->setEnabled(false);
    // One row for each location plus the heading: three locations give four rows, none gives two.
    Sit_LocGrid->setRowCount(std::max<int>(2, int(site.Locations.size()) + 1));
    // With no locations the loop below writes nothing, and the first row would still show the site
    // displayed before.
    Sit_LocGrid->setCells(0, 1, QString());
    Sit_LocGrid->setCells(1, 1, QString());
    for (int l = 0; l < site.Locations.size(); ++l) {
        const ByteList fields = splitCommaText(site.Locations[l]);
        // A location line with fewer fields than two shows blanks for those it lacks.
        Sit_LocGrid->setCells(0, l + 1, fields.size() > 0 ? textOf(fields[0]) : QString());
        Sit_LocGrid->setCells(1, l + 1, fields.size() > 1 ? textOf(fields[1]) : QString());
    }
    // Puts the cursor on the name of the first location.
    Sit_LocGrid->setCol(1);
    Sit_LocGrid->setRow(1);
    showBytes(Sit_NameEdt, site.Name);
    Sit_Label->setText(textOf(site.Name));
    setHelpContext(19);
}

void TEdit_SiteForm::SetDisplay_Net()
{
    // Setting the controls below runs their change handlers, and showing a network is no edit. The
    // flag is kept here and put back at the end.
    const bool modified = Modified;
    TNetData &net = *CurrentNode->net;
    showPage(Pnl_PoS);
    SiteDelBtn->setEnabled(false);
    NetDelBtn->setEnabled(CurrentNode->children.empty());
    EcrAddBtn->setEnabled(true);
    EcrDelBtn->setEnabled(false);
    // Registers under the network lock its model and its deletion, while the status check needs at
    // least one of them.
    const bool hasRegisters = !CurrentNode->children.empty();
    Net_SelECRBtn->setEnabled(!hasRegisters);
    Net_StsChkBtn->setEnabled(hasRegisters);
    showBytes(Net_NameEdt, net.Name);
    Net_Label->setText(textOf(net.Name));
    Net_ModelNameEdt->setText(modelName(net.Model));

    QRadioButton *radios[] = {Net_ConType0, Net_ConType1, Net_ConType2, Net_ConType3};
    // Cleared with signals blocked, so the handlers do not run for switching off. Since all four
    // are then off, checking one below is a change even when the last network had the same type,
    // and its handler runs.
    for (QRadioButton *r : radios) {
        const QSignalBlocker block(r);
        r->setChecked(false);
    }
    const int32_t type = net.ConnectType;
    // A type outside 0 to 3 leaves all four buttons off at this point.
    if (type >= 0 && type <= 3)
        radios[type]->setChecked(true);
    // Large models, numbered 200 to 399, have types 0, 1 and 3; the others have 0 and 2. So model
    // 250 can pick type 1 and model 150 cannot.
    const bool large = largeModel(net.Model);
    Net_ConType1->setEnabled(large);
    Net_ConType3->setEnabled(large);
    Net_ConType2->setEnabled(!large);
    Net_ConType0->setEnabled(true);
    {
        const QSignalBlocker block(Net_MasterECRCb);
        Net_MasterECRCb->clear();
    }
    if (!large) {
        // Type 1 is not open to these models, so its counterpart, button 2, is checked instead.
        // The branch for large models turns type 2 into button 1 in the same way.
        if (net.ConnectType == 1)
            Net_ConType2->setChecked(true);
        Net_HobrinIdEdt->setValue(net.MasterID);
    } else {
        if (net.ConnectType == 2)
            Net_ConType1->setChecked(true);
        // Becomes the place of the register whose ID is the network's MasterID. With IDs 5, 7 and
        // 9 and a master of 9 it is 2; when none matches it stays 0 and the first register is
        // shown.
        int selected = 0;
        QStringList names;
        for (size_t k = 0; k < CurrentNode->children.size(); ++k) {
            const TECRData &ecr = *CurrentNode->children[k]->ecr;
            names << textOf(ecr.Name);
            if (ecr.ID == net.MasterID && selected == 0)
                selected = int(k);
        }
        {
            // Adding items to an empty box selects the first by itself. That is blocked and undone
            // with -1, so that the selection made next is a change of index, whichever place it
            // picks.
            const QSignalBlocker block(Net_MasterECRCb);
            Net_MasterECRCb->addItems(names);
            Net_MasterECRCb->setCurrentIndex(-1);
        }
        // A network without registers keeps an empty box with nothing selected.
        if (!names.isEmpty())
            Net_MasterECRCb->setCurrentIndex(selected);
    }
    showBytes(BranchNoEdt, net.Branch);
    // The setting is kept as text; "1" means on and anything else, empty included, means off.
    FtpComChk->setChecked(net.FTP == "1");
    PcSrvChk->setChecked(net.PCServe);
    showBytes(HostIPEdt, net.HOST);
    showBytes(UserNameEdt, net.UserName);
    showBytes(PasswordEdt, net.Password);
    // Called outright, since a check box gives no toggled signal when the new network has the same
    // setting as the last one shown.
    Net_ComTypeSet();
    Net_UseModem->setChecked(net.UseModem);
    // Called directly for the same reason: an unchanged modem setting would send no signal.
    Net_DispModemItems();
    showBytes(Net_TelNoEdt, net.TelNo);
    showBytes(Net_ModemInitEdt, net.InitModem);
    showBytes(Net_ModemSetupEdt, net.SetupModem);
    // The tab stays where it was from one network to the next, so currentChanged does not come and
    // the handler has to be called here.
    Net_PageControl1Change();
    Modified = modified;
}

void TEdit_SiteForm::SetDisplay_ECR()
{
    TECRData &ecr = *CurrentNode->ecr;
    // A register stands under a network and that under a site; the method reads both parents
    // without a test and must not be called for a node placed elsewhere.
    const SiteNode *netNode = CurrentNode->parent;
    const TNetData &net = *netNode->net;
    const SiteNode *siteNode = netNode->parent;
    showPage(Pnl_ECR);
    SiteDelBtn->setEnabled(false);
    NetDelBtn->setEnabled(false);
    EcrAddBtn->setEnabled(true);
    EcrDelBtn->setEnabled(true);
    showBytes(ECR_NameEdt, ecr.Name);
    ECR_Label->setText(textOf(ecr.Name));
    ECR_ModelEdt->setText(modelName(net.Model));

    // Filled anew each time, because the list belongs to the register's site and the last register
    // shown may have been in another.
    Ecr_LocationCb->Items().Clear();
    const ByteList &locations = siteNode->site->Locations;
    for (const QByteArray &line : locations)
        Ecr_LocationCb->Items().Add(textOf(line));
    int selected = -1;
    // Searched from the end, so of several lines with the same ID the last one is taken: with IDs
    // 1, 2 and 2, a register at location 2 gets index 2.
    for (int l = int(locations.size()) - 1; l >= 0; --l)
        if (locationId(locations[l]) == ecr.LocationID) {
            selected = l;
            break;
        }
    if (selected < 0) {
        // A register whose location does not exist is moved to the site's first location, or to ID
        // 1 when the site has none. This changes the register's data and not just what is shown.
        ecr.LocationID = locations.isEmpty() ? 1 : locationId(locations.front());
        selected = 0;
    }
    Ecr_LocationCb->setItemIndex(locations.isEmpty() ? -1 : selected);

    showBytes(ECR_ID1Edt, ecr.ID1);
    showBytes(ECR_ID2Edt, ecr.ID2);
    const int max = maxMachineNumber(net.Model);
    // The range comes before the value: with an old maximum of 9, a stored 12 set first would be
    // cut to 9. setRange can itself change the value left by the last register when that is above
    // the new maximum.
    Ecr_EcrIDEdt->setRange(1, max);
    Ecr_EcrIDEdt->setValue(ecr.IRCID);
    showBytes(IpAddEdt, ecr.IPAddress);
    showBytes(PortEdt, ecr.PortNo);
    ECR_PortChk->setChecked(ecr.DefPortNo);
    ECR_PASVChk->setChecked(ecr.PASVMode);

    const int32_t type = net.ConnectType;
    // Types 0 and 3 use the terminal IDs of each register, type 1 those of the master alone, and
    // type 2 none. The machine number is used by all types but 0. On a type 1 network with
    // MasterID 4, register 4 can edit both and register 5 just its machine number.
    const bool terminal = type == 0 || type == 3 || (type == 1 && ecr.ID == net.MasterID);
    const bool machine = type != 0;
    ECR_TerminalAdrsGb->setEnabled(terminal);
    // Disabling the group already disables the boxes in it; this call gives them the matching
    // colour as well.
    for (QWidget *w : {static_cast<QWidget *>(ECR_ID1Edt), static_cast<QWidget *>(ECR_ID2Edt)})
        setEditColour(w, terminal);
    ECR_ID1Lb->setEnabled(terminal);
    ECR_ID2Lb->setEnabled(terminal);
    ECR_MNoLb->setEnabled(machine);
    setEditColour(Ecr_EcrIDEdt, machine);
    const bool ftp = type == 3;
    ECR_LocationLb->setText(text8(ftp ? 69 : 27));
    // The label serves two boxes of which one is hidden. Its mnemonic has to lead to the visible
    // one, as a hidden box cannot take the focus.
    ECR_LocationLb->setBuddy(ftp ? static_cast<QWidget *>(IpAddEdt) : static_cast<QWidget *>(Ecr_LocationCb));
    Ecr_LocationCb->setVisible(!ftp);
    // The casts give the list one element type, which a loop over a braced list of edits, labels
    // and check boxes needs.
    for (QWidget *w : {static_cast<QWidget *>(IpAddEdt), static_cast<QWidget *>(Ecr_PortLb), static_cast<QWidget *>(PortEdt),
                       static_cast<QWidget *>(ECR_PortChk), static_cast<QWidget *>(ECR_PASVLb), static_cast<QWidget *>(ECR_PASVChk)})
        w->setVisible(ftp);
    // The port can be typed in only while the default port is not chosen and the address box is
    // enabled. On other networks the box is hidden and its colour does not matter.
    if (ftp)
        setEditColour(PortEdt, !ECR_PortChk->isChecked() && IpAddEdt->isEnabled());
    setHelpContext(21);
}

} // namespace varrow::site

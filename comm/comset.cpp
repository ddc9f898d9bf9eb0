/*
 * Runs the dialog that edits the "Ports" section of a settings file: serial port, line settings,
 * the device behind each port, and FTP. The constructor builds the widgets and connects them, then
 * fills them from the file; from there the click handlers keep the groups' enabled states in step
 * with the two switches UseFtp and PCSrvChk, either of which shuts the serial group. Device texts
 * are collected per port while the user moves between ports, and reach the program settings only
 * on OK. OK writes both files or puts the first one back, and Cancel asks first if modified_ is
 * set.
 */
#include "comm/comset.h"

#include "comm/dialogkit.h"
#include "comm/link/serialtransport.h"
#include "comm/services.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/labelbuddies.h"
#include "controls/numericedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

#include <array>

namespace varrow {

namespace {

// The stored names in the order of the combo's rows: the row number is the index here, both on
// loading and on saving, so the rows FormCreate adds must keep this order and count.
const std::array<const char *, 8> kPorts = {"Com1", "Com2", "Com3", "Com4", "Com5", "Com6", "Com7", "Com8"};
// Tied to the rows of CbBps in the same way; the first entry also stands in for a stored speed
// that is not in the list.
const std::array<const char *, 7> kSpeeds = {"br38400", "br19200", "br9600", "br4800", "br2400", "br1200", "br600"};

// Finds the combo row of a stored value by exact comparison, case included: "br9600" gives row 2.
// An unknown or empty value gives row 0, so the box never ends up without a selection.
template <size_t N>
int indexOf(const std::array<const char *, N> &values, const std::string &value)
{
    for (size_t i = 0; i < N; ++i)
        if (value == values[i])
            return int(i);
    return 0;
}

// Decides whether the FTP group is open to the model: 0 and 203 pass, 150 and 400 do not.
bool largeOrAny(int model) { return model == 0 || (model >= 200 && model <= 399); }

} // namespace

// The order matters: FormCreate fills the widgets that buildForm makes, and the signals connected
// there already fire during the filling.
TComSet::TComSet(QWidget *owner, const QString &settingsPath, int modelCode)
    : QDialog(owner), settingsPath_(settingsPath), modelCode_(modelCode)
{
    setObjectName(QStringLiteral("ComSet"));
    buildForm();
    FormCreate();
}

// Makes the widgets with their limits, starting values, tab order and connections. Captions and
// stored settings come later, in FormCreate, which relies on the check states and the disabled FTP
// fields left here.
void TComSet::buildForm()
{
    auto *layout = new QVBoxLayout(this);
    ComPortGrp = named(new QGroupBox(this), "ComPortGrp");
    auto *serial = new QGridLayout(ComPortGrp);
    LbPorts = named(new QLabel(ComPortGrp), "LbPorts");
    LbBPS = named(new QLabel(ComPortGrp), "LbBPS");
    LbBits = named(new QLabel(ComPortGrp), "LbBits");
    LbParity = named(new QLabel(ComPortGrp), "LbParity");
    LbStop = named(new QLabel(ComPortGrp), "LbStop");
    CbPorts = named(new QComboBox(ComPortGrp), "CbPorts");
    CbBps = named(new QComboBox(ComPortGrp), "CbBps");
    CbBits = named(new QComboBox(ComPortGrp), "CbBits");
    CbParity = named(new QComboBox(ComPortGrp), "CbParity");
    CbStop = named(new QComboBox(ComPortGrp), "CbStop");
    LbDevice = named(new QLabel(ComPortGrp), "LbDevice");
    CbDevice = named(new QComboBox(ComPortGrp), "CbDevice");
    // Lets the user type a path that is not among the ports found on the machine. The line edit
    // this creates is replaced by deviceLine below.
    CbDevice->setEditable(true);
    // A device's path: ASCII (full-width forms read as it), or refused whole.
    auto *deviceLine = new controls::TEcrNameEdit(CbDevice);
    MakeAsciiEdit(deviceLine, 255);
    CbDevice->setLineEdit(deviceLine);
    // Enter in the box would otherwise add the typed text to the list.
    CbDevice->setInsertPolicy(QComboBox::NoInsert);
    // The place in this table is the grid row, and each label becomes the buddy of the box beside
    // it.
    const std::array<std::pair<QLabel *, QComboBox *>, 6> rows = {{{LbPorts, CbPorts},
                                                                  {LbDevice, CbDevice},
                                                                  {LbBPS, CbBps},
                                                                  {LbBits, CbBits},
                                                                  {LbParity, CbParity},
                                                                  {LbStop, CbStop}}};
    for (int i = 0; i < int(rows.size()); ++i) {
        rows[size_t(i)].first->setBuddy(rows[size_t(i)].second);
        serial->addWidget(rows[size_t(i)].first, i, 0);
        serial->addWidget(rows[size_t(i)].second, i, 1);
    }
    // The data bits are fixed: the box gets a single row and OK writes "da8" whatever it shows.
    // setSerialGroupEnabled leaves these two widgets out, so they stay disabled when the group is
    // opened again.
    LbBits->setEnabled(false);
    CbBits->setEnabled(false);
    layout->addWidget(ComPortGrp);

    // The FTP group as the form's resource holds it: disabled and unchecked.
    FtpGrp = named(new QGroupBox(this), "FtpGrp");
    auto *ftp = new QGridLayout(FtpGrp);
    UseFtp = named(new QCheckBox(FtpGrp), "UseFtp");
    IpLbl = named(new QLabel(FtpGrp), "IpLbl");
    IpEdt = named(new controls::TEcrNameEdit(FtpGrp), "IpEdt");
    BranchLbl = named(new QLabel(FtpGrp), "BranchLbl");
    BranchEdt = named(new controls::TVornNumericEdit(FtpGrp), "BranchEdt");
    MachineLbl = named(new QLabel(FtpGrp), "MachineLbl");
    MachineEdt = named(new controls::TVornNumericEdit(FtpGrp), "MachineEdt");
    PortLbl = named(new QLabel(FtpGrp), "PortLbl");
    PortEdt = named(new controls::TEcrNameEdit(FtpGrp), "PortEdt");
    PortChk = named(new QCheckBox(FtpGrp), "PortChk");
    PASVLbl = named(new QLabel(FtpGrp), "PASVLbl");
    PASVmodeChk = named(new QCheckBox(FtpGrp), "PASVmodeChk");
    PCSrvChk = named(new QCheckBox(FtpGrp), "PCSrvChk");
    HostIpLbl = named(new QLabel(FtpGrp), "HostIpLbl");
    HostIpEdt = named(new controls::TEcrNameEdit(FtpGrp), "HostIpEdt");
    UserNameLbl = named(new QLabel(FtpGrp), "UserNameLbl");
    UserNameEdt = named(new controls::TEcrNameEdit(FtpGrp), "UserNameEdt");
    PasswordLbl = named(new QLabel(FtpGrp), "PasswordLbl");
    PasswordEdt = named(new controls::TEcrNameEdit(FtpGrp), "PasswordEdt");
    // Branch 0 to 9999 and machine 0 to 999, whole numbers.
    BranchEdt->setDecimals(0);
    BranchEdt->setMaxValue(9999);
    BranchEdt->setMaxLength(4);
    BranchEdt->setValue(1);
    MachineEdt->setDecimals(0);
    MachineEdt->setMaxValue(999);
    MachineEdt->setMaxLength(3);
    MachineEdt->setValue(0);
    // The addresses and the port take ASCII digits (full-width ones read as
    // them); a text they cannot hold is refused whole with the word why.
    MakeAddressEdit(IpEdt);
    MakeAddressEdit(HostIpEdt);
    MakePortEdit(PortEdt, 4);
    IpEdt->setBytes("0.0.0.0");
    HostIpEdt->setBytes("0.0.0.0");
    PortEdt->setBytes("21");
    // Matches the default of DefPortNo in FormCreate, so a file without that key needs no change
    // of this box and its click handler does not run.
    PortChk->setChecked(true);
    UserNameEdt->setMaxLength(20);
    PasswordEdt->setMaxLength(20);
    PasswordEdt->setEchoMode(QLineEdit::Password);
    IpLbl->setBuddy(IpEdt);
    BranchLbl->setBuddy(BranchEdt);
    MachineLbl->setBuddy(MachineEdt);
    HostIpLbl->setBuddy(HostIpEdt);
    UserNameLbl->setBuddy(UserNameEdt);
    PasswordLbl->setBuddy(PasswordEdt);
    PASVLbl->setBuddy(PASVmodeChk);
    int row = 0;
    ftp->addWidget(UseFtp, row++, 0, 1, 3);
    ftp->addWidget(IpLbl, row, 0);
    ftp->addWidget(IpEdt, row++, 1, 1, 2);
    ftp->addWidget(PortLbl, row, 0);
    ftp->addWidget(PortEdt, row, 1);
    ftp->addWidget(PortChk, row++, 2);
    ftp->addWidget(PASVLbl, row, 0);
    ftp->addWidget(PASVmodeChk, row++, 1);
    ftp->addWidget(PCSrvChk, row++, 0, 1, 3);
    ftp->addWidget(HostIpLbl, row, 0);
    ftp->addWidget(HostIpEdt, row++, 1, 1, 2);
    ftp->addWidget(BranchLbl, row, 0);
    ftp->addWidget(BranchEdt, row++, 1);
    ftp->addWidget(MachineLbl, row, 0);
    ftp->addWidget(MachineEdt, row++, 1);
    ftp->addWidget(UserNameLbl, row, 0);
    ftp->addWidget(UserNameEdt, row++, 1, 1, 2);
    ftp->addWidget(PasswordLbl, row, 0);
    ftp->addWidget(PasswordEdt, row++, 1, 1, 2);
    // Disables each widget by itself and not only through the group: Qt keeps a widget disabled in
    // its own right when its parent is enabled, so opening the group later does not open every
    // field with it.
    for (QWidget *w : FtpGrp->findChildren<QWidget *>())
        w->setEnabled(false);
    FtpGrp->setEnabled(false);
    layout->addWidget(FtpGrp);

    auto *buttons = new QHBoxLayout;
    OkBtn = named(new QPushButton(this), "OkBtn");
    CanBtn = named(new QPushButton(this), "CanBtn");
    OkBtn->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CanBtn);
    layout->addLayout(buttons);
    // Tab goes as the dialog reads: down the port rows, then the FTP rows.
    PortLbl->setBuddy(PortEdt);
    const QList<QWidget *> order = {CbPorts,     CbDevice, CbBps,     CbBits,   CbParity,    CbStop,
                                    UseFtp,      IpEdt,    PortEdt,   PortChk,  PASVmodeChk, PCSrvChk,
                                    HostIpEdt,   BranchEdt, MachineEdt, UserNameEdt, PasswordEdt, OkBtn,
                                    CanBtn};
    // setTabOrder links two widgets at a time, so the pairs have to run through the list from
    // front to back to make one chain.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    connect(OkBtn, &QPushButton::clicked, this, &TComSet::OkBtnClick);
    connect(CanBtn, &QPushButton::clicked, this, &TComSet::CanBtnClick);
    // clicked comes from the user's click and not from setChecked, which is why FormCreate calls
    // the handlers itself when it sets these boxes.
    connect(UseFtp, &QCheckBox::clicked, this, &TComSet::UseFtpClick);
    connect(PCSrvChk, &QCheckBox::clicked, this, &TComSet::PcSrvChkClick);
    connect(PortChk, &QCheckBox::clicked, this, &TComSet::PortChkClick);
    IpEdt->OnChange = [this] { SettingEdited(); };
    HostIpEdt->OnChange = [this] { SettingEdited(); };
    connect(PASVmodeChk, &QCheckBox::clicked, this, &TComSet::SettingEdited);
    // currentIndexChanged also fires when code changes the row, so filling the combos marks the
    // dialog as modified until FormCreate clears the mark.
    for (QComboBox *box : {CbPorts, CbBps, CbBits, CbParity, CbStop})
        connect(box, &QComboBox::currentIndexChanged, this, &TComSet::SettingEdited);
    // A second connection on the port box, which brings the device text along with the port.
    connect(CbPorts, &QComboBox::currentIndexChanged, this, &TComSet::PortChanged);
    // The device as its box took it (not a text the box refused on the way).
    if (auto *line = qobject_cast<controls::TEcrNameEdit *>(CbDevice->lineEdit()))
        line->OnChange = [this] { DeviceEdited(); };
    for (QLineEdit *edit : {static_cast<QLineEdit *>(BranchEdt), static_cast<QLineEdit *>(MachineEdt)})
        connect(edit, &QLineEdit::textChanged, this, &TComSet::SettingEdited);
    for (controls::TEcrNameEdit *edit : {PortEdt, UserNameEdt, PasswordEdt})
        edit->OnChange = [this] { SettingEdited(); };
}

// Works in three steps: captions and combo rows, then the stored values, then the enabled states,
// which depend on the model and on the two switches just read.
void TComSet::FormCreate()
{
    applyIniFont(this, settingsPath_, 8);
    helpKeyFor(this);
    setWindowTitle(formText(1, 1, 1));
    OkBtn->setText(formText(0, 1, 1));
    CanBtn->setText(formText(0, 1, 2));
    ComPortGrp->setTitle(formText(1, 1, 7));
    LbPorts->setText(formText(1, 1, 2));
    LbBPS->setText(formText(1, 1, 3));
    LbBits->setText(formText(1, 1, 4));
    LbParity->setText(formText(1, 1, 5));
    LbStop->setText(formText(1, 1, 6));
    LbDevice->setText(formText(1, 1, 8));
    // The device box is typed into: a screen reader names it by its label.
    CbDevice->setAccessibleName(controls::ShownCaption(LbDevice->text()));
    CbDevice->lineEdit()->setAccessibleName(CbDevice->accessibleName());
    QStringList devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        devices << info.systemLocation();
    devices.sort();
    // removeDuplicates would work on any order; the sort gives the user a steady list.
    devices.removeDuplicates();
    CbDevice->addItems(devices);
    // Row i takes caption 10 + i, so Com3 is row 2 with caption 12. The first row added becomes
    // the current one and already triggers PortChanged.
    for (int i = 0; i < 8; ++i)
        CbPorts->addItem(formText(1, 1, 10 + i));
    for (int i = 0; i < 7; ++i)
        CbBps->addItem(formText(1, 1, 20 + i));
    CbBits->addItem(formText(1, 1, 30));
    for (int i = 0; i < 3; ++i)
        CbParity->addItem(formText(1, 1, 40 + i));
    for (int i = 0; i < 2; ++i)
        CbStop->addItem(formText(1, 1, 50 + i));
    FtpGrp->setTitle(formText(1, 1, 60));
    UseFtp->setText(formText(1, 1, 61));
    IpLbl->setText(formText(1, 1, 62));
    BranchLbl->setText(formText(1, 1, 63));
    MachineLbl->setText(formText(1, 1, 64));
    PCSrvChk->setText(formText(1, 1, 65));
    HostIpLbl->setText(formText(1, 1, 66));
    UserNameLbl->setText(formText(1, 1, 67));
    PasswordLbl->setText(formText(1, 1, 68));
    PortLbl->setText(formText(1, 1, 69));
    PortChk->setText(formText(1, 1, 70));
    PASVLbl->setText(formText(1, 1, 71));

    common::IniDocument ini;
    ini.load(settingsPath_);
    auto read = [&](const char *key, const char *def) { return ini.readString("Ports", key, def); };
    CbPorts->setCurrentIndex(indexOf(kPorts, read("PORT", "Com1")));
    CbBps->setCurrentIndex(indexOf(kSpeeds, read("BaudRate", "br38400")));
    read("DataLen", "da8");
    CbBits->setCurrentIndex(0);
    const std::string parity = read("Parity", "paNone");
    // Anything other than "paEven" and "paOdd" shows as row 2, no parity. OkBtnClick turns the
    // rows back into the same three names, so the two places have to change together.
    CbParity->setCurrentIndex(parity == "paEven" ? 0 : parity == "paOdd" ? 1 : 2);
    CbStop->setCurrentIndex(read("Stop", "sb10") == "sb20" ? 1 : 0);
    // Setting a row that is already current sends no signal, so the device box is filled here
    // whichever port was read.
    showDevice(CbPorts->currentIndex());

    bool numeric = false;
    // A SiteCom that is 0 or not a number lets the FTP settings be read. With "2" the whole block
    // is skipped, and the group stays disabled with the values buildForm gave it.
    const int siteCom = QByteArray::fromStdString(read("SiteCom", "0")).trimmed().toInt(&numeric);
    if (!numeric || siteCom == 0) {
        // Brings a box to the stored state and then runs its click handler, since setChecked does
        // not send clicked. A box that already has the state is left alone and its handler does
        // not run.
        auto check = [](QCheckBox *box, bool on, void (TComSet::*click)(), TComSet *self) {
            if (box->isChecked() != on) {
                box->setChecked(on);
                (self->*click)();
            }
        };
        check(UseFtp, read("FTP", "0") != "0", &TComSet::UseFtpClick, this);
        IpEdt->setBytes(read("IPAddress", "0.0.0.0"));
        BranchEdt->setText(fromBytes(read("BranchNo", "1")));
        MachineEdt->setText(fromBytes(read("MachineNo", "1")));
        // Read before PortChk: ticking that box writes 21 over the field, while unticking it only
        // opens the field, so with DefPortNo=0 the stored port number stays in place.
        PortEdt->setBytes(read("PortNo", "21"));
        check(PortChk, read("DefPortNo", "1") != "0", &TComSet::PortChkClick, this);
        PASVmodeChk->setChecked(read("PASV Mode", "0") != "0");
        PCSrvChk->setEnabled(UseFtp->isChecked());
        check(PCSrvChk, read("PCServer", "0") != "0", &TComSet::PcSrvChkClick, this);
        HostIpEdt->setBytes(read("HOST", "0.0.0.0"));
        UserNameEdt->setBytes(read("UserName", ""));
        PasswordEdt->setBytes(read("Password", ""));

        // The group and UseFtp were disabled one by one in buildForm, so both have to be enabled
        // here. The address, port and passive mode rows are then opened if UseFtp is ticked, and
        // the server rows if PCSrvChk is.
        if (largeOrAny(modelCode_)) {
            FtpGrp->setEnabled(true);
            UseFtp->setEnabled(true);
            if (UseFtp->isChecked()) {
                setAddressEnabled(true);
                setPortControlsEnabled(true);
                setPasvEnabled(true);
            }
            PCSrvChk->setEnabled(true);
            if (PCSrvChk->isChecked())
                setServerEnabled(true);
        } else {
            // Unticking through the handlers gives the serial group back, which a stored FTP=1 has
            // shut by now. With both switches stored as on, the first call leaves the serial group
            // shut because PCSrvChk is still ticked, and the second one opens it.
            check(UseFtp, false, &TComSet::UseFtpClick, this);
            check(PCSrvChk, false, &TComSet::PcSrvChkClick, this);
            FtpGrp->setEnabled(false);
            // The handlers above may have enabled single fields, so they are all disabled again.
            for (QWidget *w : FtpGrp->findChildren<QWidget *>())
                w->setEnabled(false);
        }
    }
    // Filling the form has set the mark through the signals and handlers. Cleared last, it stands
    // only for what the user changes.
    modified_ = false;
}

// Opens or shuts the serial settings as a whole. The device box needs more than the group being
// on: it stays shut while the environment names the device of the selected port. Rows count from 0
// and ports from 1, hence the + 1.
void TComSet::setSerialGroupEnabled(bool on)
{
    LbDevice->setEnabled(on);
    CbDevice->setEnabled(on && link::SerialDeviceFromEnvironment(CbPorts->currentIndex() + 1).isEmpty());
    for (QWidget *w : {static_cast<QWidget *>(ComPortGrp), static_cast<QWidget *>(LbPorts), static_cast<QWidget *>(CbPorts),
                       static_cast<QWidget *>(LbBPS), static_cast<QWidget *>(CbBps), static_cast<QWidget *>(LbParity),
                       static_cast<QWidget *>(CbParity), static_cast<QWidget *>(LbStop), static_cast<QWidget *>(CbStop)})
        w->setEnabled(on);
}

// Takes the branch and machine fields along, so it suits switching FTP on; for switching it off
// see UseFtpClick.
void TComSet::setAddressEnabled(bool on)
{
    IpLbl->setEnabled(on);
    IpEdt->setEnabled(on);
    setBranchMachineEnabled(on);
}

// These fields serve both FTP and the PC server. A caller that shuts them must first make sure
// that the other switch is off.
void TComSet::setBranchMachineEnabled(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(BranchLbl), static_cast<QWidget *>(BranchEdt),
                       static_cast<QWidget *>(MachineLbl), static_cast<QWidget *>(MachineEdt)})
        w->setEnabled(on);
}

void TComSet::setPortControlsEnabled(bool on)
{
    PortLbl->setEnabled(on);
    PortChk->setEnabled(on);
    // The number can be typed only while the default port is not ticked, even with FTP on.
    PortEdt->setEnabled(on && !PortChk->isChecked());
}

void TComSet::setPasvEnabled(bool on)
{
    PASVLbl->setEnabled(on);
    PASVmodeChk->setEnabled(on);
}

void TComSet::setServerEnabled(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(HostIpLbl), static_cast<QWidget *>(HostIpEdt), static_cast<QWidget *>(UserNameLbl),
                       static_cast<QWidget *>(UserNameEdt), static_cast<QWidget *>(PasswordLbl), static_cast<QWidget *>(PasswordEdt)})
        w->setEnabled(on);
}

// Ticked, the FTP fields open and the serial group shuts. Unticked, the serial group comes back
// only if PCSrvChk is off as well.
void TComSet::UseFtpClick()
{
    if (UseFtp->isChecked()) {
        setAddressEnabled(true);
        setPortControlsEnabled(true);
        setPasvEnabled(true);
        setSerialGroupEnabled(false);
    } else {
        // Not setAddressEnabled(false), which would also shut the branch and machine fields that a
        // ticked PCSrvChk still uses.
        IpLbl->setEnabled(false);
        IpEdt->setEnabled(false);
        setPortControlsEnabled(false);
        setPasvEnabled(false);
        if (!PCSrvChk->isChecked()) {
            setBranchMachineEnabled(false);
            setSerialGroupEnabled(true);
        }
    }
    modified_ = true;
}

// The counterpart of UseFtpClick for the server fields. With FTP still ticked, unticking this
// shuts the server fields alone; branch, machine and the serial group stay as they are.
void TComSet::PcSrvChkClick()
{
    if (PCSrvChk->isChecked()) {
        setServerEnabled(true);
        setBranchMachineEnabled(true);
        setSerialGroupEnabled(false);
    } else {
        setServerEnabled(false);
        if (!UseFtp->isChecked()) {
            setBranchMachineEnabled(false);
            setSerialGroupEnabled(true);
        }
    }
    modified_ = true;
}

// Ticking puts 21 back and drops a number typed before. Unticking opens the field with the text it
// has.
void TComSet::PortChkClick()
{
    if (PortChk->isChecked()) {
        PortEdt->setBytes("21");
        PortEdt->setEnabled(false);
    } else {
        PortEdt->setEnabled(true);
    }
    modified_ = true;
}

// Takes the row of CbPorts, counted from 0, and looks the device up under the port number, counted
// from 1: row 2 asks for port 3.
QString TComSet::mappedDevice(int port) const { return link::SerialDevicePath(port + 1, libraryFolder()); }

// Shows the device of a port: the text the user entered for it in this dialog if there is one,
// even an empty one, otherwise the device it is mapped to now.
void TComSet::showDevice(int port)
{
    // Set before the text changes, because DeviceEdited files an edit under this port. A row of -1
    // means no port, and edits are then ignored.
    shownPort_ = port;
    if (port < 0)
        return;
    const auto chosen = chosenDevices_.find(port);
    // Setting the text can come back through OnChange. The flag makes DeviceEdited return, so that
    // merely looking at a port does not record its device as the user's choice.
    showingDevice_ = true;
    CbDevice->setEditText(chosen != chosenDevices_.end() ? chosen->second : mappedDevice(port));
    showingDevice_ = false;
    // A device named by VARROW_SERIAL_DEVICES wins over orvik.ini: not chosen here.
    const bool fromEnvironment = !link::SerialDeviceFromEnvironment(port + 1).isEmpty();
    // Checked for each port shown, since one port's device may come from the environment and the
    // next one's not. The box also stays shut while FTP or the PC server has shut the port box.
    CbDevice->setEnabled(CbPorts->isEnabled() && !fromEnvironment);
    CbDevice->setToolTip(fromEnvironment ? formText(1, 1, 9) : QString());
}

void TComSet::PortChanged() { showDevice(CbPorts->currentIndex()); }

void TComSet::DeviceEdited()
{
    if (showingDevice_ || shownPort_ < 0)
        return;
    // Kept per port, so switching from Com1 to Com2 and back shows the edit again. An emptied box
    // is kept as empty text here, and OkBtnClick passes over it.
    chosenDevices_[shownPort_] = CbDevice->currentText().trimmed();
    modified_ = true;
}

void TComSet::SettingEdited() { modified_ = true; }

// Checks the addresses, builds the new settings in memory, collects the changed devices, and only
// then writes: the settings file first, the program settings after it. Every failure shows its
// reason and returns with the dialog still open; accept() is reached only when all writes have
// succeeded.
void TComSet::OkBtnClick()
{
    // An address box in use keeps nothing but a whole address.
    for (controls::TEcrNameEdit *box : {IpEdt, HostIpEdt})
        if (box->isEnabled() && !WholeIpAddress(box->text())) {
            common::ui::DialogService::error(this, windowTitle(), NotAnIpAddressText(box->text()));
            box->setFocus();
            box->selectAll();
            return;
        }
    common::IniDocument ini;
    const QString unreadable = common::UnreadableFileReason(settingsPath_);
    if (!unreadable.isEmpty()) {
        // Its other settings would be lost with it.
        common::ui::DialogService::error(
            this, windowTitle(), QStringLiteral("The port settings cannot be saved: the settings file cannot be read.\n%1").arg(unreadable));
        return;
    }
    // Read again now and not kept from FormCreate, so that what has changed in other sections
    // since the dialog opened goes into the saved file.
    ini.load(settingsPath_);
    auto flag = [](const QCheckBox *box) { return box->isChecked() ? "1" : "0"; };
    const int port = CbPorts->currentIndex();
    const int speed = CbBps->currentIndex();
    const int parity = CbParity->currentIndex();
    // Row 2 is stored as "Com3". A combo without a selection has row -1, and the range check then
    // stores the first entry instead of reading outside the array.
    ini.setValue("Ports", "PORT", port >= 0 && port < 8 ? kPorts[size_t(port)] : kPorts[0]);
    ini.setValue("Ports", "BaudRate", speed >= 0 && speed < 7 ? kSpeeds[size_t(speed)] : kSpeeds[0]);
    ini.setValue("Ports", "DataLen", "da8");
    ini.setValue("Ports", "Parity", parity == 0 ? "paEven" : parity == 1 ? "paOdd" : "paNone");
    ini.setValue("Ports", "Stop", CbStop->currentIndex() == 1 ? "sb20" : "sb10");
    ini.setValue("Ports", "FTP", flag(UseFtp));
    // Fields are stored whether they are enabled or not, so switching FTP off keeps its address
    // and port for the next time.
    ini.setValue("Ports", "IPAddress", IpEdt->Bytes());
    ini.setValue("Ports", "BranchNo", toBytes(BranchEdt->text()));
    ini.setValue("Ports", "MachineNo", toBytes(MachineEdt->text()));
    ini.setValue("Ports", "PortNo", PortEdt->Bytes());
    ini.setValue("Ports", "DefPortNo", flag(PortChk));
    ini.setValue("Ports", "PASV Mode", flag(PASVmodeChk));
    ini.setValue("Ports", "PCServer", flag(PCSrvChk));
    ini.setValue("Ports", "HOST", HostIpEdt->Bytes());
    ini.setValue("Ports", "UserName", UserNameEdt->Bytes());
    ini.setValue("Ports", "Password", PasswordEdt->Bytes());
    // The devices go into the program settings (orvik.ini of the library's
    // folder, or the user's own copy of it), where the link looks them up; a
    // port whose device did not change keeps its entry (or its lack of one).
    std::vector<std::pair<int, QString>> devices;
    for (const auto &[port, device] : chosenDevices_) {
        // An emptied text or one equal to the present mapping is no change. Typing a new path for
        // Com1 and then the old one again therefore writes nothing.
        if (!device.isEmpty() && device != mappedDevice(port))
            devices.emplace_back(port, device);
    }
    QString programIni = libraryFolder() + QStringLiteral("/orvik.ini");
    QString reason;
    if (!devices.empty()) {
        // Returns the path to write to, which may differ from the one passed in, so programIni has
        // to take it. Done before the settings file is touched: a refusal here leaves nothing to
        // undo.
        programIni = common::MakeProgramSettingsFile(programIni, &reason);
        if (!reason.isEmpty()) {
            refuseSetting(devices.front().first, reason);
            return;
        }
    }
    // Nothing is kept unless all of it is: the settings file goes back to
    // what it was when the devices cannot be written.
    common::IniDocument before;
    // Holds the old content for the way back, and existed tells whether there was a file to go
    // back to.
    const bool existed = before.load(settingsPath_);
    if (!common::ReplaceFileAtomic(settingsPath_, ini.bytes(), common::SettingsFileMode(settingsPath_, ini.bytes()), &reason)) {
        common::ui::DialogService::error(this, windowTitle(),
                                         QStringLiteral("The port settings cannot be saved.\n%1").arg(reason));
        return;
    }
    if (!devices.empty()) {
        common::IniDocument program;
        program.load(programIni);
        // The key carries the port number, so row 2 is written as Com3.
        for (const auto &[port, device] : devices)
            program.setValue("SerialDevices", "Com" + std::to_string(port + 1), device.toLocal8Bit().toStdString());
        if (!program.save(programIni, &reason)) {
            // The settings file is already replaced at this point. The old content is written
            // back, or, if there was no file before, the new one is removed.
            if (existed)
                common::ReplaceFileAtomic(settingsPath_, before.bytes(),
                                          common::SettingsFileMode(settingsPath_, before.bytes()));
            else
                common::RemoveWorkFile(settingsPath_);
            refuseSetting(devices.front().first, reason);
            return;
        }
    }
    accept();
}

// Reports that OK was given up because of the devices. Takes the row counted from 0 and shows the
// port number: row 0 reads COM1.
void TComSet::refuseSetting(int port, const QString &reason)
{
    common::ui::DialogService::error(
        this, windowTitle(),
        QStringLiteral("The device of port COM%1 cannot be kept, so no setting was saved.\n%2").arg(port + 1).arg(reason));
}

// Without changes the dialog closes at once, as the question is asked only when modified_ is set.
// Any answer but Yes keeps it open with the edits in place.
void TComSet::CanBtnClick()
{
    if (modified_ && common::ui::DialogService::message(this, QMessageBox::Question, windowTitle(), formText(1, 8, 80),
                                                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    reject();
}

} // namespace varrow

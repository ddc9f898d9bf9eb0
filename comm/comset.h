// TComSet: the serial port, FTP and PC-server settings of a settings file.
#pragma once

#include <QDialog>
#include <QString>

#include <map>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace controls {
class TEcrNameEdit;
class TVornNumericEdit;
}

namespace varrow {

class TComSet : public QDialog {
    Q_OBJECT
public:
    TComSet(QWidget *owner, const QString &settingsPath, int modelCode);

    QPushButton *OkBtn = nullptr;
    QPushButton *CanBtn = nullptr;
    QGroupBox *ComPortGrp = nullptr;
    QLabel *LbPorts = nullptr, *LbBPS = nullptr, *LbBits = nullptr, *LbParity = nullptr, *LbStop = nullptr;
    QComboBox *CbPorts = nullptr, *CbBps = nullptr, *CbBits = nullptr, *CbParity = nullptr, *CbStop = nullptr;
    // The device the chosen port maps to (orvik.ini [SerialDevices] of the
    // library's folder); offers the serial devices the system has.
    QLabel *LbDevice = nullptr;
    QComboBox *CbDevice = nullptr;
    QGroupBox *FtpGrp = nullptr;
    QCheckBox *UseFtp = nullptr;
    QLabel *IpLbl = nullptr;
    controls::TEcrNameEdit *IpEdt = nullptr;
    QLabel *BranchLbl = nullptr;
    controls::TVornNumericEdit *BranchEdt = nullptr;
    QLabel *MachineLbl = nullptr;
    controls::TVornNumericEdit *MachineEdt = nullptr;
    QLabel *PortLbl = nullptr;
    controls::TEcrNameEdit *PortEdt = nullptr;
    QCheckBox *PortChk = nullptr;
    QLabel *PASVLbl = nullptr;
    QCheckBox *PASVmodeChk = nullptr;
    QCheckBox *PCSrvChk = nullptr;
    QLabel *HostIpLbl = nullptr;
    controls::TEcrNameEdit *HostIpEdt = nullptr;
    QLabel *UserNameLbl = nullptr;
    controls::TEcrNameEdit *UserNameEdt = nullptr;
    QLabel *PasswordLbl = nullptr;
    controls::TEcrNameEdit *PasswordEdt = nullptr;

    bool modified() const { return modified_; }

public slots:
    void OkBtnClick();
    void CanBtnClick();
    void UseFtpClick();
    void PcSrvChkClick();
    void PortChkClick();
    void SettingEdited();
    void PortChanged();
    void DeviceEdited();

private:
    void buildForm();
    void FormCreate();
    void setSerialGroupEnabled(bool on);
    void setAddressEnabled(bool on);
    void setBranchMachineEnabled(bool on);  // the numbers FTP and the PC server share
    void setPortControlsEnabled(bool on);
    void setPasvEnabled(bool on);
    void setServerEnabled(bool on);

    void showDevice(int port);
    // The device of each port as mapped now (index 0 = Com1), and as chosen.
    QString mappedDevice(int port) const;
    void refuseSetting(int port, const QString &reason);
    std::map<int, QString> chosenDevices_;
    int shownPort_ = -1;
    bool showingDevice_ = false;

    QString settingsPath_;
    int modelCode_ = 0;
    bool modified_ = false;
};

} // namespace varrow

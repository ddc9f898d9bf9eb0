// The small settings dialogs: terminal address, modem, network option and report
// value options. Each reads its keys when created and writes them only on OK.
#pragma once

#include <QDialog>
#include <QString>

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace controls {
class TEcrNameEdit;
}

namespace varrow {

// OK and Cancel buttons under a dialog's own layout.
struct DialogButtons {
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};

class TSetTermAdd : public QDialog {
    Q_OBJECT
public:
    TSetTermAdd(QWidget *owner, const QString &settingsPath);

    QLabel *LbID1 = nullptr;
    QLabel *LbID2 = nullptr;
    controls::TEcrNameEdit *EdID1 = nullptr;
    controls::TEcrNameEdit *EdID2 = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CanBtn = nullptr;

    // The letters and digits a terminal address may hold.
    static bool validAddress(const QString &id1, const QString &id2);

public slots:
    void done(int result) override;

private:
    void FormCreate();
    bool FormCloseQuery();
    QString settingsPath_;
};

class TModemSet : public QDialog {
    Q_OBJECT
public:
    TModemSet(QWidget *owner, const QString &settingsPath);

    QCheckBox *Net_UseModem = nullptr;
    QLabel *Net_TelNoLb = nullptr;
    controls::TEcrNameEdit *Net_TelNoEdt = nullptr;
    QLabel *Net_ModemInitLb = nullptr;
    controls::TEcrNameEdit *Net_ModemInitEdt = nullptr;
    QLabel *Net_ModemSetupLb = nullptr;
    controls::TEcrNameEdit *Net_ModemSetupEdt = nullptr;
    QPushButton *Net_ModemSetBtn = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CanBtn = nullptr;

public slots:
    void OkBtnClick();
    void Net_UseModemClick();
    void Net_DispModemItems();
    void Net_ModemSetBtnClick();

private:
    void FormCreate();
    QString settingsPath_;
    bool inClick_ = false;
};

class TSetOption : public QDialog {
    Q_OBJECT
public:
    TSetOption(QWidget *owner, const QString &settingsPath);

    QLabel *LbID1 = nullptr;
    QSpinBox *EdtSeparator = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CanBtn = nullptr;

    // "$2C" style value of [Other] Separator: 44 when it is no number.
    static int parseSeparator(const std::string &value);
    static std::string formatSeparator(int value);

public slots:
    void done(int result) override;

private:
    void FormCreate();
    QString settingsPath_;
};

class TOptionValue : public QDialog {
    Q_OBJECT
public:
    TOptionValue(QWidget *owner, const QString &settingsPath);

    QGroupBox *ValueGb = nullptr, *QtyGb = nullptr, *CountGb = nullptr, *PersonsGb = nullptr;
    QSpinBox *ValueEdt = nullptr, *QtyEdt = nullptr, *CountEdt = nullptr, *PersonsEdt = nullptr;
    QCheckBox *ErrMessCkBx = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CanBtn = nullptr;
    QPushButton *HlpBtn = nullptr;
    static constexpr int kHelpContext = 50;

public slots:
    void OkBtnClick();
    void HlpBtnClick();

private:
    void FormCreate();
    QString settingsPath_;
};

} // namespace varrow

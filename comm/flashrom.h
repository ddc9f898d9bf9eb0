// TFlashRom: the flash ROM update dialog. The user picks the register and checks
// the start address of the image; after OK the caller reads StartAddress and
// ChosenModel.
#pragma once

#include "comm/flashranges.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace varrow {

class TFlashRom : public QDialog {
    Q_OBJECT
public:
    // mode 0: a ".s24" file, the registers of index line T3; mode 1: ".s24.loc", line T4.
    explicit TFlashRom(int mode, QWidget *parent = nullptr);

    QLabel *ModelLb = nullptr;
    QComboBox *EcrCb = nullptr;
    QLabel *AddressLb = nullptr;
    QLineEdit *AdrEdt = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *UpdBtn = nullptr;
    QPushButton *CanBtn = nullptr;
    QPushButton *DtlBtn = nullptr;

    int Mode = 0;
    uint32_t StartAddress = 0;
    uint64_t ImageSize = 0;     // set by the caller before showing
    int ChosenModel = 0;
    bool DetailShown = false;

    // The ranges of the register now selected.
    const std::vector<FlashRange> &ranges() const { return ranges_; }

public slots:
    void EcrCbChange();
    void DtlBtnClick();
    void AdrEdtChange();
    void AdrEdtExit();
    void UpdBtnClick();

public:
    bool CheckAddress(uint32_t address);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    // Fixes the height at the designed one of the state shown, or at what the
    // warning's lines need at the dialog's width, when more.
    void FitHeight();
    void MakeModelList();

    QStringList paraFiles_;
    QStringList modelCodes_;
    std::vector<FlashRange> ranges_;
    int fittedWidth_ = -1;
};

} // namespace varrow

// The look-up screen copy dialog of the touch editor's look-up screen 2: the
// first and last screen to copy the shown screen to, chosen among the
// look-up PLUs of the job's main EDF.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace touch {

class TEditTouchTovelForm;

class TEditLkupScrCopyForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditLkupScrCopyForm(TEditTouchTovelForm &owner);

    int StartScreen = 0, EndScreen = 0;
    void OkBtnClick();
    void CanBtnClick() { reject(); }

private:
    void FormCreate();
    void SetCaption();

    TEditTouchTovelForm &owner_;
    QLabel *stLb_ = nullptr, *edLb_ = nullptr;
    QComboBox *stLkupCb_ = nullptr, *edLkUpCb_ = nullptr;
    QPushButton *okBtn_ = nullptr, *canBtn_ = nullptr;
};

} // namespace touch

// The send-customize dialog: the record categories of an EDF's model to tick
// for a partial send.
#pragma once

#include "app/core/sendselect.h"

#include <QDialog>

#include <functional>
#include <vector>

class QListWidget;
class QPushButton;

namespace orvik {

class TSendEdfCustomizeForm : public QDialog {
    Q_OBJECT
public:
    // paraFileName gives a model's parameter file (empty when none).
    TSendEdfCustomizeForm(const QString &edfFile, const std::function<QString(int)> &paraFileName,
                          QWidget *parent = nullptr);

    // The codes of the ticked categories (after OK).
    const std::vector<int> &Chosen() const { return chosen_; }
    QListWidget *CheckListBox1() const { return list_; }

    void Button1Click();  // tick all
    void Button2Click();  // tick none
    void OkBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void SetCaption();
    QString placementIni() const;

    QString edfFile_;
    std::vector<SendCategory> items_;
    std::vector<int> chosen_;
    QListWidget *list_;
    QPushButton *okBtn_, *canBtn_, *hlpBtn_, *button1_, *button2_;
};

} // namespace orvik

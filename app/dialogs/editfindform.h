// The modeless find dialog of the Search menu: the text with its history of
// the last searches, the case option and the two search directions. The
// search itself belongs to the main window, which the buttons call.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace orvik {

class TEditFindForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxHistory = 15;

    explicit TEditFindForm(QWidget *mainWindow);

    QString Text() const;
    bool MatchCase() const;
    QStringList History() const;  // newest first
    // Adds a text to the top of the history unless it is empty or already there.
    void FindTextListAdd(const QString &text);

    // Ctrl+F, once it is shown and asked to be the active window: the text
    // chosen whole for what is typed next, and the keys typed into the main
    // window until it is the active window are the text's too.
    void ReadyForTyping();

    void BtnNextClick();
    void BtnPreClick();
    void BtnCanClick();

    // The searches the buttons run (text, match case).
    std::function<void(const QString &, bool)> OnFindNext;
    std::function<void(const QString &, bool)> OnFindPrevius;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetCaption();

    QLabel *lb1_;
    QComboBox *findText_;
    QCheckBox *caseChk_;
    QPushButton *btnNext_, *btnPre_, *btnCan_;
};

} // namespace orvik

// The what's-new window shown at start-up.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTextEdit;

namespace orvik {

class TNewSetupListForm : public QDialog {
    Q_OBJECT
public:
    // rtfFile: the what's-new document, shown as plain text.
    explicit TNewSetupListForm(const QString &rtfFile, QWidget *parent = nullptr);

    // The window is not to be shown again (ViewCk when Close was pressed).
    bool notShowAgain() const { return notShowAgain_; }

private:
    void CloseBtnClick();
    QTextEdit *richEdit_;
    QCheckBox *viewCk_;
    QPushButton *closeBtn_;
    bool notShowAgain_ = false;
};

} // namespace orvik

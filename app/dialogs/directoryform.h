// The default-directory dialog and its main-window variant.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvik {

class TDirectoryForm : public QDialog {
    Q_OBJECT
public:
    explicit TDirectoryForm(QWidget *parent = nullptr);

    QString directory() const;
    void setDirectory(const QString &path);
    int helpContext() const { return helpContext_; }

protected:
    void FormCreate();
    void OkBtnClick();
    int helpContext_ = 0;
    QLabel *directoryLb_;
    QLineEdit *directoryEdit_;
    QToolButton *browseBtn_;
    QPushButton *okBtn_, *cancelBtn_, *helpBtn_;
};

// The main window's variant: OK makes the edit's folder the default directory.
class TDefDirectory : public TDirectoryForm {
    Q_OBJECT
public:
    TDefDirectory(int mode, QWidget *parent = nullptr);
    int mode() const { return mode_; }

private:
    int mode_;
};

} // namespace orvik

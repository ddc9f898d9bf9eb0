// The print-progress dialog of the keyboard and touch-screen editors: a small
// modeless box on top with "Now Print Data Making..." and an Abort button that
// calls the printing editor's AbortPrint. One at a time.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace keyboard {

class PrintAbortClient {
public:
    virtual ~PrintAbortClient() = default;
    virtual void AbortPrint() = 0;
};

class TEditKeyPrintAbort : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog for owner (the main window's font); the caption is the
    // printing editor's. A second call replaces the first dialog.
    static TEditKeyPrintAbort *Show(PrintAbortClient &owner, QWidget *parent, const QString &caption);
    // The dialog being shown, or nullptr.
    static TEditKeyPrintAbort *Current();
    // Closes and releases the dialog shown.
    static void Release();

protected:
    void reject() override;   // Esc presses Abort

private:
    TEditKeyPrintAbort(PrintAbortClient &owner, QWidget *parent);
    void abortClicked();

    PrintAbortClient &owner_;
    QLabel *panel_ = nullptr;
    QPushButton *abortBtn_ = nullptr;
};

} // namespace keyboard

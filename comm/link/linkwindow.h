// LinkWindow: the window of a register job. It shows what a TComDiag reports
// (status texts, gauge, animation) and turns the Abort button into AbtBtnClick().
// Components keep their names as objectNames: Panel1, Panel2, Panel3, Panel4,
// LbSts1, LbSts2, Gauge1, Animate1, AbtBtn, DtlBtn, PageControl1 (TabSheet1 with
// NetTree, TabSheet2 with LocTree).
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace varrow::link {

class TComDiag;

class LinkWindow : public QDialog {
    Q_OBJECT
public:
    explicit LinkWindow(TComDiag *link, QWidget *parent = nullptr);

    // The job to run once the window is visible (a queued call from showEvent);
    // the window closes itself by a queued accept() when the job returns.
    void setJob(std::function<void()> job) { job_ = std::move(job); }

    QLabel *LbSts1 = nullptr;
    QLabel *LbSts2 = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QLabel *Animate1 = nullptr;
    QPushButton *AbtBtn = nullptr;
    QPushButton *DtlBtn = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QTreeWidget *NetTree = nullptr;
    QTreeWidget *LocTree = nullptr;
    QWidget *Panel2 = nullptr;

    void DtlBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;   // the Escape key does not close a running job

private:
    void runJob();

    TComDiag *link_;
    std::function<void()> job_;
    bool started_ = false;
    bool running_ = false;
};

} // namespace varrow::link

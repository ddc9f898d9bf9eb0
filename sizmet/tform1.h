// The memory planner's window: model and board lists, thirteen count fields,
// the two reserve buttons, the gauge and the total line. Each user action goes
// to the planner; the window then shows what the planner holds.
#pragma once

#include "sizmet/planner.h"

#include <QMainWindow>

#include <array>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace sizmet {

class SpinEdit;

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // iniPath: the planner ini file; empty finds sizmet.ini beside the program.
    explicit TForm1(const QString& iniPath = {}, QWidget* parent = nullptr);

    const Planner& planner() const { return planner_; }

private:
    void buildControls();
    void buildCountPanel(QWidget* parent, int k, int x, int y);
    void bindHandlers();
    void centreOnScreen();
    // Shows the planner's state; the controls' own change signals stay quiet.
    void mirror();
    template <typename Action>
    void forward(Action action);

    Planner planner_;
    bool mirroring_ = false;
    QComboBox* comboModel_ = nullptr;
    QComboBox* comboBoards_ = nullptr;
    std::array<SpinEdit*, kItemCount> spins_ {};
    std::array<QLabel*, kItemCount> maxLabels_ {};
    QPushButton* volmarButton_ = nullptr;
    QLabel* volmarLabel_ = nullptr;
    QPushButton* tcpButton_ = nullptr;
    QLabel* tcpLabel_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QPushButton* resetButton_ = nullptr;
};

}  // namespace sizmet

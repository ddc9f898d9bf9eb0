// The converter's please-wait dialog: runs one conversion job when shown,
// shows its step and progress, closes itself and leaves the result code.
#pragma once

#include "comm/convert/converter.h"

#include <QDialog>
#include <QElapsedTimer>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace varrow::convert {

class TSParaMessBx : public QDialog, public ProgressSink {
    Q_OBJECT
public:
    explicit TSParaMessBx(const QString& settingsPath, QWidget* parent = nullptr);
    ~TSParaMessBx() override;

    Converter& converter() { return converter_; }
    int resultCode() const { return converter_.resultCode; }

    QLabel* LbSts1 = nullptr;
    QLabel* LbSts2 = nullptr;
    QProgressBar* Gauge1 = nullptr;
    // Shown after a ".prb" conversion of job type 5: the checksum stays on screen
    // until the user closes the window.
    QPushButton* CloseBtn = nullptr;

    // The window's close box (the ".prb" conversions).
    void setCloseBox(bool on);

    // ProgressSink: the gauge is repainted at most about every 50 ms.
    void setStep(int textItem) override;
    void setRange(int64_t max) override;
    void setPosition(int64_t pos) override;

public slots:
    // Runs the job once (a second call does nothing), then closes the dialog.
    void StJob();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override; // the dialog has no cancel

private:
    void FormCreate(const QString& settingsPath);
    void repaintNow();

    Converter converter_;
    QFrame* Panel2 = nullptr;
    QFrame* Panel3 = nullptr;
    QElapsedTimer lastPaint_;
    int64_t max_ = 0;
    bool started_ = false;
    bool finished_ = false;
};

// What the window and the library's log say of register data lines passed over.
QString passedOverText(int64_t lines);

// The latest converter dialog while it exists (the report link reads its
// state during a job), else nullptr.
extern TSParaMessBx* SParaMessBx;

} // namespace varrow::convert

// The job form: an invisible modal window that runs one send-type job when it
// becomes visible and then closes itself.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

namespace varrow {

class TForm1 : public QDialog {
    Q_OBJECT
public:
    // The operations the jobs are made of; by default the exports
    // ecr_Convert_Preset_SendData, cmEcrCom and ecr_Convert_Hex_Preset.
    struct Steps {
        std::function<int32_t(int32_t model, const QString &edf, const QString &sendFile, const QString &subFile,
                              const QString &settings, intptr_t host)>
            convert;
        std::function<int32_t(int32_t port, int32_t model, char letter, int32_t sub, const QString &dataFile,
                              const QString &settings, intptr_t host)>
            command;
        std::function<int32_t(int32_t model, const QString &dataFile, const QString &edf, const QString &settings, intptr_t host)>
            convertHex;
    };
    static Steps defaultSteps();

    explicit TForm1(int jobNo, QWidget *parent = nullptr);

    int JobNo = 0;
    bool Busy = false;
    int Port = 0;
    int ModelCode = 0;
    QString SettingsPath;
    QString DataPath;
    intptr_t HostWnd = 0;
    int JobResult = 0;

    void setSteps(Steps steps) { steps_ = std::move(steps); }
    // The pause after each of the two sub-file transfers of the preset send.
    static void setTransferPause(unsigned ms);

public slots:
    void StJob();
    void PutEdfPresetJob();
    void PutPresetJob();
    void PutMacAddJob();
    void PutBmpFileJob();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void runJob();

private:
    void FormCreate();
    void startJob();  // Busy set, size 0 x 0
    void sendWithLetter(char letter);
    // The pause after a sub-file transfer, in a job window with Abort: 0, or 2
    // when Abort was clicked.
    int32_t pauseBetweenTransfers();

    Steps steps_;
};

// The running job form (one at a time), nullptr when none.
extern TForm1 *Form1;

// Receives preset data with command 'Q': raw straight into outFile, else into a
// temporary file that is then converted into a second one, which is written
// over the EDF outFile. The temporary files are deleted whatever the result; a
// job that cannot be written to outFile is kept in another file
// (keepReceivedData) and the result is 30.
int32_t receivePreset(int32_t port, int32_t model, int32_t sub, const QString &outFile, const QString &settings, intptr_t host,
                      bool raw, const TForm1::Steps &steps = TForm1::defaultSteps());

// Runs a job form under the host-window rule and returns its JobResult.
int32_t runJobForm(int jobNo, int port, int model, const QString &settings, const QString &data, intptr_t host,
                   const TForm1::Steps *steps = nullptr);

} // namespace varrow

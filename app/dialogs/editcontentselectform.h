// TEditContentSelectFrom: which record kinds of a multi-site job are kept per
// register (the rest once for the network), and the EDF the job's files are made from.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace orvik {

class TEditContentSelectFrom : public QDialog {
    Q_OBJECT
public:
    // captions and codes: the model's record kinds and their code texts (one code,
    // or several joined by "," for a kind with companion records).
    TEditContentSelectFrom(const QStringList &captions, const QStringList &codes, QWidget *parent = nullptr);

    int ModelCode = 0;
    // The model's initial-data file (File New).
    std::function<QString()> InitDataFile;
    // The per-register codes chosen and the source EDF, after OK.
    std::vector<std::string> Result;
    std::string SourceEdf;
    // The site file's folder: Use EDF starts there while it remembers none.
    std::string SiteFolder;
    // After OK: the command that chose the source ("File New" or "Use EDF").
    QString Command;

    // A notice above the lists (why the network's job files cannot be opened); hidden when empty.
    void SetNotice(const QString &text);
    // The kinds the site file keeps per register so far (their codes) start in the
    // per-register list.
    void SetPerEcrContents(const std::vector<std::string> &codes);

    QLabel *NoticeLbl = nullptr, *PerPoSPnl = nullptr, *PerECRPnl = nullptr;
    QListWidget *NetList = nullptr, *EcrList = nullptr;
    QPushButton *MoveBtn = nullptr, *RemoveBtn = nullptr, *NewBtn = nullptr, *OpenBtn = nullptr, *CanBtn = nullptr,
                *HlpBtn = nullptr;

    static constexpr int kHelpContext = 125;
    // True for the nineteen codes that are kept once for the network.
    static bool NetworkOnlyCode(const QString &codeText);

public slots:
    void NetListDblClick();
    void EcrListDblClick();
    void NewBtnClick();
    void OpenBtnClick();
    void HlpBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetCaption();
    void showNotice();
    void fitWidth();
    void OkClose();

    QString notice_;         // SetNotice's text
    QStringList unoffered_;  // per-register codes of the site file the list does not offer
};

} // namespace orvik

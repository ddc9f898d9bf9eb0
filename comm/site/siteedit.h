// TEdit_SiteForm: the site configuration window of one site file. The tree of
// sites, networks and registers on the left; on the right the page of the selected
// node. OK checks the configuration and saves it, Cancel drops it.
#pragma once

#include "comm/site/sitetree.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace controls {
class TEcrNameEdit;
class TNumberSpinBox;
class TStrColGrid;
class TMultiColComboBox;
}

namespace varrow::site {

// The window edits a tree it holds itself. A selection in SiteTree sets the node worked on, and
// the handlers of the edit boxes write what is typed straight into that node's data. There is no
// separate apply step for a page, so OkBtnClick checks and saves whatever tree_ holds at that
// moment. CurrentNode, Updating and Modified are shared by the pages and tie the handlers
// together.
class TEdit_SiteForm : public QDialog {
    Q_OBJECT
public:
    TEdit_SiteForm(QWidget *owner, const QString &siteFile);
    ~TEdit_SiteForm() override;

    QString SiteFile;
    // Goes up by one when a site is added and down by one when one is deleted. The rule that the
    // last site stays is checked against the tree's roots, not against this number.
    int32_t SiteCounter = 0;
    // Points into tree_ and owns nothing. Once its node is erased the pointer is dead, which is
    // why removeNode sets it to null before the tree is shown again. Handlers have to expect null.
    SiteNode *CurrentNode = nullptr;
    // True while code rather than the user changes the boxes. The change signals this sets off
    // reach edit(), which then returns at once, so filling a page neither writes back into the
    // data nor sets Modified.
    bool Updating = false;
    // Decides whether Cancel, Escape and the close button ask first; see mayDropChanges.
    bool Modified = false;
    // The help page that the Help button opens. Change it through setHelpContext, which also
    // switches the button on or off for the new page.
    int HelpContext = 19;

    // This is the live tree, not a copy. A caller that erases nodes through it can leave
    // CurrentNode pointing at a node that is gone.
    site::SiteTree &Tree() { return tree_; }

    // The model chosen in the model dialog (0 when none); the page is filled anew.
    int Net_SelECRChange();
    // The text of the status check's error box from the rewritten job file's lines;
    // portFault (the port's device and the system's reason) follows the result's text.
    static QString statusCheckText(int32_t result, const QList<QByteArray> &jobLines, const SiteNode &netNode,
                                   const QString &portFault = QString());

    QTreeWidget *SiteTree = nullptr;
    QWidget *Panel1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *SiteAddBtn = nullptr, *SiteDelBtn = nullptr, *NetAddBtn = nullptr, *NetDelBtn = nullptr,
                *EcrAddBtn = nullptr, *EcrDelBtn = nullptr;
    QPushButton *OkBtn = nullptr, *CanBtn = nullptr, *HlpBtn = nullptr;
    QObject *ApplicationEvents1 = nullptr;

    // Site page.
    QWidget *Pnl_Site = nullptr;
    QLabel *Sit_Title = nullptr, *Sit_Label = nullptr, *Sit_NameLb = nullptr;
    controls::TEcrNameEdit *Sit_NameEdt = nullptr;
    QTabWidget *Sit_PageControl = nullptr;
    QWidget *TabSheet5 = nullptr;
    QPushButton *Sit_LocAddBtn = nullptr, *Sit_LocDelBtn = nullptr;
    controls::TStrColGrid *Sit_LocGrid = nullptr;

    // Network page.
    QWidget *Pnl_PoS = nullptr;
    QLabel *Net_Title = nullptr, *Net_Label = nullptr, *Net_NameLb = nullptr;
    controls::TEcrNameEdit *Net_NameEdt = nullptr;
    QTabWidget *Net_PageControl1 = nullptr;
    QWidget *Net_SetupTabSheet = nullptr, *Net_ModemTabSheet = nullptr, *Net_OtherTabSheet = nullptr;
    QLabel *Net_ModelLb = nullptr;
    QLineEdit *Net_ModelNameEdt = nullptr;
    QPushButton *Net_SelECRBtn = nullptr;
    QGroupBox *Net_ConTypeGrp = nullptr;
    // The digit in the name is the value stored in the network's ConnectType, and conTypeClick
    // uses it as an array index. The order of the four must therefore stay as it is.
    QRadioButton *Net_ConType0 = nullptr, *Net_ConType1 = nullptr, *Net_ConType2 = nullptr, *Net_ConType3 = nullptr;
    QLabel *Net_MasterECRLb = nullptr, *Net_HobrinIdLb = nullptr;
    QComboBox *Net_MasterECRCb = nullptr;
    controls::TNumberSpinBox *Net_HobrinIdEdt = nullptr;
    QGroupBox *FtpSrvGrp = nullptr;
    // The branch number is in use when either box is checked. Host, user name and password depend
    // on PcSrvChk alone.
    QCheckBox *FtpComChk = nullptr, *PcSrvChk = nullptr;
    QLabel *HostIPLb = nullptr, *BranchNoLb = nullptr, *UserNameLb = nullptr, *PasswordLb = nullptr;
    controls::TEcrNameEdit *HostIPEdt = nullptr, *BranchNoEdt = nullptr, *UserNameEdt = nullptr, *PasswordEdt = nullptr;
    QCheckBox *Net_UseModem = nullptr;
    QLabel *Net_TelNoLb = nullptr, *Net_ModemInitLb = nullptr, *Net_ModemSetupLb = nullptr;
    controls::TEcrNameEdit *Net_TelNoEdt = nullptr, *Net_ModemInitEdt = nullptr, *Net_ModemSetupEdt = nullptr;
    QPushButton *Net_ModemSetBtn = nullptr;
    QPushButton *Net_CommBtn = nullptr, *Net_NetOpBtn = nullptr, *Net_StsChkBtn = nullptr;

    // Register page.
    QWidget *Pnl_ECR = nullptr;
    QLabel *ECR_Title = nullptr, *ECR_Label = nullptr, *ECR_NameLb = nullptr, *ECR_ModelLb = nullptr;
    controls::TEcrNameEdit *ECR_NameEdt = nullptr;
    QLineEdit *ECR_ModelEdt = nullptr;
    QLabel *ECR_LocationLb = nullptr;
    // Its lines are location lines, and the id stored in the register is read out of the chosen
    // line's text.
    controls::TMultiColComboBox *Ecr_LocationCb = nullptr;
    controls::TEcrNameEdit *IpAddEdt = nullptr, *PortEdt = nullptr;
    QLabel *Ecr_PortLb = nullptr, *ECR_PASVLb = nullptr;
    // While ECR_PortChk is checked the port is fixed at 21 and PortEdt is locked.
    QCheckBox *ECR_PortChk = nullptr, *ECR_PASVChk = nullptr;
    QGroupBox *ECR_TerminalAdrsGb = nullptr;
    QLabel *ECR_ID1Lb = nullptr, *ECR_ID2Lb = nullptr;
    controls::TEcrNameEdit *ECR_ID1Edt = nullptr, *ECR_ID2Edt = nullptr;
    QGroupBox *ECR_MNoGb = nullptr;
    QLabel *ECR_MNoLb = nullptr;
    // Edits the register's IRCID, not the ID by which a network refers to its master register.
    controls::TNumberSpinBox *Ecr_EcrIDEdt = nullptr;

public slots:
    void SiteTreeChange();
    void SiteAddBtnClick();
    void SiteDelBtnClick();
    void NetAddBtnClick();
    void NetDelBtnClick();
    void EcrAddBtnClick();
    void EcrDelBtnClick();
    void Sit_NameEdtChange();
    void Sit_LocAddBtnClick();
    void Sit_LocDelBtnClick();
    void Sit_LocGridSetEditText(int col, int row, const QString &text);
    void Net_NameEdtChange();
    void Net_SelECRBtnClick();
    void Net_PageControl1Change();
    void Net_ConType0Click();
    void Net_ConType1Click();
    void Net_ConType2Click();
    void Net_ConType3Click();
    void Net_MasterECRCbChange();
    void FtpComChkClick();
    void PCSrvChkClick();
    void HostIPEdtChange();
    void BranchNoEdtChange();
    void UserNameEdtChange();
    void PasswordEdtChange();
    void Net_UseModemClick();
    void Net_TelNoEdtChange();
    void Net_ModemInitEdtChange();
    void Net_ModemSetupEdtChange();
    void Net_ModemSetBtnClick();
    void Net_CommBtnClick();
    void Net_NetOpBtnClick();
    void Net_StsChkBtnClick();
    void ECR_NameEdtChange();
    void Ecr_LocationCbChange();
    void IpAddEdtChange();
    void PortEdtChange();
    void ECR_PortChkClick();
    void ECR_PASVChkClick();
    void ECR_ID1EdtChange();
    void ECR_ID2EdtChange();
    void ECR_ECRIDEdtChange();
    void OkBtnClick();
    void CanBtnClick();
    void HlpBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape is Cancel: changes are not thrown away without the question.
    void keyPressEvent(QKeyEvent *event) override;
    // Nor by the window's close button: it asks what Cancel asks.
    void closeEvent(QCloseEvent *event) override;

private:
    bool mayDropChanges();
    void buildWindow();
    QWidget *buildSitePage();
    QWidget *buildNetPage();
    QWidget *buildEcrPage();
    void FormCreate();
    void SetFont();
    void SetCaption();
    void GridControl();
    void FitLocationColumn();
    void setHelpContext(int context);
    void SetDataDisplay(SiteNode *node);
    void SetDisplay_Site();
    void SetDisplay_Net();
    void SetDisplay_ECR();
    void Net_ComTypeSet();
    void Net_DispModemItems();
    void conTypeClick(int type);
    // With own true, sets up the controls for the type given. With own false, switches off just
    // those belonging to that type.
    void conTypeControls(int type, bool own);
    void cleanAddress(controls::TEcrNameEdit *edit, QByteArray &field);
    void showPage(QWidget *page);
    void selectNode(SiteNode *node);
    // Takes the node out of the tree and selects a neighbour. The pointer passed in must not be
    // used afterwards.
    void removeNode(SiteNode *node);
    void setNodeText(SiteNode *node, const QByteArray &text);
    void setEditColour(QWidget *edit, bool enabled);
    QString modelName(int32_t model) const;
    // The handlers test the result of this and its two sisters for null and leave the data alone
    // in that case, so new handlers should do the same.
    TNetData *currentNet() const;
    TECRData *currentEcr() const;
    TSiteData *currentSite() const;
    // Runs work with Updating set, unless it is set already.
    template <typename F>
    void edit(F &&work, bool marks);

    // Holds the nodes that CurrentNode and the tree items refer to. Edits change it at once; the
    // site file is written from it by OkBtnClick.
    site::SiteTree tree_;
};

} // namespace varrow::site

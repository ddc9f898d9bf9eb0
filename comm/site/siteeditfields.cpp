// The site configuration window's handlers: connection types, the edits of each page,
// adding and deleting sites, networks, registers and locations, the model choice and closing.
#include "comm/site/siteedit.h"

#include "comm/dialogkit.h"
#include "comm/selmod.h"
#include "comm/services.h"
#include "comm/site/siteeditrules.h"
#include "comm/site/sitewidgets.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/multicolcombobox.h"
#include "controls/numberspinbox.h"
#include "controls/strcolgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "comm/site/siteedit_p.h"

namespace varrow::site {

using namespace edit_detail;

namespace {

// Walks the items one by one and compares the node behind each, so the cost grows with the size of
// the tree. The result is good until the tree is next filled, because items are then made anew.
QTreeWidgetItem *itemOf(QTreeWidget *view, const SiteNode *node)
{
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        if (nodeOf(*it) == node)
            return *it;
    // Null means the node has no item in the view; callers then leave the view as it is.
    return nullptr;
}

// The id comes from the line's own text, not from its position, so the order of the lines in the
// list does not matter.
int32_t selectedLocationId(const QString &line) { return locationId(bytesOf(line)); }

} // namespace

// Work often sets boxes itself, and their change signals come back here through other handlers;
// the Updating test stops them. With marks false the data is still written, but Modified stays as
// it was. The template is defined in this source file, so other source files cannot instantiate
// it.
template <typename F>
void TEdit_SiteForm::edit(F &&work, bool marks)
{
    if (Updating || !CurrentNode)
        return;
    Updating = true;
    work();
    Updating = false;
    // Work that returns early still gets here, so Modified means that a handler ran, not that a
    // value differs.
    if (marks)
        Modified = true;
}

// ---- Connection types ----------------------------------------------------------------

void TEdit_SiteForm::conTypeControls(int type, bool own)
{
    // The chosen type sets the whole group: a control is on if it belongs to this type and off
    // otherwise. For type 0 each comparison fails and everything here goes off.
    if (own) {
        Net_MasterECRCb->setEnabled(type == 1);
        Net_MasterECRLb->setEnabled(type == 1);
        Net_HobrinIdLb->setEnabled(type == 2);
        const bool ftp = type == 3;
        FtpSrvGrp->setEnabled(ftp);
        FtpComChk->setEnabled(ftp);
        PcSrvChk->setEnabled(ftp);
        // A checked PcSrvChk counts under type 3 alone. With type 3, FtpComChk checked and
        // PcSrvChk clear, the branch number is on while host, user name and password stay off.
        const bool server = ftp && PcSrvChk->isChecked();
        BranchNoLb->setEnabled(ftp && (FtpComChk->isChecked() || server));
        setEditColour(BranchNoEdt, ftp && (FtpComChk->isChecked() || server));
        for (QLabel *l : {HostIPLb, UserNameLb, PasswordLb})
            l->setEnabled(server);
        for (QLineEdit *e : {HostIPEdt, UserNameEdt, PasswordEdt})
            setEditColour(e, server);
        return;
    }
    // A type being left touches its own controls and no others, so it cannot undo what the new
    // type needs. Type 0 has no controls of its own and falls through.
    if (type == 1) {
        Net_MasterECRCb->setEnabled(false);
        Net_MasterECRLb->setEnabled(false);
    } else if (type == 2) {
        Net_HobrinIdLb->setEnabled(false);
    } else if (type == 3) {
        FtpSrvGrp->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{FtpComChk, PcSrvChk, HostIPLb, BranchNoLb, UserNameLb, PasswordLb})
            w->setEnabled(false);
        for (QLineEdit *e : {HostIPEdt, BranchNoEdt, UserNameEdt, PasswordEdt})
            setEditColour(e, false);
    }
}

// Takes the radio button's state after the click. If it is checked, the other buttons are cleared,
// the type is stored and its controls are switched on. If it is not, ConnectType keeps its value
// and the type's controls go off.
void TEdit_SiteForm::conTypeClick(int type)
{
    QRadioButton *radios[] = {Net_ConType0, Net_ConType1, Net_ConType2, Net_ConType3};
    const bool own = radios[type]->isChecked();
    if (own) {
        for (int t = 0; t < 4; ++t) {
            if (t == type || !radios[t]->isChecked())
                continue;
            // Clearing the button must send no signal, or its own handler could run in the middle
            // of this change.
            const QSignalBlocker block(radios[t]);
            radios[t]->setChecked(false);
            conTypeControls(t, false);
        }
        // Has to be stored before Net_ComTypeSet below, which reads the type from the network and
        // not from the buttons. Going from 1 to 3, for instance, the master list goes off first,
        // then 3 is stored, and Net_ComTypeSet then finds 3 and turns the modem box and
        // Net_CommBtn off.
        if (TNetData *net = currentNet())
            net->ConnectType = type;
    }
    conTypeControls(type, own);
    Net_ComTypeSet();
    Modified = true;
}

void TEdit_SiteForm::Net_ConType0Click() { conTypeClick(0); }
void TEdit_SiteForm::Net_ConType1Click() { conTypeClick(1); }
void TEdit_SiteForm::Net_ConType2Click() { conTypeClick(2); }
void TEdit_SiteForm::Net_ConType3Click() { conTypeClick(3); }

// Settles what depends on the stored ConnectType. The server controls are first switched off and
// then given back for type 3, so nothing is left on from the network shown before.
void TEdit_SiteForm::Net_ComTypeSet()
{
    FtpSrvGrp->setEnabled(false);
    PcSrvChk->setEnabled(false);
    for (QLabel *l : {HostIPLb, UserNameLb, PasswordLb})
        l->setEnabled(false);
    for (QLineEdit *e : {HostIPEdt, UserNameEdt, PasswordEdt})
        setEditColour(e, false);
    const TNetData *net = currentNet();
    // Without a network the type counts as 0, which leaves the server controls off and the modem
    // box on.
    const int32_t type = net ? net->ConnectType : 0;
    if (type == 3) {
        Net_UseModem->setEnabled(false);
        Net_CommBtn->setEnabled(false);
        FtpSrvGrp->setEnabled(true);
        PcSrvChk->setEnabled(true);
        if (PcSrvChk->isChecked()) {
            for (QLabel *l : {HostIPLb, UserNameLb, PasswordLb})
                l->setEnabled(true);
            for (QLineEdit *e : {HostIPEdt, UserNameEdt, PasswordEdt})
                setEditColour(e, true);
        }
        // Leaving here keeps the modem box and Net_CommBtn off for type 3; the lines at the end
        // would turn them on again.
        return;
    }
    if (type == 1) {
        // Enabling does not bring back a hidden widget, so the master list is shown explicitly.
        // This function does not hide it again for the other types.
        Net_MasterECRLb->show();
        Net_MasterECRCb->show();
    }
    Net_UseModem->setEnabled(true);
    Net_CommBtn->setEnabled(true);
}

// Reaches beyond the network page: the address, port and passive mode controls of the register
// page follow this box too.
void TEdit_SiteForm::FtpComChkClick()
{
    const bool on = FtpComChk->isChecked();
    if (on) {
        BranchNoLb->setEnabled(true);
        setEditColour(BranchNoEdt, true);
        setEditColour(IpAddEdt, true);
        ECR_PortChk->setEnabled(true);
        // The port box stays locked while the register uses the default port, even though FTP has
        // just been switched on.
        setEditColour(PortEdt, !ECR_PortChk->isChecked());
        ECR_PASVChk->setEnabled(true);
    } else {
        setEditColour(IpAddEdt, false);
        setEditColour(PortEdt, false);
        ECR_PortChk->setEnabled(false);
        ECR_PASVChk->setEnabled(false);
        // The branch number is shared with the server box, so it goes off only when that one is
        // clear as well.
        if (!PcSrvChk->isChecked()) {
            BranchNoLb->setEnabled(false);
            setEditColour(BranchNoEdt, false);
        }
    }
    // FTP is kept as the text "1" or "0", unlike PCServe, which takes the check state directly.
    if (TNetData *net = currentNet())
        net->FTP = on ? "1" : "0";
    Modified = true;
}

void TEdit_SiteForm::PCSrvChkClick()
{
    const bool on = PcSrvChk->isChecked();
    for (QLabel *l : {HostIPLb, UserNameLb, PasswordLb})
        l->setEnabled(on);
    for (QLineEdit *e : {HostIPEdt, UserNameEdt, PasswordEdt})
        setEditColour(e, on);
    // The same either-or rule as in FtpComChkClick. Clearing this box while FtpComChk is checked
    // switches off host, user name and password but leaves the branch number on.
    const bool branch = on || FtpComChk->isChecked();
    BranchNoLb->setEnabled(branch);
    setEditColour(BranchNoEdt, branch);
    if (TNetData *net = currentNet())
        net->PCServe = on;
    Modified = true;
}

// Does more than display: it also writes the box's state into the network. The box must therefore
// already show the current network's value when this is called, or the value of another network is
// stored.
void TEdit_SiteForm::Net_DispModemItems()
{
    const bool on = Net_UseModem->isChecked();
    for (QLabel *l : {Net_TelNoLb, Net_ModemInitLb, Net_ModemSetupLb})
        l->setEnabled(on);
    for (QLineEdit *e : {Net_TelNoEdt, Net_ModemInitEdt, Net_ModemSetupEdt})
        setEditColour(e, on);
    Net_ModemSetBtn->setEnabled(on);
    if (TNetData *net = currentNet())
        net->UseModem = on;
}

void TEdit_SiteForm::Net_UseModemClick()
{
    // Code that sets the box from the data runs with Updating on. That must not count as a change
    // by the user.
    if (Updating)
        return;
    Net_DispModemItems();
    Modified = true;
}

void TEdit_SiteForm::Net_PageControl1Change()
{
    static const int kContexts[] = {20, 11, 12};
    const int page = Net_PageControl1->currentIndex();
    // The index is -1 for a tab widget without pages. A tab change while the network page is
    // hidden must not replace the help context of the page on view. isVisibleTo also counts the
    // page as shown when the window itself is not on screen yet.
    if (page >= 0 && page < 3 && Pnl_PoS->isVisibleTo(this))
        setHelpContext(kContexts[page]);
}

// ---- Edits ---------------------------------------------------------------------------

void TEdit_SiteForm::setNodeText(SiteNode *node, const QByteArray &text)
{
    node->text = text;
    // The node's text is set in either case; without an item there is just nothing to redraw.
    if (QTreeWidgetItem *item = itemOf(SiteTree, node))
        item->setText(0, textOf(text));
}

// A name stands in four places: the data, the node, the tree item and the page heading. This
// handler and its counterparts for networks and registers update them together as the user types.
// The data gets the box's bytes, the heading its text.
void TEdit_SiteForm::Sit_NameEdtChange()
{
    edit([this] {
        if (TSiteData *site = currentSite()) {
            site->Name = QByteArray::fromStdString(Sit_NameEdt->Bytes());
            setNodeText(CurrentNode, site->Name);
            Sit_Label->setText(Sit_NameEdt->text());
        }
    }, true);
}

void TEdit_SiteForm::Net_NameEdtChange()
{
    edit([this] {
        if (TNetData *net = currentNet()) {
            net->Name = QByteArray::fromStdString(Net_NameEdt->Bytes());
            setNodeText(CurrentNode, net->Name);
            Net_Label->setText(Net_NameEdt->text());
        }
    }, true);
}

void TEdit_SiteForm::ECR_NameEdtChange()
{
    edit([this] {
        if (TECRData *ecr = currentEcr()) {
            ecr->Name = QByteArray::fromStdString(ECR_NameEdt->Bytes());
            setNodeText(CurrentNode, ecr->Name);
            ECR_Label->setText(ECR_NameEdt->text());
        }
    }, true);
}

void TEdit_SiteForm::Sit_LocGridSetEditText(int col, int row, const QString &text)
{
    edit([&] {
        TSiteData *site = currentSite();
        // Row 0 is not a location; row 1 is Locations[0]. A site without locations still shows an
        // empty row 1, and it is refused here because its number is greater than the size 0.
        if (!site || row < 1 || row > site->Locations.size())
            return;
        // A location is stored as one comma text, so both columns are needed to rebuild it. The
        // edited column is then taken from text, which makes the result independent of whether the
        // grid already holds the new value. An edit in column 1 of row 3 replaces fields[1] and
        // rewrites Locations[2].
        ByteList fields = {bytesOf(Sit_LocGrid->Cells(0, row)), bytesOf(Sit_LocGrid->Cells(1, row))};
        if (col == 0 || col == 1)
            fields[col] = bytesOf(text);
        site->Locations[row - 1] = joinCommaText(fields);
    }, false);
}

void TEdit_SiteForm::Ecr_LocationCbChange()
{
    edit([this] {
        // An index below 0 means nothing is chosen; the register then keeps the location it had.
        if (TECRData *ecr = currentEcr(); ecr && Ecr_LocationCb->ItemIndex() >= 0)
            ecr->LocationID = selectedLocationId(Ecr_LocationCb->Items().Strings(Ecr_LocationCb->ItemIndex()));
    }, true);
}

void TEdit_SiteForm::Net_MasterECRCbChange()
{
    if (!CurrentNode || !currentNet())
        return;
    const QByteArray name = bytesOf(Net_MasterECRCb->currentText());
    // The list shows names but the network stores the register's ID, so a later change of name
    // does not break the link. With equal names the first register in the tree wins; with no match
    // MasterID stays as it is.
    for (const auto &child : CurrentNode->children)
        if (child->ecr && child->ecr->Name == name) {
            CurrentNode->net->MasterID = child->ecr->ID;
            break;
        }
    Modified = true;
}

void TEdit_SiteForm::Net_TelNoEdtChange()
{
    // The conditional expression stands for an if: without a network it does nothing. The handlers
    // below that are written the same way follow the same rule.
    edit([this] { currentNet() ? void(currentNet()->TelNo = QByteArray::fromStdString(Net_TelNoEdt->Bytes())) : void(); }, true);
}
void TEdit_SiteForm::Net_ModemInitEdtChange()
{
    edit([this] { currentNet() ? void(currentNet()->InitModem = QByteArray::fromStdString(Net_ModemInitEdt->Bytes())) : void(); }, true);
}
void TEdit_SiteForm::Net_ModemSetupEdtChange()
{
    edit([this] { currentNet() ? void(currentNet()->SetupModem = QByteArray::fromStdString(Net_ModemSetupEdt->Bytes())) : void(); }, true);
}
void TEdit_SiteForm::BranchNoEdtChange()
{
    edit([this] { currentNet() ? void(currentNet()->Branch = QByteArray::fromStdString(BranchNoEdt->Bytes())) : void(); }, true);
}
void TEdit_SiteForm::UserNameEdtChange()
{
    edit([this] { currentNet() ? void(currentNet()->UserName = QByteArray::fromStdString(UserNameEdt->Bytes())) : void(); }, true);
}
void TEdit_SiteForm::PasswordEdtChange()
{
    edit([this] { currentNet() ? void(currentNet()->Password = QByteArray::fromStdString(PasswordEdt->Bytes())) : void(); }, true);
}

// The parameter named edit hides the edit() template in this function. Callers run it inside their
// own edit() call, which supplies the Updating guard.
void TEdit_SiteForm::cleanAddress(controls::TEcrNameEdit *edit, QByteArray &field)
{
    // The box refuses a text the address filter would change: it holds an address.
    field = QByteArray::fromStdString(edit->Bytes());
}

void TEdit_SiteForm::HostIPEdtChange()
{
    edit([this] {
        if (TNetData *net = currentNet())
            cleanAddress(HostIPEdt, net->HOST);
    }, true);
}

void TEdit_SiteForm::IpAddEdtChange()
{
    edit([this] {
        if (TECRData *ecr = currentEcr())
            cleanAddress(IpAddEdt, ecr->IPAddress);
    }, true);
}

void TEdit_SiteForm::PortEdtChange()
{
    edit([this] { currentEcr() ? void(currentEcr()->PortNo = QByteArray::fromStdString(PortEdt->Bytes())) : void(); }, false);
}

void TEdit_SiteForm::ECR_PortChkClick()
{
    edit([this] {
        TECRData *ecr = currentEcr();
        if (!ecr)
            return;
        if (ECR_PortChk->isChecked()) {
            // The change signal from setText ends at the Updating guard, so PortEdtChange does not
            // store this value. That is why PortNo is set separately below.
            PortEdt->setText(QStringLiteral("21"));
            setEditColour(PortEdt, false);
            ecr->PortNo = "21";
        } else {
            // The box opens with the port it had, and PortNo changes when the user types another.
            setEditColour(PortEdt, true);
        }
        ecr->DefPortNo = ECR_PortChk->isChecked();
    }, false);
}

void TEdit_SiteForm::ECR_PASVChkClick()
{
    edit([this] { currentEcr() ? void(currentEcr()->PASVMode = ECR_PASVChk->isChecked()) : void(); }, false);
}

void TEdit_SiteForm::ECR_ID1EdtChange()
{
    edit([this] {
        if (TECRData *ecr = currentEcr())
            ecr->ID1 = QByteArray::fromStdString(ECR_ID1Edt->Bytes());
    }, true);
}

void TEdit_SiteForm::ECR_ID2EdtChange()
{
    edit([this] {
        if (TECRData *ecr = currentEcr())
            ecr->ID2 = QByteArray::fromStdString(ECR_ID2Edt->Bytes());
    }, true);
}

void TEdit_SiteForm::ECR_ECRIDEdtChange()
{
    edit([this] {
        TECRData *ecr = currentEcr();
        if (!ecr)
            return;
        // Relies on a register node having a network node as its parent; neither pointer is
        // tested.
        const TNetData &net = *CurrentNode->parent->net;
        const int value = Ecr_EcrIDEdt->value();
        // For a large model the number is taken as it is, and an empty box gives 0. For other
        // models the master's number is refused and the box goes back to the stored one: with
        // MasterID 5 and IRCID 3, typing 5 puts 3 back. Updating is on, so setValue does not start
        // this handler again.
        if (largeModel(net.Model))
            ecr->IRCID = Ecr_EcrIDEdt->text().isEmpty() ? 0 : value;
        else if (value == net.MasterID)
            Ecr_EcrIDEdt->setValue(ecr->IRCID);
        else
            ecr->IRCID = value;
    }, true);
}

// ---- Adding and deleting ---------------------------------------------------------------

void TEdit_SiteForm::selectNode(SiteNode *node)
{
    {
        // Filling the view changes its current item along the way. The signals are held back so
        // that no page is shown for those passing states, and they are released before the real
        // selection below.
        const QSignalBlocker block(SiteTree);
        showSiteTree(SiteTree, tree_);
        SiteTree->expandAll();
    }
    if (QTreeWidgetItem *item = itemOf(SiteTree, node)) {
        // Setting the item that is already current sends no change signal, so the handler is
        // called directly; otherwise the page would keep showing old data.
        if (SiteTree->currentItem() == item)
            SiteTreeChange();
        else
            SiteTree->setCurrentItem(item);
    }
}

void TEdit_SiteForm::removeNode(SiteNode *node)
{
    SiteNode *select = nullptr;
    if (node->parent) {
        auto &siblings = node->parent->children;
        const int at = node->indexInParent();
        // The node before it is selected next, or the parent if it was the first child. This is
        // settled before the erase, while the position is still valid.
        select = at > 0 ? siblings[size_t(at - 1)].get() : node->parent;
        siblings.erase(siblings.begin() + at);
    } else {
        // The node must be one of this tree's roots, because the result of the search is erased
        // without a test for not found.
        const auto it = std::find_if(tree_.roots.begin(), tree_.roots.end(), [node](const auto &r) { return r.get() == node; });
        const int at = int(it - tree_.roots.begin());
        tree_.roots.erase(it);
        // After the erase, index at - 1 is still the site before the deleted one. If the first of
        // three was deleted, max(0, -1) gives 0, which is now the former second site.
        if (!tree_.roots.empty())
            select = tree_.roots[size_t(std::max(0, at - 1))].get();
    }
    // The node it pointed to has left the tree. It must be null before selectNode, since showing
    // the tree and the page can run code that reads it.
    CurrentNode = nullptr;
    selectNode(select);
}

void TEdit_SiteForm::SiteAddBtnClick()
{
    ++SiteCounter;
    selectNode(MakeSiteData(tree_));
    Modified = true;
}

void TEdit_SiteForm::SiteDelBtnClick()
{
    // A site has to be emptied of its networks first, and the last site cannot be deleted.
    if (!CurrentNode || CurrentNode->kind != NodeKind::Site || !CurrentNode->children.empty() || tree_.roots.size() < 2)
        return;
    removeNode(CurrentNode);
    --SiteCounter;
    Modified = true;
}

void TEdit_SiteForm::NetAddBtnClick()
{
    SiteNode *siteNode = CurrentNode;
    // A network can be added from any level: from a register the climb passes its network and ends
    // at the site.
    while (siteNode && siteNode->kind != NodeKind::Site)
        siteNode = siteNode->parent;
    if (!siteNode)
        return;
    // The network goes into the tree before its model is known, because Net_SelECRChange works on
    // the current network. If no model is chosen, NetDelBtnClick takes it out again, which relies
    // on selectNode having made it the current node.
    SiteNode *netNode = MakeNetworkData(*siteNode);
    selectNode(netNode);
    if (Net_SelECRChange() == 0) {
        NetDelBtnClick();
    } else {
        TNetData &net = *netNode->net;
        const bool large = largeModel(net.Model);
        // The starting values follow the model: type 1 for a large one, type 2 otherwise. The
        // radio button checked below has to match the type stored here.
        net.ConnectType = large ? 1 : 2;
        net.Separator = large ? "$2C" : "$2F";
        (large ? Net_ConType1 : Net_ConType2)->setChecked(true);
        if (QTreeWidgetItem *item = itemOf(SiteTree, siteNode))
            item->setExpanded(true);
    }
    Modified = true;
}

void TEdit_SiteForm::NetDelBtnClick()
{
    // Registers must be deleted first; a network that still has some is left as it is, without a
    // message.
    if (!CurrentNode || CurrentNode->kind != NodeKind::Network || !CurrentNode->children.empty())
        return;
    removeNode(CurrentNode);
    Modified = true;
}

void TEdit_SiteForm::EcrAddBtnClick()
{
    // With a register selected the new one becomes its sibling. With a site selected there is no
    // network to add to, and nothing happens.
    SiteNode *netNode = CurrentNode;
    if (netNode && netNode->kind == NodeKind::Register)
        netNode = netNode->parent;
    if (!netNode || netNode->kind != NodeKind::Network)
        return;
    selectNode(MakeECRData(*netNode));
    Modified = true;
}

void TEdit_SiteForm::EcrDelBtnClick()
{
    if (!CurrentNode || CurrentNode->kind != NodeKind::Register)
        return;
    // A protected master is refused with a message and the tree is left unchanged.
    if (isProtectedMaster(*CurrentNode)) {
        common::ui::DialogService::error(this, windowTitle(), text8(45));
        return;
    }
    removeNode(CurrentNode);
    Modified = true;
}

void TEdit_SiteForm::Sit_LocAddBtnClick()
{
    TSiteData *site = currentSite();
    if (!site)
        return;
    // The grid shows one empty row for a site without locations.
    const int rows = site->Locations.isEmpty() ? 1 : Sit_LocGrid->RowCount();
    // The new line is made from the site's ID and the first cell of the last row: with four rows,
    // that is row 3, the third location. Without locations rows is 1, so the cell is taken from
    // row 0, above the locations.
    const QByteArray line = newLocationLine(site->ID, Sit_LocGrid->Cells(0, rows - 1));
    site->Locations.append(line);
    site->LocationKeys.clear();  // the lines are numbered anew
    // This handler does not run through edit(), so it sets the guard itself. Otherwise filling the
    // page would send the grid and name changes back into the data.
    Updating = true;
    SetDisplay_Site();
    Updating = false;
    Sit_LocGrid->setRow(Sit_LocGrid->RowCount() - 1);
    Modified = true;
}

void TEdit_SiteForm::Sit_LocDelBtnClick()
{
    TSiteData *site = currentSite();
    const int row = Sit_LocGrid->Row();
    // Row 1, the site's first location, cannot be deleted, so deleting never empties the list.
    if (!site || row < 2 || row > site->Locations.size())
        return;
    const int32_t id = numberOr(bytesOf(Sit_LocGrid->Cells(0, row)).trimmed(), 1);
    // Registers refer to a location by its id, so one still in use stays. The message puts the
    // location's name between two texts.
    if (LocationUsedCheck(*CurrentNode, id)) {
        common::ui::DialogService::error(this, windowTitle(), text8(43) + Sit_LocGrid->Cells(1, row) + text8(44));
        return;
    }
    site->Locations.removeAt(row - 1);
    site->LocationKeys.clear();  // the lines are numbered anew
    Updating = true;
    SetDisplay_Site();
    Updating = false;
    // The selection stays on the same row number, which now holds the next location. If the last
    // was deleted it moves up: with rows 0 to 3 and row 3 gone, min(3, 2) gives 2.
    Sit_LocGrid->setRow(std::min(row, Sit_LocGrid->RowCount() - 1));
    Modified = true;
}

// ---- Model -----------------------------------------------------------------------------

void TEdit_SiteForm::Net_SelECRBtnClick() { Net_SelECRChange(); }

int TEdit_SiteForm::Net_SelECRChange()
{
    TNetData *net = currentNet();
    if (!net)
        return 0;
    TSelMod dialog(this);
    dialog.exec();
    // The return value of exec is not looked at; the model code alone tells whether a choice was
    // made.
    const int model = dialog.chosen().modelCode;
    if (model > 0) {
        net->Model = model;
        Net_ModelNameEdt->setText(modelName(model));
        // What the page shows depends on the model, so the whole page is filled again and not just
        // the name.
        SetDataDisplay(CurrentNode);
    }
    return model;
}

// ---- Closing ---------------------------------------------------------------------------

void TEdit_SiteForm::OkBtnClick()
{
    const SiteCheck check = CheckSiteData(tree_);
    if (check == SiteCheck::Passed) {
        // A failed save leaves the window open with the tree as it is, so the user can try again
        // without losing the edits.
        if (!SaveSiteTree(SiteFile, tree_)) {
            common::ui::DialogService::error(this, windowTitle(), text8(90));
            return;
        }
        accept();
        return;
    }
    // An incomplete FTP setup has its own text; other failed checks share one. The question
    // whether to close follows on a new line.
    const QString text = text8(check == SiteCheck::FtpIncomplete ? 76 : 46) + QLatin1Char('\n') + text8(47);
    // Yes closes without saving, and calling reject directly avoids a second question from
    // mayDropChanges. Any other answer returns to the window, where the data can be corrected.
    if (common::ui::DialogService::message(this, QMessageBox::Warning, windowTitle(), text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        reject();
}

void TEdit_SiteForm::CanBtnClick()
{
    if (mayDropChanges())
        reject();
}

// Changes would go without the question: No keeps the window open, Yes
// closes it without saving.
bool TEdit_SiteForm::mayDropChanges()
{
    // Without changes the message is skipped altogether. Any answer but Yes keeps the window open.
    return !Modified
        || common::ui::DialogService::message(this, QMessageBox::Warning, windowTitle(), text8(80),
                                              QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
}

void TEdit_SiteForm::closeEvent(QCloseEvent *event)
{
    // A window that is already hidden has been decided on, so nothing is asked again. For a
    // visible one, QDialog::closeEvent goes on to reject the dialog.
    if (isVisible() && !mayDropChanges()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TEdit_SiteForm::keyPressEvent(QKeyEvent *event)
{
    // QDialog would answer Escape with reject at once, so the key is caught before it gets there.
    // Escape with a modifier takes the normal way.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CanBtnClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TEdit_SiteForm::HlpBtnClick() { showHelpContext(HelpContext); }

// The page shown decides the help context; Help is there when its page is.
void TEdit_SiteForm::setHelpContext(int context)
{
    HelpContext = context;
    HlpBtn->setEnabled(helpPageExists(context));
}

bool TEdit_SiteForm::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees the application's events: the location grid's client area
    // resized gets its name column fitted again.
    if (event->type() == QEvent::Resize && Sit_LocGrid && watched == Sit_LocGrid->viewport()) {
        FitLocationColumn();
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    auto *widget = qobject_cast<QWidget *>(watched);
    // Ctrl with Up or Down walks through the tree from whichever widget of this window has the
    // focus. Dialogs opened above it have a window of their own and keep these keys, and watched
    // objects that are not widgets are passed on.
    if ((key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) || !(key->modifiers() & Qt::ControlModifier) || !widget
        || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    // The step is made when the key is let go. A held key also produces releases marked as
    // auto-repeat; these are skipped, so holding Ctrl+Down moves by one item. Ctrl must still be
    // down at that moment, or the test above lets the event pass.
    if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat()) {
        QTreeWidgetItem *current = SiteTree->currentItem();
        // Both calls follow the rows as displayed, so the walk crosses from one level to another.
        // At the top or bottom they give null and the selection stays.
        QTreeWidgetItem *next = !current ? nullptr
            : key->key() == Qt::Key_Up   ? SiteTree->itemAbove(current)
                                         : SiteTree->itemBelow(current);
        if (next)
            SiteTree->setCurrentItem(next);
    }
    // Key presses and repeats are swallowed too, so the focused box does not act on the same keys,
    // for example by stepping its number.
    return true;
}

} // namespace varrow::site

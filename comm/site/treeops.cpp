/*
 * Derives the location view from a network view, changes which registers are checked, works out
 * the images of both views and turns checked or selected nodes into text. The views share their
 * site and register records, so a check made in one holds in the other, but each has its own nodes
 * and images. Setting checks leaves the images alone; UpdateCheckImages has to follow for each
 * view shown. Job outcomes travel as images: CopyTreeImages carries them from the network view to
 * the location view, then recomputes the parents in both.
 */
#include "comm/site/treeops.h"

#include "common/filelayer.h"
#include "common/inifile.h"

#include <map>

namespace varrow::site {

namespace {

// Relies on the children standing in the order of the location lines, so that line l belongs to
// child l. The search runs backwards, so of several lines with the same ID the last wins. An
// unknown ID falls back to the first location, which keeps the register in the view.
SiteNode *locationNodeFor(SiteNode &siteNode, int32_t locationID)
{
    const TSiteData &site = *siteNode.site;
    for (int l = int(site.Locations.size()) - 1; l >= 0; --l)
        if (locationId(site.Locations[l]) == locationID && size_t(l) < siteNode.children.size())
            return siteNode.children[size_t(l)].get();
    return siteNode.children.empty() ? nullptr : siteNode.children.front().get();
}

void forEachBelow(SiteNode *node, const std::function<void(SiteNode &)> &visit)
{
    if (!node)
        return;
    visit(*node);
    for (auto &child : node->children)
        forEachBelow(child.get(), visit);
}

std::string bytes(const QByteArray &value) { return value.toStdString(); }

} // namespace

// Adds to locationView without clearing it, so it should come in empty. Registers appear under
// their location in network order, with plain images whatever their checks.
void BuildLocationTree(const SiteTree &networkView, SiteTree &locationView)
{
    // The copied job marks point into this text, so the new tree has to hold it too, or they would
    // dangle once the network view is gone.
    locationView.text = networkView.text;
    for (const auto &siteNode : networkView.roots) {
        SiteNode *site = locationView.addRoot(NodeKind::Site, siteNode->text, ImgSite);
        site->site = siteNode->site;
        if (!site->site)
            continue;
        // One child for each line, in the same order and with none skipped: locationNodeFor
        // depends on it.
        for (const QByteArray &line : site->site->Locations)
            site->addChild(NodeKind::Location, locationName(line), ImgLocation, ImgLocation);
        for (const auto &netNode : siteNode->children) {
            for (const auto &ecrNode : netNode->children) {
                if (!ecrNode->ecr)
                    continue;
                // A site without any location line has no place for its registers.
                SiteNode *location = locationNodeFor(*site, ecrNode->ecr->LocationID);
                if (!location)
                    continue;
                SiteNode *ecr = location->addChild(NodeKind::Register, ecrNode->ecr->Name, ImgEcr, ImgEcrSelected);
                ecr->ecr = ecrNode->ecr;
                ecr->jobs = ecrNode->jobs;
                for (const auto &job : ecrNode->children)
                    ecr->addChild(NodeKind::Job, job->text, job->image, job->selectedImage);
            }
        }
    }
}

// Flips each register at or below the node by itself, so a mixed group stays mixed: checked,
// unchecked becomes unchecked, checked. A null node changes nothing.
void ToggleEcrChecked(SiteNode *node)
{
    forEachBelow(node, [](SiteNode &n) {
        if (n.kind == NodeKind::Register && n.ecr)
            n.ecr->Checked = !n.ecr->Checked;
    });
}

void SetEcrCheckedUnder(SiteNode *node, bool value)
{
    forEachBelow(node, [value](SiteNode &n) {
        if (n.kind == NodeKind::Register && n.ecr)
            n.ecr->Checked = value;
    });
}

void SetAllEcrChecked(SiteTree &tree, bool value)
{
    tree.forEach([value](SiteNode &n) {
        if (n.kind == NodeKind::Register && n.ecr)
            n.ecr->Checked = value;
    });
}

// Returns 0 for nothing checked, 1 for some and 2 for all, and adds that value to the base image
// of the node's kind. The bases must match the view: ImgNet for networks, ImgLocation for
// locations.
int UpdateNodeCheckImage(SiteNode &node, int siteBase, int groupBase, int ecrBase)
{
    if (node.kind == NodeKind::Job)
        return 0;
    if (node.kind == NodeKind::Register) {
        const int value = node.ecr && node.ecr->Checked ? 2 : 0;
        if (node.image != ecrBase + value) {
            node.image = ecrBase + value;
            // The selected variant follows directly in the strip: 15 and 16 when unchecked, 17 and
            // 18 when checked, with ImgEcr as the base.
            node.selectedImage = node.image + 1;
        }
        return value;
    }
    int sum = 0;
    for (auto &child : node.children)
        sum += UpdateNodeCheckImage(*child, siteBase, groupBase, ecrBase);
    const int count = int(node.children.size());
    // With three registers, two of them checked, the sum is 4 against a full 6, which gives 1. An
    // empty group has the sum 0 and is caught by the first test, so it does not count as fully
    // checked.
    const int value = sum == 0 ? 0 : sum == 2 * count ? 2 : 1;
    const int base = node.kind == NodeKind::Site ? siteBase : groupBase;
    if (node.image != base + value) {
        node.image = base + value;
        node.selectedImage = node.image;
    }
    return value;
}

void UpdateCheckImages(SiteTree &tree, int siteBase, int groupBase, int ecrBase)
{
    for (auto &root : tree.roots)
        UpdateNodeCheckImage(*root, siteBase, groupBase, ecrBase);
}

// Works from the bottom up: a register's value comes from its job marks, or from its job nodes
// when it has no marks, and a group's from its children.
int UpdateJobStatusImage(SiteNode &node, int siteBase, int groupBase, int ecrBase)
{
    // Waiting and running jobs both give 0, so a parent shows an outcome only when nothing below
    // it is left to run.
    const auto jobValue = [](int image) { return image == ImgJobDone ? 3 : image == ImgJobFailed ? 4 : 0; };
    if (node.kind == NodeKind::Job)
        return jobValue(node.image);
    // 0 when a job is still to run (or there is none), else 4 when one failed, else 3.
    // Every child is visited: one still waiting leaves the ones after it
    // showing their own outcome.
    const bool marks = !node.jobs.empty();
    const size_t count = marks ? node.jobs.size() : node.children.size();
    int value = count == 0 ? 0 : 3;
    for (size_t k = 0; k < count; ++k) {
        const int v = marks ? jobValue(node.jobs[k].image) : UpdateJobStatusImage(*node.children[k], siteBase, groupBase, ecrBase);
        // Once 0, the value stays 0: done, waiting, failed gives 3, then 0, and the failure no
        // longer changes it. A register without jobs also holds its network and site at 0.
        if (v == 0)
            value = 0;
        else if (v == 4 && value != 0)
            value = 4;
    }
    SetJobStatusImage(node, value, siteBase, groupBase, ecrBase);
    return value;
}

bool SetJobStatusImage(SiteNode &node, int value, int siteBase, int groupBase, int ecrBase)
{
    const int before = node.image;
    if (node.kind == NodeKind::Register) {
        if (node.image != ecrBase + value) {
            node.image = ecrBase + value + 1;
            node.selectedImage = node.image;
        }
        return node.image != before;
    }
    // Values 3 and 4 lead to the done and failed images of the group: ImgNet + 4 is ImgNetFailed.
    const int base = node.kind == NodeKind::Site ? siteBase : groupBase;
    if (node.image != base + value) {
        node.image = base + value;
        node.selectedImage = node.image;
    }
    return node.image != before;
}

// Registers are matched by the address of their shared record, so this works only for a location
// view built from this network view; one loaded separately has records of its own and would match
// nothing.
void CopyTreeImages(SiteTree &networkView, SiteTree &locationView)
{
    std::map<const TECRData *, SiteNode *> located;
    locationView.forEach([&](SiteNode &n) {
        if (n.kind == NodeKind::Register && n.ecr)
            located.emplace(n.ecr.get(), &n);
    });
    networkView.forEach([&](SiteNode &n) {
        if (n.kind != NodeKind::Register || !n.ecr || (n.children.empty() && n.jobs.empty()))
            return;
        const auto found = located.find(n.ecr.get());
        if (found == located.end())
            return;
        SiteNode &other = *found->second;
        // Marks and job nodes are paired by position, and the shorter list sets the limit.
        for (size_t i = 0; i < n.jobs.size() && i < other.jobs.size(); ++i) {
            other.jobs[i].image = n.jobs[i].image;
            other.jobs[i].selectedImage = n.jobs[i].selectedImage;
            other.jobs[i].selected = n.jobs[i].selected;
        }
        for (size_t i = 0; i < n.children.size() && i < other.children.size(); ++i) {
            other.children[i]->image = n.children[i]->image;
            other.children[i]->selectedImage = n.children[i]->selectedImage;
            other.children[i]->selected = n.children[i]->selected;
        }
    });
    // The parents' images are worked out from the copied jobs, not copied, because a location
    // groups other registers than a network does.
    for (auto &root : networkView.roots)
        UpdateJobStatusImage(*root, ImgSite, ImgNet, ImgEcr);
    for (auto &root : locationView.roots)
        UpdateJobStatusImage(*root, ImgSite, ImgLocation, ImgEcr);
}

// Puts the network's connection settings into the settings file, which is loaded first. False when
// the node has no network record, a value could not be set or the save failed.
bool WriteNetSettings(const SiteNode &networkNode, const QString &settingsFile)
{
    if (!networkNode.net)
        return false;
    const TNetData &net = *networkNode.net;
    common::IniDocument ini;
    ini.load(settingsFile);
    bool ok = ini.setValue("Connect", "Type", std::to_string(net.ConnectType));
    // The call stands before "&& ok" so that it still runs after an earlier failure; the other way
    // round, the first failure would skip the remaining settings.
    ok = ini.setValue("Ports", "PORT", bytes(net.PORT)) && ok;
    ok = ini.setValue("Ports", "BaudRate", bytes(net.BaudRate)) && ok;
    ok = ini.setValue("Ports", "DataLen", bytes(net.DataLen)) && ok;
    ok = ini.setValue("Ports", "Parity", bytes(net.Parity)) && ok;
    ok = ini.setValue("Ports", "Stop", bytes(net.Stop)) && ok;
    ok = ini.setValue("Other", "Separator", bytes(net.Separator)) && ok;
    ok = ini.setValue("Modem", "UseModem", net.UseModem ? "1" : "0") && ok;
    ok = ini.setValue("Modem", "TelNo", bytes(net.TelNo)) && ok;
    ok = ini.setValue("Modem", "InitModem", bytes(net.InitModem)) && ok;
    ok = ini.setValue("Modem", "SetupModem", bytes(net.SetupModem)) && ok;
    return ini.save(settingsFile) && ok;
}

// Writes one line for each checked register, as site ID, network ID and register ID: "1,2,5". With
// none checked the file is replaced by an empty one.
bool WriteCheckedEcrList(const QString &fileName, const SiteTree &networkView)
{
    QByteArray out;
    int32_t siteID = 0;
    int32_t netID = 0;
    // Parents are visited before their children, so both IDs are those of the register's own
    // branch. This needs the network view: a location view has no network nodes to set netID.
    networkView.forEach([&](SiteNode &n) {
        if (n.kind == NodeKind::Site && n.site)
            siteID = n.site->ID;
        else if (n.kind == NodeKind::Network && n.net)
            netID = n.net->ID;
        else if (n.kind == NodeKind::Register && n.ecr && n.ecr->Checked)
            out += QByteArray::number(siteID) + ',' + QByteArray::number(netID) + ',' + QByteArray::number(n.ecr->ID) + "\r\n";
    });
    return common::ReplaceFileAtomic(fileName, std::string_view(out.constData(), size_t(out.size())));
}

} // namespace varrow::site

namespace varrow::site {

int itemLevelOfKind(int kind)
{
    static const int kLevels[] = {0, 1, 1, 2, 2, 3, 3};
    // An unknown kind gives -1, which matches the level of no node, so selectionText returns
    // nothing for it.
    return kind >= 0 && kind <= 6 ? kLevels[kind] : -1;
}

namespace {

QByteArray joinIds(std::initializer_list<int32_t> ids)
{
    QByteArray out;
    for (int32_t id : ids) {
        if (!out.isEmpty())
            out += ',';
        out += QByteArray::number(id);
    }
    return out;
}

} // namespace

// Names the selected node by its section or by its IDs joined with commas. The result is empty
// unless the node is a leaf at the level of the kind, so the tree must be loaded no deeper than
// that level. Job marks are not child nodes and do not stand in the way.
QByteArray selectionText(const SiteNode *node, int kind, bool returnSection)
{
    if (!node || !node->children.empty() || node->level() != itemLevelOfKind(kind))
        return {};
    // The ancestors of the node, from the site down.
    const SiteNode *chain[4] = {nullptr, nullptr, nullptr, nullptr};
    // Four places are enough, since the level check above lets through nothing deeper than level
    // 3.
    for (const SiteNode *p = node; p; p = p->parent)
        chain[p->level()] = p;
    const TSiteData *site = chain[0]->site.get();
    if (!site)
        return {};
    const bool byLocation = kind == 2 || kind == 4 || kind == 6;
    const TNetData *net = !byLocation && chain[1] ? chain[1]->net.get() : nullptr;
    const TECRData *ecr = chain[2] ? chain[2]->ecr.get() : nullptr;
    switch (kind) {
    case 0: return returnSection ? site->Section : joinIds({site->ID});
    case 1:
        if (!net)
            return {};
        return returnSection ? net->Section : joinIds({site->ID, net->ID});
    // A location has no record in its node, so it is named by its position from 1, and its section
    // is that of the site.
    case 2: return returnSection ? site->Section : joinIds({site->ID, node->indexInParent() + 1});
    case 3:
    case 4:
        if (!ecr || (kind == 3 && !net))
            return {};
        // The location view has no network above the register, so the network ID comes from the
        // register's own record.
        return returnSection ? ecr->Section : joinIds({site->ID, kind == 3 ? net->ID : ecr->NetworkID, ecr->ID});
    case 5:
    case 6:
        if (!ecr || (kind == 5 && !net))
            return {};
        // A job is named by its position in the queue, from 1: "1,2,5,3" is the third job of
        // register 5. Its section is the register's.
        return returnSection ? ecr->Section
                             : joinIds({site->ID, kind == 5 ? net->ID : ecr->NetworkID, ecr->ID, node->indexInParent() + 1});
    default: return {};
    }
}

} // namespace varrow::site

/*
 * Builds the default records of the site tree and applies the rules that edits to it must pass.
 * New IDs come from the records already in the tree: a site looks at the other sites, while a
 * network or register continues from the last child of its parent. The new records and the check
 * before saving meet in the master ID, which the check may rewrite, so it has to run before the
 * tree is written. The remaining functions only read what they are given, apart from the caret
 * that filterId2 moves.
 */
#include "comm/site/siteeditrules.h"

#include "comm/services.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace varrow::site {

namespace {

// Pads with zeros but never cuts: 7 gives "007" and 1000 gives "1000".
QByteArray threeDigits(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%3.3d", int(value));
    return text;
}

// The site editor's texts of form 8.
QByteArray text8(int item) { return formTextBytes(1, 8, item); }

} // namespace

int maxMachineNumber(int32_t model) { return model < 200 ? 61 : 999; }

int32_t LastSiteID(const SiteTree &tree)
{
    int32_t last = 0;
    for (const auto &root : tree.roots)
        if (root->site)
            last = std::max(last, root->site->ID);
    return last;
}

SiteNode *MakeSiteData(SiteTree &tree)
{
    auto site = std::make_shared<TSiteData>();
    // Takes the greatest ID and not the last one, so the order of the sites does not matter: sites
    // 1, 5 and 3 give 6. The first site gets 1.
    site->ID = LastSiteID(tree) + 1;
    site->Name = text8(38) + threeDigits(site->ID);
    // The line's ID 001 is the location that MakeECRData gives to new registers, so a fresh site
    // already has the location they point to.
    site->Locations.append("001," + text8(37) + threeDigits(site->ID) + "-001\"");
    SiteNode *node = tree.addRoot(NodeKind::Site, site->Name, ImgSite);
    node->site = site;
    return node;
}

// The returned node stays owned by the site's list of children; the caller only borrows it.
SiteNode *MakeNetworkData(SiteNode &siteNode)
{
    auto net = std::make_shared<TNetData>();
    // Counts on from the last child, so the networks have to stay in rising ID order for the new
    // ID to be free. Networks 1 and 4 give 5; an empty site, or a last child without a network
    // record, gives 1.
    net->ID = siteNode.children.empty() || !siteNode.children.back()->net ? 1 : siteNode.children.back()->net->ID + 1;
    const int32_t siteID = siteNode.site ? siteNode.site->ID : 0;
    net->Name = text8(39) + ' ' + threeDigits(siteID) + '-' + threeDigits(net->ID);
    net->Model = 1;
    net->ConnectType = 0;
    net->MasterID = 62;
    net->UseModem = false;
    net->InitModem = formTextBytes(1, 7, 7);
    net->SetupModem = formTextBytes(1, 7, 8);
    net->PORT = "Com1";
    net->BaudRate = "br38400";
    net->DataLen = "da8";
    net->Parity = "paNone";
    net->Stop = "sb10";
    net->Separator = "$2C";
    net->Branch = "1";
    net->ErrorStatus = "0";
    net->PCServe = false;
    net->HOST = "0.0.0.0";
    SiteNode *node = siteNode.addChild(NodeKind::Network, net->Name, ImgNet, ImgNet);
    node->net = net;
    return node;
}

SiteNode *MakeECRData(SiteNode &netNode)
{
    auto ecr = std::make_shared<TECRData>();
    // The last child decides both the ID and the letter. Without one, or when it has no register
    // record, numbering starts at 1 and "A".
    const SiteNode *last = netNode.children.empty() ? nullptr : netNode.children.back().get();
    if (!last || !last->ecr) {
        ecr->ID = 1;
        ecr->ID1 = "A";
    } else {
        ecr->ID = last->ecr->ID + 1;
        const QByteArray &before = last->ecr->ID1;
        // The letter after the last register's; "A" after "Z" and after no letter.
        const char c = before.isEmpty() ? 0 : before[0];
        ecr->ID1 = QByteArray(1, c >= 'A' && c < 'Z' ? char(c + 1) : 'A');
    }
    const int32_t netID = netNode.net ? netNode.net->ID : 0;
    const int32_t model = netNode.net ? netNode.net->Model : 1;
    ecr->Name = text8(40) + ' ' + threeDigits(netID) + '-' + threeDigits(ecr->ID);
    ecr->LocationID = 1;
    ecr->Checked = false;
    ecr->RetryCnt = 3;
    ecr->IPAddress = "0.0.0.0";
    ecr->PortNo = "21";
    ecr->DefPortNo = true;
    ecr->PASVMode = false;
    // Machine numbers run from 1 to the model's largest and start again at 1.
    const int max = maxMachineNumber(model);
    // With 61 as the largest, ID 61 keeps 61, ID 62 becomes 61 % 61 + 1 = 1 and ID 122 becomes 121
    // % 61 + 1 = 61.
    ecr->IRCID = ecr->ID > max ? (ecr->ID - 1) % max + 1 : ecr->ID;
    SiteNode *node = netNode.addChild(NodeKind::Register, ecr->Name, ImgEcr, ImgEcrSelected);
    node->ecr = ecr;
    return node;
}

QByteArray newLocationLine(int32_t siteID, const QString &aboveID)
{
    bool numeric = false;
    // The text is read as decimal, leading zeros included, so "007" gives "008". An empty,
    // non-numeric or too large text counts as 0 and gives "001".
    const int above = aboveID.trimmed().toInt(&numeric);
    const QByteArray id = threeDigits((numeric ? above : 0) + 1);
    return id + ',' + quoted(text8(42) + threeDigits(siteID) + '-' + id);
}

bool LocationUsedCheck(const SiteNode &siteNode, int32_t locationID)
{
    for (const auto &net : siteNode.children)
        for (const auto &ecr : net->children)
            if (ecr->ecr && ecr->ecr->LocationID == locationID)
                return true;
    return false;
}

bool isProtectedMaster(const SiteNode &ecrNode)
{
    const SiteNode *netNode = ecrNode.parent;
    if (!ecrNode.ecr || !netNode || !netNode->net)
        return false;
    const TNetData &net = *netNode->net;
    // The register itself is among the children, hence more than one. A master that is alone in
    // its network may be deleted.
    return net.ConnectType == 1 && ecrNode.ecr->ID == net.MasterID && netNode->children.size() > 1;
}

// Only the two types that do not fit the model are changed: 1 becomes 2 for a small model and 2
// becomes 1 for a large one. Types 0 and 3 pass through, and the record is not touched.
int32_t shownConnectType(int32_t model, int32_t connectType)
{
    if (!largeModel(model) && connectType == 1)
        return 2;
    if (largeModel(model) && connectType == 2)
        return 1;
    return connectType;
}

SiteCheck CheckSiteData(SiteTree &tree)
{
    std::vector<SiteNode *> nodes;
    // The nodes are gathered first so that they can be walked from last to first. The walk stops
    // at the first empty site or network, and a MasterID set before that point stays set even
    // though the check fails.
    tree.forEach([&nodes](SiteNode &node) { nodes.push_back(&node); });
    bool ftpIncomplete = false;
    int registers = 0;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        SiteNode &node = **it;
        switch (node.kind) {
        case NodeKind::Site:
            // An FTP gap met earlier in the walk outranks the missing children.
            if (node.children.empty())
                return ftpIncomplete ? SiteCheck::FtpIncomplete : SiteCheck::Incomplete;
            break;
        case NodeKind::Network: {
            if (node.children.empty())
                return ftpIncomplete ? SiteCheck::FtpIncomplete : SiteCheck::Incomplete;
            // Small models end here: their MasterID is left alone and their FTP settings are not
            // checked.
            if (!node.net || !largeModel(node.net->Model))
                break;
            TNetData &net = *node.net;
            const bool masterFound = std::any_of(node.children.begin(), node.children.end(), [&net](const auto &ecr) {
                return ecr->ecr && ecr->ecr->ID == net.MasterID;
            });
            // The master must be a register of this network, so the first one takes over when the
            // stored ID matches none, for example 62 with registers 1 to 3, which becomes 1.
            if (!masterFound && node.children.front()->ecr)
                net.MasterID = node.children.front()->ecr->ID;
            // Only noted here, so the walk goes on and can still set the master of other networks.
            if (net.ConnectType == 3 && net.FTP == "0" && !net.PCServe)
                ftpIncomplete = true;
            break;
        }
        case NodeKind::Register: ++registers; break;
        default: break;
        }
    }
    if (ftpIncomplete)
        return SiteCheck::FtpIncomplete;
    // A tree without any node has no registers either and is incomplete.
    return registers > 0 ? SiteCheck::Passed : SiteCheck::Incomplete;
}

QString filterId1(const QString &text)
{
    // The length is tested after upper-casing because that can lengthen a text: "ß" becomes "SS"
    // and is refused.
    const QString upper = text.toUpper();
    return upper.size() == 1 && upper[0] >= QLatin1Char('A') && upper[0] <= QLatin1Char('Z') ? upper : QString();
}

QString filterId2(const QString &text, int &caret)
{
    QString out;
    int removed = 0;
    for (const QChar ch : text.toUpper()) {
        if ((ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')))
            out.append(ch);
        else
            ++removed;
    }
    // "a-b" with the caret at 3 becomes "AB" with the caret at 2. The lower bound keeps the caret
    // valid when more characters go than stood before it.
    caret = std::max(0, caret - removed);
    return out;
}

} // namespace varrow::site

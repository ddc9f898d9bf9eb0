// The rules of the site editor that need no widget: the records of new sites,
// networks, registers and locations, the refusals of deleting, the check before
// saving and the filters of the register's terminal address.
#pragma once

#include "comm/site/sitetree.h"

#include <QString>

namespace varrow::site {

// The largest machine number of a network model: 61 below 200, 999 from 200 on.
int maxMachineNumber(int32_t model);
// The greatest site ID of the tree (0 for an empty tree).
int32_t LastSiteID(const SiteTree &tree);

// A new last site with one location line; returns its node.
SiteNode *MakeSiteData(SiteTree &tree);
// A new last network of the site node with the default settings; returns its node.
SiteNode *MakeNetworkData(SiteNode &siteNode);
// A new last register of the network node; returns its node.
SiteNode *MakeECRData(SiteNode &netNode);

// The location line added after a grid row whose ID column holds aboveID.
QByteArray newLocationLine(int32_t siteID, const QString &aboveID);
// True when a register of any network of the site has the location ID.
bool LocationUsedCheck(const SiteNode &siteNode, int32_t locationID);
// True when the register is the master of a type-1 network with other registers.
bool isProtectedMaster(const SiteNode &ecrNode);

// The connection type a network's page shows for its model (types 1 and 2 swap).
int32_t shownConnectType(int32_t model, int32_t connectType);

enum class SiteCheck { Passed, Incomplete, FtpIncomplete };
// The check before saving; it may set a large-model network's MasterID to the ID
// of its first register when no register has that ID.
SiteCheck CheckSiteData(SiteTree &tree);

// ID1: the text when it is one letter from "A" to "Z" (after upper-casing), else empty.
QString filterId1(const QString &text);
// ID2: upper-cased, without every character other than "A" to "Z" and "0" to "9";
// the caret moves back by the characters removed.
QString filterId2(const QString &text, int &caret);

} // namespace varrow::site

// Operations on loaded site trees shared by the selection dialogs and the site run:
// the location view of a network view, register ticks and their images, the job
// roll-up images, a network's link settings file and the file of ticked registers.
#pragma once

#include "comm/site/sitetree.h"

#include <QString>

namespace varrow::site {

// Fills the empty tree with the location view of the network view; the records are shared.
void BuildLocationTree(const SiteTree &networkView, SiteTree &locationView);

void ToggleEcrChecked(SiteNode *node);
void SetEcrCheckedUnder(SiteNode *node, bool value);
void SetAllEcrChecked(SiteTree &tree, bool value);

// Tick images: bases 0, 5, 15 for a network view, 0, 10, 15 for a location view.
void UpdateCheckImages(SiteTree &tree, int siteBase, int groupBase, int ecrBase);
int UpdateNodeCheckImage(SiteNode &node, int siteBase, int groupBase, int ecrBase);

// Job roll-up images: 0 nothing to show, 3 all done, 4 some failed.
int UpdateJobStatusImage(SiteNode &node, int siteBase, int groupBase, int ecrBase);
// Gives the node the image of its roll-up value; true when its image changed.
bool SetJobStatusImage(SiteNode &node, int value, int siteBase, int groupBase, int ecrBase);
void CopyTreeImages(SiteTree &networkView, SiteTree &locationView);

// Writes the network's link settings into a settings file, keeping its other content.
bool WriteNetSettings(const SiteNode &networkNode, const QString &settingsFile);
// One line "site ID,network ID,register ID" per ticked register, in tree order.
bool WriteCheckedEcrList(const QString &fileName, const SiteTree &networkView);

} // namespace varrow::site

namespace varrow::site {

// The level of the items a selection kind offers (-1 for an unknown kind).
int itemLevelOfKind(int kind);
// The answer of a selection for a node: its IDs joined by "," or its section name;
// empty when the node is no item of the kind (wrong level, or it has children).
QByteArray selectionText(const SiteNode *node, int kind, bool returnSection);

} // namespace varrow::site

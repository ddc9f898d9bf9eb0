// What the site windows share: the 20 x 20 image strip, a tree widget showing a
// site tree, the font and help file of the host program.
#pragma once

#include "comm/site/sitetree.h"

#include <QIcon>
#include <QString>

class QDialog;
class QTreeWidget;
class QTreeWidgetItem;

namespace varrow::site {

// The picture at an index of the strip (an empty icon outside it).
QIcon siteImage(int index);

// Shows the tree in the widget (cleared first); every item refers to its node (the
// item of a job mark to its register's node and the mark). A live view's items read
// their pictures from their nodes as they are painted (the nodes must outlive them):
// a change of images needs only the view's repaint.
void showSiteTree(QTreeWidget *view, const SiteTree &tree, bool live = false);
// The node of an item; none for the item of a job mark.
SiteNode *nodeOf(const QTreeWidgetItem *item);
// Gives every item the image of its node (the selected image for the current item).
void refreshSiteImages(QTreeWidget *view);

// The host program's ini file (its executable with the extension ".ini") and a file
// in the host program's folder.
QString hostIniPath();
QString hostFilePath(const QString &name);

} // namespace varrow::site

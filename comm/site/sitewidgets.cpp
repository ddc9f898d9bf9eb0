/*
 * Draws the pictures of the site windows and shows a site tree in a tree widget. Each item stores
 * the address of its SiteNode, and a job mark's item also the position of its mark, so the
 * picture, the lookup of a node and a refresh all go back through those two values. The nodes must
 * therefore stay where they are for as long as the items exist. Ordinary items get their icons
 * pushed by a refresh; live items fetch theirs when asked. Two helpers build paths in the host
 * program's folder.
 */
#include "comm/site/sitewidgets.h"

#include "comm/dialogkit.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTreeWidget>

#include <array>

namespace varrow::site {

namespace {

// Holds the address of a SiteNode as a quintptr; the item does not own the node.
constexpr int kRoleNode = Qt::UserRole + 7;
constexpr int kRoleJob = Qt::UserRole + 8;  // a job mark's item: its index + 1 (kRoleNode: its register)
// The coordinates in drawShape and drawMark are fixed for this size, so changing it alone does not
// scale the pictures.
constexpr int kSize = 20;

enum class Shape { Site, Network, Location, Register, Job };
// The order from Done to Running matters: drawMark uses the distance from Done as an index into
// its colours.
enum class Mark { None, SomeTicked, AllTicked, Done, Failed, Waiting, Running };

// kStrip has one of these at the position of each SiteImage value. An entry left out at the end
// would compile and draw as a plain site, so both lists must change together.
struct ImageLook {
    Shape shape;
    Mark mark;
    bool highlighted;  // the register's selected variants
};

// The strip, in the order of its indices.
const ImageLook kStrip[SiteImageCount] = {
    {Shape::Site, Mark::None, false},        {Shape::Site, Mark::SomeTicked, false},      {Shape::Site, Mark::AllTicked, false},
    {Shape::Site, Mark::Done, false},        {Shape::Site, Mark::Failed, false},          {Shape::Network, Mark::None, false},
    {Shape::Network, Mark::SomeTicked, false}, {Shape::Network, Mark::AllTicked, false},  {Shape::Network, Mark::Done, false},
    {Shape::Network, Mark::Failed, false},   {Shape::Location, Mark::None, false},        {Shape::Location, Mark::SomeTicked, false},
    {Shape::Location, Mark::AllTicked, false}, {Shape::Location, Mark::Done, false},      {Shape::Location, Mark::Failed, false},
    {Shape::Register, Mark::None, false},    {Shape::Register, Mark::None, true},         {Shape::Register, Mark::AllTicked, false},
    {Shape::Register, Mark::AllTicked, true}, {Shape::Register, Mark::Done, true},        {Shape::Register, Mark::Failed, true},
    {Shape::Job, Mark::Waiting, false},      {Shape::Job, Mark::Running, false},          {Shape::Job, Mark::Done, false},
    {Shape::Job, Mark::Failed, false},
};

void drawShape(QPainter &p, Shape shape, bool highlighted)
{
    p.setPen(QPen(Qt::black, 1));
    switch (shape) {
    case Shape::Site: {
        QPainterPath roof;
        roof.moveTo(2, 9);
        roof.lineTo(9, 2);
        roof.lineTo(16, 9);
        roof.closeSubpath();
        p.setBrush(QColor(176, 48, 48));
        p.drawPath(roof);
        p.setBrush(QColor(230, 220, 180));
        p.drawRect(4, 9, 10, 8);
        break;
    }
    case Shape::Network:
        p.setBrush(QColor(64, 144, 176));
        p.drawRect(2, 3, 6, 5);
        p.drawRect(11, 3, 6, 5);
        p.drawRect(6, 12, 6, 5);
        p.drawLine(5, 8, 8, 12);
        p.drawLine(14, 8, 10, 12);
        break;
    case Shape::Location:
        p.setBrush(QColor(96, 160, 64));
        p.drawEllipse(QRectF(4, 2, 10, 10));
        p.drawLine(9, 12, 9, 18);
        break;
    case Shape::Register:
        // The background goes first, so that the register is painted over it. The outline adds a
        // pixel to the width and height, hence kSize - 1.
        if (highlighted) {
            p.setBrush(QColor(255, 236, 140));
            p.drawRect(0, 0, kSize - 1, kSize - 1);
        }
        p.setBrush(QColor(160, 160, 168));
        p.drawRect(3, 8, 12, 9);
        p.setBrush(QColor(40, 80, 40));
        p.drawRect(5, 3, 8, 5);
        break;
    case Shape::Job:
        p.setBrush(Qt::white);
        p.drawRect(4, 2, 10, 15);
        p.drawLine(6, 6, 12, 6);
        p.drawLine(6, 9, 12, 9);
        break;
    }
}

void drawMark(QPainter &p, Mark mark)
{
    const QRectF corner(11, 11, 8, 8);
    switch (mark) {
    case Mark::None: return;
    case Mark::SomeTicked:
    case Mark::AllTicked:
        p.setPen(QPen(mark == Mark::AllTicked ? QColor(0, 150, 0) : QColor(128, 128, 128), 2));
        p.drawLine(QPointF(11, 15), QPointF(14, 18));
        p.drawLine(QPointF(14, 18), QPointF(19, 11));
        return;
    case Mark::Done:
    case Mark::Failed:
    case Mark::Waiting:
    case Mark::Running: {
        static const std::array<QColor, 4> colours = {QColor(0, 170, 0), QColor(210, 0, 0), QColor(230, 190, 0), QColor(0, 90, 220)};
        p.setPen(QPen(Qt::black, 1));
        // Done is 3 in the enum, so Failed (4) gives index 1, red, and Running (6) gives index 3,
        // blue.
        p.setBrush(colours[size_t(int(mark) - int(Mark::Done))]);
        p.drawEllipse(corner);
        return;
    }
    }
}

QPixmap drawImage(const ImageLook &look)
{
    QPixmap pixmap(kSize, kSize);
    // A new pixmap has undefined contents, so it must be filled before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawShape(p, look.shape, look.highlighted);
    drawMark(p, look.mark);
    return pixmap;
}

// The image an item shows for its node or job mark.
int itemImage(const QTreeWidgetItem *item, bool isCurrent)
{
    // The job role is tested first, because a mark's item carries its register's address too and
    // would otherwise show the register's picture. Without a stored value toInt() gives 0, which
    // is why positions are stored from 1: value 3 reads jobs[2].
    if (const int job = item->QTreeWidgetItem::data(0, kRoleJob).toInt(); job > 0) {
        const auto *ecr = reinterpret_cast<const SiteNode *>(item->QTreeWidgetItem::data(0, kRoleNode).value<quintptr>());
        const JobMark &mark = ecr->jobs[size_t(job - 1)];
        return isCurrent ? mark.selectedImage : mark.image;
    }
    if (const auto *node = reinterpret_cast<const SiteNode *>(item->QTreeWidgetItem::data(0, kRoleNode).value<quintptr>()))
        return isCurrent ? node->selectedImage : node->image;
    // Without a node there is no picture: siteImage answers -1 with an empty icon, and
    // setItemImage leaves the item as it is.
    return -1;
}

// An item whose picture is read from its node whenever the view paints it: a change
// of images costs a repaint of the rows in view, not a change of every item.
class LiveItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    QVariant data(int column, int role) const override
    {
        // The current item gets the selected image. The view is null while the item is in no
        // widget, and then the plain image is used.
        if (column == 0 && role == Qt::DecorationRole) {
            const QTreeWidget *view = treeWidget();
            return siteImage(itemImage(this, view && view->currentItem() == this));
        }
        return QTreeWidgetItem::data(column, role);
    }
};

// The constructor attaches the item to its parent or to the view, which then owns it; the view
// counts only when there is no parent item.
QTreeWidgetItem *newItem(QTreeWidgetItem *parentItem, QTreeWidget *view, bool live)
{
    if (live)
        return parentItem ? new LiveItem(parentItem) : new LiveItem(view);
    return parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(view);
}

// Adds the item of the node, then those of its child nodes, then those of its job marks. Captions
// are copied here, so a later change of a node's text does not reach the item.
void addItems(QTreeWidgetItem *parentItem, QTreeWidget *view, const SiteNode &node, bool live)
{
    QTreeWidgetItem *item = newItem(parentItem, view, live);
    item->setText(0, fromBytes(node.text.toStdString()));
    item->setData(0, kRoleNode, QVariant::fromValue(quintptr(&node)));
    for (const auto &child : node.children)
        addItems(item, view, *child, live);
    for (size_t k = 0; k < node.jobs.size(); ++k) {
        QTreeWidgetItem *job = newItem(item, view, live);
        job->setText(0, fromBytes(node.jobs[k].caption().toStdString()));
        job->setData(0, kRoleNode, QVariant::fromValue(quintptr(&node)));
        job->setData(0, kRoleJob, int(k + 1));
    }
}

void setItemImage(QTreeWidgetItem *item, const QTreeWidgetItem *current)
{
    if (const int image = itemImage(item, item == current); image >= 0)
        item->setIcon(0, siteImage(image));
}

void refreshItem(QTreeWidgetItem *item, const QTreeWidgetItem *current)
{
    setItemImage(item, current);
    for (int i = 0; i < item->childCount(); ++i)
        refreshItem(item->child(i), current);
}

} // namespace

QIcon siteImage(int index)
{
    static std::array<QIcon, SiteImageCount> strip;
    if (index < 0 || index >= SiteImageCount)
        return {};
    // Drawn on first use and kept, since a pixmap can only be made once the application object
    // exists.
    if (strip[size_t(index)].isNull())
        strip[size_t(index)] = QIcon(drawImage(kStrip[index]));
    return strip[size_t(index)];
}

void showSiteTree(QTreeWidget *view, const SiteTree &tree, bool live)
{
    view->clear();
    for (const auto &root : tree.roots)
        addItems(nullptr, view, *root, live);
    // Live items need no icons set, as they read their images themselves.
    if (!live)
        refreshSiteImages(view);
}

SiteNode *nodeOf(const QTreeWidgetItem *item)
{
    if (!item || item->data(0, kRoleJob).toInt() > 0)
        return nullptr;
    return reinterpret_cast<SiteNode *>(item->data(0, kRoleNode).value<quintptr>());
}

// With no current item each item gets its plain image. Icons stored in a live item would not be
// shown, because LiveItem answers for the picture itself.
void refreshSiteImages(QTreeWidget *view)
{
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        refreshItem(view->topLevelItem(i), view->currentItem());
}

QString hostIniPath()
{
    const QFileInfo program(QApplication::applicationFilePath());
    // completeBaseName drops only the last extension: "shop.v2.exe" gives "shop.v2.ini".
    return program.absolutePath() + QLatin1Char('/') + program.completeBaseName() + QStringLiteral(".ini");
}

QString hostFilePath(const QString &name)
{
    return QFileInfo(QApplication::applicationFilePath()).absolutePath() + QLatin1Char('/') + name;
}

} // namespace varrow::site

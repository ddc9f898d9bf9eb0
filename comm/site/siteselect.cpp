/*
 * Two modal-style choosers are built here over trees loaded from a site file. The first returns
 * the text of one chosen node; the second ticks registers on a network page and a location page,
 * then writes the site file and a list of the ticked registers. Rows lead back to tree nodes
 * through nodeOf(), and a node's image is what the tick display is derived from. In the second
 * dialog each change passes through guarded(), which lets the work alter the nodes and then
 * redraws the visible page from them. The nodes must outlive the rows, so both destructors empty
 * the widgets before the trees.
 */
#include "comm/site/siteselect.h"

#include "comm/dialogkit.h"
#include "comm/services.h"
#include "comm/site/sitewidgets.h"
#include "comm/site/treeops.h"

#include <QAccessible>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace varrow::site {

namespace {

QTreeWidget *makeSiteTree(QWidget *parent, const char *name)
{
    auto *tree = named(new QTreeWidget(parent), name);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setMouseTracking(true);
    tree->setIconSize(QSize(20, 20));
    // A double-click accepts the row in TEdit_SiteSelect, so it must not fold or unfold the row as
    // well.
    tree->setExpandsOnDoubleClick(false);
    return tree;
}

QPushButton *makeButton(QWidget *parent, const char *name) { return named(new QPushButton(parent), name); }

// The tick a node's picture shows, as a check state: a register ticked or not,
// a site, network or location with all, some or none of its registers ticked.
Qt::CheckState tickOf(int image)
{
    // A ticked register has a second picture for when it is selected, and both must count as
    // ticked. Images not listed here, the plain ImgEcr among them, fall to the default and read as
    // unticked.
    switch (image) {
    case ImgEcrChecked: case ImgEcrCheckedSelected:
    case ImgSiteAll: case ImgNetAll: case ImgLocationAll:
        return Qt::Checked;
    case ImgSiteSome: case ImgNetSome: case ImgLocationSome:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

// The ticks are the rows' pictures: the check state is there for the
// accessibility interface (a reader says "checked"), not drawn a second time,
// and only the dialog's own handlers change it.
class TickDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills the features from the item's check state, so the indicator can be
        // removed only after it.
        QStyledItemDelegate::initStyleOption(option, index);
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
    }
    // The base version would flip a checkable row's state on a click or the Space key. The state
    // would then differ from the node's image, which the dialog's handlers change, so the event is
    // left unhandled.
    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &) override
    {
        return false;
    }
};

// How many of the registers under a node are ticked, of how many.
std::pair<int, int> ticksUnder(const SiteNode &node)
{
    // A register answers for itself; other nodes add up their children. A network with two ticked
    // registers and one unticked gets 1+0+1 of 1+1+1, so {2, 3}, and a node without registers gets
    // {0, 0}.
    if (node.kind == NodeKind::Register)
        return {tickOf(node.image) == Qt::Checked ? 1 : 0, 1};
    std::pair<int, int> sum{0, 0};
    for (const auto &child : node.children) {
        const auto [ticked, all] = ticksUnder(*child);
        sum.first += ticked;
        sum.second += all;
    }
    return sum;
}

// Every row's check state from its node's picture; the current row's change
// is told to the accessibility interface. A site, network or location says how
// many of its registers are ticked ("2 of 3 included"): its check state alone
// reads a partly ticked one as not checked.
void showTicks(QTreeWidget *view)
{
    // Remembered before the loop because a reader is told about changes to this row alone; other
    // rows are updated silently.
    QTreeWidgetItem *current = view->currentItem();
    bool currentChanged = false;
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        const SiteNode *node = nodeOf(*it);
        if (!node)
            continue;
        if (node->kind != NodeKind::Register) {
            const auto [ticked, all] = ticksUnder(*node);
            const QString description = formText(1, 10, 8).arg(ticked).arg(all);
            // The text is compared first so that an unchanged row is neither written again nor
            // reported as changed.
            if ((*it)->data(0, Qt::AccessibleDescriptionRole).toString() != description) {
                (*it)->setData(0, Qt::AccessibleDescriptionRole, description);
                // The count can change while the check state does not: going from 1 of 3 to 2 of 3
                // stays partially checked. Without this the state test below would skip the row
                // and the new count would go unannounced.
                currentChanged = currentChanged || *it == current;
            }
        }
        const Qt::CheckState tick = tickOf(node->image);
        // A row that is not yet checkable gets the flag and its first state without this counting
        // as a change. For a checkable row an equal state ends the work, and a different one
        // counts if the row is the current one.
        if (!((*it)->flags() & Qt::ItemIsUserCheckable))
            (*it)->setFlags((*it)->flags() | Qt::ItemIsUserCheckable);
        else if ((*it)->checkState(0) == tick)
            continue;
        else if (*it == current)
            currentChanged = true;
        (*it)->setCheckState(0, tick);
    }
    if (!currentChanged)
        return;
    // The event goes out after the loop, when the new states are in place for a reader to fetch.
    // There may be no accessible interface or no focused cell, and then nothing is sent.
    if (QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(view))
        if (QAccessibleInterface *cell = tree->focusChild()) {
            // These bits name which states changed, not their new values. Both are set because a
            // row can move between unticked, partly ticked and ticked.
            QAccessible::State changed;
            changed.checked = true;
            changed.checkStateMixed = true;
            QAccessibleStateChangeEvent event(cell, changed);
            QAccessible::updateAccessibility(&event);
        }
}

void selectNode(QTreeWidget *view, const SiteNode *node)
{
    // Rows are matched by node address, so the node must belong to the tree this view shows. If no
    // row matches, the current row stays as it was.
    QTreeWidgetItemIterator it(view);
    for (; *it; ++it) {
        if (nodeOf(*it) == node) {
            view->setCurrentItem(*it);
            return;
        }
    }
}

void showAtTop(QTreeWidget *view)
{
    view->expandAll();
    // An empty tree has no first row to scroll to.
    if (view->topLevelItemCount() > 0)
        view->scrollToItem(view->topLevelItem(0));
}

// Help is there when the dialog's page is.
void helpButtonFor(QPushButton *button, int context) { button->setEnabled(helpPageExists(context)); }

} // namespace

// ---- One item -----------------------------------------------------------------------

TEdit_SiteSelect::TEdit_SiteSelect(QWidget *owner, const QString &siteFile, int kind, bool returnSection)
    : QDialog(owner, Qt::Tool), Kind(kind), ReturnSection(returnSection), SiteFile(siteFile)
{
    setObjectName(QStringLiteral("Edit_SiteSelect"));
    setSizeGripEnabled(true);
    auto *layout = new QHBoxLayout(this);
    SiteTree = makeSiteTree(this, "SiteTree");
    layout->addWidget(SiteTree, 1);
    auto *panel = new QVBoxLayout;
    OkBtn = makeButton(this, "OkBtn");
    OkBtn->setDefault(true);
    CanBtn = makeButton(this, "CanBtn");
    HlpBtn = makeButton(this, "HlpBtn");
    panel->addWidget(OkBtn);
    panel->addWidget(CanBtn);
    panel->addWidget(HlpBtn);
    panel->addStretch();
    layout->addLayout(panel);
    connect(OkBtn, &QPushButton::clicked, this, &TEdit_SiteSelect::OkBtnClick);
    connect(CanBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HlpBtn, &QPushButton::clicked, this, &TEdit_SiteSelect::HlpBtnClick);
    connect(SiteTree, &QTreeWidget::itemDoubleClicked, this, &TEdit_SiteSelect::OkBtnClick);
    // The pictures depend on which row is current, so they are refreshed whenever that changes, by
    // the user or by selectNode().
    connect(SiteTree, &QTreeWidget::currentItemChanged, this, [this] { refreshSiteImages(SiteTree); });
    resize(360, 400);
    // Comes last because it sets captions and fills the tree, which needs the widgets created
    // above.
    FormCreate();
}

TEdit_SiteSelect::~TEdit_SiteSelect()
{
    // The rows go first because they refer to nodes of tree_. Clearing can also report a change of
    // the current row, and the connected image refresh then still finds its nodes.
    SiteTree->clear();
    FreeSiteTree(tree_);
}

void TEdit_SiteSelect::FormCreate()
{
    SetFont();
    SetCaption();
    FormCaption();
    // The rows are made from tree_, so it has to be loaded before showSiteTree().
    LoadSiteTreeOfKind(SiteFile, Kind, tree_);
    showSiteTree(SiteTree, tree_);
    showAtTop(SiteTree);
}

void TEdit_SiteSelect::SetFont() { applyIniFont(this, hostIniPath(), 9); }

void TEdit_SiteSelect::SetCaption()
{
    helpButtonFor(HlpBtn, kHelpContext);
    helpKeyFor(this, [] { return kHelpContext; });
    OkBtn->setText(formText(0, 1, 1));
    CanBtn->setText(formText(0, 1, 2));
    HlpBtn->setText(formText(0, 1, 4));
}

void TEdit_SiteSelect::FormCaption()
{
    // Indexed by Kind, giving the caption's item number: Kind 0 takes item 2, while 3 and 4 share
    // item 5, and 5 and 6 share item 6. A Kind outside 0 to 6 leaves the title alone.
    static const int kItems[] = {2, 3, 4, 5, 5, 6, 6};
    if (Kind >= 0 && Kind <= 6)
        setWindowTitle(formText(1, 9, kItems[Kind]));
    // The tree is read out by what it offers to choose.
    SiteTree->setAccessibleName(windowTitle());
}

int TEdit_SiteSelect::CheckItemCount()
{
    // A negative level means that Kind has no level to count, so the answer is 0 and the selection
    // is not touched.
    const int level = itemLevelOfKind(Kind);
    if (level < 0)
        return 0;
    // Besides counting, this makes the last item of the level the current row. With a count of 1
    // that is the sole candidate, ready for IdReturn() or SectionStrReturn() to take.
    const int count = tree_.countAtLevel(level);
    if (SiteNode *last = tree_.lastAtLevel(level))
        selectNode(SiteTree, last);
    return count;
}

void TEdit_SiteSelect::takeSelection(bool returnSection)
{
    // SelectedText is replaced even when the new text is empty, so it doubles as the sign of
    // success. setResult() records acceptance without closing the dialog; closing is left to
    // OkBtnClick().
    SelectedText = selectionText(nodeOf(SiteTree->currentItem()), Kind, returnSection);
    if (!SelectedText.isEmpty())
        setResult(QDialog::Accepted);
}

void TEdit_SiteSelect::IdReturn() { takeSelection(false); }
void TEdit_SiteSelect::SectionStrReturn() { takeSelection(true); }

void TEdit_SiteSelect::OkBtnClick()
{
    if (ReturnSection)
        SectionStrReturn();
    else
        IdReturn();
    // An empty text means the current row gave no valid choice, and the dialog stays open for
    // another one. Double-clicks arrive here too.
    if (!SelectedText.isEmpty())
        accept();
}

void TEdit_SiteSelect::HlpBtnClick() { showHelpContext(kHelpContext); }

// ---- Ticked registers ----------------------------------------------------------------

TEdit_SiteMultiSelect::TEdit_SiteMultiSelect(QWidget *owner, const QString &siteFile, const QString &selectionFile)
    : QDialog(owner, Qt::Tool), SiteFile(siteFile), SelectionFile(selectionFile)
{
    setObjectName(QStringLiteral("Edit_SiteMultiSelect"));
    setSizeGripEnabled(true);
    auto *layout = new QHBoxLayout(this);
    SitePage = named(new QTabWidget(this), "SitePage");
    NetworkShet = named(new QWidget, "NetworkShet");
    LocationSheet = named(new QWidget, "LocationSheet");
    SiteNetworkTree = makeSiteTree(NetworkShet, "SiteNetworkTree");
    SiteLocationTree = makeSiteTree(LocationSheet, "SiteLocationTree");
    (new QVBoxLayout(NetworkShet))->addWidget(SiteNetworkTree);
    (new QVBoxLayout(LocationSheet))->addWidget(SiteLocationTree);
    // The order fixes the page indexes: 0 is the network page and 1 the location page, which
    // activeTree(), activeSiteTree(), TreeViewUpdate() and SetCaption() rely on. The captions are
    // empty until SetCaption() fills them.
    SitePage->addTab(NetworkShet, QString());
    SitePage->addTab(LocationSheet, QString());
    layout->addWidget(SitePage, 1);
    Panel1 = named(new QWidget(this), "Panel1");
    Panel1->setMinimumHeight(282);
    auto *panel = new QVBoxLayout(Panel1);
    IncludeBtn = makeButton(Panel1, "IncludeBtn");
    ExcludeBtn = makeButton(Panel1, "ExcludeBtn");
    AllIncludeBtn = makeButton(Panel1, "AllIncludeBtn");
    AllExcludeBtn = makeButton(Panel1, "AllExcludeBtn");
    OkBtn = makeButton(Panel1, "OkBtn");
    OkBtn->setDefault(true);
    CanBtn = makeButton(Panel1, "CanBtn");
    HlpBtn = makeButton(Panel1, "HlpBtn");
    for (QPushButton *button : {IncludeBtn, ExcludeBtn, AllIncludeBtn, AllExcludeBtn})
        panel->addWidget(button);
    panel->addStretch();
    for (QPushButton *button : {OkBtn, CanBtn, HlpBtn})
        panel->addWidget(button);
    layout->addWidget(Panel1);

    connect(IncludeBtn, &QPushButton::clicked, this, &TEdit_SiteMultiSelect::IncludeBtnClick);
    connect(ExcludeBtn, &QPushButton::clicked, this, &TEdit_SiteMultiSelect::ExcludeBtnClick);
    connect(AllIncludeBtn, &QPushButton::clicked, this, &TEdit_SiteMultiSelect::AllIncludeBtnClick);
    connect(AllExcludeBtn, &QPushButton::clicked, this, &TEdit_SiteMultiSelect::AllExcludeBtnClick);
    connect(OkBtn, &QPushButton::clicked, this, &TEdit_SiteMultiSelect::OkBtnClick);
    connect(CanBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HlpBtn, &QPushButton::clicked, this, &TEdit_SiteMultiSelect::HlpBtnClick);
    connect(SitePage, &QTabWidget::currentChanged, this, &TEdit_SiteMultiSelect::SitePageChange);
    for (QTreeWidget *tree : {SiteNetworkTree, SiteLocationTree}) {
        // A view does not take ownership of its delegate, so the tree is made its parent and
        // deletes it.
        tree->setItemDelegate(new TickDelegate(tree));
        connect(tree, &QTreeWidget::itemClicked, this, &TEdit_SiteMultiSelect::SiteNetworkTreeMouseUp);
        connect(tree, &QTreeWidget::currentItemChanged, this, [tree] { refreshSiteImages(tree); });
        // The filter sees keys before the tree does, which lets eventFilter() use Space and Enter
        // for ticking.
        tree->installEventFilter(this);
    }
    resize(460, 420);
    FormCreate();
}

TEdit_SiteMultiSelect::~TEdit_SiteMultiSelect()
{
    // Both views are emptied while their nodes still exist. The location tree was built from the
    // network tree, so it is cleared before the network tree is freed.
    SiteNetworkTree->clear();
    SiteLocationTree->clear();
    locationTree_.clear();
    FreeSiteTree(networkTree_);
}

void TEdit_SiteMultiSelect::FormCreate()
{
    SetFont();
    SetCaption();
    LoadSiteTree(SiteFile, false, 3, networkTree_);
    // Needs the loaded network tree, since the location view is derived from it and not read from
    // the file.
    BuildLocationTree(networkTree_, locationTree_);
    showSiteTree(SiteNetworkTree, networkTree_);
    showSiteTree(SiteLocationTree, locationTree_);
    showAtTop(SiteNetworkTree);
    showAtTop(SiteLocationTree);
    // Called directly because no page change happens on opening; it gives the first page its tick
    // pictures and check states.
    SitePageChange();
}

void TEdit_SiteMultiSelect::SetFont() { applyIniFont(this, hostIniPath(), 9); }

void TEdit_SiteMultiSelect::SetCaption()
{
    helpButtonFor(HlpBtn, kHelpContext);
    helpKeyFor(this, [] { return kHelpContext; });
    setWindowTitle(formText(1, 10, 1));
    SitePage->setTabText(0, formText(1, 10, 2));
    SitePage->setTabText(1, formText(1, 10, 3));
    // Each tree is read out by its page's caption.
    SiteNetworkTree->setAccessibleName(SitePage->tabText(0).remove(QLatin1Char('&')));
    // The ampersand marks the tab's shortcut letter and does not belong in a spoken name.
    SiteLocationTree->setAccessibleName(SitePage->tabText(1).remove(QLatin1Char('&')));
    IncludeBtn->setText(formText(1, 10, 4));
    ExcludeBtn->setText(formText(1, 10, 5));
    AllIncludeBtn->setText(formText(1, 10, 6));
    AllExcludeBtn->setText(formText(1, 10, 7));
    OkBtn->setText(formText(0, 1, 1));
    CanBtn->setText(formText(0, 1, 2));
    HlpBtn->setText(formText(0, 1, 4));
}

QTreeWidget *TEdit_SiteMultiSelect::activeTree() const
{
    return SitePage->currentIndex() == 1 ? SiteLocationTree : SiteNetworkTree;
}

// Must choose by the same index as activeTree(), or the buttons would change one tree while the
// other is redrawn.
SiteTree &TEdit_SiteMultiSelect::activeSiteTree() { return SitePage->currentIndex() == 1 ? locationTree_ : networkTree_; }

template <typename F>
void TEdit_SiteMultiSelect::guarded(F &&work)
{
    // A handler entered again while one runs does nothing.
    if (Busy)
        return;
    // Busy covers the redraw as well as the work, so signals raised by either cannot start a
    // second handler. A return inside the work leaves just the lambda, and the redraw still
    // follows.
    Busy = true;
    work();
    TreeViewUpdate();
    Busy = false;
}

void TEdit_SiteMultiSelect::TreeViewUpdate()
{
    // Just the visible page is brought up to date; the other waits until SitePageChange() shows
    // it. The order matters: the node images are worked out first, then put on the rows, and
    // showTicks() reads the check states from them.
    if (SitePage->currentIndex() == 1)
        UpdateCheckImages(locationTree_, ImgSite, ImgLocation, ImgEcr);
    else
        UpdateCheckImages(networkTree_, ImgSite, ImgNet, ImgEcr);
    refreshSiteImages(activeTree());
    showTicks(activeTree());
}

void TEdit_SiteMultiSelect::SiteNetworkTreeMouseUp(QTreeWidgetItem *item)
{
    guarded([&] {
        if (!item)
            return;
        // The clicked row is made current so that a following key press or Include and Exclude act
        // on the same node.
        item->treeWidget()->setCurrentItem(item);
        ToggleEcrChecked(nodeOf(item));
    });
}

void TEdit_SiteMultiSelect::SiteNetworkTreeKeyPress()
{
    guarded([&] { ToggleEcrChecked(nodeOf(activeTree()->currentItem())); });
}

bool TEdit_SiteMultiSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == SiteNetworkTree || watched == SiteLocationTree)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            SiteNetworkTreeKeyPress();
            // Stops the key here. Passed on, Enter would reach the dialog and press its default
            // button, OkBtn, instead of ticking the row.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEdit_SiteMultiSelect::IncludeBtnClick()
{
    // Starts from the current row of the visible page, whereas the two All buttons take the whole
    // tree whatever row is current.
    guarded([&] { SetEcrCheckedUnder(nodeOf(activeTree()->currentItem()), true); });
}

void TEdit_SiteMultiSelect::ExcludeBtnClick()
{
    guarded([&] { SetEcrCheckedUnder(nodeOf(activeTree()->currentItem()), false); });
}

void TEdit_SiteMultiSelect::AllIncludeBtnClick()
{
    guarded([&] { SetAllEcrChecked(activeSiteTree(), true); });
}

void TEdit_SiteMultiSelect::AllExcludeBtnClick()
{
    guarded([&] { SetAllEcrChecked(activeSiteTree(), false); });
}

void TEdit_SiteMultiSelect::SitePageChange()
{
    // The empty work is deliberate: what is wanted is the redraw that guarded() does afterwards,
    // as the page coming into view may have missed changes made on the other.
    guarded([] {});
}

void TEdit_SiteMultiSelect::OkBtnClick()
{
    // Both files are written from the network tree even when the location page is in view, which
    // relies on the two trees sharing their registers' ticks. Cancel goes straight to reject() and
    // writes neither file.
    SaveSiteTree(SiteFile, networkTree_);
    WriteCheckedEcrList(SelectionFile, networkTree_);
    accept();
}

void TEdit_SiteMultiSelect::HlpBtnClick() { showHelpContext(kHelpContext); }

} // namespace varrow::site

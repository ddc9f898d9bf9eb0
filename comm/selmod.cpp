/*
 * Shows the messages of the index lookups to the user and runs the dialog that picks a model from
 * a tree. The constructor builds the widgets, then FormCreate fills the tree and sets texts and
 * font. Tree items hold positions in records_, so that vector must not change while the tree is in
 * use. OK and double click both end in choose, which stores the picked record in chosen_ and
 * accepts the dialog; until then chosen_ has model code 0.
 */
#include "comm/selmod.h"

#include "comm/dialogkit.h"
#include "comm/hostwindow.h"
#include "comm/services.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace varrow {

namespace {

// Item data under this role is the position in records_, not the model code, which is 0 for every
// group.
constexpr int kRecordRole = Qt::UserRole + 1;

enum NodeImage { ImageClosedGroup = 0, ImageModel = 1, ImageOpenGroup = 2 };

QIcon nodeIcon(int image)
{
    QStyle *style = QApplication::style();
    switch (image) {
    case ImageModel: return style->standardIcon(QStyle::SP_FileIcon);
    case ImageOpenGroup: return style->standardIcon(QStyle::SP_DirOpenIcon);
    default: return style->standardIcon(QStyle::SP_DirClosedIcon);
    }
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    // MessageIcon::None also becomes a warning box.
    return icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Warning;
}

// Opens the node and everything below it; a node without children ends the recursion.
void expandBranch(QTreeWidgetItem *node)
{
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        expandBranch(node->child(i));
}

} // namespace

void showIndexMessage(const IndexLookup &lookup, const QString &caption)
{
    // The message is tested first, so a lookup with nothing to say does not call
    // ensureApplication.
    if (lookup.message.isEmpty() || !ensureApplication())
        return;
    common::ui::DialogService::message(HostWindowScope::owner(), boxIcon(lookup.icon), caption, lookup.message);
}

// An empty result without a message means that the model is not listed, names no file, or its file
// was not found.
QByteArray FindParaFile(int modelCode)
{
    const IndexLookup lookup = ModelIndex(libraryFolder()).findParaFile(modelCode);
    showIndexMessage(lookup, QStringLiteral("Warning"));
    return lookup.value;
}

// Here a listed file that is not found is reported too; a model that is not listed stays silent.
QByteArray FindInitDataFile(int modelCode)
{
    const IndexLookup lookup = ModelIndex(libraryFolder()).findInitDataFile(modelCode);
    showIndexMessage(lookup, QStringLiteral("Warning"));
    return lookup.value;
}

// An unknown number gives an empty text without a message, just like an entry whose text is empty.
QByteArray FindIndexText(int number)
{
    const IndexLookup lookup = ModelIndex(libraryFolder()).findIndexText(number);
    showIndexMessage(lookup, QStringLiteral("Warning"));
    return lookup.value;
}

TSelMod::TSelMod(QWidget *owner, const QString &folder)
    : QDialog(owner, Qt::Tool), folder_(folder.isEmpty() ? libraryFolder() : folder)
{
    setObjectName(QStringLiteral("SelMod"));
    setWindowTitle(QStringLiteral("Model Select"));
    setSizeGripEnabled(true);
    auto *layout = new QHBoxLayout(this);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setAccessibleName(QStringLiteral("Models"));
    TreeView1->setIndentation(19);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setMouseTracking(true);
    // The tree opens and closes groups on a double click by itself, so choose(false) leaves them
    // alone.
    TreeView1->setExpandsOnDoubleClick(true);
    layout->addWidget(TreeView1, 1);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panel = new QVBoxLayout(Panel1);
    OkBtn = new QPushButton(Panel1);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CanBtn = new QPushButton(Panel1);
    CanBtn->setObjectName(QStringLiteral("CanBtn"));
    HlpBtn = new QPushButton(Panel1);
    HlpBtn->setObjectName(QStringLiteral("HlpBtn"));
    // Stays off until FormCreate has checked that the help page exists.
    HlpBtn->setEnabled(false);
    panel->addWidget(OkBtn);
    panel->addWidget(CanBtn);
    panel->addWidget(HlpBtn);
    panel->addStretch();
    layout->addWidget(Panel1);

    connect(OkBtn, &QPushButton::clicked, this, &TSelMod::OkBtnClick);
    connect(CanBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HlpBtn, &QPushButton::clicked, this, &TSelMod::HlpBtnClick);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &TSelMod::TreeView1DblClick);
    connect(TreeView1, &QTreeWidget::itemExpanded, this, &TSelMod::TreeView1Expanding);
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, &TSelMod::TreeView1Collapsing);
    // FormCreate uses the tree and the buttons without a null check, so it must run after they are
    // made.
    FormCreate();
}

void TSelMod::FormCreate()
{
    chosen_ = ModelRecord();
    const ModelIndex index(folder_);
    // Without an index the dialog still opens, with an empty tree in which OK finds no current
    // item and does nothing.
    if (!index.exists()) {
        const QString path = folder_ + QStringLiteral("/para/para.idx");
        // The caption here is still "Model Select", because the title from the text table is set
        // further down.
        common::ui::DialogService::message(HostWindowScope::owner(), QMessageBox::Warning, windowTitle(),
                                           QStringLiteral("\"%1\" %2").arg(path, formText(1, 4, 6)));
    } else {
        MakeModelList(index);
    }
    setWindowTitle(formText(1, 4, 10));
    OkBtn->setText(formText(0, 1, 1));
    CanBtn->setText(formText(0, 1, 2));
    HlpBtn->setText(formText(0, 1, 4));
    HlpBtn->setEnabled(helpPageExists(kHelpContext));
    helpKeyFor(this, [] { return kHelpContext; });
    // The font of the calling program's own settings.
    const QString programIni = hostProgramIniPath();
    QFont font(QStringLiteral("MS Sans Serif"));
    std::string name;
    common::IniReadString("Font", "Name", "MS Sans Serif", 0, programIni, name);
    font.setFamily(QString::fromLocal8Bit(name.c_str()));
    const int size = common::IniReadInt("Font", "Size", 9, programIni);
    // Qt accepts only point sizes above 0, so a 0 or negative setting falls back to 9.
    font.setPointSize(size > 0 ? size : 9);
    setFont(font);
    resize(420, 360);
}

void TSelMod::MakeModelList(const ModelIndex &index)
{
    records_ = index.modelRecords();
    const std::vector<int> parents = modelTreeParents(records_);
    std::vector<QTreeWidgetItem *> nodes;
    nodes.reserve(records_.size());
    for (size_t i = 0; i < records_.size(); ++i) {
        const ModelRecord &record = records_[i];
        // The parent comes earlier in file order, so its node already exists. The item constructor
        // hands ownership to the tree or the parent item; nodes only borrows the pointers.
        QTreeWidgetItem *node = parents[i] < 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(nodes[size_t(parents[i])]);
        node->setText(0, QString::fromLocal8Bit(record.nodeText));
        node->setData(0, kRecordRole, int(i));
        node->setIcon(0, nodeIcon(record.modelCode != 0 ? ImageModel : ImageClosedGroup));
        // Each record adds one node, which keeps positions in nodes, records_ and parents equal.
        // Skipping a record here would attach later nodes to the wrong parent.
        nodes.push_back(node);
    }
}

void TSelMod::choose(bool fromOkButton)
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node)
        return;
    // An item without this data would read as 0 and pass for the first record, so any item added
    // to the tree must carry its position.
    const int slot = node->data(0, kRecordRole).toInt();
    if (slot < 0 || slot >= int(records_.size()))
        return;
    const ModelRecord &record = records_[size_t(slot)];
    if (record.modelCode != 0) {
        // Stored before accept(), so that code reacting to the accepted dialog already finds the
        // model in chosen().
        chosen_ = record;
        accept();
    } else if (fromOkButton) {
        // A group cannot be chosen: OK opens its whole branch and the dialog stays up.
        expandBranch(node);
    }
}

void TSelMod::OkBtnClick() { choose(true); }
void TSelMod::HlpBtnClick() { showHelpContext(kHelpContext); }
void TSelMod::TreeView1DblClick() { choose(false); }

void TSelMod::TreeView1Expanding(QTreeWidgetItem *item)
{
    // The icon changes for the current item alone; nodes that expandBranch opens below it keep
    // theirs.
    if (item && item == TreeView1->currentItem())
        item->setIcon(0, nodeIcon(ImageOpenGroup));
}

void TSelMod::TreeView1Collapsing(QTreeWidgetItem *item)
{
    if (item && item == TreeView1->currentItem())
        item->setIcon(0, nodeIcon(ImageClosedGroup));
}

} // namespace varrow

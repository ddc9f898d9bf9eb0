/*
 * Drives the model choice dialog through its export, ecr_ModelSelect, and checks the tree it
 * offers and the model code it returns. Each test first registers a handler with onSelMod and then
 * calls the export, which runs the dialog and returns after the handler has closed it. Inside the
 * handler the test works the tree and the buttons; after the call it checks the result and the
 * messages DialogService recorded. A test that needs a missing or damaged index prepares it before
 * the call.
 */
#include "comm/selmod.h"
#include "comm/varrow.h"
#include "dialogdriver.h"

#include <QPushButton>
#include <QTreeWidget>

using DS = common::ui::DialogService;

namespace {

class ModelSelectTest : public vt::LibraryTest {};

// Finds a node by its full text at any depth and gives the first match, or null when there is
// none.
QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Has to be called before the export, because the export does not return while the dialog is open.
void onSelMod(std::function<void(varrow::TSelMod *)> act)
{
    vt::whenShown(QStringLiteral("SelMod"), [act](QWidget *w) {
        auto *d = qobject_cast<varrow::TSelMod *>(w);
        ASSERT_NE(d, nullptr);
        act(d);
        // Cancels a dialog the handler left open, for instance after a failed ASSERT, which leaves
        // only the handler. Without this the export would go on waiting.
        if (d->isVisible())
            d->CanBtn->click();
    });
}

TEST_F(ModelSelectTest, TreeOfTheIndexAndOkOnAModel)
{
    onSelMod([](varrow::TSelMod *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Model Select"));
        EXPECT_FALSE(d->HlpBtn->isEnabled());
        QTreeWidget *tree = d->TreeView1;
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Classic registers"));
        ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Model 150"));
        ASSERT_EQ(tree->topLevelItem(1)->childCount(), 1) << "models without a parameter file are not offered";
        tree->setCurrentItem(findNode(tree, QStringLiteral("Model 200")));
        d->OkBtn->click();
    });
    EXPECT_EQ(ecr_ModelSelect(0), 200);
}

TEST_F(ModelSelectTest, CancelGivesZero)
{
    onSelMod([](varrow::TSelMod *d) {
        d->TreeView1->setCurrentItem(findNode(d->TreeView1, QStringLiteral("Model 150")));
        d->CanBtn->click();
    });
    // The node selected before Cancel does not count: the result is 0, not 150.
    EXPECT_EQ(ecr_ModelSelect(0), 0);
}

TEST_F(ModelSelectTest, OkOnAGroupExpandsItAndDoubleClickChoosesAModel)
{
    onSelMod([](varrow::TSelMod *d) {
        QTreeWidgetItem *group = findNode(d->TreeView1, QStringLiteral("Classic registers"));
        ASSERT_NE(group, nullptr);
        EXPECT_FALSE(group->isExpanded());
        d->TreeView1->setCurrentItem(group);
        // A group has no model to return, so OK opens its branch and leaves the dialog up.
        d->OkBtn->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(group->isExpanded());
        d->TreeView1->setCurrentItem(group->child(0));
        d->TreeView1DblClick();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->chosen().modelCode, 150);
        // A path equals its own absolute form only if it is absolute already.
        EXPECT_EQ(d->chosen().paraFile, QFileInfo(d->chosen().paraFile).absoluteFilePath());
    });
    EXPECT_EQ(ecr_ModelSelect(0), 150);
}

TEST_F(ModelSelectTest, MissingIndexShowsTheMessageAndAnEmptyTree)
{
    QFile::remove(path("para/para.idx"));
    onSelMod([](varrow::TSelMod *d) {
        EXPECT_EQ(d->TreeView1->topLevelItemCount(), 0);
        d->OkBtn->click();
        EXPECT_TRUE(d->isVisible()) << "nothing to choose";
        d->CanBtn->click();
    });
    EXPECT_EQ(ecr_ModelSelect(0), 0);
    ASSERT_EQ(DS::requests().size(), 1u);
    // The dialog reports the missing index as a warning, while the parameter file export shows the
    // critical icon for the same cause.
    EXPECT_EQ(DS::requests()[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(DS::requests()[0].text.contains(QStringLiteral("para.idx")));
    EXPECT_TRUE(DS::requests()[0].text.endsWith(QStringLiteral("File not found.")));
}

TEST_F(ModelSelectTest, BrokenIndexGivesAnEmptyChoice)
{
    // The explicit length is needed because the data starts with a zero byte, at which a plain C
    // string would end.
    vt::writeBytes(path("para/para.idx"), QByteArray("\x00\xff\\\\..\r\n#abc\r\n.\\\r\n...\\x\\\\\r\n", 22));
    onSelMod([](varrow::TSelMod *d) {
        EXPECT_EQ(d->TreeView1->topLevelItemCount(), 0);
        d->CanBtn->click();
    });
    EXPECT_EQ(ecr_ModelSelect(0), 0);
    char buf[32] = "x";
    EXPECT_EQ(ecr_Get_ParaFileName(0, buf, 31), 1);
    EXPECT_STREQ(buf, "");
}

TEST_F(ModelSelectTest, DialogIsParentedToTheHostWindowWhileItRuns)
{
    QWidget host;
    host.setObjectName(QStringLiteral("host"));
    host.show();
    // Written by the handler through a reference, which stays valid because the export returns
    // only after the handler has run.
    QWidget *seenParent = nullptr;
    onSelMod([&seenParent](varrow::TSelMod *d) {
        seenParent = d->parentWidget();
        d->CanBtn->click();
    });
    EXPECT_EQ(ecr_ModelSelect(intptr_t(host.winId())), 0);
    EXPECT_EQ(seenParent, &host);
    EXPECT_TRUE(host.findChildren<varrow::TSelMod *>().isEmpty()) << "the dialog is released before the export returns";
}

} // namespace

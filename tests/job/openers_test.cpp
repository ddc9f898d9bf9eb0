/*
 * Drives a job's editor windows end to end and checks what the user would see. In a typical test,
 * openJob writes a parameter file from a model number, record codes and parameter values,
 * ExecuteEntry or CreateEditor then opens editors, and the window classes, tree nodes, check marks
 * and dialogs are compared with the expected ones. The tests lean on state outside the job object:
 * the fixture's tree, menu and MDI area, the global orvik::jobState() and the requests recorded by
 * DialogService. After closing windows directly, a test runs processEvents before it looks at the
 * result, so that work posted by the close is finished.
 */
#include "jobfixture.h"

#include "app/core/jobstate.h"
#include "app/job/editmenu.h"
#include "common/inifile.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

using common::ui::DialogService;
using namespace jobtest;

namespace {

// Every record code of the entry table.
std::vector<int> allMenuCodes()
{
    // Rows may share a record code, so a code is added on its first appearance and skipped
    // afterwards. The table's order is kept.
    std::vector<int> codes;
    for (const job::MenuRow& row : job::MenuRows())
        if (std::find(codes.begin(), codes.end(), row.code) == codes.end())
            codes.push_back(row.code);
    return codes;
}

// Returns the text of the newest dialog request, whatever its kind, so call it right after the
// step under test. With no request recorded it gives an empty string, which avoids back() on an
// empty container.
QString lastErrorText()
{
    const auto& r = DialogService::requests();
    return r.empty() ? QString() : r.back().text;
}

}  // namespace

TEST_F(JobFixture, EveryEntryOpensAndClosesItsWindow)
{
    for (int model : {150, 250}) {
        // With these parameters the series 250 touch entries open as well, and 1214 = "1" selects
        // the seven-type percent editor class checked in ClassChoiceByParameters.
        ModelParams mp{allMenuCodes(), {{1351, "1"}, {1350, "1"}, {1214, "1"}}};
        mp.codes.push_back(5110);
        openJob(model, mp, QStringLiteral("all%1.edf").arg(model));
        const QList<job::TActionA*> entries = jobs_->Entries();
        // Guards against an empty or shortened entry list, with which the loop below would pass
        // without testing much.
        ASSERT_GT(entries.size(), 100);
        int opened = 0;
        for (job::TActionA* e : entries) {
            SCOPED_TRACE(e->SrcName.toStdString() + " model " + std::to_string(model));
            jobs_->ExecuteEntry(e);
            // This snapshot is taken after the first execution and serves as the reference for the
            // second one further down.
            QList<job::EditorBase*> wins = jobs_->EditorWindows();
            // Touch entries do nothing on the classic series; keyboard Pask entries neither.
            bool classicNone = model == 150 && (e->SrcName.startsWith(QStringLiteral("AEdit_Touch")) ||
                                                e->SrcName.endsWith(QStringLiteral("Pask")));
            if (classicNone) {
                EXPECT_TRUE(wins.isEmpty());
                continue;
            }
            // Must be an ASSERT, because front() below is undefined on an empty list.
            ASSERT_FALSE(wins.isEmpty());
            EXPECT_TRUE(e->isChecked());
            EXPECT_EQ(wins.front()->Action(), e);
            EXPECT_EQ(wins.front()->EdfFile(), e->EdfName);
            ++opened;
            // Choosing it again brings the same window to the front.
            jobs_->ExecuteEntry(e);
            // Compared with the earlier size and not with 1, because some editors bring a
            // key-image window along.
            EXPECT_EQ(jobs_->EditorWindows().size(), wins.size());
            // subWindowList returns its list by value, so closing windows inside the loop does not
            // disturb the iteration.
            for (QMdiSubWindow* s : area_->subWindowList())
                s->close();
            QCoreApplication::processEvents();
            EXPECT_EQ(windowCount(), 0);
            // The next entry depends on this clean-up: a BtnEditorOpen flag left set would keep
            // other button editors from opening and fail a later pass of the loop.
            EXPECT_FALSE(e->isChecked());
            EXPECT_FALSE(orvik::jobState().BtnEditorOpen);
            EXPECT_FALSE(editingEnabled_);
        }
        // The bound is lower than the 100 entries above because the classic series skips its touch
        // and Pask entries before counting.
        EXPECT_GT(opened, 90);
        EXPECT_EQ(errorBoxes(), 0);
    }
}

TEST_F(JobFixture, MenuAndTreeFollowTheDescriptorTable)
{
    openJob(150, {{101, 408, 404, 405, 410, 9001}, {}});
    // Tree: one EDF node, expanded with icon 2; top entries and groups below it.
    QTreeWidgetItem* root = tree_->topLevelItem(0);
    EXPECT_TRUE(root->isExpanded());
    // Role UserRole + 2 holds the icon number of a node. This test meets 2 for the expanded root,
    // 4 and 5 for a collapsed and an expanded group, and 6 for an entry whose window is open.
    EXPECT_EQ(root->data(0, Qt::UserRole + 2).toInt(), 2);
    QStringList texts;
    for (int i = 0; i < root->childCount(); ++i)
        texts << root->child(i)->text(0);
    EXPECT_EQ(texts, (QStringList{"System Function Flag", "Name, Key/Symbol", "Message", "Logo", "PLU"}));
    // Invisible templates: in the tree, hidden in the menu.
    job::TActionA* slip = entry(QStringLiteral("AEdit_SlipName"));
    job::TActionA* merc = entry(QStringLiteral("AEdit_MercMess"));
    // Without this check a null pointer would satisfy the "not in the menu" expectations below and
    // hide a missing entry.
    ASSERT_TRUE(slip && merc);
    QList<QAction*> inMenu;
    // A std::function is used because the lambda calls itself, which a lambda held in an auto
    // variable cannot do by name. Actions that own a submenu are collected too, before their
    // submenu is walked.
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            inMenu << a;
            if (a->menu())
                walk(a->menu());
        }
    };
    walk(editMenu_);
    EXPECT_FALSE(inMenu.contains(slip));
    EXPECT_FALSE(inMenu.contains(merc));
    // Both open from the tree by double-click and by Enter.
    auto nodeOf = [&](job::TActionA* e) {
        // Role UserRole + 1 holds the entry's action pointer. The scan runs to the end of the
        // tree, so the last match wins, and null means the entry has no node.
        QTreeWidgetItem* found = nullptr;
        for (QTreeWidgetItemIterator it(tree_); *it; ++it)
            if ((*it)->data(0, Qt::UserRole + 1).value<job::TActionA*>() == e)
                found = *it;
        return found;
    };
    ASSERT_TRUE(nodeOf(slip) && nodeOf(merc));
    // The signal is emitted directly, so no mouse position or visible item is needed.
    emit tree_->itemDoubleClicked(nodeOf(merc), 0);
    EXPECT_EQ(windowClasses(), QStringList{"TEditMercMess"});
    tree_->setCurrentItem(nodeOf(slip));
    // Enter acts on the current item, so setCurrentItem has to come first.
    QTest::keyClick(tree_, Qt::Key_Return);
    ASSERT_EQ(windowClasses().size(), 2);
    // StackingOrder lists windows from bottom to top, so last() is the slip editor just opened and
    // the TEditMercMess window stays.
    area_->subWindowList(QMdiArea::StackingOrder).last()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(windowClasses(), QStringList{"TEditMercMess"});
    // Collapsing the slip node's parent gives the icon checks below a known starting point.
    nodeOf(slip)->parent()->setExpanded(false);
    // Group icons follow expanding and collapsing.
    QTreeWidgetItem* group = root->child(1);
    EXPECT_EQ(group->data(0, Qt::UserRole + 2).toInt(), 4);
    // Repeated rounds show that the icon follows the state each time and not just on the first
    // change.
    for (int i = 0; i < 3; ++i) {
        group->setExpanded(true);
        EXPECT_EQ(group->data(0, Qt::UserRole + 2).toInt(), 5);
        group->setExpanded(false);
        EXPECT_EQ(group->data(0, Qt::UserRole + 2).toInt(), 4);
    }
    // The open entry's node shows the open icon.
    QTreeWidgetItem* logo = root->child(3)->child(0);
    // TEditMercMess is the one window still open here, so this node carries the open icon.
    EXPECT_EQ(logo->data(0, Qt::UserRole + 2).toInt(), 6);
    // Menu: entries directly in the Edit menu, groups as submenus, top separators.
    QStringList menu;
    for (QAction* a : editMenu_->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Menu texts keep the "&" shortcut marks that the tree texts lack. Both separators stay in
    // place although no item stands between them for these record codes.
    EXPECT_EQ(menu, (QStringList{"System Function &Flag", "&Name, Key/Symbol", "M&essage", "&Logo", "-", "-", "&PLU"}));
}

TEST_F(JobFixture, TreeDoubleClickAndEnterOpenEntries)
{
    openJob(150, {{101, 405}, {}});
    // Child 0 is an entry directly below the EDF node, child 1 a group with entries of its own.
    QTreeWidgetItem* flag = tree_->topLevelItem(0)->child(0);
    emit tree_->itemDoubleClicked(flag, 0);
    EXPECT_EQ(windowClasses(), QStringList{"TEditSysFlag"});
    QTreeWidgetItem* group = tree_->topLevelItem(0)->child(1);
    emit tree_->itemDoubleClicked(group, 0);  // a group node opens nothing
    EXPECT_EQ(windowCount(), 1);
    tree_->setCurrentItem(group->child(0));
    QTest::keyClick(tree_, Qt::Key_Return);
    // windowClasses lists the frontmost window first, so the editor opened last leads.
    EXPECT_EQ(windowClasses(), (QStringList{"TEditSuppMess", "TEditSysFlag"}));
}

TEST_F(JobFixture, SearchEditActionMatchesEdfIgnoringCase)
{
    QString edf = openJob(150, {{701, 5201}, {}});
    job::TActionA* first = jobs_->SearchEditAction(edf.toUpper(), QStringLiteral("AEdit_Tax2"));
    ASSERT_NE(first, nullptr);
    // The upper-cased path must yield the very same action object, not just an equal one.
    EXPECT_EQ(first, jobs_->Entries()[1]);
    // Both parts of the key have to match: here the template exists but the EDF is another, and on
    // the next check the EDF fits but has no AEdit_Flag entry.
    EXPECT_EQ(jobs_->SearchEditAction(path(QStringLiteral("other.edf")), QStringLiteral("AEdit_Tax2")), nullptr);
    EXPECT_EQ(jobs_->SearchEditAction(edf, QStringLiteral("AEdit_Flag")), nullptr);
}

TEST_F(JobFixture, ButtonEditorsExcludeEachOther)
{
    openJob(250, {{9010, 5160, 5101, 5102, 5103, 213, 7004, 8010}, {{1421, "1"}, {1350, "1"}, {1351, "1"}}});
    // Held by reference, so the later checks read the live flag and not a copy from before the
    // editors opened.
    orvik::JobState& st = orvik::jobState();
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_PLU")));
    EXPECT_EQ(windowClasses(), QStringList{"TEditPluKelvForm"});
    EXPECT_TRUE(st.BtnEditorOpen);
    // The graphic-button editor and the touch REG screen stay closed; the PLU editor comes forward.
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_GraphicButton")));
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_TouchREG")));
    EXPECT_EQ(windowClasses(), QStringList{"TEditPluKelvForm"});
    // Kinds 1 (X/Z screen) may open beside it, with its key-image window.
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_TouchXZ1Z2")));
    EXPECT_TRUE(windowClasses().contains(QStringLiteral("TEditTouchTovelXZ1Z2")));
    EXPECT_TRUE(windowClasses().contains(QStringLiteral("TEditKeyImageForm")));
    // One touch editor at a time.
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_TouchSignOn")));
    EXPECT_FALSE(windowClasses().contains(QStringLiteral("TEditTouchTovelSignOn")));
    // Closing the touch editor that did not set the flag keeps it.
    for (QMdiSubWindow* s : area_->subWindowList())
        if (qobject_cast<job::EditorBase*>(s->widget())->ClassName() == QStringLiteral("TEditTouchTovelXZ1Z2"))
            s->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(windowClasses(), QStringList{"TEditPluKelvForm"});
    // The flag belongs to the PLU editor, which is still open. If closing another editor cleared
    // it, the graphic-button editor could open beside the PLU editor.
    EXPECT_TRUE(st.BtnEditorOpen);
    // After the PLU editor closes, the graphic-button editor opens.
    area_->subWindowList().front()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(st.BtnEditorOpen);
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_GraphicButton")));
    EXPECT_EQ(windowClasses(), QStringList{"TEditGraphicButtonForm"});
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_PLU")));
    // The exclusion works in both directions: whichever of the two editors opens first keeps the
    // other out.
    EXPECT_EQ(windowClasses(), QStringList{"TEditGraphicButtonForm"});
}

TEST_F(JobFixture, KeyboardEditorsOneAtATime)
{
    openJob(250, {{213}, {}});
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_FlatKey")));
    QStringList open = windowClasses();
    EXPECT_EQ(open, (QStringList{"TEditFlatKeyKelv", "TEditKeyImageForm"}));
    for (const char* t : {"AEdit_StrokeKey", "AEdit_FlatKeyPask", "AEdit_StrokeKeyPask"})
        jobs_->ExecuteEntry(entry(QString::fromLatin1(t)));
    // The three refused entries add nothing: the count stays at the editor plus its key-image
    // window.
    EXPECT_EQ(windowClasses().size(), 2);
    EXPECT_EQ(windowClasses().front(), QStringLiteral("TEditKeyImageForm"));  // brought forward
    // Closing the editor releases its key-image window.
    for (QMdiSubWindow* s : area_->subWindowList())
        if (qobject_cast<job::EditorBase*>(s->widget())->ClassName() == QStringLiteral("TEditFlatKeyKelv"))
            s->close();
    QCoreApplication::processEvents();
    // Just the editor was closed above, so a count of zero proves that the key-image window went
    // with it.
    EXPECT_EQ(windowCount(), 0);
}

TEST_F(JobFixture, TouchAndTableEditorsOfLookUpAndCondimentExcludeEachOther)
{
    openJob(250, {{7004, 8010}, {{1350, "1"}, {1351, "1"}}});
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_Lookup")));
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_TouchLookup")));
    // Here the table editor comes first and blocks the touch editor; the condiment pair below is
    // tried the other way round. The pairs are independent, so the touch condiment editor opens
    // beside TEditLookUp.
    EXPECT_EQ(windowClasses(), QStringList{"TEditLookUp"});
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_TouchCondiment")));
    EXPECT_TRUE(windowClasses().contains(QStringLiteral("TEditTouchTovelCondiment")));
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_Condiment")));
    EXPECT_FALSE(windowClasses().contains(QStringLiteral("TEditCondiment")));
}

TEST_F(JobFixture, ClassChoiceByParameters)
{
    // A null param leaves the parameter out of the file, and an empty cls means that no window may
    // open.
    struct Case { int model; const char* param; const char* value; const char* templ; QString cls; };
    // The values are matched as text: 1214 = "1" selects TEditPCnt7Rate, while "01" falls back to
    // TEditPcntRate. For 1230, "0" gives the plain keyboard class, "1" the Vesh3 class and "2" no
    // window.
    const Case cases[] = {
        {150, nullptr, "", "AEdit_PcntRate", "TEditPcntRate"},
        {150, "1214", "1", "AEdit_PcntRate", "TEditPCnt7Rate"},
        {150, "1214", "01", "AEdit_PcntRate", "TEditPcntRate"},
        {150, nullptr, "", "AEdit_FlatKey", "TEditFlatKey"},
        {150, "1230", "0", "AEdit_StrokeKey", "TEditStrokeKey"},
        {150, "1230", "1", "AEdit_FlatKey", "TEditFlatKeyVesh3"},
        {150, "1230", "2", "AEdit_FlatKey", ""},
        {150, nullptr, "", "AEdit_Tax3", "TEditTax3"},
        {250, nullptr, "", "AEdit_Tax3", "TEditTaxKelv3"},
        {150, nullptr, "", "AEdit_PluModifier", "TEditPluModifierForm"},
        {250, nullptr, "", "AEdit_PluModifier", "TEditPluModifierFormKelv"},
        {150, nullptr, "", "AEdit_PLU", "TEditPluForm"},
        {399, nullptr, "", "AEdit_PLU", "TEditPluKelvForm"},
        {150, nullptr, "", "AEdit_MandM", "TEditQtyDiscountForm"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The null test is needed because adding a null char pointer to a std::string is
        // undefined.
        SCOPED_TRACE(std::string(c.templ) + " " + (c.param ? c.param : "") + "=" + c.value);
        ModelParams mp{{603, 201, 202, 217, 218, 701, 5201, 801, 5010, 9001, 9010, 7007}, {}};
        if (c.param)
            mp.params[std::atoi(c.param)] = c.value;
        openJob(c.model, mp, QStringLiteral("c%1.edf").arg(n++));
        jobs_->ExecuteEntry(entry(QString::fromLatin1(c.templ)));
        QStringList wins = windowClasses();
        // Keyboard editors open a key-image window as well; it is dropped so that the comparison
        // covers the chosen class alone.
        wins.removeAll(QStringLiteral("TEditKeyImageForm"));
        EXPECT_EQ(wins, c.cls.isEmpty() ? QStringList() : QStringList{c.cls});
        // Closing the job keeps this case's windows out of the next case's list.
        jobs_->AFile_CloseExecute();
    }
}

TEST_F(JobFixture, MissingRecordCodeGivesError34AndNoWindow)
{
    QString edf = openJob(150, {{101, 405}, {}});
    // The class edits a record the parameter file lacks.
    EXPECT_EQ(jobs_->CreateEditor(QStringLiteral("TEditWarnMess"), entry(QStringLiteral("AEdit_SuppMess"))), nullptr);
    EXPECT_EQ(lastErrorText().toStdString(), common::ErrorCodeText(34));
    EXPECT_EQ(windowCount(), 0);
    EXPECT_FALSE(entry(QStringLiteral("AEdit_SuppMess"))->isChecked());
    // A window restored without an entry of its own.
    DialogService::clearScript();
    EXPECT_EQ(jobs_->CreateEditor(QStringLiteral("TEditClerkForm"), nullptr), nullptr);
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_EQ(windowCount(), 0);
    EXPECT_FALSE(editingEnabled_);
}

TEST_F(JobFixture, WindowsReopenInTheirOrder)
{
    QString edf = openJob(150, {{101, 405, 410, 9001, 5001}, {}});
    for (const char* t : {"AEdit_WarnMess", "AEdit_Media", "AEdit_Flag"})
        jobs_->ExecuteEntry(entry(QString::fromLatin1(t)));
    QStringList before = windowClasses();
    // Front to back is the reverse of the opening order: AEdit_Flag ran last and leads.
    EXPECT_EQ(before, (QStringList{"TEditSysFlag", "TEditMediaForm", "TEditWarnMess"}));
    jobs_->AFile_CloseExecute();
    QString ini = path(QStringLiteral("job.ini"));
    // Closing the job saves the list with Item0 as the frontmost window. The EDF is stored by file
    // name without its folder.
    EXPECT_EQ(common::IniRead("MDI Children", "Count", "", ini), "3");
    EXPECT_EQ(common::IniRead("MDI Children", "Item0", "", ini), "TEditSysFlag");
    EXPECT_EQ(common::IniRead("MDI Children", "ItemEdf0", "", ini), "job.edf");
    ASSERT_EQ(jobs_->OpenJob(edf), 0);
    // The saved order must survive the reopening, including which window is in front.
    EXPECT_EQ(windowClasses(), before);
    for (const char* t : {"AEdit_WarnMess", "AEdit_Media", "AEdit_Flag"})
        EXPECT_TRUE(entry(QString::fromLatin1(t))->isChecked());
    EXPECT_TRUE(editingEnabled_);
}

TEST_F(JobFixture, RestoreSkipsWhatTheJobCannotOwn)
{
    QString edf = openJob(150, {{101, 405, 7001}, {}});
    // Closing writes the window list itself, so the hand-made items have to be written after this
    // call or they would be overwritten.
    jobs_->AFile_CloseExecute();
    QString ini = path(QStringLiteral("job.ini"));
    struct Item { const char* cls; const char* edf; };
    const Item items[] = {
        {"TEditSysFlag", "job.edf"},           // reopened
        {"teditsuppmess", "job.edf"},          // not a registered name
        {"TEditPCnt7Rate", "job.edf"},         // never restored
        {"TEditKeyImageForm", "job.edf"},      // made by its editor
        {"TEditSuppMess", "/elsewhere/job.edf"},  // not in the job's folder
        {"TEditSuppMess", "other.edf"},        // not an EDF of the job: error 34
        {"TEditClerkForm", ""},                // no EDF name: the job's own
        {"TEditSysFlag", "job.edf"},           // the same entry twice
    };
    // Count must agree with the numbered keys written below, Item0 to Item7 with their ItemEdf
    // partners.
    common::IniWriteString("MDI Children", "Count", std::to_string(std::size(items)), ini);
    for (size_t i = 0; i < std::size(items); ++i) {
        common::IniWriteString("MDI Children", "Item" + std::to_string(i), items[i].cls, ini);
        common::IniWriteString("MDI Children", "ItemEdf" + std::to_string(i), items[i].edf, ini);
    }
    DialogService::clearScript();
    ASSERT_EQ(jobs_->OpenJob(edf), 0);
    // Eight items leave two windows. TEditClerkForm is in front, so the repeated TEditSysFlag
    // neither opens a second window nor raises the first.
    EXPECT_EQ(windowClasses(), (QStringList{"TEditClerkForm", "TEditSysFlag"}));
    // The one box comes from the "other.edf" item; the remaining rejected items are skipped
    // without a message.
    EXPECT_EQ(errorBoxes(), 1);
}

TEST_F(JobFixture, LargeRegisterKeyboardRecordFollowsParameter1220)
{
    // Keyboard type 6 keeps its flat and stroke layouts in 0217 and 0218.
    openJob(250, {{217, 218}, {{1220, "6"}}});
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_StrokeKey")));
    // Only the front window is compared, which leaves room for a key-image window behind the
    // editor.
    EXPECT_EQ(windowClasses().front(), QStringLiteral("TEditStrokeKeyKelv"));
    EXPECT_EQ(errorBoxes(), 0);
    // Any other type needs 0213, which this table lacks.
    openJob(250, {{217, 218}, {{1220, "5"}}}, QStringLiteral("other.edf"));
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_StrokeKey")));
    // Zero also shows that the stroke editor of the first job did not outlive the opening of the
    // second.
    EXPECT_EQ(windowCount(), 0);
    EXPECT_EQ(lastErrorText().toStdString(), common::ErrorCodeText(34));
}

// Opening editor windows the way a user does, shared by the window fixtures.
#pragma once

#include "app/job/editorbase.h"
#include "app/mainform.h"
#include "editors/editors.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace apptest {

// The editor window in front of the MDI area, after pending events.
inline job::EditorBase *activeEditor(orvik::TMainForm &f)
{
    QApplication::processEvents();
    QMdiSubWindow *s = f.mdiArea()->activeSubWindow();
    return s ? qobject_cast<job::EditorBase *>(s->widget()) : nullptr;
}

// The Edit menu's entry of the template (in the menu or one of its
// sub-menus); null when the job's menu has none.
inline job::TActionA *editMenuEntry(orvik::TMainForm &f, const char *templ)
{
    std::function<job::TActionA *(QMenu *)> find = [&](QMenu *menu) -> job::TActionA * {
        for (QAction *a : menu->actions()) {
            if (auto *e = qobject_cast<job::TActionA *>(a); e && e->SrcName == QLatin1String(templ))
                return e;
            if (a->menu())
                if (job::TActionA *e = find(a->menu()))
                    return e;
        }
        return nullptr;
    };
    return find(f.menu(QStringLiteral("Menu_Edit")));
}

// Triggers the Edit menu's entry of the template as a click on it does, and
// returns the window it opened.
inline job::EditorBase *openFromEditMenu(orvik::TMainForm &f, const char *templ)
{
    job::TActionA *e = editMenuEntry(f, templ);
    if (!e) {
        ADD_FAILURE() << templ << " not in the Edit menu";
        return nullptr;
    }
    e->trigger();
    return activeEditor(f);
}

// Opens the entry as a user does: its menu item, or, for an entry the menu
// hides, its node in the editor tree with the Enter key.
inline void openEditEntry(orvik::TMainForm &f, job::TActionA *e)
{
    if (e->isVisible()) {
        e->trigger();
        return;
    }
    QTreeWidget *tree = f.editMenuTree();
    QTreeWidgetItem *hit = nullptr;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *n) {
        if (!hit && n->data(0, Qt::UserRole + 1).value<job::TActionA *>() == e)
            hit = n;
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
    ASSERT_NE(hit, nullptr) << e->text().toStdString();
    for (QTreeWidgetItem *p = hit->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->setFocus();
    tree->setCurrentItem(hit);
    QTest::keyClick(tree, Qt::Key_Return);
}

}  // namespace apptest

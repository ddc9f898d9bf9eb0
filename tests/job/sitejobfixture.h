// The site job fixture shared by the site job tests.
#pragma once

#include "jobfixture.h"

#include "app/core/jobstate.h"
#include "app/core/siteedf.h"
#include "app/core/sitesend.h"
#include "app/job/commcommands.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QLockFile>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QRandomGenerator>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <map>

namespace jobtest {
namespace {

using common::ui::DialogService;

// Runs act on the visible window named name once it shows (fails the test when it never does).
void whenShown(const QString& name, std::function<void(QWidget*)> act, int tries = 200)
{
    // The zero delay still waits for the event loop, so a test can call this just before opening a
    // modal dialog. Each retry waits 10 ms: counting from 200 down to 0 gives 201 looks over about
    // two seconds. The lambda copies name and act, which must outlive the caller.
    QTimer::singleShot(tries == 200 ? 0 : 10, [=] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) {
                // Returning right after act matters, since act may close or delete the window.
                act(w);
                return;
            }
        if (tries > 0)
            whenShown(name, act, tries - 1);
        else
            ADD_FAILURE() << "no window " << name.toStdString();
    });
}

// Selects the items of a list whose code text starts with one of the codes.
void selectCodes(QListWidget* list, const QStringList& codes)
{
    // Codes match as prefixes: "02" selects both 0201 and 0202, and an empty code selects every
    // item.
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        for (const QString& code : codes)
            if (list->item(i)->data(Qt::UserRole + 1).toString().startsWith(code))
                list->item(i)->setSelected(true);
}

// The codes of kSource as numbers, without the leading zero, which would make them octal literals.
const ModelParams kModel{{101, 201, 202, 401, 406, 9001}, {}};

// The job lines of a small model-150 EDF the site tests split and send.
inline const std::vector<std::string> kSource = {"0101:1/00", "0201:1/K1",   "0401:1/KEY",
                                                 "0202:1/K2", "0406:1/TILL", "9001:1/PLU"};

class SiteJobTest : public JobFixture {
protected:
    void SetUp() override
    {
        JobFixture::SetUp();
        addModel(150, kModel);
        // Must name the network section that site() writes and key() reads.
        siteSection_ = QStringLiteral("PoSNetwork1-1");
    }
    // extra lands inside the network's section, so it must be whole key lines, each ending in
    // \r\n.
    QString site(const QByteArray& siteId = "3", const QByteArray& netId = "12", int ecrs = 3, const QByteArray& extra = {})
    {
        QByteArray text = "[SiteGroup]\r\nSiteCount=1\r\n\r\n[Site1]\r\nID=" + siteId + "\r\nName=Shop\r\nPoSNetworkCount=1\r\n\r\n"
                          "[PoSNetwork1-1]\r\nID=" + netId + "\r\nName=Net\r\nEcrCount=" + QByteArray::number(ecrs)
            + "\r\nModel=150\r\n" + extra + "\r\n";
        // Names repeat after three registers: the fourth is "Front" again.
        const char* names[] = {"Front", "Back", "Bar"};
        for (int r = 1; r <= ecrs; ++r)
            text += "[ECR1-1-" + QByteArray::number(r) + "]\r\nID=" + QByteArray::number(r) + "\r\nName=" + names[(r - 1) % 3] + "\r\n\r\n";
        // WriteOnly truncates, so a second call replaces the earlier site. The destructor closes
        // the file, flushing the text before the caller opens it.
        QFile f(path(QStringLiteral("shop.sgp")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path(QStringLiteral("shop.sgp"));
    }
    std::string key(const char* name) const
    {
        return common::IniRead("PoSNetwork1-1", name, "<none>", path(QStringLiteral("shop.sgp")));
    }
    // Only builds the path; the folder may not exist yet.
    QString job(const char* name) const { return path(QStringLiteral("shop/") + QLatin1String(name)); }
    QStringList treeRoots() const
    {
        QStringList out;
        for (int i = 0; i < tree_->topLevelItemCount(); ++i)
            out << tree_->topLevelItem(i)->text(0);
        return out;
    }
};

}  // namespace
}  // namespace jobtest

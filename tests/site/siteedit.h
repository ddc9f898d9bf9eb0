// The site configuration window's tests: the window over a site file of the
// test's own folder, the library's folder a copy of the test library.
#pragma once

#include "comm/jobs/comsteps.h"
#include "comm/services.h"
#include "comm/site/siteedit.h"
#include "common/ui/dialogservice.h"
#include "dialogdriver.h"
#include "sitefixture.h"
#include "tests/common/uiapp.h"

#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

namespace st {

using common::ui::DialogService;
using varrow::site::TEdit_SiteForm;

// Changes state of the whole process: the library folder, the job timings, the scripted dialogs
// and an environment variable. TearDown has to undo each of them, or the next test would start
// with it.
class SiteEditTest : public st::SiteFileTest {
protected:
    void SetUp() override
    {
        st::SiteFileTest::SetUp();
        ASSERT_TRUE(testing_support::HostApplication());
        ASSERT_TRUE(lib.isValid());
        // The library works on a copy, so files that it writes do not reach the source folder.
        vt::copyTree(QStringLiteral(ORVIK_SOURCE_DIR "/tests/varrow/data/lib"), lib.path());
        varrow::setLibraryFolder(lib.path());
        DialogService::setScripted(true);
        DialogService::clearScript();
        // Kept before the pauses are set to zero, because jobTimings() gives access to the shared
        // values themselves.
        saved = varrow::jobs::jobTimings();
        varrow::jobs::jobTimings().siteJobPause = 0;
        varrow::jobs::jobTimings().siteDatePause = 0;
        // Com1 leads to a device that does not exist, so opening the port fails the same way on
        // every machine.
        qputenv("VARROW_SERIAL_DEVICES", "Com1=/nonexistent/tty1");
    }
    void TearDown() override
    {
        // QDir::Files leaves out folders, so a name listed here is a file lying directly in the
        // copy.
        QStringList left = QDir(lib.path()).entryList(QDir::Files);
        EXPECT_EQ(left, QStringList()) << "no temporary file is left";
        varrow::setLibraryFolder(QString());
        varrow::jobs::jobTimings() = saved;
        DialogService::clearScript();
        qunsetenv("VARROW_SERIAL_DEVICES");
    }

    std::unique_ptr<TEdit_SiteForm> open(const char *file = "site.sgp")
    {
        auto form = std::make_unique<TEdit_SiteForm>(nullptr, path(file));
        form->show();
        return form;
    }
    // The text must match one item only. A failing ASSERT leaves just this helper, and the calling
    // test goes on with the old selection.
    static void select(TEdit_SiteForm &f, const char *text)
    {
        const QList<QTreeWidgetItem *> items = f.SiteTree->findItems(QLatin1String(text), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text;
        f.SiteTree->setCurrentItem(items.front());
    }
    static QStringList messages()
    {
        QStringList out;
        for (const auto &r : DialogService::requests())
            out << r.text;
        return out;
    }

    QTemporaryDir lib;
    varrow::jobs::JobTimings saved;
};

// One site of one network of the model and link type whose registers have these IDs.
inline QByteArray oneNetwork(int model, int connectType, const QList<int> &ids, int masterID = 62)
{
    QList<QByteArray> ecrs;
    for (int id : ids)
        ecrs << st::savedEcr(id, false, {});
    QByteArray net = st::savedNetwork(1, 1, 1, 1, model, ecrs);
    // Both replacements rely on the text savedNetwork writes; if the value there differs, they
    // change nothing and the argument is lost.
    net.replace("ConnectType=0", "ConnectType=" + QByteArray::number(connectType));
    net.replace("MasterID=62", "MasterID=" + QByteArray::number(masterID));
    return st::crlf("[SiteGroup]\nSiteCount=1\n\n" + st::savedSite(1, 1, 1, {"1,\"Shop\"", "2,\"Bar\""}) + net);
}

}  // namespace st

// Every Edit entry of every bundled sample, opened as a user opens it: each
// window lies in the MDI area, shows its controls at least at their least
// size, shows no mnemonic marker, names every input, and closes through its
// frame without an edit asking nothing and leaving the job's files as they
// were. Once more in a main window at its designed 786 x 551, where each
// window starts inside the area and keeps its controls at their least size.
#include "windowsize.h"

#include "../common/windowcheck.h"

#include "app/job/editorbase.h"
#include "app/job/jobcontroller.h"
#include "common/ui/dialogservice.h"
#include "editors/editors.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <map>
#include <vector>

namespace apptest {
namespace {

using common::ui::DialogService;

// The job's files a window may not touch by opening and closing: everything
// in the folder but the .ini, which takes the placement.
std::map<QString, QByteArray> jobFiles(const QString &folder)
{
    std::map<QString, QByteArray> out;
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files)) {
        if (fi.suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0)
            continue;
        QFile f(fi.filePath());
        if (f.open(QIODevice::ReadOnly))
            out[fi.fileName()] = f.readAll();
    }
    return out;
}

// Faults of other work, passed over until their mends land: the entry (its
// template), the samples it fails on (empty: all), the words of the fault.
struct Known {
    const char *templ;
    const char *samples;
    const char *fault;
    const char *reason;
};
// None at present; a fault of other work goes here with its reason.
const std::vector<Known> kKnown = {};

bool known(const char *sample, const QString &templ, const QString &fault)
{
    const QString name = QString::fromLatin1(sample).section(QLatin1Char('.'), 0, 0);
    for (const Known &k : kKnown)
        if (templ == QLatin1String(k.templ) && fault.contains(QLatin1String(k.fault)) &&
            (!*k.samples || QString::fromLatin1(k.samples).split(QLatin1Char(' ')).contains(name)))
            return true;
    return false;
}

struct Sweep {
    const char *sample;
    bool small;  // the main window at its designed 786 x 551
};

class WindowCheck : public WindowFixture, public ::testing::WithParamInterface<Sweep> {};

TEST_P(WindowCheck, EveryEditEntry)
{
    const Sweep sweep = GetParam();
    // The small main window comes from its stored placement.
    if (sweep.small)
        writeFile(QStringLiteral("orvik.ini"),
                  "[TMainForm]\r\nLeft=40\r\nTop=30\r\nWidth=786\r\nHeight=551\r\nState=0\r\n");
    orvik::TMainForm *f = openSample(sweep.sample);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_EQ(f->size(), sweep.small ? QSize(786, 551) : QSize(1280, 800));
    QMdiArea *area = f->mdiArea();
    const QString jobDir = jobFolder();
    QStringList faults;
    int opened = 0;
    for (job::TActionA *e : f->jobs()->Entries()) {
        if (!e->isEnabled())
            continue;
        const QString entry = e->text().remove(QLatin1Char('&')) + QStringLiteral(" (") + e->SrcName + QLatin1Char(')');
        auto fault = [&](const QString &text) {
            if (!known(sweep.sample, e->SrcName, text))
                faults << entry + QStringLiteral(": ") + text;
        };
        const auto before = jobFiles(jobDir);
        DialogService::clearScript();
        openEntry(*f, e);
        QTest::qWait(20);
        const QList<QMdiSubWindow *> subs = area->subWindowList();
        if (subs.isEmpty())
            fault(QStringLiteral("no window opens"));
        opened += int(subs.size());
        const QRect room(QPoint(0, 0), area->viewport()->size());
        for (QMdiSubWindow *s : subs) {
            const QRect g = s->geometry();
            const QString where = QStringLiteral("window \"%1\" at %2,%3 %4 x %5")
                                      .arg(s->windowTitle())
                                      .arg(g.x())
                                      .arg(g.y())
                                      .arg(g.width())
                                      .arg(g.height());
            if (sweep.small ? !room.contains(g.topLeft()) : !room.contains(g))
                fault(where + QStringLiteral(" lies outside the area %1 x %2").arg(room.width()).arg(room.height()));
            const auto rules = sweep.small ? testing_support::Check::Sizes : testing_support::Check::All;
            for (const QString &text : testing_support::checkWindowControls(s, rules))
                fault(text);
        }
        if (closeEditors(*f) > 0)
            fault(QStringLiteral("%1 windows stay open").arg(area->subWindowList().size()));
        for (const auto &r : DialogService::requests())
            fault(QStringLiteral("asks \"%1\": %2").arg(r.caption, r.text));
        if (jobFiles(jobDir) != before)
            fault(QStringLiteral("job files changed"));
    }
    EXPECT_GT(opened, 10);
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Samples, WindowCheck,
                         ::testing::Values(Sweep{"ORV101.EDF", false}, Sweep{"ORV150.EDF", false},
                                           Sweep{"ORVK203.EDF", false}, Sweep{"ORVK210.EDF", false},
                                           Sweep{"ORVK220.EDF", false}, Sweep{"ORV101.EDF", true},
                                           Sweep{"ORV150.EDF", true}, Sweep{"ORVK203.EDF", true},
                                           Sweep{"ORVK210.EDF", true}, Sweep{"ORVK220.EDF", true}),
                         [](const ::testing::TestParamInfo<Sweep> &info) {
                             return std::string(info.param.sample).substr(0, std::string(info.param.sample).find('.')) +
                                    (info.param.small ? "_Small" : "");
                         });

}  // namespace
}  // namespace apptest

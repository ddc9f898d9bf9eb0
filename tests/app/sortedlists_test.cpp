// Every list and grid a heading click sorts, in every Edit window of the five
// samples, on copies of the samples in a main window of a 1600 x 1000 screen.
// A row is its item whatever the order: a heading press alone writes nothing,
// and an item picked or edited in the sorted list saves exactly what the same
// pick or edit of that item saves in the list as it opened.
//
// For each grid the sorted run clicks headings until the rows change order,
// saves (nothing may change), then takes a row whose item stood elsewhere
// before the sort and clicks it, typing a value into a cell the grid lets the
// user edit; each attempt is saved and its changed record lines noted. The
// reference run opens a fresh copy, leaves the list as it opened and replays
// the same attempts on the row holding the same item. Both runs must change
// the same lines in the same way and queue the same lines for sending, and
// (but for the windows listnet.h names, which write more) the lines of one
// record. The pick-up dialogs the windows' pick-up buttons open are checked
// the same way: sorted, a row that moved picked, saved.
#include "listnet.h"

#include <QPushButton>
#include <QTimer>

namespace apptest {
namespace {

class SortedLists : public ListNet, public ::testing::WithParamInterface<const char *> {
protected:
    orvik::TMainForm &freshJob() { return ListNet::freshJob(GetParam()); }

    // The grid of the case in the entry's window, opened on a fresh copy.
    controls::TStringGridEx *openCase(const GridCase &c)
    {
        orvik::TMainForm &f = freshJob();
        job::TActionA *e = entryOf(f, c.entry);
        if (!e)
            return nullptr;
        openEntry(f, e);
        if (c.page >= 0)
            for (QMdiSubWindow *sub : f.mdiArea()->subWindowList())
                clickTab(sub->widget(), c.tabs, c.page);
        const auto grids = sortableGrids(f);
        return c.index < int(grids.size()) ? grids[size_t(c.index)] : nullptr;
    }

    // The sortable grids of every enabled Edit entry of the sample.
    std::vector<GridCase> cases()
    {
        std::vector<GridCase> out;
        walkEntries([this]() -> orvik::TMainForm & { return freshJob(); }, [&](orvik::TMainForm &f, int entry,
                                                                                job::TActionA *e) {
            const auto grids = sortableGrids(f);
            if (qEnvironmentVariableIsSet("NET_DEBUG"))
                std::printf("entry %s: %d sortable grids\n", qPrintable(e->SrcName), int(grids.size()));
            for (size_t i = 0; i < grids.size(); ++i)
                out.push_back({entry, e->SrcName, grids[i]->objectName(), int(i)});
            // The grids the other pages of the window's tab widgets show.
            std::set<controls::TStringGridEx *> seen(grids.begin(), grids.end());
            for (QMdiSubWindow *sub : f.mdiArea()->subWindowList())
                for (QTabWidget *t : sub->widget()->findChildren<QTabWidget *>()) {
                    if (!t->isVisibleTo(sub->widget()) || t->objectName().isEmpty())
                        continue;
                    for (int page = 0; page < t->count(); ++page) {
                        if (page == t->currentIndex() || !t->isTabEnabled(page) || !t->isTabVisible(page))
                            continue;
                        clickTab(sub->widget(), t->objectName(), page);
                        const auto shown = sortableGrids(f);
                        for (size_t i = 0; i < shown.size(); ++i)
                            if (seen.insert(shown[i]).second)
                                out.push_back({entry, e->SrcName, shown[i]->objectName(), int(i), t->objectName(), page});
                    }
                }
        });
        return out;
    }

    // The sorted run and the reference run of one grid; the fault, or empty.
    QString check(const GridCase &c, QString &covered)
    {
        controls::TStringGridEx *g = openCase(c);
        if (!g)
            return QStringLiteral("the grid does not show again");
        orvik::TMainForm &f = *form_;
        const QStringList unsorted = rowTexts(g);
        if (unsorted.size() < 2) {
            covered = QStringLiteral("fewer than two rows");
            return {};
        }
        const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
        // Headings clicked until the rows change order (twice a column: up, then down).
        int sortedBy = -1;
        QStringList sorted = unsorted;
        for (int col = 0; col < g->ColCount() && sortedBy < 0; ++col) {
            if (!columnShown(g, col))
                continue;
            for (int click = 0; click < 2 && sortedBy < 0; ++click) {
                NoBoxes boxes;
                clickHeading(g, col);
                if (!boxes.texts.isEmpty())
                    return QStringLiteral("a heading click asks: ") + boxes.texts.join(QLatin1Char('|'));
                sorted = rowTexts(g);
                if (sorted != unsorted)
                    sortedBy = col;
            }
        }
        QStringList boxes;
        save(f, &boxes);
        if (!boxes.isEmpty())
            return QStringLiteral("the save after the heading clicks asks: ") + boxes.join(QLatin1Char('|'));
        if (const auto r = lines.Unchanged(); !r)
            return QStringLiteral("the heading clicks and a save change the job: ") + QString::fromStdString(r.message());
        if (sortedBy < 0) {
            covered = QStringLiteral("no heading changes the order");
            return {};
        }
        // An item that stood elsewhere before the sort, shown once.
        QString item;
        for (int r = 0; r < sorted.size() && item.isEmpty(); ++r)
            if (sorted.count(sorted[r]) == 1 && unsorted.indexOf(sorted[r]) != r &&
                !QString(sorted[r]).remove(QChar(0x1f)).trimmed().isEmpty())
                item = sorted[r];
        if (item.isEmpty()) {
            covered = QStringLiteral("no item moved");
            return {};
        }
        // The attempts: the cells of the item's row the user may edit, or the
        // pane's inputs beside a list that only picks.
        const std::vector<Attempt> plan = editAttempts(g, rowOf(g, item));
        std::vector<Outcome> inSorted;
        for (const Attempt &a : plan) {
            inSorted.push_back(attempt(f, g, item, a));
            if (!inSorted.back().changed.empty())
                break;
        }
        // The reference: the same attempts on the list as it opened.
        g = openCase(c);
        if (!g)
            return QStringLiteral("the grid does not show again");
        if (rowTexts(g) != unsorted)
            return QStringLiteral("the list opens in another order the second time");
        QString fault;
        for (size_t i = 0; i < inSorted.size(); ++i) {
            const Outcome ref = attempt(*form_, g, item, plan[i]);
            if (ref == inSorted[i])
                continue;
            fault += QStringLiteral("\n  item \"%1\" (sorted by column %2), column %3, input %4/%5 typed \"%6\":")
                         .arg(QString(item).replace(QChar(0x1f), QLatin1Char('|')))
                         .arg(sortedBy)
                         .arg(plan[i].col)
                         .arg(int(plan[i].input))
                         .arg(plan[i].index)
                         .arg(plan[i].typed);
            fault += QStringLiteral("\n   as opened:") + QString::fromStdString(describe(ref.changed));
            if (!ref.boxes.isEmpty())
                fault += QStringLiteral("\n    asks: ") + ref.boxes.join(QLatin1Char('|'));
            fault += QStringLiteral("\n   sorted:") + QString::fromStdString(describe(inSorted[i].changed));
            if (ref.queued != inSorted[i].queued)
                fault += QStringLiteral("\n   queued as opened:") + QString::fromStdString(describe(ref.queued)) +
                         QStringLiteral("\n   queued sorted:") + QString::fromStdString(describe(inSorted[i].queued));
            if (!inSorted[i].boxes.isEmpty())
                fault += QStringLiteral("\n    asks: ") + inSorted[i].boxes.join(QLatin1Char('|'));
            break;
        }
        covered = inSorted.back().changed.empty() ? QStringLiteral("no attempt changed a line")
                                                  : QStringLiteral("%1 line(s) changed").arg(inSorted.back().changed.size());
        if (const char *more = writesMore(c.src))
            covered += QStringLiteral(" (") + QLatin1String(more) + QLatin1Char(')');
        // One item picked or edited: the lines of one record change.
        if (fault.isEmpty() && !writesMore(c.src)) {
            const std::set<std::string> records = recordsOf(inSorted.back().changed);
            if (records.size() > 1)
                fault = QStringLiteral("one item's edit changes %1 records:").arg(records.size()) +
                        QString::fromStdString(describe(inSorted.back().changed));
        }
        return fault;
    }
};

TEST_P(SortedLists, APickOrEditInTheSortedListSavesWhatItSavesUnsorted)
{
    if (!QFileInfo::exists(QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(GetParam())))
        GTEST_SKIP() << "no sample job in the program folder";
    const std::vector<GridCase> all = cases();
    EXPECT_FALSE(all.empty());
    QStringList faults;
    for (const GridCase &c : all) {
        QString covered;
        const QString fault = check(c, covered);
        const QString name = c.src + QLatin1Char('/') + c.name + QLatin1Char('#') + QString::number(c.index);
        std::printf("%s: %s\n", qPrintable(name), qPrintable(fault.isEmpty() ? covered : QStringLiteral("FAULT")));
        if (!fault.isEmpty())
            faults << name + QStringLiteral(": ") + fault;
    }
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

// The pick-up dialogs the windows open from their pick-up buttons: in every
// Edit window of the sample, each pick-up button shown, its dialog sorted by
// heading clicks, a row that moved picked with the Pickup button, saved; the
// reference picks the same row in the dialog as it opened.
class PickUpLists : public SortedLists {
protected:
    struct PickCase {
        int entry = 0;
        QString src, button;
    };
    static std::vector<QAbstractButton *> pickUpButtons(QWidget *window)
    {
        std::vector<QAbstractButton *> out;
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (b->objectName().contains(QLatin1String("pickup"), Qt::CaseInsensitive) && b->isVisibleTo(window) &&
                b->isEnabled())
                out.push_back(b);
        return out;
    }
    // The window of the case's entry opened on a fresh copy, and its button.
    QAbstractButton *openButton(const PickCase &c)
    {
        orvik::TMainForm &f = freshJob();
        job::TActionA *e = entryOf(f, c.entry);
        if (!e)
            return nullptr;
        openEntry(f, e);
        for (QMdiSubWindow *sub : f.mdiArea()->subWindowList())
            for (QAbstractButton *b : pickUpButtons(sub->widget()))
                if (b->objectName() == c.button)
                    return b;
        return nullptr;
    }
    std::vector<PickCase> pickCases()
    {
        std::vector<PickCase> out;
        walkEntries([this]() -> orvik::TMainForm & { return freshJob(); },
                    [&](orvik::TMainForm &f, int entry, job::TActionA *e) {
                        for (QMdiSubWindow *sub : f.mdiArea()->subWindowList())
                            for (QAbstractButton *b : pickUpButtons(sub->widget()))
                                out.push_back({entry, e->SrcName, b->objectName()});
                    });
        return out;
    }
    // Clicks the button; in the dialog it opens, runs inDialog on its list,
    // then the Pickup button (and Close when the dialog stays open); saves.
    // What the save changed; boxes raised go into the outcome.
    Outcome pick(QAbstractButton *button, const std::function<void(controls::TStringGridEx *)> &inDialog)
    {
        Outcome out;
        const Lines before = jobLines();
        const std::string sentBefore = sendFile();
        bool shown = false;
        QTimer::singleShot(0, [&] {
            for (int i = 0; i < 100 && !shown; ++i) {
                QWidget *d = QApplication::activeModalWidget();
                if (d && d->objectName() == QLatin1String("PickupForm")) {
                    shown = true;
                    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
                    if (auto *g = d->findChild<controls::TStringGridEx *>(QStringLiteral("DataGrid")))
                        inDialog(g);
                    if (auto *ok = d->findChild<QPushButton *>(QStringLiteral("OkBtn")))
                        QTest::mouseClick(ok, Qt::LeftButton);
                    if (d->isVisible())
                        if (auto *close = d->findChild<QPushButton *>(QStringLiteral("CanBtn")))
                            QTest::mouseClick(close, Qt::LeftButton);
                    break;
                }
                QTest::qWait(10);
            }
        });
        {
            NoBoxes boxes;
            QTest::mouseClick(button, Qt::LeftButton);
            settle();
            out.boxes << boxes.texts;
        }
        if (!shown)
            out.boxes << QStringLiteral("no pick-up list came up");
        save(*form_, &out.boxes);
        out.changed = changedLines(before, jobLines());
        out.queued = queuedLines(sentBefore, sendFile());
        return out;
    }
};

TEST_P(PickUpLists, APickFromTheSortedPickUpListSavesWhatItSavesUnsorted)
{
    if (!QFileInfo::exists(QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(GetParam())))
        GTEST_SKIP() << "no sample job in the program folder";
    QStringList faults;
    for (const PickCase &c : pickCases()) {
        const QString name = c.src + QLatin1Char('/') + c.button;
        QAbstractButton *b = openButton(c);
        if (!b) {
            faults << name + QStringLiteral(": the button does not show again");
            continue;
        }
        // The sorted run: headings clicked until the rows change order, then
        // a row that moved.
        QString item, covered = QStringLiteral("no heading changes the order");
        const Outcome sorted = pick(b, [&](controls::TStringGridEx *g) {
            const QStringList unsorted = rowTexts(g);
            for (int col = 0; col < g->ColCount() && item.isEmpty(); ++col)
                for (int click = 0; click < 2 && item.isEmpty(); ++click) {
                    clickHeading(g, col);
                    const QStringList now = rowTexts(g);
                    for (int r = 0; r < now.size() && item.isEmpty(); ++r)
                        if (now.count(now[r]) == 1 && unsorted.indexOf(now[r]) != r)
                            item = now[r];
                }
            if (!item.isEmpty())
                clickGridCell(g, g->ColCount() - 1, rowOf(g, item));
        });
        if (item.isEmpty()) {
            std::printf("%s: %s\n", qPrintable(name), qPrintable(covered));
            continue;
        }
        b = openButton(c);
        if (!b) {
            faults << name + QStringLiteral(": the button does not show again");
            continue;
        }
        const Outcome reference = pick(b, [&](controls::TStringGridEx *g) {
            if (const int row = rowOf(g, item); row > 0)
                clickGridCell(g, g->ColCount() - 1, row);
        });
        covered = reference.changed.empty() ? QStringLiteral("the pick changed no line")
                                            : QStringLiteral("%1 line(s) changed").arg(reference.changed.size());
        std::printf("%s: %s\n", qPrintable(name), qPrintable(covered));
        if (sorted == reference)
            continue;
        faults << name + QStringLiteral(": row \"") + QString(item).replace(QChar(0x1f), QLatin1Char('|')) +
                      QStringLiteral("\"\n   as opened:") + QString::fromStdString(describe(reference.changed)) +
                      QStringLiteral(" ") + reference.boxes.join(QLatin1Char('|')) + QStringLiteral("\n   sorted:") +
                      QString::fromStdString(describe(sorted.changed)) + QStringLiteral(" ") +
                      sorted.boxes.join(QLatin1Char('|'));
    }
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

std::string sampleName(const ::testing::TestParamInfo<const char *> &info)
{
    const std::string s(info.param);
    return s.substr(0, s.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Samples, PickUpLists,
                         ::testing::Values("ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"),
                         sampleName);

INSTANTIATE_TEST_SUITE_P(Samples, SortedLists,
                         ::testing::Values("ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"),
                         sampleName);

}  // namespace
}  // namespace apptest


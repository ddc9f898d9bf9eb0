// Every grid of every Edit entry's window at a large Screen Font (16 pt, then
// 20 pt chosen through Options > Font with the windows open): the heading row
// and the rows are as high as the text of the fonts they are drawn in, with
// room above and below it (the headings were cut at the top, the PLU grid's
// names at the top and the bottom).
#include "windowsize.h"

#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

namespace apptest {
namespace {

using common::ui::DialogService;

// The pixels a text line needs at least above and below it in a cell.
constexpr int kRoom = 1;

// The fonts a grid's heading (heading) or cells are drawn in: the grid's,
// or its columns' where it has columns of its own.
std::vector<QFont> drawnFonts(const controls::TCustomStringGrid *g, bool heading)
{
    std::vector<QFont> fonts;
    if (auto *ex = qobject_cast<const controls::TStringGridEx *>(g); ex && ex->GridColumns().Count() > 0) {
        for (int c = 0; c < ex->GridColumns().Count(); ++c)
            if (!g->isColumnHidden(c))
                if (const controls::TGridColumn *column = ex->GridColumns().GetItem(c))
                    fonts.push_back(heading ? column->FixCellFont() : column->Font());
    } else {
        fonts.push_back(g->font());
    }
    return fonts;
}

// The grids of the window whose heading or rows are lower than their text
// with room around it, one line each.
QStringList rowsCutOff(QMdiSubWindow *s)
{
    QStringList faults;
    for (controls::TCustomStringGrid *g : s->widget()->findChildren<controls::TCustomStringGrid *>()) {
        if (!g->isVisibleTo(s->widget()))
            continue;
        const QString name = s->windowTitle() + QStringLiteral(": grid ") + testing_support::widgetName(g);
        if (g->horizontalHeader()->isVisibleTo(g) && g->horizontalHeader()->height() > 0)
            for (const QFont &f : drawnFonts(g, true))
                if (const int need = QFontMetrics(f).height() + 2 * kRoom; g->horizontalHeader()->height() < need) {
                    faults << name + QStringLiteral(": heading %1 px high for %2 px of %3 pt text")
                                         .arg(g->horizontalHeader()->height()).arg(need).arg(f.pointSizeF());
                    break;
                }
        const int rows = g->model()->rowCount();
        for (int r = 0; r < std::min(rows, 3); ++r)
            for (const QFont &f : drawnFonts(g, false))
                if (const int need = QFontMetrics(f).height() + 2 * kRoom; g->rowHeight(r) < need) {
                    faults << name + QStringLiteral(": row %1 px high for %2 px of %3 pt text")
                                         .arg(g->rowHeight(r)).arg(need).arg(f.pointSizeF());
                    r = rows;
                    break;
                }
    }
    return faults;
}

class GridFont : public EditorWindowSize, public ::testing::WithParamInterface<const char *> {};

TEST_P(GridFont, HeadingsAndRowsFollowTheScreenFont)
{
    orvik::TMainForm *f = openSample(GetParam());
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const QString family = f->font().family();
    // Options > Font, as a user chooses it.
    auto chooseFont = [&](int points) {
        DialogService::clearScript();
        DialogService::queueFont(QFont(family, points));
        f->action(QStringLiteral("AOption_Font"))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(f->state().Font.size, points);
    };
    chooseFont(16);
    QMdiArea *area = f->mdiArea();
    for (job::TActionA *e : f->jobs()->Entries())
        if (e->isEnabled() && !e->isChecked())
            openEntry(*f, e);
    ASSERT_GT(area->subWindowList().size(), 10);
    for (const int points : {16, 20}) {
        SCOPED_TRACE(points);
        if (points != 16)
            chooseFont(points);
        QTest::qWait(20);
        QStringList faults;
        int grids = 0;
        for (QMdiSubWindow *s : area->subWindowList()) {
            grids += int(s->widget()->findChildren<controls::TCustomStringGrid *>().size());
            faults << rowsCutOff(s);
        }
        EXPECT_GT(grids, 10);
        EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
    }
    for (int i = 0; i < 60; ++i)
        DialogService::queueButton(QMessageBox::No);
    closeEditors(*f);
    DialogService::clearScript();
}

INSTANTIATE_TEST_SUITE_P(Samples, GridFont,
                         ::testing::Values("ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             const std::string s(i.param);
                             return s.substr(0, s.find('.'));
                         });

// The PLU window open while Options > Font chooses 16 pt, then 20 pt: every
// column of its grid is as wide as the texts of its rows need in the font
// they are now drawn in (the codes showed "000000..." until the window was
// opened again).
class PluGridFont : public EditorWindowSize, public ::testing::WithParamInterface<const char *> {};

TEST_P(PluGridFont, TheColumnsWidenWithTheScreenFont)
{
    orvik::TMainForm *f = openSample(GetParam());
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    auto *grid = qobject_cast<controls::TStringGridEx *>(plu->DataGrid());
    ASSERT_NE(grid, nullptr);
    const QString family = f->font().family();
    for (const int points : {16, 20}) {
        SCOPED_TRACE(points);
        DialogService::clearScript();
        DialogService::queueFont(QFont(family, points));
        f->action(QStringLiteral("AOption_Font"))->trigger();
        QApplication::processEvents();
        QTest::qWait(20);
        QStringList cut;
        const QAbstractItemModel *m = grid->model();
        auto *fixed = grid->findChild<QTableView *>(QStringLiteral("FixedColumns"));
        for (int c = 0; c < m->columnCount(); ++c) {
            if (grid->isColumnHidden(c) || grid->ColWidths(c) <= 0)
                continue;
            for (int r = 0; r < std::min(m->rowCount(), 30); ++r) {
                const QString shown = m->index(r, c).data(Qt::DisplayRole).toString();
                // The fixed columns show in a view of their own over the grid.
                const int width = c < grid->FixedCols() && fixed ? fixed->columnWidth(c) : grid->ColWidths(c);
                if (!shown.isEmpty() && width < grid->ColumnWidthFor(c, shown)) {
                    cut << QStringLiteral("column %1: \"%2\" needs %3 px of %4").arg(c).arg(shown)
                               .arg(grid->ColumnWidthFor(c, shown)).arg(width);
                    break;
                }
            }
        }
        EXPECT_EQ(cut.join(QLatin1Char('\n')).toStdString(), "");
    }
    DialogService::clearScript();
    for (int i = 0; i < 4; ++i)
        DialogService::queueButton(QMessageBox::No);
    closeEditors(*f);
    DialogService::clearScript();
}

INSTANTIATE_TEST_SUITE_P(Samples, PluGridFont, ::testing::Values("ORV150.EDF", "ORVK210.EDF"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             const std::string s(i.param);
                             return s.substr(0, s.find('.'));
                         });

}  // namespace
}  // namespace apptest

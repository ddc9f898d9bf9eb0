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
// the same lines in the same way.
#include "editorwindows.h"
#include "../common/recordchange.h"

#include "controls/stringgridex.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace apptest {
namespace {

using Lines = std::map<std::string, std::string>;

// The lines a save changed: each key with its data after the save ("" for
// a line it removed).
Lines changedLines(const Lines &before, const Lines &after)
{
    Lines out;
    for (const auto &[key, data] : before) {
        const auto it = after.find(key);
        if (it == after.end())
            out[key] = std::string();
        else if (it->second != data)
            out[key] = it->second;
    }
    for (const auto &[key, data] : after)
        if (!before.count(key))
            out[key] = data;
    return out;
}

std::string describe(const Lines &lines)
{
    if (lines.empty())
        return "(nothing)";
    std::string out;
    int n = 0;
    for (const auto &[key, data] : lines) {
        if (++n > 8) {
            out += "\n    ... " + std::to_string(lines.size() - 8) + " more";
            break;
        }
        out += "\n    " + key + " " + data;
    }
    return out;
}

// A row's cells joined: the item a row shows.
QString rowText(const controls::TStringGridEx *g, int row)
{
    QStringList cells;
    for (int c = 0; c < g->ColCount(); ++c)
        cells << g->Cells(c, row);
    return cells.join(QChar(0x1f));
}

QStringList rowTexts(const controls::TStringGridEx *g)
{
    QStringList out;
    for (int r = 1; r < g->RowCount(); ++r)
        out << rowText(g, r);
    return out;
}

int rowOf(const controls::TStringGridEx *g, const QString &text)
{
    for (int r = 1; r < g->RowCount(); ++r)
        if (rowText(g, r) == text)
            return r;
    return -1;
}

bool columnShown(const controls::TStringGridEx *g, int col)
{
    return col < g->ColCount() && !g->isColumnHidden(col) && g->columnWidth(col) > 2;
}

// A click on the column's heading, as a user does (scrolled into view first).
void clickHeading(controls::TStringGridEx *g, int col)
{
    QHeaderView *h = g->horizontalHeader();
    g->scrollTo(g->model()->index(0, col));
    QApplication::processEvents();
    const int x = h->sectionViewportPosition(col) + std::min(h->sectionSize(col) / 2, 20);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    QApplication::processEvents();
}

// A click on the cell (the heading row is the view's header: the model's row
// is one less).
void clickGridCell(controls::TStringGridEx *g, int col, int row)
{
    const QModelIndex at = g->model()->index(row - 1, col);
    g->scrollTo(at);
    QApplication::processEvents();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at).center());
    QApplication::processEvents();
}

// What the user types into a cell: a name into a cell showing letters, else a number.
QString valueFor(const QString &shown)
{
    if (std::any_of(shown.begin(), shown.end(), [](QChar c) { return c.isLetter(); }))
        return QStringLiteral("QZ");
    return shown.trimmed() == QLatin1String("7") ? QStringLiteral("8") : QStringLiteral("7");
}

// How an attempt changes the item once its row is clicked: nothing more
// (a list that only picks), a value typed into the cell (a grid edited in
// place) or into a one-line edit of the window's pane, a tick of a check box
// or of a check list's first row, the next entry of a box.
enum class Input { None, Cell, Edit, Box, ListRow, Combo };

// One attempt: the item's row clicked in a column, then its input (the
// window's pane input by its place among those of its kind).
struct Attempt {
    int col = 0;
    Input input = Input::None;
    int index = 0;
    QString typed;
};

// The window's inputs of a kind outside its grids, shown and open to the user.
std::vector<QWidget *> paneInputs(QWidget *window, Input kind)
{
    std::vector<QWidget *> out;
    auto take = [&](QWidget *w) {
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (qobject_cast<QAbstractItemView *>(p) || qobject_cast<QComboBox *>(p))
                return;
        if (w->isVisibleTo(window) && w->isEnabled())
            out.push_back(w);
    };
    switch (kind) {
    case Input::Edit:
        for (QLineEdit *e : window->findChildren<QLineEdit *>())
            if (!e->isReadOnly())
                take(e);
        break;
    case Input::Box:
        for (QCheckBox *b : window->findChildren<QCheckBox *>())
            take(b);
        break;
    case Input::ListRow:
        for (QListWidget *l : window->findChildren<QListWidget *>())
            if (l->count() > 0 && (l->item(0)->flags() & Qt::ItemIsUserCheckable) &&
                l->item(0)->data(Qt::CheckStateRole).isValid())
                take(l);
        break;
    case Input::Combo:
        for (QComboBox *c : window->findChildren<QComboBox *>())
            if (c->count() > 1)
                take(c);
        break;
    default:
        break;
    }
    return out;
}

// The editor window a grid lies in.
QWidget *windowOf(QWidget *g)
{
    for (QWidget *p = g; p; p = p->parentWidget())
        if (qobject_cast<job::EditorBase *>(p))
            return p;
    return g->window();
}

// What one attempt did: the lines its save changed and the boxes it raised.
struct Outcome {
    Lines changed;
    QStringList boxes;
    bool operator==(const Outcome &) const = default;
};

// One sortable grid of an Edit window: the window's entry and the grid's
// place among the window's sortable grids.
struct GridCase {
    int entry = 0;   // the place among the job's Edit entries
    QString src;
    QString name;
    int index = 0;
};

class SortedLists : public EditorWindows, public ::testing::WithParamInterface<const char *> {
protected:
    SortedLists() { screen_ = QSize(1600, 1000); }

    // A fresh copy of the sample open in the one main window.
    orvik::TMainForm &freshJob()
    {
        const char *sample = GetParam();
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
            QApplication::processEvents();
        }
        for (const QString &name : QDir(dir_.path()).entryList({QStringLiteral("S.*")}, QDir::Files))
            QFile::remove(path(name));
        EXPECT_TRUE(QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(sample),
                                path(QStringLiteral("S.EDF"))));
        QFile::setPermissions(path(QStringLiteral("S.EDF")), QFile::ReadOwner | QFile::WriteOwner);
        if (!form_) {
            orvik::TMainForm &f = startForm();
            f.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        }
        EXPECT_EQ(form_->jobs()->OpenJob(path(QStringLiteral("S.EDF"))), 0);
        form_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        return *form_;
    }

    static job::TActionA *entryOf(orvik::TMainForm &f, int entry)
    {
        const auto entries = f.jobs()->Entries();
        return entry < int(entries.size()) ? entries[size_t(entry)] : nullptr;
    }

    // Opens the entry as a user does: its menu item, or its node in the
    // editor tree with the Enter key when the menu hides it.
    void openEntry(orvik::TMainForm &f, job::TActionA *e)
    {
        NoBoxes boxes;
        if (e->isVisible()) {
            e->trigger();
        } else {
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
        QTest::qWait(10);
    }

    // The grids of the open windows that a heading click sorts, as shown.
    static std::vector<controls::TStringGridEx *> sortableGrids(orvik::TMainForm &f)
    {
        std::vector<controls::TStringGridEx *> out;
        for (QMdiSubWindow *s : f.mdiArea()->subWindowList())
            for (auto *g : s->findChildren<controls::TStringGridEx *>())
                if (g->isVisibleTo(s) && g->isEnabled() && g->SortOps() != controls::soNon && g->FixedRows() == 1)
                    out.push_back(g);
        return out;
    }

    void save(orvik::TMainForm &f, QStringList *boxesSeen = nullptr)
    {
        NoBoxes boxes;
        f.action(QStringLiteral("AFile_Save"))->trigger();
        QTest::qWait(10);
        if (boxesSeen)
            *boxesSeen << boxes.texts;
    }

    Lines jobLines() const { return testing_support::recordLines(readFile(QStringLiteral("S.EDF"))); }

    // Clicks the item's row in the attempt's column, types the attempt's
    // value into the cell or the pane's input, saves: what changed.
    Outcome attempt(orvik::TMainForm &f, controls::TStringGridEx *g, const QString &item, const Attempt &a)
    {
        Outcome out;
        const Lines before = jobLines();
        const int row = rowOf(g, item);
        if (row < 1) {
            out.boxes << QStringLiteral("the item's row is gone");
            return out;
        }
        {
            // The main window in front again (a save's progress takes it away).
            f.activateWindow();
            QTest::qWaitForWindowActive(&f);
            NoBoxes boxes;
            clickGridCell(g, a.col, row);
            const auto inputs = paneInputs(windowOf(g), a.input);
            QWidget *input = a.index < int(inputs.size()) ? inputs[size_t(a.index)] : nullptr;
            switch (a.input) {
            case Input::Edit:
                if (auto *e = qobject_cast<QLineEdit *>(input)) {
                    QTest::mouseClick(e, Qt::LeftButton);
                    e->selectAll();
                }
                break;
            case Input::Box:
                if (input)
                    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(8, input->height() / 2));
                break;
            case Input::ListRow:
                if (auto *l = qobject_cast<QListWidget *>(input))
                    tickListRow(l, 0);
                break;
            case Input::Combo:
                if (input) {
                    input->setFocus();
                    QTest::keyClick(input, Qt::Key_Down);
                    QTest::keyClick(input, Qt::Key_Tab);
                }
                break;
            default:
                break;
            }
            if (!a.typed.isEmpty()) {
                for (QChar ch : a.typed)
                    if (QWidget *w = QApplication::focusWidget())
                        QTest::keyClick(w, ch.toLatin1());
                if (QWidget *w = QApplication::focusWidget())
                    QTest::keyClick(w, a.input == Input::Edit ? Qt::Key_Tab : Qt::Key_Return);
            }
            QTest::qWait(10);
            if (qEnvironmentVariableIsSet("NET_DEBUG"))
                std::printf("  attempt col %d row %d input %d/%d typed %s focus %s cell now %s\n", a.col, row,
                            int(a.input), a.index,
                            qPrintable(a.typed),
                            QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "-",
                            qPrintable(g->Cells(a.col, row)));
            out.boxes << boxes.texts;
        }
        save(f, &out.boxes);
        out.changed = changedLines(before, jobLines());
        return out;
    }

    // The grid of the case in the entry's window, opened on a fresh copy.
    controls::TStringGridEx *openCase(const GridCase &c)
    {
        orvik::TMainForm &f = freshJob();
        job::TActionA *e = entryOf(f, c.entry);
        if (!e)
            return nullptr;
        openEntry(f, e);
        const auto grids = sortableGrids(f);
        return c.index < int(grids.size()) ? grids[size_t(c.index)] : nullptr;
    }

    // The sortable grids of every enabled Edit entry of the sample.
    std::vector<GridCase> cases()
    {
        std::vector<GridCase> out;
        const int n = int(freshJob().jobs()->Entries().size());
        for (int entry = 0; entry < n; ++entry) {
            orvik::TMainForm &f = freshJob();
            job::TActionA *e = entryOf(f, entry);
            if (!e || !e->isEnabled())
                continue;
            openEntry(f, e);
            const auto grids = sortableGrids(f);
            for (size_t i = 0; i < grids.size(); ++i)
                out.push_back({entry, e->SrcName, grids[i]->objectName(), int(i)});
        }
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
        // The attempts: the cells of the item's row the user may edit, names
        // first, at most three; a list that only picks gets a click.
        std::vector<Attempt> plan;
        const int row = rowOf(g, item);
        const bool editing = g->Options() & controls::goEditing;
        std::vector<int> editable;
        for (int col = g->FixedCols(); col < g->ColCount(); ++col)
            if (columnShown(g, col) && editing && (!g->GridColumns()[col] || g->GridColumns()[col]->CanEdit()))
                editable.push_back(col);
        std::stable_partition(editable.begin(), editable.end(), [&](int col) {
            const QString t = g->Cells(col, row);
            return std::any_of(t.begin(), t.end(), [](QChar ch) { return ch.isLetter(); });
        });
        for (int col : editable) {
            if (plan.size() >= 3)
                break;
            plan.push_back({col, Input::Cell, 0, valueFor(g->Cells(col, row))});
        }
        // A grid edited in a pane beside it: the row clicked, then the
        // pane's first inputs of each kind.
        int shown = g->FixedCols();
        while (shown < g->ColCount() && !columnShown(g, shown))
            ++shown;
        if (shown >= g->ColCount())
            shown = 0;
        if (plan.empty()) {
            QWidget *window = windowOf(g);
            const auto edits = paneInputs(window, Input::Edit);
            for (size_t i = 0; i < edits.size() && i < 3; ++i)
                plan.push_back({shown, Input::Edit, int(i), valueFor(static_cast<QLineEdit *>(edits[i])->text())});
            for (Input kind : {Input::Box, Input::ListRow, Input::Combo})
                if (!paneInputs(window, kind).empty())
                    plan.push_back({shown, kind, 0, QString()});
        }
        if (plan.empty())
            plan.push_back({shown, Input::None, 0, QString()});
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
            if (!inSorted[i].boxes.isEmpty())
                fault += QStringLiteral("\n    asks: ") + inSorted[i].boxes.join(QLatin1Char('|'));
            break;
        }
        covered = inSorted.back().changed.empty() ? QStringLiteral("no attempt changed a line")
                                                  : QStringLiteral("%1 line(s) changed").arg(inSorted.back().changed.size());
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

std::string sampleName(const ::testing::TestParamInfo<const char *> &info)
{
    const std::string s(info.param);
    return s.substr(0, s.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Samples, SortedLists,
                         ::testing::Values("ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"),
                         sampleName);

}  // namespace
}  // namespace apptest

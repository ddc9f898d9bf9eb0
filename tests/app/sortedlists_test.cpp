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
// The keyboard core first: Qt's "slots" keyword would spoil its member of that name.
#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/keysheetpainter.h"

#include "editorwindows.h"
#include "../common/recordchange.h"

#include "controls/stringgridex.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/touch/touchform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <ostream>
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

// The records of the changed lines: each line's number, or the key after
// its "R" without leading zeros (a PLU's 9010 and 9011 lines are one record).
std::set<std::string> recordsOf(const Lines &lines)
{
    std::set<std::string> out;
    for (const auto &[key, data] : lines) {
        std::string id = key.substr(key.find(':') + 1);
        if (!id.empty() && id[0] == 'R')
            id.erase(0, 1);
        id.erase(0, std::min(id.find_first_not_of('0'), id.size() - 1));
        out.insert(id);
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

// What one attempt did: the lines its save changed in the job, the lines it
// queued in the send file (sorted), and the boxes it raised.
struct Outcome {
    Lines changed;
    std::vector<std::string> queued;
    QStringList boxes;
    bool operator==(const Outcome &) const = default;
};

// The lines added to the send file since it held before (its lines sorted).
std::vector<std::string> queuedLines(const std::string &before, const std::string &after)
{
    const std::string added = after.compare(0, before.size(), before) == 0 ? after.substr(before.size()) : after;
    std::vector<std::string> out;
    for (size_t at = 0; at < added.size();) {
        size_t end = added.find("\r\n", at);
        if (end == std::string::npos)
            end = added.size();
        if (end > at)
            out.push_back(added.substr(at, end - at));
        at = end + 2;
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string describe(const std::vector<std::string> &lines)
{
    std::string out;
    for (size_t i = 0; i < lines.size() && i < 8; ++i)
        out += "\n    " + lines[i];
    if (lines.size() > 8)
        out += "\n    ... " + std::to_string(lines.size() - 8) + " more";
    return lines.empty() ? "(nothing)" : out;
}

// Windows whose save of one item's edit writes other records too, with the
// reason; the net holds them to the other rules.
struct WritesMore {
    const char *templ;
    const char *reason;
};
const WritesMore kWritesMore[] = {
    // The touch writer writes every key of the screen and, on the REG
    // screens, every look-up key (5122) and the whole table plan, as the
    // editor's design asks; lines the sample holds in another form (5122 and
    // 5105 without the writer's padding and positions, a hard PLU key whose
    // caption differs from its PLU's) change with the first save.
    {"AEdit_TouchREG", "writes the whole screen"},
    {"AEdit_TouchREG2", "writes the whole screen"},
    {"AEdit_TouchXZ1Z2", "writes the whole screen"},
    {"AEdit_TouchSignOn", "writes the whole screen"},
    {"AEdit_TouchTablePlan", "writes the whole table plan"},
    // The first save completes the look-up screens the job lacks.
    {"AEdit_TouchLookup2", "completes the look-up screens"},
    // One edit rewrites every record of the table, untouched rows in another
    // form than the samples hold them: remove each entry once its window
    // writes untouched rows as read.
    {"AEdit_Clerk", "rewrites every record"},
    {"AEdit_Media", "rewrites every record"},
    {"AEdit_RPlu", "rewrites every record"},
    {"AEdit_MandM", "rewrites every record"},
    {"AEdit_StockRate", "rewrites every record"},
    {"AEdit_OverTime", "rewrites every record"},
    {"AEdit_ScrMess", "rewrites every record"},
    {"AEdit_PluAssign", "rewrites every record"},
    {"AEdit_LargeAssign", "rewrites every record"},
};

const char *writesMore(const QString &templ)
{
    for (const WritesMore &w : kWritesMore)
        if (templ == QLatin1String(w.templ))
            return w.reason;
    return nullptr;
}

// One sortable grid of an Edit window: the window's entry, the tab page that
// shows it (none: it shows at opening) and the grid's place among the
// sortable grids shown with it.
struct GridCase {
    int entry = 0;   // the place among the job's Edit entries
    QString src;
    QString name;
    int index = 0;
    QString tabs;    // the tab widget's name, and the page clicked
    int page = -1;
};

// Clicks the page's tab of the window's tab widget of that name.
void clickTab(QWidget *window, const QString &tabs, int page)
{
    for (QTabWidget *t : window->findChildren<QTabWidget *>(tabs))
        if (t->isVisibleTo(window) && page < t->count()) {
            QTest::mouseClick(t->tabBar(), Qt::LeftButton, {}, t->tabBar()->tabRect(page).center());
            QApplication::processEvents();
            return;
        }
}

class ListNet : public EditorWindows {
protected:
    ListNet() { screen_ = QSize(1600, 1000); }

    // A fresh copy of the sample (with the edit made to its bytes) open in
    // the one main window.
    orvik::TMainForm &freshJob(const char *sample, const std::function<void(std::string &)> &edit = {})
    {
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
        if (edit) {
            std::string bytes = readFile(QStringLiteral("S.EDF"));
            edit(bytes);
            writeFile(QStringLiteral("S.EDF"), bytes);
        }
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
    std::string sendFile() const
    {
        return QFile::exists(path(QStringLiteral("S.sed"))) ? readFile(QStringLiteral("S.sed")) : std::string();
    }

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
        const std::string sentBefore = sendFile();
        save(f, &out.boxes);
        out.changed = changedLines(before, jobLines());
        out.queued = queuedLines(sentBefore, sendFile());
        return out;
    }

};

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
        const int n = int(freshJob().jobs()->Entries().size());
        for (int entry = 0; entry < n; ++entry) {
            orvik::TMainForm &f = freshJob();
            job::TActionA *e = entryOf(f, entry);
            if (!e || !e->isEnabled())
                continue;
            openEntry(f, e);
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
            // A list that picks what its row names does so on the click.
            plan.push_back({shown, Input::None, 0, QString()});
            QWidget *window = windowOf(g);
            const auto edits = paneInputs(window, Input::Edit);
            for (size_t i = 0; i < edits.size() && i < 3; ++i)
                plan.push_back({shown, Input::Edit, int(i), valueFor(static_cast<QLineEdit *>(edits[i])->text())});
            for (Input kind : {Input::Box, Input::ListRow, Input::Combo})
                if (!paneInputs(window, kind).empty())
                    plan.push_back({shown, kind, 0, QString()});
        }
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
        const int n = int(freshJob().jobs()->Entries().size());
        for (int entry = 0; entry < n; ++entry) {
            orvik::TMainForm &f = freshJob();
            job::TActionA *e = entryOf(f, entry);
            if (!e || !e->isEnabled())
                continue;
            openEntry(f, e);
            for (QMdiSubWindow *sub : f.mdiArea()->subWindowList())
                for (QAbstractButton *b : pickUpButtons(sub->widget()))
                    out.push_back({entry, e->SrcName, b->objectName()});
        }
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
                    QTest::qWaitForWindowExposed(d);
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
            QTest::qWait(10);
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

// One filtered list: the sample, the window's entry, what shows the list of
// PLUs (nothing: the window's own grid), the filter's check box, choice and
// box, and the heading of the picked PLU's cell typed into (nothing: a click
// picks).
struct FilterCase {
    const char *name;
    const char *sample;
    const char *templ;
    enum Prepare { Grid, TouchPluKey, KeyboardPluKey } prepare;
    const char *box, *radio, *combo;
    const char *column;
};

std::ostream &operator<<(std::ostream &out, const FilterCase &c) { return out << c.name; }

class FilteredLists : public ListNet, public ::testing::WithParamInterface<FilterCase> {
protected:
    // PLUs 20, 50 and 80 in group 2.
    static void intoGroupTwo(std::string &bytes)
    {
        for (const char *code : {"20", "50", "80"}) {
            size_t at = std::string::npos;
            for (const char *record : {"\r\n9010:R", "\r\n9001:R"})
                for (size_t p = bytes.find(record); p != std::string::npos && at == std::string::npos;
                     p = bytes.find(record, p + 1)) {
                    const size_t r = p + std::strlen(record), tab = bytes.find('\t', r);
                    const std::string key = bytes.substr(r, tab - r);
                    if (key.find_first_not_of('0') != std::string::npos &&
                        key.substr(key.find_first_not_of('0')) == code)
                        at = tab;
                }
            ASSERT_NE(at, std::string::npos) << code;
            const size_t l = bytes.find("\tL", at), end = bytes.find_first_of("/\t", l + 2);
            ASSERT_NE(l, std::string::npos);
            bytes.replace(l + 2, end - l - 2, std::string(end - l - 2, '0').replace(end - l - 3, 1, "2"));
        }
    }

    // The list of PLUs the case works on, shown in the window of the entry
    // opened on a fresh copy; nullptr when the window has none to show.
    controls::TStringGridEx *openList()
    {
        const FilterCase &c = GetParam();
        orvik::TMainForm &f = freshJob(c.sample, intoGroupTwo);
        job::TActionA *e = nullptr;
        for (job::TActionA *a : f.jobs()->Entries())
            if (a->SrcName == QLatin1String(c.templ) && !e)
                e = a;
        if (!e)
            return nullptr;
        openEntry(f, e);
        // The editor (the key and touch editors open their key image beside it).
        QWidget *w = nullptr;
        for (QMdiSubWindow *sub : f.mdiArea()->subWindowList())
            if (auto *ed = qobject_cast<job::EditorBase *>(sub->widget());
                ed && ed->Action() == e && ed->ClassName() != QLatin1String("TEditKeyImageForm"))
                w = ed;
        if (!w)
            return nullptr;
        window_ = w;
        switch (c.prepare) {
        case FilterCase::Grid:
            return w->findChild<controls::TStringGridEx *>(QStringLiteral("DataGrid"));
        case FilterCase::TouchPluKey: {
            // The first hard PLU key of the screen, then the PLU list.
            auto *t = qobject_cast<touch::TEditTouchTovelForm *>(w);
            touch::TouchEditorState &st = t->State();
            for (int col = 1; col <= st.Cols; ++col)
                for (int row = 1; row <= st.Rows; ++row)
                    if (st.Cell(col, row).SizeCode != 0 && st.InRange(st.Cell(col, row).KeyNo, st.HardPluBase, st.HardPluCount)) {
                        const touch::CanvasScale &sc = t->Scale();
                        QTest::mouseClick(t->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {},
                                          QPoint((col - 1) * sc.cellW + sc.cellW / 2,
                                                 sc.strip + (row - 1) * sc.cellH + sc.cellH / 2));
                        QApplication::processEvents();
                        QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("PluListBtn")), Qt::LeftButton);
                        return w->findChild<controls::TStringGridEx *>(QStringLiteral("KeyNameGrid"));
                    }
            return nullptr;
        }
        case FilterCase::KeyboardPluKey: {
            // The first PLU key of the sheet, then the PLU list.
            auto *k = qobject_cast<keyboard::TEditKeyForm *>(w);
            keyboard::KeyboardJob &kb = k->Job();
            const int cs = k->View().scale.cellSize;
            for (int row = 1; row <= kb.Sheet.rows(); ++row)
                for (int col = 1; col <= kb.Sheet.cols(); ++col) {
                    const int code = kb.Sheet.at(col, row).KeyCode;
                    if (kb.Sheet.at(col, row).Shape == keyboard::ksOutside || code < kb.Ranges.PluKeyBase ||
                        code >= kb.Ranges.PluKeyBase + kb.Ranges.PluKeyCount)
                        continue;
                    QTest::mouseClick(k->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {},
                                      QPoint((col - 1) * cs + cs / 2, (row - 1) * cs + cs / 2));
                    QTest::qWait(20);
                    QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("PluListBtn")), Qt::LeftButton);
                    return w->findChild<controls::TStringGridEx *>(QStringLiteral("KeyNameGrid"));
                }
            return nullptr;
        }
        }
        return nullptr;
    }

    // The row listing the PLU of that code (shown with or without its
    // leading zeros), -1 when none does.
    static int rowOfPlu(const controls::TStringGridEx *g, const QString &code)
    {
        for (int r = 1; r < g->RowCount(); ++r)
            for (int c = 0; c < g->ColCount(); ++c) {
                const QString t = g->Cells(c, r).trimmed();
                bool digits = !t.isEmpty();
                for (QChar ch : t)
                    digits = digits && ch.isDigit();
                if (digits && QString(t).remove(QRegularExpression(QStringLiteral("^0+"))) == code)
                    return r;
            }
        return -1;
    }

    // The filter on group 2 by clicks on its controls.
    void filterOn()
    {
        const FilterCase &c = GetParam();
        auto *box = window_->findChild<QCheckBox *>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        ASSERT_TRUE(box->isChecked());
        auto *radio = window_->findChild<QRadioButton *>(QLatin1String(c.radio));
        ASSERT_NE(radio, nullptr);
        if (!radio->isChecked())
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        auto *combo = window_->findChild<QComboBox *>(QLatin1String(c.combo));
        ASSERT_NE(combo, nullptr);
        int entry = -1;
        for (int i = 0; i < combo->count() && entry < 0; ++i)
            if (combo->itemText(i).trimmed() == QLatin1String("GROUP A 2"))
                entry = i;
        ASSERT_GE(entry, 0);
        combo->setFocus();
        // A box already on the group's entry is moved off it and back, so that the filter is chosen.
        if (combo->currentIndex() == entry)
            QTest::keyClick(combo, entry > 0 ? Qt::Key_Up : Qt::Key_Down);
        while (combo->currentIndex() < entry)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > entry)
            QTest::keyClick(combo, Qt::Key_Up);
        QApplication::processEvents();
    }
    void filterOff()
    {
        auto *box = window_->findChild<QCheckBox *>(QLatin1String(GetParam().box));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QApplication::processEvents();
    }
    // The attempt on the PLU's row: a price typed into its cell of the
    // case's column, or its row clicked.
    Attempt attemptOn(const controls::TStringGridEx *g) const
    {
        const QString heading = QLatin1String(GetParam().column);
        for (int col = 0; col < g->ColCount() && !heading.isEmpty(); ++col)
            if (g->Cells(col, 0).trimmed() == heading)
                return {col, Input::Cell, 0, QStringLiteral("34")};
        return {g->FixedCols(), Input::None, 0, QString()};
    }

    QWidget *window_ = nullptr;
};

TEST_P(FilteredLists, APickOrEditInTheFilteredListSavesWhatItSavesInTheWholeList)
{
    const FilterCase &c = GetParam();
    if (!QFileInfo::exists(QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(c.sample)))
        GTEST_SKIP() << "no sample job in the program folder";
    // The reference: PLU 80 in the whole list.
    controls::TStringGridEx *g = openList();
    ASSERT_NE(g, nullptr);
    const int whole = rowOfPlu(g, QStringLiteral("80"));
    ASSERT_GT(whole, 0);
    const QString item = rowText(g, whole);
    const Attempt a = attemptOn(g);
    ASSERT_TRUE(a.input == Input::None || !*c.column || a.col > 0) << c.column;
    const Outcome reference = attempt(*form_, g, item, a);
    EXPECT_FALSE(reference.changed.empty()) << "the pick or edit in the whole list saves nothing";
    EXPECT_EQ(reference.boxes.join(QLatin1Char('|')).toStdString(), "");

    // The filtered list: PLUs 20, 50 and 80; PLU 80 third, where the whole
    // list has PLU 30.
    g = openList();
    ASSERT_NE(g, nullptr);
    const Lines before = jobLines();
    filterOn();
    const int filtered = rowOfPlu(g, QStringLiteral("80"));
    ASSERT_EQ(filtered, rowOfPlu(g, QStringLiteral("20")) + 2);
    EXPECT_EQ(rowOfPlu(g, QStringLiteral("50")), rowOfPlu(g, QStringLiteral("20")) + 1);
    EXPECT_EQ(rowOfPlu(g, QStringLiteral("30")), -1);
    ASSERT_NE(filtered, whole);
    {
        NoBoxes boxes;
        clickGridCell(g, a.col, filtered);
        if (!a.typed.isEmpty()) {
            for (QChar ch : a.typed)
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        filterOff();
        EXPECT_EQ(boxes.texts.join(QLatin1Char('|')).toStdString(), "");
    }
    const std::string sentBefore = sendFile();
    save(*form_);
    const Lines changed = changedLines(before, jobLines());
    EXPECT_EQ(describe(changed), describe(reference.changed));
    EXPECT_EQ(describe(queuedLines(sentBefore, sendFile())), describe(reference.queued));
    if (!writesMore(QLatin1String(c.templ)))
        EXPECT_EQ(recordsOf(changed).size(), 1u) << describe(changed);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FilteredLists,
    ::testing::Values(
        FilterCase{"ClassicPluWindow", "ORV101.EDF", "AEdit_PLU", FilterCase::Grid, "SetCheckBox", "PluGARoundBtn",
                   "PluGroupACb", "1st Price"},
        FilterCase{"LargePluWindow", "ORVK203.EDF", "AEdit_PLU", FilterCase::Grid, "SetCheckBox", "PluGRoundBtn",
                   "PluGroupCb", "Std Prices 1"},
        FilterCase{"TouchPluList", "ORVK203.EDF", "AEdit_TouchREG", FilterCase::TouchPluKey, "SetBox", "GRoundBtn",
                   "GroupCb", ""},
        FilterCase{"KeyboardPluList", "ORVK220.EDF", "AEdit_FlatKey", FilterCase::KeyboardPluKey, "SetBox",
                   "GRoundBtn", "GroupCb", ""}),
    [](const ::testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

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

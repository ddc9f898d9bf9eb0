// The net over the lists a user sorts or filters before picking from them:
// a main window on a 1600 x 1000 screen over fresh copies of the bundled
// samples, the Edit windows opened as a user opens them, and what one pick or
// edit in a list saves (the job's changed record lines, the lines it queues
// for sending, the boxes it raises), to be compared with the same pick or
// edit in the list as it opened.
#pragma once

// The keyboard core first: Qt's "slots" keyword would spoil its member of that name.
#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/keysheetpainter.h"

#include "editorwindows.h"
#include "gridinput.h"
#include "../common/recordchange.h"

#include "controls/stringgridex.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace apptest {


using Lines = std::map<std::string, std::string>;

// The lines a save changed: each key with its data after the save ("" for
// a line it removed).
inline Lines changedLines(const Lines &before, const Lines &after)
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

inline std::string describe(const Lines &lines)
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
inline std::set<std::string> recordsOf(const Lines &lines)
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
inline QString rowText(const controls::TStringGridEx *g, int row)
{
    QStringList cells;
    for (int c = 0; c < g->ColCount(); ++c)
        cells << g->Cells(c, row);
    return cells.join(QChar(0x1f));
}

inline QStringList rowTexts(const controls::TStringGridEx *g)
{
    QStringList out;
    for (int r = 1; r < g->RowCount(); ++r)
        out << rowText(g, r);
    return out;
}

inline int rowOf(const controls::TStringGridEx *g, const QString &text)
{
    for (int r = 1; r < g->RowCount(); ++r)
        if (rowText(g, r) == text)
            return r;
    return -1;
}

inline bool columnShown(const controls::TStringGridEx *g, int col)
{
    return col < g->ColCount() && !g->isColumnHidden(col) && g->columnWidth(col) > 2;
}

// A click on the cell (the heading row is the view's header: the model's row
// is one less).
inline void clickGridCell(controls::TStringGridEx *g, int col, int row)
{
    const QModelIndex at = g->model()->index(row - 1, col);
    g->scrollTo(at);
    QApplication::processEvents();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at).center());
    QApplication::processEvents();
}

// What the user types into a cell: a name into a cell showing letters, else a number.
inline QString valueFor(const QString &shown)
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
inline std::vector<QWidget *> paneInputs(QWidget *window, Input kind)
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
inline QWidget *windowOf(QWidget *g)
{
    for (QWidget *p = g; p; p = p->parentWidget())
        if (qobject_cast<job::EditorBase *>(p))
            return p;
    return g->window();
}

// The attempts that may edit the item of a grid's row: the cells of the row
// the user may edit, names first, at most three; a grid edited in a pane
// beside it gets the row clicked (a list that only picks does so on the
// click), then the pane's first inputs of each kind.
inline std::vector<Attempt> editAttempts(controls::TStringGridEx *g, int row)
{
    std::vector<Attempt> plan;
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
    int shown = g->FixedCols();
    while (shown < g->ColCount() && !columnShown(g, shown))
        ++shown;
    if (shown >= g->ColCount())
        shown = 0;
    if (plan.empty()) {
        plan.push_back({shown, Input::None, 0, QString()});
        QWidget *window = windowOf(g);
        const auto edits = paneInputs(window, Input::Edit);
        for (size_t i = 0; i < edits.size() && i < 3; ++i)
            plan.push_back({shown, Input::Edit, int(i), valueFor(static_cast<QLineEdit *>(edits[i])->text())});
        for (Input kind : {Input::Box, Input::ListRow, Input::Combo})
            if (!paneInputs(window, kind).empty())
                plan.push_back({shown, kind, 0, QString()});
    }
    return plan;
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
inline std::vector<std::string> queuedLines(const std::string &before, const std::string &after)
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

inline std::string describe(const std::vector<std::string> &lines)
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
inline const WritesMore kWritesMore[] = {
    // The first save completes the look-up screens the job lacks.
    {"AEdit_TouchLookup2", "completes the look-up screens"},
};

inline const char *writesMore(const QString &templ)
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
    QString tabs{};  // the tab widget's name, and the page clicked
    int page = -1;
};

// Clicks the page's tab of the window's tab widget of that name.
inline void clickTab(QWidget *window, const QString &tabs, int page)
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
    // the one main window. Files given in beside are written next to it
    // first (named by their suffix, as S.mod); the texts of the boxes the open
    // raised go to boxesSeen, each answered by closing it.
    orvik::TMainForm &freshJob(const char *sample, const std::function<void(std::string &)> &edit = {},
                               const std::map<QString, std::string> &beside = {}, QStringList *boxesSeen = nullptr)
    {
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
            settle();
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
        for (const auto &[suffix, bytes] : beside)
            writeFile(QStringLiteral("S.") + suffix, bytes);
        if (!form_) {
            orvik::TMainForm &f = startForm();
            f.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        }
        {
            std::optional<NoBoxes> boxes;
            if (boxesSeen)
                boxes.emplace();
            EXPECT_EQ(form_->jobs()->OpenJob(path(QStringLiteral("S.EDF"))), 0);
            if (boxesSeen) {
                settle();
                *boxesSeen = boxes->texts;
            }
        }
        form_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        return *form_;
    }

    static job::TActionA *entryOf(orvik::TMainForm &f, int entry)
    {
        const auto entries = f.jobs()->Entries();
        return entry < int(entries.size()) ? entries[size_t(entry)] : nullptr;
    }

    // Opens the entry as a user does (see openEditEntry), no box left up.
    void openEntry(orvik::TMainForm &f, job::TActionA *e)
    {
        NoBoxes boxes;
        openEditEntry(f, e);
        settle();
    }

    // Each enabled Edit entry of the job, opened as a user does in a fresh
    // copy (fresh), handed to visit with its place in the entry list.
    void walkEntries(const std::function<orvik::TMainForm &()> &fresh,
                     const std::function<void(orvik::TMainForm &, int, job::TActionA *)> &visit)
    {
        const int n = int(fresh().jobs()->Entries().size());
        for (int entry = 0; entry < n; ++entry) {
            orvik::TMainForm &f = fresh();
            job::TActionA *e = entryOf(f, entry);
            if (!e || !e->isEnabled())
                continue;
            openEntry(f, e);
            visit(f, entry, e);
        }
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
        settle();
        if (boxesSeen)
            *boxesSeen << boxes.texts;
    }

    Lines jobLines() const { return testing_support::recordLines(readFile(QStringLiteral("S.EDF"))); }
    std::string sendFile() const
    {
        return QFile::exists(path(QStringLiteral("S.sed"))) ? readFile(QStringLiteral("S.sed")) : std::string();
    }

    // Clicks the item's row in the attempt's column, types the attempt's
    // value into the cell or the pane's input (not saved); false when the
    // item's row is gone.
    bool input(orvik::TMainForm &f, controls::TStringGridEx *g, const QString &item, const Attempt &a, Outcome &out)
    {
        const int row = rowOf(g, item);
        if (row < 1) {
            out.boxes << QStringLiteral("the item's row is gone");
            return false;
        }
        {
            // The main window in front again (a save's progress takes it away).
            f.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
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
            settle();
            if (qEnvironmentVariableIsSet("NET_DEBUG"))
                std::printf("  attempt col %d row %d input %d/%d typed %s focus %s cell now %s\n", a.col, row,
                            int(a.input), a.index,
                            qPrintable(a.typed),
                            QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "-",
                            qPrintable(g->Cells(a.col, row)));
            out.boxes << boxes.texts;
        }
        return true;
    }

    // The attempt's input, then File > Save: what changed.
    Outcome attempt(orvik::TMainForm &f, controls::TStringGridEx *g, const QString &item, const Attempt &a)
    {
        Outcome out;
        const Lines before = jobLines();
        if (!input(f, g, item, a, out))
            return out;
        const std::string sentBefore = sendFile();
        save(f, &out.boxes);
        out.changed = changedLines(before, jobLines());
        out.queued = queuedLines(sentBefore, sendFile());
        return out;
    }

};

}  // namespace apptest

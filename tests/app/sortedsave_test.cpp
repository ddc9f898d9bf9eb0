// A save of a table the user sorted by a heading keeps the item the user
// works on and the order. In every Edit window of the five samples whose table
// sorts by its headings: the table sorted by a name (else by another column,
// the number last) descending, the third row picked and edited, Ctrl+S; then
// another window's edit saved with Ctrl+S in it (the table shown anew).
// After each the same record is current, shown in the pane and in view (the
// rows in view as they were where it kept its row), the heading's mark stays
// on the column sorted descending and the rows stand in its order, and the
// next edit of the pane (or cell) and the next Add change that record's lines
// and no other.
#include "listnet.h"

#include "controls/ecrnameedit.h"
#include "controls/gridstore.h"
#include "editors/frame/editorframe.h"
#include "editors/plu/pluwindowbase.h"

#include <QLabel>
#include <QLocale>
#include <QAbstractButton>

#include <numeric>

namespace apptest {
namespace {

// The record number a row holds, without its leading zeros (as recordsOf
// names the records of changed lines).
QString recordOf(const controls::TStringGridEx *g, int row)
{
    QString no = g->Cells(0, row).trimmed();
    while (no.size() > 1 && no.startsWith(QLatin1Char('0')))
        no.remove(0, 1);
    return no;
}

QStringList recordOrder(const controls::TStringGridEx *g)
{
    QStringList out;
    for (int r = 1; r < g->RowCount(); ++r)
        out << recordOf(g, r);
    return out;
}

// Whether the rows stand in the order the heading's mark claims: the marked
// column in the mark's direction, or, with no mark, record-number order.
QString orderAgainstMark(controls::TStringGridEx *g)
{
    controls::SortSpec spec;
    spec.decimalSeparator = QLocale().decimalPoint().at(0).toLatin1();
    int col = 0;
    if (g->SortedHeadingShown()) {
        col = g->SortedHeadingCol();
        spec.descending = !g->GlyphAscending();
        spec.style = g->SortOptions().SortStyle == controls::ssAutomatic ? g->DetectSortStyle(col)
                                                                         : g->SortOptions().SortStyle;
        spec.caseSensitive = g->SortOptions().SortCaseSensitive;
    } else {
        spec.style = controls::ssNumeric;
    }
    const std::vector<int> order = controls::SortRowOrder(g->Store(), col, 1, spec);
    std::vector<int> shown(order.size());
    std::iota(shown.begin(), shown.end(), 1);
    if (order == shown)
        return {};
    return g->SortedHeadingShown()
               ? QStringLiteral("the heading \"%1\" is marked %2 but the rows are not in its order")
                     .arg(g->Cells(col, 0), spec.descending ? QStringLiteral("descending") : QStringLiteral("ascending"))
               : QStringLiteral("no heading is marked but the rows are not in record-number order");
}

// The columns to sort by, as a user would choose: those headed as a name
// first, then the others shown, the record number's last (a table of blank
// names sorts by it).
std::vector<int> sortColumns(const controls::TStringGridEx *g)
{
    std::vector<int> named, others;
    for (int col = 1; col < g->ColCount(); ++col) {
        if (!columnShown(g, col))
            continue;
        (g->Cells(col, 0).contains(QLatin1String("name"), Qt::CaseInsensitive) ? named : others).push_back(col);
    }
    named.insert(named.end(), others.begin(), others.end());
    if (columnShown(g, 0))
        named.push_back(0);
    return named;
}

class SortedSaves : public ListNet, public ::testing::WithParamInterface<const char *> {
protected:
    struct TableCase {
        int entry = 0;
        QString src;
    };

    orvik::TMainForm &freshJob() { return ListNet::freshJob(GetParam()); }

    // The frame window in front and its table, when a heading click sorts it
    // and it lists enough records to sort.
    editors::EditorFrame *frameInFront(orvik::TMainForm &f)
    {
        auto *w = qobject_cast<editors::EditorFrame *>(activeEditor(f));
        // The PLU windows keep their list by code, not by record number (their own tests).
        if (qobject_cast<editors::PluWindowBase *>(w))
            return nullptr;
        controls::TStringGridEx *g = w ? w->Grid() : nullptr;
        if (!g || !g->isVisibleTo(w) || !g->isEnabled() || g->SortOps() == controls::soNon || g->FixedRows() != 1 ||
            w->DataRowCount() < 4)
            return nullptr;
        return w;
    }

    std::vector<TableCase> cases()
    {
        std::vector<TableCase> out;
        walkEntries([this]() -> orvik::TMainForm & { return freshJob(); },
                    [&](orvik::TMainForm &f, int entry, job::TActionA *e) {
                        if (frameInFront(f))
                            out.push_back({entry, e->SrcName});
                    });
        return out;
    }

    // Ctrl+S where the keyboard is; the lines it changed in the job (made
    // holds the keys of the lines it added).
    Lines pressSave(QStringList &boxes, std::set<std::string> *made = nullptr)
    {
        const Lines before = jobLines();
        NoBoxes noBoxes;
        // To the widget that has the keyboard, else to the main window.
        QWidget *keys = QApplication::focusWidget();
        QTest::keyClick(keys ? keys : form_.get(), Qt::Key_S, Qt::ControlModifier);
        QTest::qWait(10);
        boxes << noBoxes.texts;
        const Lines changed = changedLines(before, jobLines());
        if (made)
            for (const auto &[key, data] : changed)
                if (!before.count(key))
                    made->insert(key);
        return changed;
    }

    // Types a new value into the input (a pane's edit, else the grid's cell
    // at col of the current row); a box that refuses it is closed.
    void typeInto(controls::TStringGridEx *g, QLineEdit *edit, int col)
    {
        NoBoxes refusals;
        // The main window in front again (a save's progress takes it away).
        form_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        if (edit) {
            QTest::mouseClick(edit, Qt::LeftButton);
            edit->selectAll();
            QTest::keyClicks(edit, valueFor(edit->text()));
            QTest::keyClick(edit, Qt::Key_Tab);
        } else {
            clickGridCell(g, col, g->Row());
            for (QChar ch : valueFor(g->Cells(col, g->Row())))
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QTest::qWait(10);
    }

    // Another window's first row renamed and saved with Ctrl+S in it (the
    // supplementary message beside the clerk window, else the clerk window);
    // the sorted window w in front again. False when there is none.
    bool saveInAnotherWindow(orvik::TMainForm &f, editors::EditorFrame *w, QStringList &boxes)
    {
        const char *other = w->inherits("editors::TEditClerkForm") ? "AEdit_SuppMess" : "AEdit_Clerk";
        job::EditorBase *x = openFromMenu(f, other);
        if (!x || x == w)
            return false;
        clickCell(x->DataGrid(), 0);
        bool typed = false;
        for (auto *e : x->findChildren<controls::TEcrNameEdit *>())
            if (!typed && e->isVisible() && e->isEnabled()) {
                QTest::mouseClick(e, Qt::LeftButton);
                e->selectAll();
                QTest::keyClicks(e, QStringLiteral("SAVED ELSEWHERE"));
                QTest::keyClick(e, Qt::Key_Tab);
                typed = true;
            }
        if (!typed)
            return false;
        const Lines changed = pressSave(boxes);
        if (recordsOf(changed).empty())
            return false;
        f.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
        QTest::qWait(10);
        return true;
    }

    // The fault of one window, or empty; covered says what the run reached.
    QString check(const TableCase &c, QString &covered)
    {
        if (qEnvironmentVariableIsSet("NET_DEBUG"))
            std::printf("%s\n", qPrintable(c.src));
        orvik::TMainForm &f = freshJob();
        openEntry(f, entryOf(f, c.entry));
        editors::EditorFrame *w = frameInFront(f);
        if (!w)
            return QStringLiteral("the window does not open again");
        controls::TStringGridEx *g = w->Grid();
        const QStringList opened = recordOrder(g);
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));

        // Sorted descending by the first column whose order that changes.
        int sortedBy = -1;
        for (int col : sortColumns(g)) {
            NoBoxes boxes;
            // Two clicks, not a double click: the test's mouse events are stamped
            // farther apart than the double-click interval.
            clickHeading(g, col);
            clickHeading(g, col);
            if (qEnvironmentVariableIsSet("NET_DEBUG"))
                std::printf("  column %d \"%s\": order %s, mark %d on %d, ascending %d\n", col, qPrintable(g->Cells(col, 0)),
                            recordOrder(g) != opened ? "changed" : "as opened", g->SortedHeadingShown(),
                            g->SortedHeadingCol(), g->GlyphAscending());
            if (recordOrder(g) != opened && g->SortedHeadingShown() && !g->GlyphAscending()) {
                sortedBy = col;
                break;
            }
        }
        if (sortedBy < 0) {
            covered = QStringLiteral("no heading changes the order");
            return {};
        }
        // The third row, or the next whose record stood elsewhere before.
        const QStringList sorted = recordOrder(g);
        int row = -1;
        for (int r = 3; r <= int(sorted.size()) && row < 0; ++r)
            if (sorted[r - 1] != opened[r - 1])
                row = r;
        for (int r = 1; r < 3 && row < 0; ++r)
            if (sorted[r - 1] != opened[r - 1])
                row = r;
        int col = sortedBy;
        clickGridCell(g, col, row);
        const QString item = recordOf(g, row);
        if (g->Row() != row || w->CurRow() != row)
            return QStringLiteral("the click on row %1 does not make it current").arg(row);
        const int topRow = g->TopRow();

        // The edit: the pane's edits in turn, else the record's cells the grid
        // lets the user type into, until one changes a line.
        std::vector<QLineEdit *> edits;
        for (QWidget *e : paneInputs(w, Input::Edit))
            edits.push_back(static_cast<QLineEdit *>(e));
        // Names first, as the user renames an item.
        std::stable_partition(edits.begin(), edits.end(), [](QLineEdit *e) {
            const QString t = e->text();
            return std::any_of(t.begin(), t.end(), [](QChar ch) { return ch.isLetter(); });
        });
        std::vector<int> cells;
        if (g->Options() & controls::goEditing)
            for (int cc = g->FixedCols(); cc < g->ColCount(); ++cc)
                if (columnShown(g, cc) && (!g->GridColumns()[cc] || g->GridColumns()[cc]->CanEdit()))
                    cells.push_back(cc);
        QLineEdit *edit = nullptr;
        int cellCol = -1;
        Lines changed;
        QStringList boxes;
        for (size_t i = 0; i < edits.size() + cells.size() && changed.empty(); ++i) {
            edit = i < edits.size() ? edits[i] : nullptr;
            cellCol = edit ? -1 : cells[i - edits.size()];
            typeInto(g, edit, cellCol);
            changed = pressSave(boxes);
        }
        if (!boxes.isEmpty())
            return QStringLiteral("the save asks: ") + boxes.join(QLatin1Char('|'));
        if (changed.empty()) {
            covered = QStringLiteral("no edit changes a line");
            return {};
        }
        // The record the edit saved (a window may number its lines apart
        // from the numbers its rows show): every later edit must save it.
        const std::set<std::string> one = recordsOf(changed);
        if (one.size() != 1)
            return QStringLiteral("the edit of record %1 saves:").arg(item) + QString::fromStdString(describe(changed));

        // After the save and after being shown anew: the same record
        // current, in the pane and in view; the sort as the user left it.
        QString fault;
        const QString sortedHeading = g->Cells(sortedBy, 0);
        auto viewKept = [&](const QString &after) {
            if (recordOf(g, g->Row()) != item)
                fault += QStringLiteral("\n  record %1 was current, record %2 is after %3").arg(item, recordOf(g, g->Row()), after);
            if (w->CurRow() != g->Row())
                fault += QStringLiteral("\n  after %1 the pane shows row %2, the grid's current row is %3")
                             .arg(after)
                             .arg(w->CurRow())
                             .arg(g->Row());
            if (auto *no = w->findChild<QLabel *>(QStringLiteral("TilNoLb")); no && no->text().toInt() != item.toInt())
                fault += QStringLiteral("\n  after %1 the pane's title shows record %2").arg(after, no->text());
            const QRect cell = g->visualRect(g->model()->index(g->Row() - 1, g->Col()));
            if (!g->viewport()->rect().intersects(cell))
                fault += QStringLiteral("\n  after %1 the current row is out of view").arg(after);
            else if (g->Row() == row && g->TopRow() != topRow)
                fault += QStringLiteral("\n  after %1 the first row in view is %2, not %3").arg(after).arg(g->TopRow()).arg(topRow);
            if (!g->SortedHeadingShown() || g->SortedHeadingCol() != sortedBy || g->GlyphAscending())
                fault += QStringLiteral("\n  after %1 the sort by \"%2\" descending is gone (%3)")
                             .arg(after, sortedHeading,
                                  g->SortedHeadingShown() ? QStringLiteral("the mark on \"%1\"%2")
                                                                .arg(g->Cells(g->SortedHeadingCol(), 0),
                                                                     g->GlyphAscending() ? QStringLiteral(" ascending")
                                                                                         : QString())
                                                          : QStringLiteral("no mark"));
            if (const QString mark = orderAgainstMark(g); !mark.isEmpty())
                fault += QStringLiteral("\n  after %1 ").arg(after) + mark;
        };
        viewKept(QStringLiteral("the save"));
        if (saveInAnotherWindow(f, w, boxes))
            viewKept(QStringLiteral("another window's save"));
        else
            fault += QStringLiteral("\n  no other window saved");

        // The next edit of the same input goes to the same record.
        if (edit && !edit->isVisible())
            edit = nullptr;
        if (edit || cellCol >= 0) {
            typeInto(g, edit, edit ? -1 : cellCol);
            const Lines next = pressSave(boxes);
            if (!next.empty() && recordsOf(next) != one)
                fault += QStringLiteral("\n  the next edit saves:") + QString::fromStdString(describe(next));
        }
        // The next Add of the window: what it puts into a record it puts into
        // the record shown (an Add that makes a record of its own may).
        QString added;
        if (auto *add = w->findChild<QAbstractButton *>(QStringLiteral("AddBtn")); add && add->isVisible() && add->isEnabled()) {
            // The entry to add chosen in the pane's list box, where none is.
            for (QWidget *c : paneInputs(w, Input::Combo))
                if (auto *box = static_cast<QComboBox *>(c); box->currentIndex() <= 0) {
                    box->setFocus();
                    QTest::keyClick(box, Qt::Key_Down);
                    break;
                }
            {
                NoBoxes noBoxes;
                QTest::mouseClick(add, Qt::LeftButton);
                QTest::qWait(10);
            }
            std::set<std::string> made;
            Lines next = pressSave(boxes, &made);
            for (const std::string &key : made)
                next.erase(key);
            added = next.empty() ? QStringLiteral(", Add changed no record") : QStringLiteral(", Add checked");
            if (!next.empty() && recordsOf(next) != one)
                fault += QStringLiteral("\n  the next Add saves:") + QString::fromStdString(describe(next));
        }
        covered = QStringLiteral("record %1 of row %2 sorted by \"%3\"%4")
                      .arg(item)
                      .arg(row)
                      .arg(g->Cells(sortedBy, 0), added);
        return fault;
    }
};

TEST_P(SortedSaves, TheRecordPickedInASortedTableStaysCurrentAfterASave)
{
    if (!QFileInfo::exists(QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(GetParam())))
        GTEST_SKIP() << "no sample job in the program folder";
    const std::vector<TableCase> all = cases();
    EXPECT_FALSE(all.empty());
    QStringList faults;
    for (const TableCase &c : all) {
        QString covered;
        const QString fault = check(c, covered);
        std::printf("%s: %s\n", qPrintable(c.src), qPrintable(fault.isEmpty() ? covered : QStringLiteral("FAULT")));
        if (!fault.isEmpty())
            faults << c.src + QStringLiteral(":") + fault;
    }
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

std::string sampleName(const ::testing::TestParamInfo<const char *> &info)
{
    const std::string s(info.param);
    return s.substr(0, s.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Samples, SortedSaves,
                         ::testing::Values("ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"),
                         sampleName);

}  // namespace
}  // namespace apptest

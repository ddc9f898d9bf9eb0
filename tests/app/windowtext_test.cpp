// Every editable input of every Edit entry of every bundled sample, found by
// walking the windows and their tab pages, takes text by each route a user's
// tools send it (typed keys, a paste, an input method's preedit then commit
// over the selection, the accessibility interface's set and insert) from a
// table of texts per kind of input: one that fits (a number box gets a
// full-width 1, as an input method in full-width mode types it, and must
// show 1), one
// with a character the register lacks, and one longer than the field. After
// each round File > Save, the window closed and opened again from its entry:
// each input shows what it showed before the save, so what a box shows is
// what the job holds (a text it refused left box and record as they were).
// An input on none of the shared text paths fails by name; each saved job
// converts through the library (the fixture does so at the end).
#include "gridinput.h"
#include "textinputs.h"
#include "textroutes.h"
#include "windowsize.h"

#include "app/job/editorbase.h"
#include "app/job/jobcontroller.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/inplaceedit.h"
#include "controls/numberspinbox.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <map>
#include <vector>

namespace apptest {
namespace {

using common::ui::DialogService;

// A value typed to go to the register and never read back: the stock
// quantity change of a PLU or a group (the job's stock is never shown; its
// box and cell start empty, or at zero, whenever the job is read).
bool writeOnly(const QWidget *input)
{
    return input->objectName() == QLatin1String("StockEdt") || input->objectName() == QLatin1String("StockEdit");
}
bool writeOnly(controls::TCustomStringGrid *g, int col)
{
    return g->Cells(col, 0).trimmed() == QLatin1String("Stock");
}

// Faults of other work, passed over until their mends land: the entry's
// template, a part of the input's key, the reason.
struct KnownText {
    const char *templ, *input, *reason;
};
const KnownText kKnownText[] = {
    {"AEdit_TouchTablePlan", "TableNumEdt",
     "the touch table plan takes a table number typed while no key of the screen is chosen, shows it and keeps "
     "it nowhere"},
};

bool knownText(const job::TActionA *e, const QString &key)
{
    for (const KnownText &k : kKnownText)
        if (e->SrcName == QLatin1String(k.templ) && key.contains(QLatin1String(k.input)))
            return true;
    return false;
}


// The texts of a round for a grid's cell: full-width digits (a number cell
// reads them as its digits, a name cell takes them as they are where the
// register holds them), a character the register lacks, a text longer than
// any cell.
QString cellText(int round)
{
    return round == 0 ? QStringLiteral("\uff11\uff12") : round == 1 ? QStringLiteral("A\u00e9") : QString(60, QLatin1Char('9'));
}


// A number as its digits show it without the zeros a record pads it with.
QString withoutLeadingZeros(QString t)
{
    static const QRegularExpression padded(QStringLiteral("^0+\\d"));
    while (padded.match(t).hasMatch())
        t.remove(0, 1);
    return t;
}

// The grid's current row as it shows it, cell by cell (the columns that show).
void noteRow(std::map<QString, QString> &out, const QString &key, controls::TCustomStringGrid *g)
{
    const int row = g->Row();
    for (int col = g->FixedCols(); col < g->ColCount(); ++col)
        if (g->ColWidths(col) > 0 && !writeOnly(g, col))
            out[key + QStringLiteral(" row %1 column %2 \"%3\"").arg(row).arg(col).arg(g->Cells(col, 0).trimmed())] =
                withoutLeadingZeros(g->Cells(col, row).trimmed());
}

struct RouteSweep {
    const char *sample;
    TextRoute route;
};

class WindowTextCheck : public WindowFixture, public ::testing::WithParamInterface<RouteSweep> {};

// The window of the entry (not a key image window beside it).
job::EditorBase *entryWindow(QMdiArea *area, const job::TActionA *e)
{
    for (QMdiSubWindow *s : area->subWindowList())
        if (auto *w = qobject_cast<job::EditorBase *>(s->widget());
            w && w->Action() == e && !w->ImageOwner() && w->ClassName() != QLatin1String("TEditKeyImageForm"))
            return w;
    return nullptr;
}

TEST_P(WindowTextCheck, EveryInputShowsWhatItsJobHolds)
{
    const RouteSweep sweep = GetParam();
    orvik::TMainForm *f = openSample(sweep.sample);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    QMdiArea *area = f->mdiArea();
    QStringList faults;
    int driven = 0;
    for (job::TActionA *e : f->jobs()->Entries()) {
        if (!e->isEnabled())
            continue;
        const QString entry = e->text().remove(QLatin1Char('&')) + QStringLiteral(" (") + e->SrcName + QLatin1Char(')');
        // A key layout window's edit modes show other panels (the key-top
        // lines, the character keys): each is a pass of its own.
        bool keyLayout = false;
        for (int mode = 0; mode < (keyLayout ? 3 : 1); ++mode)
        // Rounds 0-1 enter the table's texts into the boxes, 2-3 into the
        // grids' cells (a box of the pane may follow the grid's current
        // cell); a first round enters a text that fits, a second one a
        // character the register lacks and then one longer than the field.
        for (int round = 0; round < 4; ++round) {
            const bool cells = round >= 2;
            DialogService::clearScript();
            openEntry(*f, e);
            job::EditorBase *w = entryWindow(area, e);
            if (!w)
                break;
            area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
            const QString pass = mode ? QStringLiteral(" edit mode %1").arg(mode) : QString();
            if (auto *keys = qobject_cast<keyboard::TEditKeyForm *>(w)) {
                keyLayout = true;
                keys->SetEditMode(mode);
                QApplication::processEvents();
                if (keys->EditMode() != mode) {
                    closeEditors(*f);
                    break;   // a mode the model does not offer
                }
            }
            const std::map<QString, QWidget *> inputs = inputsOf(w);
            bool any = false;
            for (const auto &[key, input] : inputs) {
                if (cells)
                    break;
                const Kind kind = kindOf(input);
                if (kind == Kind::Unshared) {
                    if (round == 0)
                        faults << entry + pass + QStringLiteral(": ") + inputName(input) + QStringLiteral(" (") +
                                      QString::fromLatin1(input->metaObject()->className()) +
                                      QStringLiteral(") is on none of the shared text paths");
                    continue;
                }
                if (!input->isVisibleTo(w))
                    showPageOf(input);
                if (!input->isVisible() || !input->isEnabled())
                    continue;
                const QString text = textFor(input, kind, round);
                if (text.isEmpty())
                    continue;
                const QString longer = round == 1 ? textFor(input, kind, 2) : QString();
                any = true;
                ++driven;
                SCOPED_TRACE((entry + pass + QStringLiteral(": ") + key).toStdString());
                QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(4, input->height() / 2));
                input->setFocus(Qt::TabFocusReason);
                QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
                enterText(input, sweep.route, text);
                if (QApplication::focusWidget())
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                if (!longer.isEmpty()) {
                    input->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
                    enterText(input, sweep.route, longer);
                    if (QApplication::focusWidget())
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
                // An insert keeps the selected text beside the inserted one.
                // (The platform's accessibility interface sets no text into a
                // spin box's line: such a box stays as it was.)
                if (round == 0 && sweep.route != TextRoute::AccessibleInsert &&
                    !(sweep.route == TextRoute::AccessibleSet && kind == Kind::Spin))
                    if (const QString fault = fullWidthOneNotTaken(input, kind); !fault.isEmpty())
                        faults << entry + pass + QStringLiteral(": ") + key + QStringLiteral(": ") + fault;
                // A box a window shows on a refused value is answered.
                QApplication::processEvents();
            }
            // The cells of each grid's current row, each opened for typing
            // as a user does (a click, F2), the text entered, Return.
            const std::map<QString, controls::TCustomStringGrid *> grids = gridsOf(w);
            for (const auto &[key, g] : grids) {
                if (!cells)
                    break;
                const int row = g->Row(), current = g->Col();
                for (int col = g->FixedCols(); col < g->ColCount() && row >= g->FixedRows(); ++col) {
                    if (g->ColWidths(col) <= 0 || !g->isVisible())
                        continue;
                    clickGridCell(g, col, row);
                    if (g->Row() != row || g->Col() != col)
                        continue;
                    QTest::keyClick(g, Qt::Key_F2);
                    auto *cell = qobject_cast<controls::TInplaceEditEx *>(g->InplaceEditor());
                    if (!cell || !cell->isVisible() || cell->isReadOnly()) {
                        if (QApplication::focusWidget())
                            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                        continue;
                    }
                    any = true;
                    ++driven;
                    QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
                    enterText(cell, sweep.route, cellText(round - 2));
                    if (round == 3 && g->InplaceEditor() == cell && cell->isVisible()) {
                        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
                        enterText(cell, sweep.route, cellText(2));
                    }
                    if (g->InplaceEditor() == cell && cell->isVisible())
                        QTest::keyClick(cell, Qt::Key_Return);
                    QApplication::processEvents();
                }
                // Back on the cell it opened on (Return moved on, maybe to the
                // next row), so that the window shows what it shows once opened.
                if (row >= g->FixedRows() && g->isVisible() && current >= 0 && g->ColWidths(current) > 0) {
                    if (QApplication::focusWidget() && QApplication::focusWidget() != g)
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                    clickGridCell(g, current, row);
                }
            }
            std::map<QString, QString> before;
            for (const auto &[key, input] : inputs)
                if (kindOf(input) != Kind::Unshared && !writeOnly(input) && !cells)
                    before[key] = shown(input);
            for (const auto &[key, g] : grids)
                noteRow(before, key, g);
            f->action(QStringLiteral("AFile_Save"))->trigger();
            QApplication::processEvents();
            for (int i = 0; i < 8; ++i)
                DialogService::queueButton(QMessageBox::No);
            closeEditors(*f);
            if (!any) {
                if (cells)
                    break;
                round = 1;   // no box here: on to the cells
                continue;
            }
            openEntry(*f, e);
            job::EditorBase *again = entryWindow(area, e);
            if (!again) {
                faults << entry + QStringLiteral(": does not open again");
                break;
            }
            if (auto *keys = qobject_cast<keyboard::TEditKeyForm *>(again)) {
                keys->SetEditMode(mode);
                QApplication::processEvents();
            }
            const std::map<QString, QWidget *> now = inputsOf(again);
            std::map<QString, QString> saved;
            for (const auto &[key, input] : now)
                saved[key] = shown(input);
            for (const auto &[key, g] : gridsOf(again))
                noteRow(saved, key, g);
            for (const auto &[key, text] : before) {
                const auto at = saved.find(key);
                if (at == saved.end() && text.isEmpty())
                    continue;   // an empty box that shows only while something is chosen
                const QString after = at == saved.end() ? QStringLiteral("(gone)") : at->second;
                if (after != text && !knownText(e, key))
                    faults << entry + pass + QStringLiteral(": %1 round %2: showed \"%3\", the saved job shows \"%4\"")
                                          .arg(key)
                                          .arg(round)
                                          .arg(text, after);
            }
            closeEditors(*f);
        }
        DialogService::clearScript();
    }
    EXPECT_GT(driven, 10);
    faults.removeDuplicates();
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

std::vector<RouteSweep> routeSweeps()
{
    std::vector<RouteSweep> out;
    for (const char *sample : {"ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"})
        for (TextRoute r : {TextRoute::Typed, TextRoute::Pasted, TextRoute::Composed, TextRoute::AccessibleSet,
                            TextRoute::AccessibleInsert})
            out.push_back({sample, r});
    return out;
}

std::string routeSweepName(const ::testing::TestParamInfo<RouteSweep> &info)
{
    static const std::map<TextRoute, const char *> names = {{TextRoute::Typed, "Typed"},
                                                             {TextRoute::Pasted, "Pasted"},
                                                             {TextRoute::Composed, "Composed"},
                                                             {TextRoute::AccessibleSet, "AccessibleSet"},
                                                             {TextRoute::AccessibleInsert, "AccessibleInsert"}};
    const std::string sample(info.param.sample);
    return sample.substr(0, sample.find('.')) + "_" + names.at(info.param.route);
}

INSTANTIATE_TEST_SUITE_P(Samples, WindowTextCheck, ::testing::ValuesIn(routeSweeps()), routeSweepName);

}  // namespace
}  // namespace apptest

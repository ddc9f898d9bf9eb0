// Every Edit entry of every bundled sample, opened as a user opens it: each
// window lies in the MDI area, is titled after its entry, shows its controls
// at least at their least size, shows no mnemonic marker (on any page of its
// tabbed panes, in any grid heading), names every input and every control Tab
// reaches, opens no top-level window a screen reader would not announce, and
// closes through its frame without an edit asking nothing and leaving the
// job's files as they were; every input is named, disabled ones too (a reader
// reads them), in every edit mode of the keyboard layout editors. Once more in
// a main window at its designed 786 x 551, where each window starts inside the
// area and keeps its controls at their least size, and on laptop screens
// (1366 x 768, 1024 x 768, 1024 x 768 at 200 %), where each window opens
// inside the workspace, at no less than its least size, with every control
// inside it or in a scroll area that Tab scrolls to it, and no list or grid
// that scrolls on its own higher than the part of the window showing it, and
// keeps its least size through Cascade and Tile of all the windows. On the two
// screens of 768 lines at their own pixels each window maximised lies inside
// the workspace too, every control Tab or a label's mnemonic reaches lies in
// the visible part of its window with its label, and in the amount, rate,
// recyclable-PLU and name windows the largest value typed into each edit of
// the pane shows whole in its grid cell, whose column a drag of its heading's
// border widens.
#include "windowsize.h"

#include "../common/windowcheck.h"

#include "app/job/editorbase.h"
#include "app/job/jobcontroller.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/editors.h"
#include "editors/masters/clerkform.h"
#include "editors/plu/rpluform.h"
#include "editors/tables/nameform.h"
#include "editors/tables/rateform.h"
#include "editors/tables/timeform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSet>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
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
// A fault of other work goes here with its reason.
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

// The screens the sweep runs on. Desk: 1600 x 1000, the main window at its
// first start. Designed: the main window at its designed 786 x 551, where the
// windows need not fit but start inside the area. The laptops: the main window
// maximised on a 1366 x 768 or 1024 x 768 screen, once at twice the pixels,
// where every window opens inside the workspace at no less than its least
// size, and keeps that size when all of them are cascaded and tiled.
enum class Screen { Desk, Designed, Laptop, SmallLaptop, SmallLaptopScale2 };

struct Sweep {
    const char *sample;
    Screen screen;
};

bool laptop(Screen s) { return s == Screen::Laptop || s == Screen::SmallLaptop || s == Screen::SmallLaptopScale2; }

class WindowCheck : public WindowFixture, public ::testing::WithParamInterface<Sweep> {
protected:
    WindowCheck()
    {
        switch (GetParam().screen) {
        case Screen::Desk:
        case Screen::Designed:
            break;
        case Screen::Laptop:
            screen_ = QSize(1366, 768);
            break;
        case Screen::SmallLaptop:
            screen_ = QSize(1024, 768);
            break;
        case Screen::SmallLaptopScale2:
            screen_ = QSize(1024, 768);
            scale_ = 2;
            break;
        }
    }
};

// A window below the least size its controls need: the fault, else empty.
QString belowLeast(const QMdiSubWindow *s)
{
    if (s->isMinimized() || s->isMaximized())
        return {};
    const QSize least = job::SubWindowMinimum(s);
    if (s->width() >= least.width() && s->height() >= least.height())
        return {};
    return QStringLiteral("window \"%1\" is %2 x %3, less than its least %4 x %5")
        .arg(s->windowTitle())
        .arg(s->width())
        .arg(s->height())
        .arg(least.width())
        .arg(least.height());
}

// A window whose controls need more room than the workspace leaves it: they
// scroll, and the one with the focus is scrolled into view.
bool scrolls(const QMdiSubWindow *s)
{
    for (const QScrollArea *a : s->findChildren<job::WorkspaceScrollArea *>())
        if (a->isVisibleTo(s) && a->widget() &&
            (a->widget()->width() > a->viewport()->width() || a->widget()->height() > a->viewport()->height()))
            return true;
    return false;
}

// The laptops of 768 lines at their own pixels, where every control a user
// reaches by Tab or a mnemonic must show with its label.
bool reachChecked(Screen s) { return s == Screen::Laptop || s == Screen::SmallLaptop; }

// Alt and each label's mnemonic on the window: the control it reaches and its
// label lie in view inside the area. The faults, one line each.
QStringList mnemonicsOutOfView(QMdiArea &area, QMdiSubWindow *sub)
{
    QStringList faults;
    area.setActiveSubWindow(sub);
    QApplication::processEvents();
    testing_support::checkMnemonics(sub->widget(), nullptr, [&](QWidget *input) {
        QTest::qWait(1);
        const QString fault = testing_support::reachedOutOfView(input, area.viewport());
        if (!fault.isEmpty() && !faults.contains(fault + QStringLiteral(" by its mnemonic")))
            faults << fault + QStringLiteral(" by its mnemonic");
    });
    return faults;
}

// The words of a caption, in lower case (letters and digits).
QStringList captionWords(const QString &caption)
{
    QStringList words;
    for (const QString &w : testing_support::shownCaption(caption).toLower().split(QRegularExpression(QStringLiteral("[^a-z0-9]+")),
                                                                               Qt::SkipEmptyParts))
        words << w;
    return words;
}

// A window's title names its Edit entry: it shares a word with the entry's
// text (one word may be the other's plural or the start of it). The fault,
// else empty.
QString titleFault(const QString &title, const job::TActionA *entry)
{
    const QString own = testing_support::shownCaption(entry->text());
    for (const QString &a : captionWords(title))
        for (const QString &b : captionWords(own))
            if (a.startsWith(b) || b.startsWith(a))
                return {};
    return QStringLiteral("is titled \"%1\", which does not name its entry \"%2\"").arg(title, own);
}

// The PLU filters' choice lists ("Show PLUs with" a group, category or
// kitchen printer) of the touch, keyboard, Graphic Button and PLU windows,
// the large PLU window's pane list of categories, and the lists of the Clerk
// window that name job codes, pay rates and grace periods by the same rule.
bool isFilterList(const QComboBox *box, const QWidget *window)
{
    static const QRegularExpression filters(QStringLiteral("^(Plu(Group[AB]?|Category|KP)|Group|Category|KP|Cat)Cb$"));
    static const QRegularExpression keyboard(QStringLiteral("^Group[AB]Cb$"));
    static const QRegularExpression clerk(QStringLiteral("^(JobCode|PayRate|GraceP)[1-4]$"));
    return filters.match(box->objectName()).hasMatch() ||
           (qobject_cast<const keyboard::TEditKeyForm *>(window) && keyboard.match(box->objectName()).hasMatch()) ||
           (qobject_cast<const editors::TEditClerkForm *>(window) && clerk.match(box->objectName()).hasMatch());
}

// Each filter list of the window, filled as a user fills it ("Show PLUs
// with" ticked, each choice's round button clicked, the tick taken back):
// no blank choice and no two alike, a thing without a name read as its
// number of two digits at least ("00 -", "09 -", "10 -"). The faults.
QStringList filterListFaults(QWidget *window)
{
    QStringList faults;
    auto check = [&] {
        for (const QComboBox *box : window->findChildren<QComboBox *>()) {
            if (!isFilterList(box, window))
                continue;
            static const QRegularExpression number(QStringLiteral("^\\d+ -$")), twoDigits(QStringLiteral("^(\\d\\d|[1-9]\\d{2,}) -$"));
            QSet<QString> seen;
            for (int i = 0; i < box->count(); ++i) {
                const QString text = box->itemText(i).trimmed();
                const QString where = box->objectName() + QStringLiteral(" item %1 ").arg(i);
                if (text.isEmpty())
                    faults << where + QStringLiteral("is blank");
                else if (number.match(text).hasMatch() && !twoDigits.match(text).hasMatch())
                    faults << where + QStringLiteral("reads \"%1\"").arg(text);
                else if (seen.contains(text))
                    faults << where + QStringLiteral("\"%1\" stands twice").arg(text);
                seen.insert(text);
            }
        }
    };
    QCheckBox *tick = window->findChild<QCheckBox *>(QStringLiteral("SetCheckBox"));
    if (tick && tick->isVisibleTo(window) && tick->isEnabled() && !tick->isChecked()) {
        QTest::mouseClick(tick, Qt::LeftButton);
        for (QRadioButton *r : window->findChildren<QRadioButton *>())
            if (r->objectName().endsWith(QLatin1String("RoundBtn")) && r->isVisibleTo(window) && r->isEnabled()) {
                QTest::mouseClick(r, Qt::LeftButton);
                check();
            }
        if (tick->isChecked())
            QTest::mouseClick(tick, Qt::LeftButton);
    }
    check();
    faults.removeDuplicates();
    return faults;
}

// Each name edit shown shows a name of its length in the widest capitals
// whole (32 W's in a name of 32). The faults.
QStringList nameEditsCutOff(const QWidget *window)
{
    QStringList faults;
    for (auto *e : window->findChildren<controls::TEcrNameEdit *>()) {
        if (!e->isVisibleTo(window) || e->MaxLength() <= 0 || e->DigitsOnly)
            continue;
        const std::string before = e->Bytes();
        const QFontMetrics fm = e->fontMetrics();
        const QChar widest = fm.horizontalAdvance(QLatin1Char('M')) > fm.horizontalAdvance(QLatin1Char('W'))
                                 ? QLatin1Char('M') : QLatin1Char('W');
        e->setBytes(QString(e->MaxLength(), widest).toStdString());
        QStyleOptionFrame frame;
        frame.initFrom(e);
        frame.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, e);
        const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &frame, e);
        const int room = contents.width() - e->textMargins().left() - e->textMargins().right() - 4;
        const int needs = fm.horizontalAdvance(e->text());
        if (needs > room)
            faults << testing_support::widgetName(e) + QStringLiteral(" shows %1 of the %2 pixels of %3 %4's")
                                                           .arg(room).arg(needs).arg(e->MaxLength()).arg(widest);
        e->setBytes(before);
    }
    return faults;
}

TEST_P(WindowCheck, EveryEditEntry)
{
    const Sweep sweep = GetParam();
    const bool small = sweep.screen == Screen::Designed;
    // The small main window comes from its stored placement, the laptops'
    // maximised one too. On the screens of 768 lines the main window fills
    // what a desktop's panel and the window's title bar leave (614 lines),
    // where the workspace is 500 lines high.
    const int fullWidth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size().width() : 0;
    if (small)
        writeFile(QStringLiteral("orvik.ini"),
                  "[TMainForm]\r\nLeft=40\r\nTop=30\r\nWidth=786\r\nHeight=551\r\nState=0\r\n");
    else if (reachChecked(sweep.screen))
        writeFile(QStringLiteral("orvik.ini"), "[TMainForm]\r\nLeft=8\r\nTop=40\r\nWidth=" + std::to_string(fullWidth - 16) +
                                                   "\r\nHeight=614\r\nState=0\r\n");
    else if (laptop(sweep.screen))
        writeFile(QStringLiteral("orvik.ini"),
                  "[TMainForm]\r\nLeft=40\r\nTop=30\r\nWidth=786\r\nHeight=551\r\nState=2\r\n");
    orvik::TMainForm *f = openSample(sweep.sample);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    if (reachChecked(sweep.screen)) {
        QTest::qWait(50);
        ASSERT_EQ(f->size(), QSize(fullWidth - 16, 614));
    } else if (laptop(sweep.screen)) {
        QTest::qWait(50);
        ASSERT_TRUE(f->isMaximized());
        ASSERT_EQ(f->frameGeometry().size(), QGuiApplication::primaryScreen()->availableGeometry().size());
    } else {
        ASSERT_EQ(f->size(), small ? QSize(786, 551) : QSize(1280, 800));
    }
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
        const QList<QMdiSubWindow *> subs = area->subWindowList();
        if (subs.isEmpty())
            fault(QStringLiteral("no window opens"));
        opened += int(subs.size());
        // The window of the entry (not a key image window beside it) is
        // titled after the entry.
        if (sweep.screen == Screen::Desk)
            for (QMdiSubWindow *s : subs)
                if (auto *w = qobject_cast<job::EditorBase *>(s->widget()); w && w->Action() == e && !w->ImageOwner() &&
                                                                             w->ClassName() != QLatin1String("TEditKeyImageForm"))
                    if (const QString text = titleFault(s->windowTitle().section(QStringLiteral(" - "), 0, 0), e);
                        !text.isEmpty())
                        fault(QStringLiteral("window ") + text);
        const QRect room(QPoint(0, 0), area->viewport()->size());
        for (QMdiSubWindow *s : subs) {
            const QRect g = s->geometry();
            const QString where = QStringLiteral("window \"%1\" at %2,%3 %4 x %5")
                                      .arg(s->windowTitle())
                                      .arg(g.x())
                                      .arg(g.y())
                                      .arg(g.width())
                                      .arg(g.height());
            if (small ? !room.contains(g.topLeft()) : !room.contains(g))
                fault(where + QStringLiteral(" lies outside the area %1 x %2").arg(room.width()).arg(room.height()));
            if (const QString least = belowLeast(s); !least.isEmpty())
                fault(least);
            if (!small) {
                for (const QString &text : testing_support::controlsCutOff(s, area->viewport()))
                    fault(text);
                for (const QString &text : testing_support::scrollingViewsCutOff(s, area->viewport()))
                    fault(text);
            }
            // Where the controls scroll, Tab shows each one it reaches. On
            // the laptops of 768 lines every control Tab or its label's
            // mnemonic reaches lies in view with its label, and the window
            // maximised lies inside the area too.
            if (reachChecked(sweep.screen) || (laptop(sweep.screen) && scrolls(s))) {
                for (const QString &text : focusedControlsCutOff(*area, s))
                    fault(s->windowTitle() + QStringLiteral(": ") + text);
            }
            if (reachChecked(sweep.screen)) {
                for (const QString &text : mnemonicsOutOfView(*area, s))
                    fault(s->windowTitle() + QStringLiteral(": ") + text);
                s->showMaximized();
                QApplication::processEvents();
                if (const QRect m = s->geometry(); !room.contains(m))
                    fault(QStringLiteral("window \"%1\" maximised at %2,%3 %4 x %5 lies outside the area %6 x %7")
                              .arg(s->windowTitle())
                              .arg(m.x()).arg(m.y()).arg(m.width()).arg(m.height())
                              .arg(room.width()).arg(room.height()));
                for (const QString &text : testing_support::controlsCutOff(s, area->viewport()))
                    fault(QStringLiteral("maximised: ") + text);
                s->showNormal();
                QApplication::processEvents();
            }
            const auto rules = small ? testing_support::Check::Sizes
                                     : testing_support::Check::All | testing_support::Check::DisabledNames;
            for (const QString &text : testing_support::checkWindowControls(s, rules))
                fault(text);
            if (sweep.screen == Screen::Desk)
                for (const QString &text : testing_support::checkEveryPageAndHeading(s))
                    fault(text);
            if (sweep.screen == Screen::Desk)
                for (const QString &text : testing_support::checkHiddenPanels(s, true))
                    fault(text);
            if (sweep.screen == Screen::Desk)
                for (const QString &text : filterListFaults(s->widget()))
                    fault(s->windowTitle() + QStringLiteral(": filter list ") + text);
            if (!small && !qobject_cast<editors::TEditTimeForm *>(s->widget()))   // its boxes hold times
                for (const QString &text : nameEditsCutOff(s->widget()))
                    fault(s->windowTitle() + QStringLiteral(": ") + text);
            // A keyboard editor's other edit modes show other panels (the
            // key-top image, the character keys), each checked in its turn.
            if (auto *keys = qobject_cast<keyboard::TEditKeyForm *>(s->widget()); keys && sweep.screen == Screen::Desk) {
                for (const int mode : {1, 2}) {
                    if (keys->EditMode() == mode)
                        continue;
                    keys->SetEditMode(mode);
                    QApplication::processEvents();
                    if (keys->EditMode() != mode)
                        continue;  // a mode the model does not offer
                    const QString in = QStringLiteral("edit mode %1: ").arg(mode);
                    for (const QString &text : testing_support::checkWindowControls(
                             s, testing_support::Check::Names | testing_support::Check::DisabledNames))
                        fault(in + text);
                    for (const QString &text : testing_support::checkHiddenPanels(s, true))
                        fault(in + text);
                }
                keys->SetEditMode(0);
                QApplication::processEvents();
            }
        }
        if (sweep.screen == Screen::Desk)
            for (const QString &text : testing_support::checkTopLevels())
                fault(text);
        if (closeEditors(*f) > 0)
            fault(QStringLiteral("%1 windows stay open").arg(area->subWindowList().size()));
        for (const auto &r : DialogService::requests())
            fault(QStringLiteral("asks \"%1\": %2").arg(r.caption, r.text));
        if (jobFiles(jobDir) != before)
            fault(QStringLiteral("job files changed"));
    }
    EXPECT_GT(opened, 10);
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");

    // On the laptops, every window open at once, then each of the Window
    // menu's arrangements: no window below its least size.
    if (!laptop(sweep.screen))
        return;
    faults.clear();
    for (job::TActionA *e : f->jobs()->Entries())
        if (e->isEnabled() && !e->isChecked())
            openEntry(*f, e);
    QTest::qWait(20);
    const QList<QMdiSubWindow *> all = area->subWindowList();
    EXPECT_GT(all.size(), 10);
    for (const char *arrange : {"WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1"}) {
        f->action(QString::fromLatin1(arrange))->trigger();
        QTest::qWait(20);
        for (QMdiSubWindow *s : area->subWindowList()) {
            if (const QString least = belowLeast(s); !least.isEmpty())
                faults << QString::fromLatin1(arrange) + QStringLiteral(": ") + least;
            for (const QString &text : testing_support::checkWindowControls(s, testing_support::Check::Sizes))
                faults << QString::fromLatin1(arrange) + QStringLiteral(": ") + s->windowTitle() + QStringLiteral(": ") + text;
        }
    }
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
    DialogService::clearScript();
    closeEditors(*f);
}

// ---- values shown whole --------------------------------------------------------------------------

// The windows of the amounts and rates, the recyclable PLUs and the names and
// messages: each value typed into the pane shows in the grid.
bool showsTypedValues(const job::EditorBase *w)
{
    return qobject_cast<const editors::TEditRateForm *>(w) || qobject_cast<const editors::TEditRPluForm *>(w) ||
           qobject_cast<const editors::TEditNameForm *>(w) || qobject_cast<const editors::TEditTimeForm *>(w);
}

// The edit shows its whole text, inside the window: the fault, else empty.
QString editCutOff(const QLineEdit *edit, const QWidget *window)
{
    QStyleOptionFrame frame;
    frame.initFrom(edit);
    frame.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit);
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit);
    const QMargins margins = edit->textMargins();
    const int room = contents.width() - margins.left() - margins.right() - 4;   // the edit's own 2-pixel insets
    const int needs = edit->fontMetrics().horizontalAdvance(edit->text());
    if (needs > room)
        return QStringLiteral("the edit shows %1 of the %2 pixels of its text").arg(room).arg(needs);
    const int right = edit->mapTo(window, QPoint(edit->width(), 0)).x();
    if (right > window->width())
        return QStringLiteral("the edit ends %1 pixels beyond its window").arg(right - window->width());
    return {};
}

// The largest value an edit of the pane takes: all nines with the decimals
// the edit shows, or a name of capitals and blanks as long as the record
// holds. Empty for an edit without a length.
QString largestTyped(const QWidget *edit)
{
    if (auto *n = qobject_cast<const controls::TVornNumericEdit *>(edit)) {
        const int digits = n->MaxLength() - (n->Decimals() > 0 ? 1 : 0);
        if (digits <= 0)
            return {};
        QString text(digits, QLatin1Char('9'));
        if (n->Decimals() > 0)
            text.insert(std::max(digits - n->Decimals(), 0), n->Separator());
        return text;
    }
    if (auto *e = qobject_cast<const controls::TEcrNameEdit *>(edit)) {
        QString text;
        while (text.size() < e->MaxLength())
            text += QStringLiteral("THANK YOU VERY MUCH, COME AGAIN ");
        return text.left(e->MaxLength()).trimmed();
    }
    return {};
}

// The part of the cell in view holds its text with the cell's insets: the
// fault, else empty.
QString cellCutOff(controls::TStringGridEx *g, int col, int row)
{
    const QModelIndex at = g->model()->index(row - 1, col);
    g->scrollTo(at);
    QApplication::processEvents();
    const QRect shown = g->visualRect(at) & g->viewport()->rect();
    const QString text = g->Cells(col, row);
    const int need = QFontMetrics(g->GridColumns()[col]->Font()).horizontalAdvance(text) + 2 * 2;
    if (shown.width() >= need)
        return {};
    return QStringLiteral("column %1 \"%2\" shows %3 pixels of the %4 that \"%5\" needs")
        .arg(col)
        .arg(g->Cells(col, 0).trimmed())
        .arg(shown.width())
        .arg(need)
        .arg(text);
}

// A drag of the heading's right border 30 pixels to the right widens the
// column by as much: the fault, else empty.
QString dragDoesNotWiden(controls::TStringGridEx *g, int col)
{
    QHeaderView *h = g->horizontalHeader();
    const int before = h->sectionSize(col);
    const QPoint edge(h->sectionViewportPosition(col) + before - 1, h->height() / 2);
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(h->viewport(), edge + QPoint(15, 0));
    QTest::mouseMove(h->viewport(), edge + QPoint(30, 0));
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, edge + QPoint(30, 0));
    QApplication::processEvents();
    if (h->sectionSize(col) >= before + 30)
        return {};
    return QStringLiteral("column %1 \"%2\" is %3 pixels wide after a drag of its border from %4")
        .arg(col)
        .arg(g->Cells(col, 0).trimmed())
        .arg(h->sectionSize(col))
        .arg(before);
}

class WholeValues : public WindowCheck {};

// On the laptops of 768 lines, in every window of the amounts and rates, the
// recyclable PLUs, the names and messages and the shift and report times: the
// largest value each edit of the pane takes, typed into the first row and left
// with Tab, shows whole in the part of its cell in view (a time in its box as
// well), and a drag of the column heading's border widens the column.
TEST_P(WholeValues, TypedValuesShowWholeAndColumnsWiden)
{
    const Sweep sweep = GetParam();
    const int fullWidth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size().width() : 0;
    writeFile(QStringLiteral("orvik.ini"),
              "[TMainForm]\r\nLeft=8\r\nTop=40\r\nWidth=" + std::to_string(fullWidth - 16) + "\r\nHeight=614\r\nState=0\r\n");
    orvik::TMainForm *f = openSample(sweep.sample);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    QMdiArea *area = f->mdiArea();
    QStringList faults;
    int typed = 0;
    for (job::TActionA *e : f->jobs()->Entries()) {
        if (!e->isEnabled())
            continue;
        DialogService::clearScript();
        openEntry(*f, e);
        const QString entry = e->text().remove(QLatin1Char('&'));
        for (QMdiSubWindow *s : area->subWindowList()) {
            auto *w = qobject_cast<job::EditorBase *>(s->widget());
            auto *g = w ? qobject_cast<controls::TStringGridEx *>(w->DataGrid()) : nullptr;
            if (!w || !showsTypedValues(w) || !g || g->RowCount() < 2)
                continue;
            area->setActiveSubWindow(s);
            // A time box: the longest time.
            const bool times = qobject_cast<const editors::TEditTimeForm *>(w);
            for (QLineEdit *edit : w->findChildren<QLineEdit *>()) {
                const QString text = times ? QStringLiteral("23:59") : largestTyped(edit);
                if (text.isEmpty() || !edit->isVisibleTo(w) || !edit->isEnabled())
                    continue;
                const QModelIndex first = g->model()->index(0, 0);
                g->scrollTo(first);
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(first).center());
                std::vector<QString> before;
                for (int c = 0; c < g->ColCount(); ++c)
                    before.push_back(g->Cells(c, 1));
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, text);
                if (qobject_cast<controls::TEcrNameEdit *>(edit))
                    if (const QString fault = editCutOff(edit, w); !fault.isEmpty())
                        faults << entry + QStringLiteral(": ") + edit->objectName() + QStringLiteral(": ") + fault;
                QTest::keyClick(edit, Qt::Key_Tab);
                if (times)
                    if (const QString fault = editCutOff(edit, w); !fault.isEmpty())
                        faults << entry + QStringLiteral(": ") + edit->objectName() + QStringLiteral(": ") + fault;
                for (int c = 0; c < g->ColCount(); ++c) {
                    if (g->Cells(c, 1) == before[std::size_t(c)] || g->isColumnHidden(c))
                        continue;
                    ++typed;
                    const QString where = entry + QStringLiteral(": ") + edit->objectName() + QStringLiteral(" \"") +
                                          text + QStringLiteral("\": ");
                    if (const QString fault = cellCutOff(g, c, 1); !fault.isEmpty())
                        faults << where + fault;
                    if (const QString fault = dragDoesNotWiden(g, c); !fault.isEmpty())
                        faults << where + fault;
                }
            }
        }
        // The typing is dropped when the windows close.
        for (int i = 0; i < 8; ++i)
            DialogService::queueButton(QMessageBox::No);
        closeEditors(*f);
        DialogService::clearScript();
    }
    EXPECT_GT(typed, 10);
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

const char *const kSamples[] = {"ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"};

std::vector<Sweep> sweeps()
{
    std::vector<Sweep> out;
    for (Screen s : {Screen::Desk, Screen::Designed, Screen::Laptop, Screen::SmallLaptop, Screen::SmallLaptopScale2})
        for (const char *sample : kSamples)
            out.push_back({sample, s});
    return out;
}

std::string sweepName(const ::testing::TestParamInfo<Sweep> &info)
{
    static const char *const suffix[] = {"", "_Small", "_Laptop1366", "_Laptop1024", "_Laptop1024Scale2"};
    const std::string sample(info.param.sample);
    return sample.substr(0, sample.find('.')) + suffix[int(info.param.screen)];
}

INSTANTIATE_TEST_SUITE_P(Samples, WindowCheck, ::testing::ValuesIn(sweeps()), sweepName);

std::vector<Sweep> laptopSweeps()
{
    std::vector<Sweep> out;
    for (Screen s : {Screen::Laptop, Screen::SmallLaptop})
        for (const char *sample : kSamples)
            out.push_back({sample, s});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Samples, WholeValues, ::testing::ValuesIn(laptopSweeps()), sweepName);

}  // namespace
}  // namespace apptest

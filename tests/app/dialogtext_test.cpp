// Every dialog the user reaches from the Network menu and from the push
// buttons of every editor window of a sample, its inputs found by walking
// its widgets (with each check box turned the way that shows more of them):
// each input takes text by the five routes (keys, a paste, an input
// method's preedit then commit, the accessibility interface's set and
// insert) from a table per kind of input: a full-width digit (or a text of
// its kind), a character the register lacks, a text longer than the field
// and a character no code page holds. Each input takes the text whole,
// narrows it to ASCII or refuses it whole; a number box shows a full-width 1
// as 1; no box shows a character it cannot keep. An input on none of the
// shared text paths fails by name. The settings dialogs are closed with OK
// and opened again: each input shows what it showed before, so what the
// settings file keeps is what the box showed.
#include "editorwindows.h"
#include "textnet.h"

#include <QDialogButtonBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressDialog>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <set>

namespace apptest {
namespace {

// Runs act on each dialog that open brings up (a dialog of its own, not a
// message box or the platform's file, colour or font dialog, which are
// answered with Escape), the
// dialog still open; one act leaves open is closed with Escape.
void withDialogs(const std::function<void()> &open, const std::function<void(QDialog *)> &act)
{
    std::set<QWidget *> before;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            before.insert(w);
    std::set<QWidget *> met;
    auto look = [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, Qt::Key_Escape);   // a button's menu
            return;
        }
        QWidget *front = QApplication::activeModalWidget();
        if (!front)
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<QDialog *>(w) && w->isVisible() && !before.count(w) && !met.count(w))
                    front = w;
        if (!front || !front->isVisible() || before.count(front))
            return;
        QPointer<QWidget> d(front);
        if (auto *dialog = qobject_cast<QDialog *>(front); dialog && !met.count(front) &&
            !qobject_cast<QMessageBox *>(front) && !qobject_cast<QFileDialog *>(front) &&
            !qobject_cast<QProgressDialog *>(front) && !qobject_cast<QColorDialog *>(front) &&
            !qobject_cast<QFontDialog *>(front)) {
            met.insert(front);
            act(dialog);
        }
        if (d && d->isVisible()) {
            QWidget *to = QApplication::focusWidget();
            QTest::keyClick(to && to->window() == d ? to : d.data(), Qt::Key_Escape);
        }
        if (d && d->isVisible())
            d->close();
    };
    QTimer timer;
    timer.setInterval(5);
    bool busy = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (busy)
            return;
        busy = true;
        look();
        busy = false;
    });
    timer.start();
    open();
    // A dialog that does not hold the click (one that shows and returns)
    // is there once the click's events are through.
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(5);
        if (!busy)
            look();
    }
}

// Faults found and not mended yet, passed over by name: a part of the
// fault's text and the reason.
struct KnownFault {
    const char *part, *reason;
};
const KnownFault kKnownFaults[] = {
    {"CbDevice/controls::TEcrNameEdit#0 (accessibility insert)",
     "Comm Port Setting's device box: after an accessibility insert the program settings sometimes keep "
     "another device than the box shows (the box itself takes or refuses the text whole)"},
};

bool knownFault(const QString &fault)
{
    for (const KnownFault &k : kKnownFaults)
        if (fault.contains(QLatin1String(k.part)))
            return true;
    return false;
}

// The Comm Port Setting's serial devices go into the settings file beside the
// library, the build's program folder: what the net's OK writes there is put
// back after the case (its cases hold a lock of that file, so none reads
// another's devices).
class DialogText : public EditorWindows, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        EditorWindows::SetUp();
        kept_ = common::ReadFileBytes(libraryIni_, keptBytes_);
    }
    void TearDown() override
    {
        EditorWindows::TearDown();
        if (kept_)
            EXPECT_TRUE(common::ReplaceFileAtomic(libraryIni_, keptBytes_));
        else
            QFile::remove(libraryIni_);
    }

private:
    const QString libraryIni_ = QStringLiteral(ORVIK_BIN_DIR "/orvik.ini");
    std::string keptBytes_;
    bool kept_ = false;
};

// The Network menu's dialogs: per route and round, the texts given, OK, the
// dialog opened again showing what it showed.
QStringList settingsDialogs(orvik::TMainForm &f, const QString &sample)
{
    QStringList faults;
    for (const char *name : {"ALoc_CommSet", "ALoc_TerminalAdrs", "ALoc_Modem", "ALoc_Option"}) {
        QAction *a = f.action(QLatin1String(name));
        if (!a || !a->isEnabled())
            continue;
        for (TextRoute route : kRoutes)
            for (int round = 0; round < 4; ++round) {
                const QString where = sample + QStringLiteral(" / ") + a->text().remove(QLatin1Char('&'));
                std::map<QString, QString> before, after;
                bool accepted = false;
                withDialogs([a] { a->trigger(); }, [&](QDialog *d) {
                    NoBoxes boxes;   // a value OK refuses is said in a box
                    driveInputs(d, route, round, where, faults, &before);
                    QPointer<QDialog> dialog(d);
                    for (QPushButton *b : d->findChildren<QPushButton *>())
                        if (b->objectName() == QLatin1String("OkBtn")) {
                            QTest::mouseClick(b, Qt::LeftButton);
                            break;
                        }
                    QApplication::processEvents();
                    accepted = !dialog || !dialog->isVisible();
                });
                if (!accepted)
                    continue;   // OK refused what the dialog holds: nothing was kept
                withDialogs([a] { a->trigger(); }, [&](QDialog *d) {
                    for (const auto &[key, input] : allInputsOf(d))
                        after[key] = shown(input);
                });
                for (const auto &[key, text] : before)
                    if (after.count(key) && after[key] != text)
                        faults << QStringLiteral("%1: %2 (%3) round %4: showed \"%5\", opened again shows \"%6\"")
                                      .arg(where, key, QLatin1String(routeName(route)))
                                      .arg(round)
                                      .arg(text, after[key]);
            }
    }
    return faults;
}

// Every push button of every editor window of the sample that opens a dialog:
// the texts of every round by every route into each of its inputs.
QStringList editorDialogs(orvik::TMainForm &f, const QString &sample, int &met)
{
    QStringList faults;
    for (job::TActionA *e : f.jobs()->Entries()) {
        if (!e->isEnabled())
            continue;
        const QList<QMdiSubWindow *> open = f.mdiArea()->subWindowList();
        withDialogs([&] { openEditEntry(f, e); }, [](QDialog *) {});
        for (QMdiSubWindow *s : f.mdiArea()->subWindowList()) {
            if (open.contains(s))
                continue;   // walked with its own entry
            auto *editor = qobject_cast<job::EditorBase *>(s->widget());
            if (!editor)
                continue;
            const QString window = s->windowTitle();
            const std::vector<QPointer<QAbstractButton>> buttons = editorPushButtons(editor);
            QPointer<QMdiSubWindow> sub(s);
            for (const QPointer<QAbstractButton> &b : buttons) {
                if (!sub || !b || !b->isVisible() || !b->isEnabled())
                    continue;
                f.mdiArea()->setActiveSubWindow(sub);
                const QString where = QStringLiteral("%1 / %2 / %3 (%4)")
                                          .arg(sample, window, b->text().remove(QLatin1Char('&')), b->objectName());
                if (qEnvironmentVariableIsSet("NET_TRACE"))
                    std::fprintf(stderr, "%s\n", qPrintable(where));
                withDialogs([&] { QTest::mouseClick(b, Qt::LeftButton); }, [&](QDialog *d) {
                    ++met;
                    const QString title = where + QStringLiteral(" / ") + d->windowTitle();
                    NoBoxes boxes;
                    for (TextRoute route : kRoutes)
                        for (int round = 0; round < 4; ++round)
                            driveInputs(d, route, round, title, faults);
                });
            }
        }
        // Closed without saving what the texts changed.
        BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No, QMessageBox::No});
        closeEditorWindows(f);
    }
    return faults;
}

TEST_P(DialogText, EveryInputOfEveryDialogTakesRefusesOrNarrowsItsTextWhole)
{
    const char *sample = GetParam();
    orvik::TMainForm *f = openSample(sample, QStringLiteral("T") + QLatin1String(sample));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const QString name = QLatin1String(sample);
    QStringList faults = settingsDialogs(*f, name);
    int met = 0;
    faults << editorDialogs(*f, name, met);
    EXPECT_GT(met, 0);
    faults.removeDuplicates();
    faults.removeIf(knownFault);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Samples, DialogText,
                         ::testing::Values("ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             const std::string s(info.param);
                             return s.substr(0, s.find('.'));
                         });

}  // namespace
}  // namespace apptest

// The keyboard layout and touch windows when the job changes under them:
// an edit that waited in the pending file at the open, and another
// program's change to the job file answered with Yes (and with No, then
// File > Close > Yes). Every such window of the five samples, found by
// walking the Edit entries, is driven by clicks and typed keys on two keys A
// and B: after each save the job's lines differ from the job as it was only
// where the user or the waiting edit or the other program changed them, and
// the window shows key B as the job holds it.
#include "keytouchstale.h"

namespace apptest {
namespace {


// Each keyboard and touch window of the samples, walked through (a) a
// waiting edit of key B at the open, key A edited and saved, then another
// field of B edited and saved; (b) the same with B's edit before the first
// save; (c) another program changes B, A is edited and saved with Yes; and
// No, then File > Close > Yes, and No, then File > Save > Yes; (d) A and B
// saved with the layout file, changed by another program while the window
// is closed, and the window opened again.
class KeyTouchEveryWindow : public KeyTouchStale, public ::testing::WithParamInterface<const char *> {};

TEST_P(KeyTouchEveryWindow, WritesOnlyWhatItsUserChangedAndShowsTheJob)
{
    const char *sample = GetParam();
    if (!QFileInfo::exists(QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(sample)))
        GTEST_SKIP() << "no sample job in the program folder";
    std::vector<std::string> faults, driven, undriven;
    {
        for (const auto &[entry, name] : keyTouchEntries(sample)) {
            const std::string kind = std::string(sample) + " " + name.toStdString();
            SCOPED_TRACE(kind);
            auto fail = [&](const std::string &step, const std::string &what) { faults.push_back(kind + " " + step + ": " + what); };

            // The references: A edited and saved, then B, each in a fresh copy.
            const References ref = references(sample, entry, QStringLiteral("AAA1"), QStringLiteral("WAIT2"));
            if (!ref.why.empty()) {
                undriven.push_back(kind + ": " + ref.why);
                continue;
            }
            const Cell a = ref.a, b = ref.b;
            const Lines &job = ref.job, &editA = ref.editA, &editB = ref.editB;
            const std::string &shownB = ref.shownB;
            orvik::TMainForm *f = nullptr;
            job::EditorBase *w = nullptr;
            Driver d;
            driven.push_back(kind);
            Lines both = editA;
            both.insert(editB.begin(), editB.end());

            // (a) B waits at the open; A edited, saved; another field of B, saved.
            QStringList boxes;
            f = &startJob(sample, {{QStringLiteral("mod"), pendingText(editB)}}, &boxes);
            w = reopen(*f, entry);
            d = driverOf(w);
            // A keyboard, or a touch screen with a layout file of its own.
            const auto *touchWindow = qobject_cast<touch::TEditTouchTovelForm *>(w);
            const bool keyboard = !touchWindow;
            const bool layoutFile = keyboard || *touch::TouchEditorState::LayoutExtension(touchWindow->State().ScreenType);
            d.edit(a, QStringLiteral("AAA1"));
            save(*f);
            if (const Lines got = differ(job, jobLines()); got != both)
                fail("(a) first save", "changed" + describe(got) + "\n  expected" + describe(both));
            if (d.shown(b) != shownB)
                fail("(a) first save", "key B shows " + d.shown(b) + ", the job holds " + shownB);
            const Lines afterFirst = jobLines();
            if (d.editOther(b)) {
                save(*f);
                const Lines got = differ(afterFirst, jobLines());
                bool kept = got.size() == editB.size();
                for (const auto &[k, v] : editB) {
                    const auto g = got.find(k);
                    kept = kept && g != got.end() && captionOf(g->second) == captionOf(v)
                        && fieldsOf(g->second)['C'] == fieldsOf(v)['C'];
                }
                if (!kept)
                    fail("(a) second save", "changed" + describe(got) + "\n  the waiting edit was" + describe(editB));
            } else {
                // A key without another field: A again; B stays as it waited.
                d.edit(a, QStringLiteral("AAA3"));
                save(*f);
                const Lines got = differ(afterFirst, jobLines());
                for (const auto &[k, v] : editB)
                    if (got.count(k))
                        fail("(a) second save", "B's line changed to " + got.at(k));
                if (d.shown(b) != shownB)
                    fail("(a) second save", "key B shows " + d.shown(b) + ", the job holds " + shownB);
            }

            // (b) B waits; A edited, another field of B edited, one save.
            f = &startJob(sample, {{QStringLiteral("mod"), pendingText(editB)}}, &boxes);
            w = reopen(*f, entry);
            d = driverOf(w);
            d.edit(a, QStringLiteral("AAA1"));
            if (d.editOther(b)) {
                save(*f);
                const Lines got = differ(job, jobLines());
                bool kept = true;
                for (const auto &[k, v] : editA)
                    kept = kept && got.count(k) && got.at(k) == v;
                for (const auto &[k, v] : editB) {
                    const auto g = got.find(k);
                    kept = kept && g != got.end() && captionOf(g->second) == captionOf(v);
                }
                kept = kept && got.size() == both.size();
                if (!kept)
                    fail("(b)", "changed" + describe(got) + "\n  the waiting edit was" + describe(editB));
            }

            // (c) another program changes B; A edited; Save, Yes.
            enum class Then { Nothing, Close, SaveAgain };
            for (const auto &[first, then] : {std::pair{QMessageBox::Yes, Then::Nothing}, std::pair{QMessageBox::No, Then::Close},
                                              std::pair{QMessageBox::No, Then::SaveAgain}}) {
                const std::string step = then == Then::Nothing ? "(c) Yes"
                    : then == Then::Close                      ? "(c) No, Close, Yes"
                                                               : "(c) No, Save, Yes";
                f = &startJob(sample);
                w = reopen(*f, entry);
                d = driverOf(w);
                changeOutside(editB);
                d.edit(a, QStringLiteral("AAA1"));
                {
                    BoxAnswers said({first});
                    f->action(QStringLiteral("AFile_Save"))->trigger();
                    settle();
                    if (!said.done() || !said.texts[0].contains(QStringLiteral("has been changed on disk")))
                        fail(step, "the save asked " + said.texts.join(QLatin1Char('|')).toStdString());
                }
                if (then == Then::SaveAgain) {
                    BoxAnswers yes({QMessageBox::Yes});
                    f->action(QStringLiteral("AFile_Save"))->trigger();
                    settle();
                }
                if (then != Then::Close) {
                    if (d.shown(b) != shownB)
                        fail(step, "key B shows " + d.shown(b) + ", the job holds " + shownB);
                } else {
                    BoxAnswers yes({QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes});
                    f->jobs()->AFile_CloseExecute();
                    settle();
                }
                if (const Lines got = differ(job, jobLines()); got != both)
                    fail(step, "changed" + describe(got) + "\n  expected" + describe(both));
            }

            // (d) A and B edited and saved (the layout file beside the job
            // written), the windows closed; another program puts A's record
            // back and blanks B's; the window opened again shows both as the
            // job holds them, as it shows them with no layout file, and has
            // written its layout file again.
            if (layoutFile) {
                f = &startJob(sample);
                d = driverOf(reopen(*f, entry));
                d.edit(a, QStringLiteral("MINE1"));
                d.edit(b, QStringLiteral("MINE2"));
                save(*f);
                const auto saved = layoutFiles();
                if (saved.empty())
                    fail("(d)", "the save wrote no layout file");
                if (!saved.empty()) {
                    closeEditors(*f);
                    Lines outside = blanked(editB, keyboard);
                    for (const auto &[k, v] : editA)
                        if (job.count(k))
                            outside[k] = job.at(k);
                    changeOutside(outside);
                    d = driverOf(reopen(*f, entry));
                    const std::string gotA = d.shown(a), gotB = d.shown(b);
                    if (layoutFiles() == saved)
                        fail("(d)", "the layout file was not written again");
                    closeEditors(*f);
                    for (const auto &[name, bytes] : saved)
                        QFile::remove(path(name));
                    d = driverOf(reopen(*f, entry));
                    if (gotA != d.shown(a))
                        fail("(d)", "key A shows " + gotA + ", the job holds " + d.shown(a));
                    if (gotB != d.shown(b))
                        fail("(d)", "key B shows " + gotB + ", the job holds " + d.shown(b));
                }
            }
        }
    }
    for (const std::string &k : driven)
        std::printf("driven: %s\n", k.c_str());
    for (const std::string &u : undriven)
        std::printf("not driven: %s\n", u.c_str());
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string out;
        for (const std::string &s : faults)
            out += s + "\n";
        return out;
    }();
    // The walk drives every window that shows keys.
    EXPECT_FALSE(driven.empty());
    for (const std::string &u : undriven)
        EXPECT_NE(u.find(kShowsNoKey), std::string::npos) << u;
}

// How a window holding an unsaved edit is shown anew, each after another
// program rewrote key A's record: another window's Close > Yes (the edit
// stays unsaved); a change of the ECR character map (unsaved too); another
// window's Send with Yes to "changed on disk" (that window's edit saved and
// sent, this one's unsaved and not sent); another window's Ctrl+S and File >
// Save, each with Yes to "changed on disk" (every window's edits saved).
enum class Anew { CloseYes, MapChange, Send, CtrlS, SaveYes };

const char *anewName(Anew how)
{
    switch (how) {
    case Anew::CloseYes: return "CloseYes";
    case Anew::MapChange: return "MapChange";
    case Anew::Send: return "Send";
    case Anew::CtrlS: return "CtrlS";
    case Anew::SaveYes: return "SaveYes";
    }
    return "";
}

class KeyTouchShownAnew : public KeyTouchStale, public ::testing::WithParamInterface<std::tuple<const char *, Anew>> {
protected:
    // Shows the job anew the way asked; false where the window for it is missing.
    bool showAnew(orvik::TMainForm &f, Anew how)
    {
        switch (how) {
        case Anew::CloseYes: return closeAnotherWindowWithYes(f);
        case Anew::MapChange: {
            bool retyped = false;
            withDialog("AsciiTableForm", [&] { f.action(QStringLiteral("AOption_Ascii"))->trigger(); }, [&](QDialog *dlg) {
                auto *grid = dlg->findChild<controls::TStrColGrid *>();
                if (!grid)
                    return;
                // The first of two cells the sample's map lets the user edit.
                const QString e = QString::fromUtf8("\xc3\xa9"), other = QString::fromUtf8("\xc3\xaa");
                for (const auto &[col, row] : {Cell{9, 2}, Cell{7, 2}}) {
                    clickMapCell(grid, col, row);
                    QTest::keyClick(grid, Qt::Key_Return);
                    QWidget *editor = grid->EditorMode() ? grid->InplaceEditor() : nullptr;
                    if (!editor)
                        continue;
                    QTest::keyClick(editor, Qt::Key_End);
                    QTest::keyClick(editor, Qt::Key_Home, Qt::ShiftModifier);
                    QTest::keyClick(editor, Qt::Key_Delete);
                    enterText(editor, TextRoute::Typed, grid->Cells(col, row) == e ? other : e);
                    QTest::keyClick(editor, Qt::Key_Return);
                    retyped = true;
                    break;
                }
                QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
            });
            settle();
            return retyped;
        }
        case Anew::Send: {
            job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
            controls::TEcrNameEdit *name = clerk ? renameFirstClerk(clerk, QStringLiteral("CLK")) : nullptr;
            auto *send = clerk ? clerk->findChild<QAbstractButton *>(QStringLiteral("SendBtn")) : nullptr;
            if (!name || !send)
                return false;
            QTest::keyClick(name, Qt::Key_Tab);
            // What the register gets: the lines handed to the send.
            sent_.clear();
            job::CommCalls calls = f.jobs()->commCalls();
            calls.putPreset = [this](int, int, const QString &file, const QString &, QWidget *) {
                std::string bytes;
                common::ReadFileBytes(file, bytes);
                sent_ += bytes;
                return 0;
            };
            f.jobs()->setCommCalls(calls);
            BoxAnswersThenClose yes({QMessageBox::Yes});
            QTest::mouseClick(send, Qt::LeftButton);
            settle();
            return yes.done() && sent_.find("CLK") != std::string::npos;
        }
        case Anew::CtrlS: {
            job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
            controls::TEcrNameEdit *name = clerk ? renameFirstClerk(clerk, QStringLiteral("CLK")) : nullptr;
            if (!name)
                return false;
            QTest::keyClick(name, Qt::Key_Tab);
            BoxAnswers yes({QMessageBox::Yes});
            QWidget *at = QApplication::focusWidget();
            if (!at)
                return false;
            QTest::keyClick(at, Qt::Key_S, Qt::ControlModifier);
            settle();
            return yes.done();
        }
        case Anew::SaveYes: {
            BoxAnswers yes({QMessageBox::Yes});
            f.action(QStringLiteral("AFile_Save"))->trigger();
            settle();
            return yes.done();
        }
        }
        return false;
    }

    std::string sent_;   // what another window's Send handed to the register
};

// Each keyboard and touch window of the samples holding an unsaved edit of
// key B while another program rewrites key A's record, shown anew in each of
// the ways above: the window shows key A as the job now holds it and B's
// edit still on B. Where the edit stayed unsaved, the next save changes B's
// records alone (Yes where the job changed on disk); where the way saved it,
// the job holds both, and a save without an edit leaves the job file as it is.
TEST_P(KeyTouchShownAnew, HoldingAnEditKeepsItOnItsKey)
{
    const char *sample = std::get<0>(GetParam());
    const Anew how = std::get<1>(GetParam());
    if (!QFileInfo::exists(QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(sample)))
        GTEST_SKIP() << "no sample job in the program folder";
    const bool saves = how == Anew::CtrlS || how == Anew::SaveYes;
    std::vector<std::string> faults, driven;
    for (const auto &[entry, name] : keyTouchEntries(sample)) {
        const std::string kind = std::string(sample) + " " + name.toStdString();
        SCOPED_TRACE(kind);
        auto fail = [&](const std::string &what) { faults.push_back(kind + ": " + what); };
        // References: A edited and saved, B edited and saved, each in a fresh copy.
        const References ref = references(sample, entry, QStringLiteral("OUT1"), QStringLiteral("MINE2"));
        if (!ref.why.empty()) {
            if (ref.why != kShowsNoKey)
                fail("not driven: " + ref.why);
            continue;
        }
        const Cell a = ref.a, b = ref.b;
        const Lines &editA = ref.editA, &editB = ref.editB;
        const std::string &shownA = ref.shownA, &shownB = ref.shownB;
        driven.push_back(kind);

        // B edited, unsaved; A rewritten by another program; the job shown anew.
        orvik::TMainForm *f = &startJob(sample);
        Driver d = driverOf(reopen(*f, entry));
        d.edit(b, QStringLiteral("MINE2"));
        changeOutside(editA);
        if (!showAnew(*f, how)) {
            fail(std::string("not shown anew by ") + anewName(how));
            continue;
        }
        if (d.shown(a) != shownA)
            fail("key A shows " + d.shown(a) + ", the job holds " + shownA);
        if (d.shown(b) != shownB)
            fail("key B shows " + d.shown(b) + ", the user made " + shownB);
        if (how == Anew::Send)
            for (const auto &[k, v] : editB)
                if (!v.empty() && sent_.find(lineOf(k, v)) != std::string::npos)
                    fail("another window's Send carried B's unsaved " + k);
        const Lines before = jobLines();
        for (const auto &[k, v] : editA)
            if (!before.count(k) || before.at(k) != v)
                fail("the other program's " + k + " is " + (before.count(k) ? before.at(k) : std::string("gone")));
        if (saves) {
            for (const auto &[k, v] : editB)
                if (!before.count(k) || before.at(k) != v)
                    fail("the save left " + k + " as " + (before.count(k) ? before.at(k) : std::string("nothing")));
            const std::string bytes = readFile(QStringLiteral("S.EDF"));
            save(*f);
            if (readFile(QStringLiteral("S.EDF")) != bytes)
                fail("a save without an edit changed" + describe(differ(before, jobLines())));
            continue;
        }
        {
            BoxAnswers yes({QMessageBox::Yes});
            f->action(QStringLiteral("AFile_Save"))->trigger();
            settle();
        }
        if (const Lines got = differ(before, jobLines()); got != editB)
            fail("the save changed" + describe(got) + "\n  expected" + describe(editB));
    }
    for (const std::string &k : driven)
        std::printf("driven: %s\n", k.c_str());
    EXPECT_FALSE(driven.empty());
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string out;
        for (const std::string &s : faults)
            out += s + "\n";
        return out;
    }();
}

INSTANTIATE_TEST_SUITE_P(Samples, KeyTouchShownAnew,
                         ::testing::Combine(::testing::Values("ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF",
                                                              "ORVK220.EDF"),
                                            ::testing::Values(Anew::CloseYes, Anew::MapChange, Anew::Send, Anew::CtrlS, Anew::SaveYes)),
                         [](const ::testing::TestParamInfo<std::tuple<const char *, Anew>> &i) {
                             const std::string sample = std::get<0>(i.param);
                             return sample.substr(0, sample.find('.')) + "_" + anewName(std::get<1>(i.param));
                         });

INSTANTIATE_TEST_SUITE_P(Samples, KeyTouchEveryWindow,
                         ::testing::Values("ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return std::string(i.param).substr(0, std::string(i.param).find('.'));
                         });

} // namespace
} // namespace apptest
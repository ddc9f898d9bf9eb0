// The keyboard layout and touch windows when the job changes under them:
// an edit that waited in the pending file at the open, and another
// program's change to the job file answered with Yes (and with No, then
// File > Close > Yes). Every such window of the five samples, found by
// walking the Edit entries, is driven by clicks and typed keys on two keys A
// and B: after each save the job's lines differ from the job as it was only
// where the user or the waiting edit or the other program changed them, and
// the window shows key B as the job holds it.
#include "listnet.h"
#include "mapcells.h"
#include "touchwindows.h"

#include "editors/keyboard/core/keypositions.h"
#include "editors/keyboard/keyform.h"
#include "editors/touch/btnimageform.h"
#include "editors/touch/gbuttonform.h"
#include "editors/touch/core/touchcanvas.h"
#include "common/codepage.h"
#include "controls/strcolgrid.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>

#include <set>

namespace apptest {
namespace {

// The touch fixture's input helpers.
struct TouchInput : TouchSave {
    using TouchSave::clickCell;
    using TouchSave::typeCaption;
};

using Cell = std::pair<int, int>;

// The fields of a record's data (TAB-separated), by their first letter.
std::map<char, std::string> fieldsOf(const std::string &data)
{
    std::map<char, std::string> out;
    size_t at = 0;
    while (at <= data.size()) {
        size_t tab = data.find('\t', at);
        if (tab == std::string::npos)
            tab = data.size();
        if (tab > at)
            out[data[at]] += data.substr(at, tab - at);
        at = tab + 1;
    }
    return out;
}

// The caption of a key's record: its N field, or a PLU button's X field.
std::string captionOf(const std::string &data)
{
    auto fields = fieldsOf(data);
    return fields['N'] + "|" + fields['X'];
}

// A record line of its key and data as the job's lines are told apart: a
// numbered record's data after "/", a record keyed by its first field after
// that field's TAB.
std::string lineOf(const std::string &key, const std::string &data)
{
    const bool numbered = key.size() > 5 && key.find_first_not_of("0123456789", 5) == std::string::npos;
    return key + (numbered ? "/" : "\t") + data;
}

// What a window lets the walk do: the keys it may edit, an edit of the
// key's first field (the key assigned, or its caption typed), an edit of
// another field (a colour, where the key has one) and what it shows of a key.
struct Driver {
    std::vector<Cell> keys;
    std::function<void(Cell, const QString &)> edit;
    std::function<bool(Cell)> editOther;   // false where the key has no other field
    std::function<std::string(Cell)> shown;
};

class KeyTouchStale : public ListNet {
protected:
    // The keyboard or touch window in front; null for another kind.
    static job::EditorBase *keyOrTouch(orvik::TMainForm &f)
    {
        for (QMdiSubWindow *s : f.mdiArea()->subWindowList()) {
            if (auto *k = qobject_cast<keyboard::TEditKeyForm *>(s->widget()))
                return k;
            if (auto *t = qobject_cast<touch::TEditTouchTovelForm *>(s->widget()))
                return t;
        }
        return nullptr;
    }

    static Driver keyboardDriver(keyboard::TEditKeyForm *w)
    {
        Driver d;
        const keyboard::KeyboardJob &kb = w->Job();
        const auto positions = kb.family().setup(kb.kind(), kb.KeyboardType).positions;
        if (!positions || !w->EditKeyImageForm())
            return d;
        const keyboard::KeyPositionTable &table = keyboard::PositionTable(*positions);
        for (int n = 1; n <= keyboard::kPositionEntries && d.keys.size() < 6; ++n) {
            const keyboard::KeyPosition p = keyboard::RecordPosition(table, n);
            const keyboard::TKeyCell *c = kb.Sheet.cell(p.col, p.row);
            if (c && c->Shape != keyboard::ksOutside && c->Shape != keyboard::ksNoKey && kb.Records.KeyRecList.has(size_t(n - 1)))
                d.keys.emplace_back(p.col, p.row);
        }
        d.edit = [w](Cell c, const QString &) {
            const int cs = w->View().scale.cellSize;
            QTest::mouseClick(w->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {},
                              QPoint((c.first - 1) * cs + cs / 2, (c.second - 1) * cs + cs / 2));
            QApplication::processEvents();
            auto *grid = w->findChild<controls::TStringGridEx *>(QStringLiteral("KeyNameGrid"));
            grid->setFocus(Qt::TabFocusReason);
            QTest::keyClick(grid, Qt::Key_Down);
            QApplication::processEvents();
        };
        d.editOther = [](Cell) { return false; };
        d.shown = [w](Cell c) { return std::to_string(w->Job().Sheet.at(c.first, c.second).KeyCode); };
        return d;
    }

    static Driver touchDriver(touch::TEditTouchTovelForm *w)
    {
        Driver d;
        touch::TouchEditorState &st = w->State();
        auto *cap = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("BtnCapEdit"));
        if (!cap || !w->EditKeyImageForm())
            return d;
        // Keys of their own (a key code on one cell only) first, then the
        // others; no hard PLU key (that one shows its PLU's button).
        std::map<int, int> uses;
        for (int c = 1; c <= st.Cols; ++c)
            for (int r = 1; r <= st.Rows; ++r)
                if (touch::IsKeySize(st.Cell(c, r).SizeCode))
                    ++uses[st.Cell(c, r).KeyNo];
        for (const bool own : {true, false})
            for (int r = 1; r <= st.Rows && d.keys.size() < 6; ++r)
                for (int c = 1; c <= st.Cols && d.keys.size() < 6; ++c) {
                    const int key = st.Cell(c, r).KeyNo;
                    if (touch::IsKeySize(st.Cell(c, r).SizeCode) && (uses[key] == 1) == own && st.KeyDataOfCell(c, r)
                        && !st.InRange(key, st.HardPluBase, st.HardPluCount))
                        d.keys.emplace_back(c, r);
                }
        auto *table = w->findChild<QLineEdit *>(QStringLiteral("TableNumEdt"));
        d.edit = [w, cap, table](Cell c, const QString &text) {
            TouchInput::clickCell(w, c.first, c.second);
            if (cap->isVisible() && cap->isEnabled()) {
                TouchInput::typeCaption(w, text);
            } else if (table && table->isVisible() && table->isEnabled()) {
                // The table plan: the text's digits as the table's number.
                table->setFocus();
                table->selectAll();
                QTest::keyClicks(table, QString(text).remove(QRegularExpression(QStringLiteral("[^0-9]"))));
                QTest::keyClick(table, Qt::Key_Tab);
            }
            QApplication::processEvents();
        };
        d.editOther = [w](Cell c) {
            TouchInput::clickCell(w, c.first, c.second);
            auto *grid = w->findChild<QWidget *>(QStringLiteral("ColorGrid"));
            if (!grid || !grid->isVisible() || !grid->isEnabled())
                return false;
            // The background: the right button on a colour.
            QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(grid->width() * 3 / 4, grid->height() / 4));
            QApplication::processEvents();
            return true;
        };
        d.shown = [w](Cell c) {
            const touch::TBtnData *b = w->State().KeyDataOfCell(c.first, c.second);
            return b ? b->Caption : std::string("none");
        };
        return d;
    }

    static Driver driverOf(job::EditorBase *w)
    {
        if (auto *k = qobject_cast<keyboard::TEditKeyForm *>(w))
            return keyboardDriver(k);
        if (auto *t = qobject_cast<touch::TEditTouchTovelForm *>(w))
            return touchDriver(t);
        return {};
    }

    // The lines that differ between two states of the job (a line gone shows as "").
    static Lines differ(const Lines &before, const Lines &now)
    {
        Lines out;
        for (const auto &[k, v] : now)
            if (auto b = before.find(k); b == before.end() || b->second != v)
                out[k] = v;
        for (const auto &[k, v] : before)
            if (!now.count(k))
                out[k] = "";
        return out;
    }

    // Another program rewrites the job file with the lines given, and the
    // file's time moves on.
    void changeOutside(const Lines &lines)
    {
        std::string bytes = readFile(QStringLiteral("S.EDF"));
        for (const auto &[key, data] : lines) {
            const std::string line = lineOf(key, data);
            const size_t at = bytes.find("\n" + line.substr(0, key.size() + 1));
            if (at != std::string::npos) {
                const size_t end = bytes.find("\r\n", at + 1);
                bytes.replace(at + 1, end - at - 1, line);
                continue;
            }
            // A record the job lacks: after the last line of its code.
            const size_t last = bytes.rfind("\n" + key.substr(0, 5));
            ASSERT_NE(last, std::string::npos) << key;
            bytes.insert(bytes.find("\r\n", last + 1) + 2, line + "\r\n");
        }
        writeFile(QStringLiteral("S.EDF"), bytes);
        const QByteArray file = QFile::encodeName(path(QStringLiteral("S.EDF")));
        struct stat st {};
        ASSERT_EQ(::stat(file.constData(), &st), 0);
        timespec times[2] = {st.st_atim, st.st_mtim};
        times[1].tv_sec += 5;
        ASSERT_EQ(::utimensat(AT_FDCWD, file.constData(), times, 0), 0);
    }

    // The entry's window opened afresh in the job open now.
    job::EditorBase *reopen(orvik::TMainForm &f, int entry)
    {
        openEntry(f, entryOf(f, entry));
        return keyOrTouch(f);
    }

    // The Edit entries whose window is a keyboard or touch window, with their template names.
    std::vector<std::pair<int, QString>> keyTouchEntries(const char *sample)
    {
        std::vector<std::pair<int, QString>> kinds;
        walkEntries([&]() -> orvik::TMainForm & { return freshJob(sample); },
                    [&](orvik::TMainForm &f, int entry, job::TActionA *e) {
                        if (keyOrTouch(f))
                            kinds.emplace_back(entry, e->SrcName);
                    });
        return kinds;
    }

    // Two keys A and B of the entry's window, each edited (textA, textB) and
    // saved in a fresh copy: the job as it was, the lines each edit changed
    // and what the window showed of the key edited. why says what keeps the
    // walk from driving the window (empty where it can).
    struct References {
        Cell a, b;
        Lines job, editA, editB;
        std::string shownA, shownB, why;
    };
    References references(const char *sample, int entry, const QString &textA, const QString &textB)
    {
        References r;
        orvik::TMainForm *f = &freshJob(sample);
        Driver d = driverOf(reopen(*f, entry));
        if (d.keys.size() < 2) {
            r.why = "no two keys to edit";
            return r;
        }
        r.a = d.keys[0];
        r.b = d.keys[1];
        r.job = jobLines();
        d.edit(r.a, textA);
        r.shownA = d.shown(r.a);
        save(*f);
        r.editA = differ(r.job, jobLines());
        f = &freshJob(sample);
        d = driverOf(reopen(*f, entry));
        d.edit(r.b, textB);
        r.shownB = d.shown(r.b);
        save(*f);
        r.editB = differ(r.job, jobLines());
        if (r.editA.empty() || r.editB.empty()) {
            r.why = "the edit changes no line";
            return r;
        }
        for (const auto &[k, v] : r.editA)
            if (r.editB.count(k))
                r.why = "both keys write one record";
        return r;
    }

    // Another window's Close > Yes: the clerk window opened, its first
    // clerk renamed, closed with Yes (and Yes to "changed on disk").
    static bool closeAnotherWindowWithYes(orvik::TMainForm &f)
    {
        job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
        if (!clerk)
            return false;
        if (controls::TEcrNameEdit *name = renameFirstClerk(clerk, QStringLiteral("CLK")))
            QTest::keyClick(name, Qt::Key_Tab);
        BoxAnswers yes({QMessageBox::Yes, QMessageBox::Yes});
        qobject_cast<QMdiSubWindow *>(clerk->parentWidget())->close();
        settle();
        return true;
    }

    // A function key of a touch window whose function has an image record.
    static Cell imageFunctionKey(touch::TouchEditorState &st)
    {
        const auto &funcs = orvik::jobTables().Lists.GButtonFuncList5.items;
        for (int r = 1; r <= st.Rows; ++r)
            for (int c = 1; c <= st.Cols; ++c)
                if (touch::IsKeySize(st.Cell(c, r).SizeCode) && st.KeyDataOfCell(c, r)
                    && std::find(funcs.begin(), funcs.end(), std::to_string(st.Cell(c, r).KeyNo)) != funcs.end())
                    return {c, r};
        return {0, 0};
    }

    // The key of a touch cell linked to image through the image picker:
    // the image's slot clicked, then Link.
    static void linkImage(touch::TEditTouchTovelForm *w, Cell c, int image)
    {
        TouchInput::clickCell(w, c.first, c.second);
        auto *pick = w->findChild<QPushButton *>(QStringLiteral("GBtnImgPBtn"));
        ASSERT_NE(pick, nullptr);
        ASSERT_TRUE(pick->isVisibleTo(w));
        bool picked = false;
        QTimer::singleShot(0, [&picked, image] {
            auto *d = qobject_cast<editors::TEditBtnImageForm *>(QApplication::activeModalWidget());
            if (!d)
                return;
            auto *grid = d->findChild<controls::TStringGridEx *>(QStringLiteral("GBtnImgGrid"));
            const QModelIndex at = grid->model()->index(image / d->Columns(), image % d->Columns());
            grid->scrollTo(at);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("LinkBtn")), Qt::LeftButton);
            picked = true;
        });
        QTest::mouseClick(pick, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(picked);
    }

    static std::string pendingText(const Lines &lines)
    {
        std::string out;
        for (const auto &[k, v] : lines)
            out += lineOf(k, v) + "\r\n";
        return out;
    }
};

// Each keyboard and touch window of the samples, walked through (a) a
// waiting edit of key B at the open, key A edited and saved, then another
// field of B edited and saved; (b) the same with B's edit before the first
// save; (c) another program changes B, A is edited and saved with Yes; and
// No, then File > Close > Yes, and No, then File > Save > Yes.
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
            f = &freshJob(sample, {}, {{QStringLiteral("mod"), pendingText(editB)}}, &boxes);
            w = reopen(*f, entry);
            d = driverOf(w);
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
            f = &freshJob(sample, {}, {{QStringLiteral("mod"), pendingText(editB)}}, &boxes);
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
                f = &freshJob(sample);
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
    // The walk reaches the flat keyboard of every sample, and the REG screen
    // of the touch registers.
    const auto reached = [&](const char *what) {
        return std::any_of(driven.begin(), driven.end(), [&](const std::string &k) { return k.find(what) != std::string::npos; });
    };
    if (std::string_view(sample) != "ORVK203.EDF" && std::string_view(sample) != "ORVK210.EDF") {
        EXPECT_TRUE(reached("AEdit_FlatKey"));
    }
    if (std::string_view(sample) == "ORVK203.EDF" || std::string_view(sample) == "ORVK210.EDF") {
        EXPECT_TRUE(reached("AEdit_TouchREG"));
    }
}

// The window of the template, found among the main window's windows.
template <typename T> T *windowOf(orvik::TMainForm &f)
{
    for (QMdiSubWindow *s : f.mdiArea()->subWindowList())
        if (auto *w = qobject_cast<T *>(s->widget()))
            return w;
    return nullptr;
}

// The first cell of the key grid showing look-up screen slot (0-based).
Cell slotCell(touch::TouchEditorState &st, int slot)
{
    for (int r = 1; r <= st.Rows; ++r)
        for (int c = 1; c <= st.Cols; ++c)
            if (st.LkupSlotOfCell(c, r) == slot)
                return {c, r};
    return {0, 0};
}

// A button caption in the register's name form: the text filled to the
// field with the grave accent, the large-font mark last where asked.
std::string nameOf(const std::string &text, bool large = false)
{
    std::string n = text;
    n.resize(16, '`');
    if (large)
        n.back() = '\xFF';
    return n;
}

// How a window holding an unsaved edit is shown anew, each after another
// program rewrote key A's record: another window's Close > Yes (the edit
// stays unsaved); a change of the ECR character map (unsaved too); another
// window's Ctrl+S and File > Save, each with Yes to "changed on disk" (every
// window's edits saved).
enum class Anew { CloseYes, MapChange, CtrlS, SaveYes };

const char *anewName(Anew how)
{
    switch (how) {
    case Anew::CloseYes: return "CloseYes";
    case Anew::MapChange: return "MapChange";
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
        if (!ref.why.empty())
            continue;
        const Cell a = ref.a, b = ref.b;
        const Lines &editA = ref.editA, &editB = ref.editB;
        const std::string &shownA = ref.shownA, &shownB = ref.shownB;
        driven.push_back(kind);

        // B edited, unsaved; A rewritten by another program; the job shown anew.
        orvik::TMainForm *f = &freshJob(sample);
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

// The kanji sample under the Shift-JIS code page, PLU 1's and PLU 10's keys
// (and PLU 10's button) captioned with the register's kanji codes of entries
// 0 and 1 and "T1". In REG Mode another key's colour is changed and not
// saved; the kanji map's entry 0 becomes another kanji; the save changes
// that key's colour alone: the captions keep their bytes, and the window
// shows them through the new map.
TEST_F(KeyTouchStale, AKanjiMapChangeLeavesTouchCaptionsNobodyEditedAsTheJobHoldsThem)
{
    useShiftJisWithShippedKanji();
    const std::string kanji = nameOf("\xB0\xA1\xB0\xA2" "T1");
    orvik::TMainForm &f = freshJob("ORVK210.EDF", [&](std::string &bytes) {
        for (const auto &[from, to] : {std::pair<std::string, std::string>{"5101:13/O07E0\tB0000\tC0010\tN" + nameOf("PLU 1"),
                                                                           "5101:13/O07E0\tB0000\tC0010\tN" + kanji},
                                       {"5101:22/OF800\tBFFFF\tC0910\tN" + nameOf("COFFEE"), "5101:22/OF800\tBFFFF\tC0910\tN" + kanji},
                                       {"\tXCOFFEE``````````\r", "\tX" + kanji + "\r"}}) {
            const size_t at = bytes.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            bytes.replace(at, from.size(), to);
        }
    });
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, "AEdit_TouchREG"));
    ASSERT_NE(w, nullptr);
    Driver d = touchDriver(w);
    ASSERT_FALSE(d.keys.empty());
    ASSERT_TRUE(d.editOther(d.keys[0]));
    const Lines before = jobLines();
    ASSERT_EQ(before.at("5101:13"), "O07E0\tB0000\tC0010\tN" + kanji);

    const QString other = QString::fromUtf8("\xe6\xbc\xa2");   // a kanji the table holds nowhere
    withDialog("KanjiTableForm", [&] { f.action(QStringLiteral("AOption_Kanji"))->trigger(); }, [&](QDialog *dlg) {
        auto *grid = dlg->findChild<controls::TStrColGrid *>();
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->CellBytes(1, 2), "\x88\x9F");   // entry 0
        retypeMapCell(grid, 1, 2, other);
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
    });
    settle();
    // The window shows the job's bytes through the new map.
    const std::string shown = common::EncodeText(other + QString::fromUtf8("\xe5\x94\x96" "T1"));
    bool seen = false;
    for (int c = 1; c <= w->State().Cols; ++c)
        for (int r = 1; r <= w->State().Rows; ++r)
            if (const touch::TBtnData *k = w->State().KeyDataOfCell(c, r))
                seen = seen || k->Caption == shown;
    EXPECT_TRUE(seen) << "no key shows the caption through the new map";

    save(f);
    const Lines now = jobLines();
    const Lines got = differ(before, now);
    ASSERT_EQ(got.size(), 1u) << describe(got);
    auto fields = fieldsOf(before.at(got.begin()->first)), after = fieldsOf(got.begin()->second);
    EXPECT_NE(fields['O'], after['O']);
    fields.erase('O');
    after.erase('O');
    EXPECT_EQ(fields, after) << got.begin()->first;
    EXPECT_EQ(now.at("5101:13"), before.at("5101:13"));
    EXPECT_EQ(now.at("5101:22"), before.at("5101:22"));
    EXPECT_EQ(now.at("9011:R00000000000010"), before.at("9011:R00000000000010"));
}

// The Look Up Screen of the 203 sample with slot 2's caption waiting in the
// pending file: slot 1 renamed and saved, slot 2 shows the waiting caption,
// and its Large Font writes the mark over it. Then another program renames
// slot 1 and the window slot 3, saved with Yes to "changed on disk": slot 1
// shows the other program's caption, also after look-up screen 2 and back,
// and its Large Font marks that caption.
TEST_F(KeyTouchStale, TheLookUpScreenShowsTheJobAfterEverySaveAndMarksLargeFontAlone)
{
    const std::string waiting = "5107:2/OFFE0\tB0000\tC0110\tN" + nameOf("WAITING2") + "\r\n";
    QStringList boxes;
    orvik::TMainForm &f = freshJob("ORVK203.EDF", {}, {{QStringLiteral("mod"), waiting}}, &boxes);
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, "AEdit_TouchLookup2"));
    ASSERT_NE(w, nullptr);
    touch::TouchEditorState &st = w->State();
    const Cell one = slotCell(st, 0), two = slotCell(st, 1), three = slotCell(st, 2);
    ASSERT_NE(one.first, 0);
    ASSERT_NE(two.first, 0);
    ASSERT_NE(three.first, 0);
    auto captionAt = [&](Cell c) {
        const touch::TBtnData *b = st.KeyDataOfCell(c.first, c.second);
        return b ? b->Caption : std::string("none");
    };
    auto large = [&](Cell c) {
        TouchInput::clickCell(w, c.first, c.second);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("LargeBtn")), Qt::LeftButton);
        QApplication::processEvents();
    };
    TouchInput::clickCell(w, one.first, one.second);
    TouchInput::typeCaption(w, QStringLiteral("PLU 1C"));
    save(f);
    EXPECT_EQ(captionAt(two), "WAITING2");
    large(two);
    save(f);
    Lines now = jobLines();
    EXPECT_EQ(now.at("5107:2"), "OFFE0\tB0000\tC0110\tN" + nameOf("WAITING2", true));
    EXPECT_EQ(now.at("5107:1"), "OFFE0\tB0000\tC0010\tN" + nameOf("PLU 1C"));

    changeOutside({{"5107:1", "OFFE0\tB0000\tC0010\tN" + nameOf("OTHER1")}});
    TouchInput::clickCell(w, three.first, three.second);
    TouchInput::typeCaption(w, QStringLiteral("PLU 3C"));
    {
        BoxAnswers yes({QMessageBox::Yes});
        f.action(QStringLiteral("AFile_Save"))->trigger();
        settle();
    }
    EXPECT_EQ(captionAt(one), "OTHER1");
    if (auto *screens = w->findChild<QComboBox *>(QStringLiteral("LkPluCb2")); screens && screens->count() > 1) {
        screens->setCurrentIndex(1);
        QApplication::processEvents();
        screens->setCurrentIndex(0);
        QApplication::processEvents();
        EXPECT_EQ(captionAt(one), "OTHER1");
    }
    large(one);
    save(f);
    now = jobLines();
    EXPECT_EQ(now.at("5107:1"), "OFFE0\tB0000\tC0010\tN" + nameOf("OTHER1", true));
    EXPECT_EQ(now.at("5107:3"), "OFFE0\tB0000\tC0210\tN" + nameOf("PLU 3C"));
}

// REG Mode of the 203 sample holding an unsaved colour on one key; another
// program renames PLU 8's key and the clerk window's Close > Yes takes the
// change (Yes to "changed on disk"): the key shows the other program's
// caption, and its Large Font marks that caption alone.
TEST_F(KeyTouchStale, RegModeHoldingAnEditShowsAnotherProgramsCaptionAndMarksIt)
{
    orvik::TMainForm &f = freshJob("ORVK203.EDF");
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, "AEdit_TouchREG"));
    ASSERT_NE(w, nullptr);
    touch::TouchEditorState &st = w->State();
    ASSERT_NE(st.LayoutTablePtr, nullptr);
    const touch::LayoutCell plu8 = (*st.LayoutTablePtr)[21];   // record 22
    Driver d = touchDriver(w);
    ASSERT_FALSE(d.keys.empty());
    ASSERT_TRUE(d.editOther(d.keys[0]));
    changeOutside({{"5101:22", "O07E0\tB0000\tC0710\tN" + nameOf("OTHER8")}});
    job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    if (controls::TEcrNameEdit *name = renameFirstClerk(clerk, QStringLiteral("CLK")))
        QTest::keyClick(name, Qt::Key_Tab);
    {
        BoxAnswers yes({QMessageBox::Yes, QMessageBox::Yes});
        qobject_cast<QMdiSubWindow *>(clerk->parentWidget())->close();
        settle();
    }
    const touch::TBtnData *shown = st.KeyDataOfCell(plu8.col, plu8.row);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Caption, "OTHER8");
    const Lines before = jobLines();
    TouchInput::clickCell(w, plu8.col, plu8.row);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("LargeBtn")), Qt::LeftButton);
    QApplication::processEvents();
    save(f);
    const Lines got = differ(before, jobLines());
    EXPECT_EQ(jobLines().at("5101:22"), "O07E0\tB0000\tC0710\tN" + nameOf("OTHER8", true));
    // The colour edit and the mark: two records, nothing else.
    EXPECT_EQ(got.size(), 2u) << describe(got);
}

// The flat keyboard of the 101 sample with an unsaved key: Close > Yes, and
// No to "changed on disk", keeps the window open, as No does after a save.
TEST_F(KeyTouchStale, TheKeyboardStaysOpenWhenItsCloseKeepsTheEditsWaiting)
{
    orvik::TMainForm &f = freshJob("ORV101.EDF");
    auto *w = qobject_cast<keyboard::TEditKeyForm *>(openFromMenu(f, "AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    Driver d = keyboardDriver(w);
    ASSERT_FALSE(d.keys.empty());
    d.edit(d.keys[0], {});
    std::string clerk = jobLines().at("7001:1");
    clerk = "NOUTSIDE" + clerk.substr(std::min(clerk.find('\t'), clerk.size()));
    changeOutside({{"7001:1", clerk}});
    {
        BoxAnswers answers({QMessageBox::Yes, QMessageBox::No});
        qobject_cast<QMdiSubWindow *>(w->parentWidget())->close();
        settle();
        EXPECT_TRUE(answers.done());
    }
    EXPECT_EQ(windowOf<keyboard::TEditKeyForm>(f), w);
}

// The touch Table Plan of the 203 sample: table 1 of location 1 and of
// location 2 numbered and not saved; another program numbers table 3 of
// location 1, and another window's Close > Yes takes that change. The
// window shows location 2 as the user left it, both unsaved tables, and
// table 3 as the job now holds it; the save writes the two tables' T
// fields alone.
TEST_F(KeyTouchStale, TheTablePlanShownAnewKeepsItsUnsavedTablesOverTheJobAsItStands)
{
    orvik::TMainForm &f = freshJob("ORVK203.EDF");
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, "AEdit_TouchTablePlan"));
    ASSERT_NE(w, nullptr);
    touch::TouchEditorState &st = w->State();
    auto *table = w->findChild<QLineEdit *>(QStringLiteral("TableNumEdt"));
    auto *locations = w->findChild<QComboBox *>(QStringLiteral("KeyNameCb"));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(locations, nullptr);
    ASSERT_GT(locations->count(), 1);
    auto number = [&](Cell c, const QString &text) {
        TouchInput::clickCell(w, c.first, c.second);
        table->setFocus();
        table->selectAll();
        QTest::keyClicks(table, text);
        QTest::keyClick(table, Qt::Key_Tab);
        QApplication::processEvents();
    };
    // The table number a cell's caption shows ("T" and the number last).
    auto caption = [&](Cell c) {
        const touch::TBtnData *b = st.NumToPKeyImgDat(c.first, c.second);
        const std::string text = b ? b->Caption : std::string();
        const size_t t = text.rfind('T');
        return t == std::string::npos ? std::string("none") : text.substr(t);
    };
    const Lines job = jobLines();
    const std::string first = "5105:" + std::to_string(st.TableRecordOfCell(1, 1, 0));
    const std::string second = "5105:" + std::to_string(st.TableRecordOfCell(1, 1, 1));
    const std::string third = "5105:" + std::to_string(st.TableRecordOfCell(3, 1, 0));
    auto location = [&](Qt::Key key) {
        locations->setFocus();
        QTest::keyClick(locations, key);
        QApplication::processEvents();
    };
    number({1, 1}, QStringLiteral("5"));
    location(Qt::Key_Down);
    ASSERT_EQ(st.LocationPage, 1);
    number({1, 1}, QStringLiteral("7"));
    ASSERT_EQ(caption({1, 1}), "T7");

    changeOutside({{third, "T9\tS0\tG0"}});
    ASSERT_TRUE(closeAnotherWindowWithYes(f));
    EXPECT_EQ(st.LocationPage, 1);
    EXPECT_EQ(locations->currentIndex(), 1);
    EXPECT_EQ(table->text(), QStringLiteral("7"));
    EXPECT_EQ(caption({1, 1}), "T7");
    location(Qt::Key_Up);
    EXPECT_EQ(caption({1, 1}), "T5");
    EXPECT_EQ(caption({3, 1}), "T9") << "table 3 shows the job's number";

    const Lines before = jobLines();
    save(f);
    const Lines got = differ(before, jobLines());
    // The T field alone: every other field as the job holds it.
    ASSERT_EQ(got.size(), 2u) << describe(got);
    for (const auto &[key, number] : {std::pair{first, "T5"}, std::pair{second, "T7"}}) {
        ASSERT_EQ(got.count(key), 1u) << key << describe(got);
        auto was = fieldsOf(before.at(key)), now = fieldsOf(got.at(key));
        EXPECT_EQ(now['T'], number) << key;
        for (const auto &[letter, field] : was) {
            if (letter != 'T') {
                EXPECT_EQ(now[letter], field) << key;
            }
        }
    }
    EXPECT_EQ(differ(job, jobLines()).size(), 4u) << "the clerk, the two tables and table 3";
}

// REG Mode of the 203 sample holding unsaved image links (a function key's
// and a PLU key's): another program renames a key and another window's
// Close > Yes takes it. The window shows the other program's caption and
// both links; the save writes the links alone (the function's E field, the
// PLU's g field), every other field as the job holds it.
TEST_F(KeyTouchStale, RegModeHoldingImageLinksIsShownAnewAndSavesTheLinksAlone)
{
    orvik::TMainForm &f = freshJob("ORVK203.EDF");
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, "AEdit_TouchREG"));
    ASSERT_NE(w, nullptr);
    touch::TouchEditorState &st = w->State();
    ASSERT_TRUE(orvik::jobState().PluGFieldUsed);
    // A function key with a record of its own, and a PLU key.
    const Cell func = imageFunctionKey(st);
    Cell plu{0, 0};
    for (int r = 1; r <= st.Rows; ++r)
        for (int c = 1; c <= st.Cols; ++c) {
            const int key = st.Cell(c, r).KeyNo;
            if (!plu.first && touch::IsKeySize(st.Cell(c, r).SizeCode) && st.KeyDataOfCell(c, r)
                && st.InRange(key, st.HardPluBase, st.HardPluCount) && !st.KeyDataOfCell(c, r)->SKey.empty())
                plu = {c, r};
        }
    ASSERT_NE(func.first, 0);
    ASSERT_NE(plu.first, 0);
    const std::string pluCode = st.KeyDataOfCell(plu.first, plu.second)->SKey;
    linkImage(w, func, 7);
    linkImage(w, plu, 8);
    ASSERT_EQ(st.KeyDataOfCell(func.first, func.second)->ImageNo, 7);

    const touch::LayoutCell plu8 = (*st.LayoutTablePtr)[21];   // record 22
    changeOutside({{"5101:22", "O07E0\tB0000\tC0710\tN" + nameOf("OTHER8")}});
    ASSERT_TRUE(closeAnotherWindowWithYes(f));
    ASSERT_NE(st.KeyDataOfCell(plu8.col, plu8.row), nullptr);
    EXPECT_EQ(st.KeyDataOfCell(plu8.col, plu8.row)->Caption, "OTHER8") << "the window was not shown anew";
    EXPECT_EQ(st.KeyDataOfCell(func.first, func.second)->ImageNo, 7);
    EXPECT_EQ(st.KeyDataOfCell(plu.first, plu.second)->ImageNo, 8);

    const Lines before = jobLines();
    save(f);
    const Lines got = differ(before, jobLines());
    ASSERT_EQ(got.size(), 2u) << describe(got);
    for (const auto &[key, line] : got) {
        auto was = fieldsOf(before.at(key)), now = fieldsOf(line);
        const char link = key.rfind("9010:", 0) == 0 ? 'g' : 'E';
        EXPECT_EQ(now[link], link == 'g' ? "g0008" : "E0700") << key;
        was.erase(link);
        now.erase(link);
        EXPECT_EQ(was, now) << key;
    }
    EXPECT_EQ(got.count("9010:R" + pluCode), 1u) << describe(got);
}

// REG Mode of the kanji sample under Shift-JIS: a key's caption typed with
// the kanji of map entry 0; the kanji map's entry 0 then retyped as another
// kanji, while the window also holds an image link; the other kanji typed
// on a second key. The save writes each caption with the bytes its text
// made when it was typed (entry 0's code both times), and the link; every
// other record line as the job held it.
TEST_F(KeyTouchStale, ACaptionKeepsTheBytesItsTextMadeWhenTypedThroughAMapChange)
{
    useShiftJisWithShippedKanji();
    orvik::TMainForm &f = freshJob("ORVK210.EDF");
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, "AEdit_TouchREG"));
    ASSERT_NE(w, nullptr);
    Driver d = touchDriver(w);
    ASSERT_TRUE(orvik::jobState().PluGFieldUsed);
    const Cell func = imageFunctionKey(w->State());
    ASSERT_NE(func.first, 0);
    // Two keys to caption besides the function key whose image is linked.
    d.keys.erase(std::remove(d.keys.begin(), d.keys.end(), func), d.keys.end());
    ASSERT_GE(d.keys.size(), 2u);
    const Lines before = jobLines();
    const QString entry0 = QString::fromUtf8("\xe4\xba\x9c");   // the table's entry 0 (B0A1)
    const QString other = QString::fromUtf8("\xe6\xbc\xa2");    // a kanji the table holds nowhere
    auto type = [&](Cell c, const QString &text) {
        TouchInput::clickCell(w, c.first, c.second);
        auto *cap = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("BtnCapEdit"));
        ASSERT_NE(cap, nullptr);
        cap->setFocus();
        cap->selectAll();
        QTest::keyClick(cap, Qt::Key_Delete);
        enterText(cap, TextRoute::Typed, text);
        QApplication::processEvents();
    };
    type(d.keys[0], entry0 + QStringLiteral("K1"));
    linkImage(w, func, 4);
    withDialog("KanjiTableForm", [&] { f.action(QStringLiteral("AOption_Kanji"))->trigger(); }, [&](QDialog *dlg) {
        auto *grid = dlg->findChild<controls::TStrColGrid *>();
        ASSERT_NE(grid, nullptr);
        retypeMapCell(grid, 1, 2, other);
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
    });
    settle();
    type(d.keys[1], other + QStringLiteral("K2"));
    save(f);
    const Lines got = differ(before, jobLines());
    std::set<std::string> captions;
    for (const auto &[key, line] : got) {
        auto was = fieldsOf(before.at(key)), now = fieldsOf(line);
        if (now['N'] != was['N'])
            captions.insert(now['N']);
        was.erase('N'), now.erase('N'), was.erase('E'), now.erase('E');
        EXPECT_EQ(was, now) << key;
    }
    EXPECT_EQ(captions, (std::set<std::string>{"N" + nameOf("\xB0\xA1K1"), "N" + nameOf("\xB0\xA1K2")})) << describe(got);
    EXPECT_EQ(got.size(), 3u) << describe(got);
}

// The Graphic Button window of the 203 sample with PLU 3's deletion waiting
// in the pending file: PLU 3 given image 5 and saved, the job keeps the
// deletion and the box names PLU 3; the list then shows PLU 3 no more. PLU 2
// given image 6, another program deletes PLU 2, Save: the link dropped is
// named, PLU 2 stays deleted and leaves the list.
TEST_F(KeyTouchStale, TheGraphicButtonWindowLaysItsLinksOverTheJobAsItStands)
{
    QStringList boxes;
    orvik::TMainForm &f = freshJob("ORVK203.EDF", {}, {{QStringLiteral("mod"), "9010:V00000000000030\r\n"}}, &boxes);
    auto *w = qobject_cast<editors::TEditGraphicButtonForm *>(openFromMenu(f, "AEdit_GraphicButton"));
    ASSERT_NE(w, nullptr);
    auto *plus = w->findChild<controls::TStringGridEx *>(QStringLiteral("PLULGrid"));
    ASSERT_NE(plus, nullptr);
    auto rowOf = [&](const QString &name) {
        for (int r = 1; r < plus->RowCount(); ++r)
            if (plus->Cells(0, r) == name)
                return r;
        return 0;
    };
    auto link = [&](const QString &name, int image) {
        const int row = rowOf(name);
        ASSERT_GT(row, 0) << name.toStdString();
        EditorWindows::clickCell(plus, row - 1);
        auto *images = w->findChild<controls::TStringGridEx *>(QStringLiteral("GBtnImgGrid"));
        ASSERT_NE(images, nullptr);
        const int columns = images->model()->columnCount();
        const QModelIndex at = images->model()->index(image / columns, image % columns);
        images->scrollTo(at);
        QTest::mouseClick(images->viewport(), Qt::LeftButton, {}, images->visualRect(at).center());
        QApplication::processEvents();
        ASSERT_EQ(plus->Cells(1, row), QString::asprintf("%04d", image));
    };
    link(QStringLiteral("PLU 3"), 5);
    {
        BoxAnswers ok({QMessageBox::Ok});
        save(f);
        settle();
        EXPECT_TRUE(ok.done());
        EXPECT_TRUE(ok.texts.join(QLatin1Char('|')).contains(QStringLiteral("00000000000030"))) << ok.texts.join(QLatin1Char('|')).toStdString();
    }
    Lines now = jobLines();
    EXPECT_EQ(now.count("9010:R00000000000030"), 0u);
    EXPECT_EQ(rowOf(QStringLiteral("PLU 3")), 0);
    EXPECT_GT(rowOf(QStringLiteral("PLU 2")), 0);

    link(QStringLiteral("PLU 2"), 6);
    {
        std::string bytes = readFile(QStringLiteral("S.EDF"));
        const size_t at = bytes.find("9010:R00000000000020\t");
        ASSERT_NE(at, std::string::npos);
        bytes.erase(at, bytes.find("\r\n", at) + 2 - at);
        writeFile(QStringLiteral("S.EDF"), bytes);
        changeOutside({});
    }
    {
        BoxAnswers answers({QMessageBox::Ok});
        save(f);
        settle();
        EXPECT_TRUE(answers.done());
        EXPECT_TRUE(answers.texts.join(QLatin1Char('|')).contains(QStringLiteral("00000000000020")))
            << answers.texts.join(QLatin1Char('|')).toStdString();
    }
    now = jobLines();
    EXPECT_EQ(now.count("9010:R00000000000020"), 0u);
    EXPECT_EQ(rowOf(QStringLiteral("PLU 2")), 0);
}

INSTANTIATE_TEST_SUITE_P(Samples, KeyTouchShownAnew,
                         ::testing::Combine(::testing::Values("ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF",
                                                              "ORVK220.EDF"),
                                            ::testing::Values(Anew::CloseYes, Anew::MapChange, Anew::CtrlS, Anew::SaveYes)),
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

// The keyboard layout and touch windows when the job changes under them:
// the fixture that drives two keys A and B of a window found by its Edit
// entry, and the helpers the nets and the single cases share.
#pragma once

#include "listnet.h"
#include "mapcells.h"
#include "touchwindows.h"

#include "editors/keyboard/core/keypositions.h"
#include "editors/keyboard/keyform.h"
#include "editors/touch/btnimageform.h"
#include "editors/touch/gbuttonform.h"
#include "editors/touch/gbuttonpaint.h"
#include "editors/touch/core/touchcanvas.h"
#include "common/codepage.h"
#include "controls/strcolgrid.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "app/core/jobfamily.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <set>

namespace apptest {
namespace {

// A point of the colour grid's swatch (0..15).
inline QPoint colourCell(const editors::TColorGrid16 *grid, int index)
{
    for (int y = 1; y < grid->height(); y += 2)
        for (int x = 1; x < grid->width(); x += 2)
            if (grid->IndexAt(QPoint(x, y)) == index)
                return {x, y};
    return {};
}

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
    std::vector<Cell> vacant;              // cells a key may be put on
    std::function<void(Cell, int)> place;  // the key of the kind list's row put on the cell
    std::function<void(Cell, const QString &)> edit;
    std::function<bool(Cell)> editOther;   // false where the key has no other field
    std::function<std::string(Cell)> shown;
    // The register has no such keyboard or touch screen: the window shows no
    // key at all.
    bool showsNoKey = false;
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
        if (!positions) {
            d.showsNoKey = true;
            return d;
        }
        if (!w->EditKeyImageForm())
            return d;
        const keyboard::KeyPositionTable &table = keyboard::PositionTable(*positions);
        // Keys whose record the job holds; the keys of a job without the
        // keyboard's records are cells to put keys on.
        for (int n = 1; n <= keyboard::kPositionEntries && d.keys.size() + d.vacant.size() < 6; ++n) {
            const keyboard::KeyPosition p = keyboard::RecordPosition(table, n);
            const keyboard::TKeyCell *c = kb.Sheet.cell(p.col, p.row);
            if (c && c->Shape != keyboard::ksOutside && c->Shape != keyboard::ksNoKey)
                (kb.Records.KeyRecList.has(size_t(n - 1)) ? d.keys : d.vacant).emplace_back(p.col, p.row);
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
        d.place = [edit = d.edit](Cell c, int) { edit(c, QString()); };
        d.editOther = [](Cell) { return false; };
        d.shown = [w](Cell c) { return std::to_string(w->Job().Sheet.at(c.first, c.second).KeyCode); };
        return d;
    }

    static Driver touchDriver(touch::TEditTouchTovelForm *w)
    {
        Driver d;
        touch::TouchEditorState &st = w->State();
        auto *cap = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("BtnCapEdit"));
        if (!st.HasGrid()) {
            d.showsNoKey = true;
            return d;
        }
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
        for (int r = 1; r <= st.Rows && d.vacant.size() < 6; ++r)
            for (int c = 1; c <= st.Cols && d.vacant.size() < 6; ++c)
                if (touch::IsKeySize(st.Cell(c, r).SizeCode) && !st.KeyDataOfCell(c, r))
                    d.vacant.emplace_back(c, r);
        d.place = [w](Cell c, int row) {
            TouchInput::clickCell(w, c.first, c.second);
            auto *names = w->findChild<controls::TStringGridEx *>(QStringLiteral("KeyNameGrid"));
            if (names && names->isVisible() && names->RowCount() > row)
                clickGridCell(names, 0, row);
        };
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
            } else {
                // A key of colours alone: a background other than its own,
                // the colour in the grid by the text.
                auto *grid = w->findChild<editors::TColorGrid16 *>(QStringLiteral("ColorGrid"));
                auto *back = w->findChild<QWidget *>(QStringLiteral("BackClrBtn"));
                const Qt::MouseButton button = back && back->isEnabled() ? Qt::RightButton : Qt::LeftButton;
                const auto colours = [w, c] {
                    const touch::TBtnData *b = w->State().KeyDataOfCell(c.first, c.second);
                    return b ? std::pair(b->BackColor, b->FontColor) : std::pair(touch::ColorRef(), touch::ColorRef());
                };
                const auto was = colours();
                for (int i = 0; grid && grid->isVisible() && grid->isEnabled() && i < 16 && colours() == was; ++i) {
                    QTest::mouseClick(grid, button, {}, colourCell(grid, (int(qHash(text)) + i) % 16));
                    QApplication::processEvents();
                }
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
            // The colours as the register codes them.
            const touch::TouchEditorState &st = w->State();
            return b ? b->Caption + " in " + st.ColourHex(st.KeyRecord, 'B', b->FontColor) + " on "
                    + st.ColourHex(st.KeyRecord, 'O', b->BackColor)
                     : std::string("none");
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

    // The job the walk starts from: the sample, or the sample as the user's
    // first save left it (seed below).
    std::string base_;
    orvik::TMainForm &startJob(const char *sample, const std::map<QString, std::string> &beside = {},
                               QStringList *boxesSeen = nullptr)
    {
        std::function<void(std::string &)> edit;
        if (!base_.empty())
            edit = [this](std::string &bytes) { bytes = base_; };
        return freshJob(sample, edit, beside, boxesSeen);
    }

    // Where the sample leaves the window nothing to walk (fewer than two keys
    // on its screen, or a first save that also writes what the window makes
    // up for the job, as the look-up screens it lacks), the user first puts
    // keys on the screen or edits a third key, and saves: the walk starts
    // from that job. False where the window gives no way to.
    bool seed(const char *sample, int entry)
    {
        orvik::TMainForm &f = freshJob(sample);
        Driver d = driverOf(reopen(f, entry));
        if (d.keys.size() >= 3) {
            d.edit(d.keys[2], QStringLiteral("SEED3"));
        } else if (d.place && d.keys.size() + d.vacant.size() >= 2) {
            for (size_t i = 0; d.keys.size() + i < 2; ++i)
                d.place(d.vacant[i], int(i) + 1);
        } else {
            return false;
        }
        const std::string before = readFile(QStringLiteral("S.EDF"));
        save(f);
        base_ = readFile(QStringLiteral("S.EDF"));
        return base_ != before;
    }

    // Two keys A and B of the entry's window, each edited (textA, textB) and
    // saved in a fresh copy of the job the walk starts from: the job as it
    // was, the lines each edit changed and what the window showed of the key
    // edited. why says what keeps the walk from driving the window (empty
    // where it can).
    struct References {
        Cell a, b;
        Lines job, editA, editB;
        std::string shownA, shownB, why;
    };
    static constexpr const char *kShowsNoKey = "the register has no such keyboard or screen: the window shows no key";
    References references(const char *sample, int entry, const QString &textA, const QString &textB)
    {
        base_.clear();
        References r = referencesFrom(sample, entry, textA, textB);
        if (!r.why.empty() && r.why != kShowsNoKey && seed(sample, entry))
            r = referencesFrom(sample, entry, textA, textB);
        return r;
    }
    References referencesFrom(const char *sample, int entry, const QString &textA, const QString &textB)
    {
        References r;
        orvik::TMainForm *f = &startJob(sample);
        Driver d = driverOf(reopen(*f, entry));
        if (d.showsNoKey) {
            r.why = kShowsNoKey;
            return r;
        }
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
        f = &startJob(sample);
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

    // The layout files beside the job, by name, with their bytes.
    std::map<QString, std::string> layoutFiles() const
    {
        std::map<QString, std::string> out;
        for (const auto &[role, variants] : {std::pair{orvik::JobFileRole::TouchLayout, 5}, std::pair{orvik::JobFileRole::KeyLayout, 2}})
            for (int v = 0; v < variants; ++v) {
                const QString name = QStringLiteral("S") + QLatin1String(orvik::SideFileExt(role, size_t(v)));
                if (QFile::exists(path(name)))
                    out[name] = readFile(name);
            }
        return out;
    }

    // Every window of the job closed by its close button; none asks.
    static void closeEditors(orvik::TMainForm &f)
    {
        NoBoxes none;
        for (QMdiSubWindow *s : f.mdiArea()->subWindowList())
            s->close();
        settle();
    }

    // A key's record blanked by another program: the key code 0 (a touch
    // key's C field, a keyboard record's digits), everything else kept.
    static Lines blanked(const Lines &lines, bool keyboard)
    {
        Lines out;
        for (const auto &[key, data] : lines) {
            if (keyboard) {
                std::string zero = data;
                for (char &c : zero)
                    if (std::isxdigit(static_cast<unsigned char>(c)))
                        c = '0';
                out[key] = zero;
                continue;
            }
            const size_t at = ("\t" + data).find("\tC");
            if (at != std::string::npos)
                out[key] = data.substr(0, at) + "C0000" + data.substr(std::min(data.size(), at + 5));
        }
        return out;
    }

    static std::string pendingText(const Lines &lines)
    {
        std::string out;
        for (const auto &[k, v] : lines)
            out += lineOf(k, v) + "\r\n";
        return out;
    }
};

// The window of the template, found among the main window's windows.
template <typename T> T *windowOf(orvik::TMainForm &f)
{
    for (QMdiSubWindow *s : f.mdiArea()->subWindowList())
        if (auto *w = qobject_cast<T *>(s->widget()))
            return w;
    return nullptr;
}

// The first cell of the key grid showing look-up screen slot (0-based).
inline Cell slotCell(touch::TouchEditorState &st, int slot)
{
    for (int r = 1; r <= st.Rows; ++r)
        for (int c = 1; c <= st.Cols; ++c)
            if (st.LkupSlotOfCell(c, r) == slot)
                return {c, r};
    return {0, 0};
}

// A button caption in the register's name form: the text filled to the
// field with the grave accent, the large-font mark last where asked.
inline std::string nameOf(const std::string &text, bool large = false)
{
    std::string n = text;
    n.resize(16, '`');
    if (large)
        n.back() = '\xFF';
    return n;
}

} // namespace
} // namespace apptest

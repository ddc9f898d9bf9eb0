// The lists a filter narrows, on copies of the samples in a main window of a
// 1600 x 1000 screen: the PLU windows' "Show PLUs with", and the PLU lists
// of the touch and keyboard editors. Three PLUs are put into one group, the
// filter is set on that group, the third PLU listed is picked or edited, the
// filter is taken off again and the job saved (the job's lines and the lines
// queued for sending); the reference picks or edits that PLU in the whole
// list. Both must save the same, the lines of one record.
#include "listnet.h"

#include "app/core/jobtables.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/touch/touchform.h"

#include <QRadioButton>
#include <QRegularExpression>

#include <cstring>
#include <ostream>

namespace apptest {
namespace {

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
    // A hard PLU key's PLU is kept in the register's PLU menus; a model whose
    // parameter file has no menu record keeps the key's PLU by its place, and
    // the pick saves nothing there (a menu line would make the register
    // refuse the whole job).
    const bool saves = c.prepare != FilterCase::TouchPluKey || orvik::FindParaIndex(214) >= 0;
    EXPECT_EQ(reference.changed.empty(), !saves) << "the pick or edit in the whole list saves "
                                                 << (saves ? "nothing" : "a record the model has no place for");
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
    if (!writesMore(QLatin1String(c.templ))) {
        EXPECT_EQ(recordsOf(changed).size(), saves ? 1u : 0u) << describe(changed);
    }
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

}  // namespace
}  // namespace apptest

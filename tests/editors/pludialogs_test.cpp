// Adding, copying and deleting large-register PLUs through the add dialog and
// the copy and delete dialog, on copies of sample 203.
#include "controls/ecrnameedit.h"
#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/dialogs/plulistform.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/plu/core/plucopyrules.h"
#include "editors/plu/plukelvform.h"
#include "editors/plu/pludialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>

using common::ui::DialogService;
using namespace edtest;

namespace {

// Runs script on the modal dialog the next call opens.
template <typename T> void onDialog(std::function<void(T*)> script)
{
    // The call that opens the dialog blocks in the dialog's own event loop, so the script has to
    // be queued before that call. The zero timer then fires inside that loop, when the dialog is
    // already the active modal widget. The lambda holds its own copy of script, because onDialog
    // has returned by then.
    QTimer::singleShot(0, [script] {
        T* d = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        script(d);
        // A script that leaves the dialog open, as the add dialog's does, would keep the opening
        // call from ever returning, so the dialog is rejected here. One that closed through OK is
        // already hidden and keeps its result.
        if (d->isVisible())
            d->reject();
    });
}

class PluDialogsTest : public EditorsFixture {
protected:
    editors::TEditPluKelvForm* openPlu()
    {
        // The cast gives null when the window did not open or is of another class, so each test
        // asserts the pointer before using it.
        return qobject_cast<editors::TEditPluKelvForm*>(open(QStringLiteral("AEdit_PLU")));
    }
    void capacity(int n)
    {
        // Rewrites the sample's "%2000," line, so capacity(20) gives "%2000,0_20". The test calls
        // this before it reads the sample lines and opens the job.
        useSample(203, [n](std::string& l) {
            if (l.rfind("%2000,", 0) == 0)
                l = "%2000,0_" + std::to_string(n);
        });
    }
    std::vector<QString> errors() const
    {
        // Collects the critical messages only, in the order they were shown. The requests add up
        // over the test, so callers compare the whole list, its size or its last entry.
        std::vector<QString> out;
        for (const auto& r : DialogService::requests())
            if (r.kind == DialogService::Kind::Message && r.icon == QMessageBox::Critical)
                out.push_back(r.text);
        return out;
    }
    // Pads to the 14 digits of a large-register code: code(25) is twelve zeros followed by 25. An
    // int has at most ten digits, so the count of zeros cannot go below zero.
    static std::string code(int n) { return std::string(14 - std::to_string(n).size(), '0') + std::to_string(n); }
    // Asks the open window's context for the grid column, so a test does not depend on a fixed
    // column number. The result belongs to that window, as another column list can give another
    // layout.
    int col(editors::TEditPluKelvForm* w, char letter) { return w->Table()->Context().ColumnOf(letter); }
};

TEST(PluCopyRules, PatternChecksAndBlockStart)
{
    // A pattern holds one character per grid column, counted from 1: '1' not ticked, '2' ticked,
    // '3' hidden. Marking column 5 of "1121311" turns its '3' into '2' and sets the old tick in
    // column 3 back to '1', so one tick is left.
    EXPECT_EQ(plu::MarkCurrentColumn("1121311", 5), "1111211");
    EXPECT_EQ(plu::MarkCurrentColumn("111", 1), "211");
    // The field of the current column; hidden columns not counted.
    EXPECT_EQ(plu::PreselectedField("1311211"), 3);
    // Column 1 is the PLU code, which is not offered for copying, so a tick there gives 0, the
    // same answer as a pattern without a tick.
    EXPECT_EQ(plu::PreselectedField("2111"), 0);
    EXPECT_EQ(plu::PreselectedField("1111"), 0);
    // Field 27 is the first of the third pair.
    EXPECT_EQ(plu::CheckPlaceOf(27).Col, 4);
    // The check grid fills 13 rows of one column pair before it starts the next. Field 27 is 2 *
    // 13 + 1, so it lands in row 1 of the pair that begins at grid column 4, while field 13 is
    // still the last row of the first pair.
    EXPECT_EQ(plu::CheckPlaceOf(27).Row, 1);
    EXPECT_EQ(plu::CheckPlaceOf(13).Row, 13);
    // Thirteen fields fill only one pair of columns, yet the grid still has four columns. The
    // fourteenth field is the first that needs the second pair.
    EXPECT_EQ(plu::CheckGridColumns(13), 4);
    EXPECT_EQ(plu::CheckPairs(14), 2);
    // Ticks back at their columns around the hidden ones.
    EXPECT_EQ(plu::RebuildCopyPattern("1331121", {false, true, false, true}), "1331212");
    // Offered field k belongs to grid column k + 1 when nothing is hidden. Tick 27, at index 26
    // here, must therefore appear in column 28, which is index 27 of the pattern.
    std::vector<bool> many(27, false);
    many[26] = true;
    EXPECT_EQ(plu::RebuildCopyPattern(std::string(29, '1'), many)[27], '2');

    // Block starts as the copy uses them (code width 14 unless said): refused when longer than the width or
    // when any code of the block, start to start + (end - start), lies in the range.
    struct Case { const char *start, *end, *block; int width; bool refused; };
    // The block is as long as the range, so for 100 to 150 a start of 49 ends at 99 and is free,
    // while 50 ends at 100 and is refused. A range given backwards, 50 to 10, still covers 30.
    // Sixteen digits ending in 70 are refused for their length alone, although their last 14
    // digits lie outside the range. 4294967296 is 2 to the power of 32, so the comparison must not
    // be cut to 32 bits.
    for (const Case& c : {Case{"10", "50", "30", 14, true}, Case{"10", "50", "10", 14, true},
                          Case{"10", "50", "50", 14, true}, Case{"50", "10", "30", 14, true},
                          Case{"10", "50", "60", 14, false}, Case{"10", "50", "51", 14, false},
                          Case{"100", "150", "49", 14, false}, Case{"100", "150", "50", 14, true},
                          Case{"150", "100", "9", 14, false}, Case{"00000000000010", "50", "0030", 14, true},
                          // Longer than the width: refused whatever its last digits are.
                          Case{"00000000000010", "00000000000060", "100000000000015", 14, true},
                          Case{"00000000000010", "00000000000060", "1000000000000070", 14, true},
                          Case{"000010", "000060", "1000015", 6, true},
                          Case{"000010", "000060", "1000070", 6, true},
                          // Exactly the width, and short codes.
                          Case{"00000000000010", "00000000000060", "10000000000015", 14, false},
                          Case{"000010", "000060", "100015", 6, false},
                          Case{"000010", "000060", "70", 6, false},
                          Case{"99999999999990", "99999999999999", "99999999999995", 14, true},
                          Case{"99999999999990", "99999999999999", "4294967296", 14, false}})
        EXPECT_EQ(plu::BlockCopyRefused(c.start, c.end, c.block, c.width), c.refused)
            << c.start << " " << c.end << " " << c.block << " " << c.width;
    // Typed digits are padded with leading zeros to the code width, and a text with anything but
    // digits gives an empty code. EntryCode takes the code back out of a combo box entry, which
    // reads code, blank, name.
    EXPECT_EQ(plu::TypedCode("200", 14), "00000000000200");
    EXPECT_EQ(plu::TypedCode("2x", 14), "");
    EXPECT_EQ(plu::EntryCode("00000000000010 PLU 1"), "00000000000010");
}

TEST_F(PluDialogsTest, AddDialogAddsASingleCodeAndStaysOpen)
{
    const QString job = openSampleJob(203, sampleLines(203));
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    // The script runs inside NewBtnClick further down, so its checks see the dialog while the
    // window waits for it.
    onDialog<editors::TEditPluAddForm>([](editors::TEditPluAddForm* d) {
        auto* st = d->findChild<controls::TEcrNameEdit*>(QStringLiteral("PluCdSt"));
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(st->MaxLength(), 14);
        // The letter is dropped while typing and the digits on both sides of it stay, so "2a5"
        // leaves 25.
        QTest::keyClicks(st, QStringLiteral("2a5"));
        EXPECT_EQ(st->text(), QStringLiteral("25"));
        d->findChild<QCheckBox*>(QStringLiteral("DefaultCh"))->setChecked(false);
        // Going to the range and back proves that the detour leaves the single code usable: OK
        // still adds 25 alone. After OK both code fields are empty, but the radio button and the
        // check box keep their settings for the next code.
        d->findChild<QRadioButton*>(QStringLiteral("RngRadio"))->click();
        d->findChild<QRadioButton*>(QStringLiteral("SngRadio"))->click();
        d->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
        EXPECT_TRUE(st->text().isEmpty());
        EXPECT_TRUE(d->findChild<QLineEdit*>(QStringLiteral("PluCdEd"))->text().isEmpty());
        EXPECT_FALSE(d->findChild<QCheckBox*>(QStringLiteral("DefaultCh"))->isChecked());
        EXPECT_TRUE(d->findChild<QRadioButton*>(QStringLiteral("SngRadio"))->isChecked());
        EXPECT_TRUE(d->isVisible());
    });
    w->NewBtnClick();
    ASSERT_EQ(w->Table()->PluCount(), 11);
    // Row 0 holds the headings and a missing code gives -1, so a found PLU has a row above 0.
    const int row = w->Table()->RowOfCode(code(25));
    ASSERT_GT(row, 0);
    EXPECT_EQ(w->Table()->Status(row), "81");
    EXPECT_EQ(w->CurRow(), row);
    jobs_->File_Save();
    // With DefaultCh cleared the new PLU is written with its own code as its name, which is why
    // the N field is searched for the code.
    const std::vector<std::string> lines = linesOf(job, "9010:R" + code(25));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\tN" + code(25) + "\t"), std::string::npos) << lines[0];
    EXPECT_EQ(child<QLabel>(w, "InfoLb2")->text(), QStringLiteral("Number of used PLUs : 11 "));
}

TEST_F(PluDialogsTest, AddRefusesFullMemoryDuplicatesAndZero)
{
    capacity(20);
    openSampleJob(203, sampleLines(203));
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    // The sample has 10 PLUs, so 11 to 21 would make 21 in a memory of 20. The range also holds
    // the existing code 20, yet the message is the full memory, so the capacity is checked before
    // duplicates.
    w->AddPluJob("11", "21", false);
    w->AddPluJob("11", "13", false);
    ASSERT_EQ(w->Table()->PluCount(), 13);
    // Seven codes would fill the memory exactly, so the capacity check passes and the duplicate 20
    // is what stops the call. The count stays at 13: a refused range adds none of its codes, not
    // even the free ones before the duplicate.
    w->AddPluJob("14", "20", false);
    w->AddPluJob("0", "", false);
    EXPECT_EQ(w->Table()->PluCount(), 13);
    EXPECT_EQ(errors(), (std::vector<QString>{QStringLiteral("PLU memory is full."),
                                              QStringLiteral("Duplicate PLU Code. [00000000000020]"),
                                              QStringLiteral("Invalid PLU Code.")}));
    // At capacity the Add button reports a full memory without a dialog.
    w->AddPluJob("14", "19", false);
    ASSERT_EQ(w->Table()->PluCount(), 19);
    // An empty end code adds the start code alone. Together with 14 to 19 this brings the count
    // from 13 to exactly 20, the limit itself still being allowed.
    w->AddPluJob("31", "", false);
    ASSERT_EQ(w->Table()->PluCount(), 20);
    w->NewBtnClick();
    EXPECT_EQ(errors().back(), QStringLiteral("PLU memory is full."));
}

TEST_F(PluDialogsTest, DeleteWritesDeletionAndDropsCaptionLine)
{
    std::vector<std::string> lines = sampleLines(203);
    // Gives PLU 30 a second line under 9011, so the test can tell whether a deletion also removes
    // the line that hangs on the PLU.
    lines.push_back("9011:R00000000000030\tVFC\tW00\tXCAPTION");
    const QString job = openSampleJob(203, lines);
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    // Row 3 is the third PLU, code 30, and the dialog must start on the PLU of the current row.
    w->Grid()->FocusCell(2, 3);
    // The answer to the confirmation is queued first, because the question comes up while the OK
    // click inside the script is still running.
    DialogService::queueButton(QMessageBox::Yes);
    onDialog<editors::TEditPluCopyForm>([](editors::TEditPluCopyForm* d) {
        EXPECT_EQ(d->Mode, 1);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Delete PLU"));
        EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("PluStCb"))->currentText(), QStringLiteral("00000000000030 PLU 3"));
        d->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
        // The closed dialog still exists while the script runs, so the codes it hands to the
        // window can be read after the OK click. Without a range the end code equals the start
        // code.
        EXPECT_EQ(d->StartCode, "00000000000030");
        EXPECT_EQ(d->EndCode, "00000000000030");
    });
    // Copy and delete share one dialog class, and only the copy has ticks to remember. The pattern
    // is kept here to show that a deletion leaves it as it was.
    const std::string pattern = orvik::jobState().PluCopyPattern;
    w->DelBtnClick();
    EXPECT_EQ(orvik::jobState().PluCopyPattern, pattern);
    EXPECT_EQ(w->Table()->PluCount(), 9);
    EXPECT_EQ(w->Table()->RowOfCode(code(30)), -1);
    jobs_->File_Save();
    EXPECT_TRUE(linesOf(job, "9010:R" + code(30)).empty());
    EXPECT_TRUE(linesOf(job, "9011:R" + code(30)).empty());
    const std::string edf = readFile(job);
    // The job must still end with the byte 0x1A and the four digits 0203 after lines were taken
    // out. The literal is in two parts because a hex escape takes every hex digit that follows it,
    // so "\x1a0203" would be read as a single character.
    EXPECT_EQ(edf.substr(edf.size() - 5), std::string("\x1a") + "0203");
    QString sed = job;
    sed.replace(QStringLiteral(".edf"), QStringLiteral(".sed"));
    // A deleted PLU leaves no line in the job. It is recorded in the send file beside it, as a
    // line with V in place of R.
    EXPECT_NE(readFile(sed).find("9010:V" + code(30)), std::string::npos);

    // Deleting every PLU leaves a disabled grid with its headings; the save writes the deletions.
    w->DeletePluJob("1", "99999999999999");
    EXPECT_EQ(w->Table()->PluCount(), 0);
    EXPECT_FALSE(w->Grid()->isEnabled());
    EXPECT_FALSE(child<QWidget>(w, "DelBtn")->isEnabled());
    EXPECT_EQ(w->Grid()->Cells(col(w, 'N'), 0), QStringLiteral("PLU Name"));
    jobs_->File_Save();
    EXPECT_TRUE(linesOf(job, "9010:R").empty());
    int deletions = 0;
    for (const std::string& l : linesOf(sed, "9010:V"))
        deletions += l.size() > 0;
    // One deletion comes from the first save and nine from the second, so the second save must
    // keep the line the first one wrote.
    EXPECT_EQ(deletions, 10);
}

TEST_F(PluDialogsTest, BlockCopyThroughTheDialog)
{
    const QString job = openSampleJob(203, sampleLines(203));
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    // The current cell decides which field starts ticked, so it is set before the button is
    // clicked. Field 1 of the dialog is PLU Name, since the PLU code is not offered.
    w->Grid()->FocusCell(col(w, 'N'), 1);
    onDialog<editors::TEditPluCopyForm>([&](editors::TEditPluCopyForm* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("PLU Contents Copy"));
        // PLU Name, the current column, starts ticked.
        EXPECT_TRUE(d->Ticked(1));
        EXPECT_FALSE(d->Ticked(2));
        d->findChild<QRadioButton*>(QStringLiteral("RngRadio"))->click();
        // The list runs in code order, so entries 0 and 2 give the range 10 to 30, which holds the
        // three PLUs 10, 20 and 30.
        d->findChild<QComboBox*>(QStringLiteral("PluStCb"))->setCurrentIndex(0);
        d->findChild<QComboBox*>(QStringLiteral("PluEdCb"))->setCurrentIndex(2);
        d->findChild<QCheckBox*>(QStringLiteral("BlockCopyCh"))->click();
        // Block Copy needs a range, so while it is ticked the single PLU choice is locked.
        EXPECT_FALSE(d->findChild<QRadioButton*>(QStringLiteral("SngRadio"))->isEnabled());
        auto* start = d->findChild<QComboBox*>(QStringLiteral("CopyStCb"));
        // Inside the range: the message, the dialog stays.
        for (const char* typed : {"20", "10", "30"}) {
            // 20 lies within the range, and 10 and 30 are its two ends, which count as inside too.
            // Each refused OK shows one message, so three are expected afterwards.
            start->setEditText(QString::fromLatin1(typed));
            d->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
            EXPECT_TRUE(d->isVisible()) << typed;
        }
        EXPECT_EQ(errors().size(), 3u);
        // The check looks at the whole span, 200 to 220, which is free. The copies themselves are
        // numbered without gaps, so sources 10, 20 and 30 become 200, 201 and 202 and not 200, 210
        // and 220.
        start->setEditText(QStringLiteral("200"));
        d->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
        EXPECT_EQ(d->BlockCopyStart, code(200));
    });
    w->PluCopyBtnClick();
    // One new PLU per source: 200, 201 and 202.
    EXPECT_EQ(w->Table()->PluCount(), 13);
    jobs_->File_Save();
    for (int i = 0; i < 3; ++i) {
        // Each new PLU carries the name of its own source, PLU 1 to PLU 3, so the block is copied
        // one to one and not from a single PLU.
        const std::vector<std::string> l = linesOf(job, "9010:R" + code(200 + i));
        ASSERT_EQ(l.size(), 1u);
        EXPECT_NE(l[0].find("\tNPLU " + std::to_string(i + 1) + "\t"), std::string::npos) << l[0];
    }
    EXPECT_TRUE(linesOf(job, "9010:R" + code(203)).empty());
}

// Clicks a radio button or check box on its box (a click on its text does nothing).
void clickOnItsBox(QAbstractButton* b)
{
    // The style knows where it draws the indicator. It needs the widget's size and state to work
    // that out, so the option is filled from the widget before the rectangle is asked for.
    QStyleOptionButton opt;
    opt.initFrom(b);
    const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
    const QRect r = b->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, b);
    QTest::mouseClick(b, Qt::LeftButton, {}, r.center());
}

// Tab goes down the Copy and Delete dialogs' left column in the order it
// reads, whether Block Copy shows its start code or not, then to the check
// grid: the dialogs opened by the window's own buttons.
TEST_F(PluDialogsTest, TabGoesDownTheCopyAndDeleteDialogsAsTheyRead)
{
    // Each order starts at the start code and lists the names met on each Tab. The Block Copy case
    // stops at OkBtn, since only the place of CopyStCb is new there, and the delete case has no
    // check grid to reach.
    struct Case {
        const char *button;
        bool blockCopy;
        std::vector<const char *> order;
    };
    const Case cases[] = {
        {"PluCopyBtn", false, {"PluStCb", "BlockCopyCh", "PluEdCb", "OkBtn", "CanBtn", "HlpBtn", "PluCopyDataGrid"}},
        {"PluCopyBtn", true, {"PluStCb", "BlockCopyCh", "CopyStCb", "PluEdCb", "OkBtn"}},
        {"DelBtn", false, {"PluStCb", "PluEdCb", "OkBtn", "CanBtn", "HlpBtn"}},
    };
    openSampleJob(203, sampleLines(203));
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.blockCopy ? " with Block Copy" : ""));
        // The script fills this list by reference. That works because the mouse click below
        // returns only after the dialog has closed.
        std::vector<std::string> went;
        onDialog<editors::TEditPluCopyForm>([&](editors::TEditPluCopyForm* d) {
            // Qt reports a focus widget only for the active window, so the dialog has to be active
            // before focus is read or Tab is sent.
            QApplication::setActiveWindow(d);
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            clickOnItsBox(d->findChild<QRadioButton*>(QStringLiteral("RngRadio")));
            if (c.blockCopy)
                clickOnItsBox(d->findChild<QCheckBox*>(QStringLiteral("BlockCopyCh")));
            d->findChild<QComboBox*>(QStringLiteral("PluStCb"))->setFocus();
            for (std::size_t i = 0; i < c.order.size(); ++i) {
                // A combo box's own line edit stands for the box.
                QWidget* f = QApplication::focusWidget();
                // Climbs from the focused widget to the nearest one with an object name and stops
                // at the dialog at the latest. With no focus at all a "-" is recorded, which
                // matches no expected name.
                while (f && f != d && f->objectName().isEmpty())
                    f = f->parentWidget();
                went.push_back(f ? f->objectName().toStdString() : "-");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
        });
        QTest::mouseClick(w->findChild<QToolButton*>(QLatin1String(c.button)), Qt::LeftButton);
        // The expected names are turned into strings first, so that texts are compared and not
        // pointers.
        EXPECT_EQ(went, std::vector<std::string>(c.order.begin(), c.order.end()));
    }
}

TEST_F(PluDialogsTest, CopyDialogChecksAndPattern)
{
    openSampleJob(203, sampleLines(203));
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    // Opened on Std Prices 2: exactly that price is ticked.
    const int p2 = col(w, 'P') + 1;
    w->Grid()->FocusCell(p2, 2);
    onDialog<editors::TEditPluCopyForm>([&](editors::TEditPluCopyForm* d) {
        for (int k = 1; k <= d->OfferedCount(); ++k)
            EXPECT_EQ(d->Ticked(k), k == p2 - 1) << k;
        EXPECT_GE(d->OfferedCount(), 27);
        // The 27th offered field: first of the third pair; its tick marks grid column 28.
        d->CheckGridClick(4, 1, 4, 1);
        EXPECT_TRUE(d->Ticked(27));
        // Finds the cell of field p2 - 1 by the same rule of 13 rows per pair. Field 13 gives
        // column 0, row 13, and field 14 gives column 2, row 1. The formula knows two pairs, so it
        // holds up to field 26. The click takes away the starting tick and leaves field 27 as the
        // only one.
        d->CheckGridClick(p2 - 1 > 13 ? 2 : 0, (p2 - 2) % 13 + 1, p2 - 1 > 13 ? 2 : 0, (p2 - 2) % 13 + 1);
        EXPECT_FALSE(d->Ticked(p2 - 1));
        // Single PLU after Block Copy had been ticked.
        d->findChild<QRadioButton*>(QStringLiteral("RngRadio"))->click();
        // The second click turns Block Copy off again, which frees the single PLU choice. The
        // empty BlockCopyStart further down shows that nothing of the short visit is left.
        d->findChild<QCheckBox*>(QStringLiteral("BlockCopyCh"))->click();
        d->findChild<QCheckBox*>(QStringLiteral("BlockCopyCh"))->click();
        d->findChild<QRadioButton*>(QStringLiteral("SngRadio"))->click();
        // Entry 4 is the fifth PLU, code 50, which is also row 5 of the grid.
        d->findChild<QComboBox*>(QStringLiteral("PluStCb"))->setCurrentIndex(4);
        d->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
        EXPECT_EQ(d->StartCode, code(50));
        EXPECT_EQ(d->EndCode, code(50));
        EXPECT_EQ(d->BlockCopyStart, "");
    });
    w->PluCopyBtnClick();
    const std::string& pattern = orvik::jobState().PluCopyPattern;
    ASSERT_GE(pattern.size(), 28u);
    EXPECT_EQ(pattern[27], '1');   // copied, then back to "1"
    EXPECT_EQ(w->Table()->Status(5), "1");

    // The All box; hidden columns keep their "3".
    orvik::jobState().PluColumnList = "RNP1";
    editors::TEditPluKelvForm* w2 = nullptr;
    // The copy left unsaved changes, so closing asks a question. The answer is queued before the
    // close, and No drops the changes.
    DialogService::queueButton(QMessageBox::No);
    w->close();
    QCoreApplication::processEvents();
    w2 = openPlu();
    ASSERT_NE(w2, nullptr);
    const std::string before = orvik::jobState().PluCopyPattern;
    // Five columns are shown and the sixth is hidden. Leaving out the PLU code in column 1, this
    // makes the four offered fields the dialog reports.
    EXPECT_EQ(before.substr(0, 6), "111113");
    w2->Grid()->FocusCell(2, 1);
    onDialog<editors::TEditPluCopyForm>([&](editors::TEditPluCopyForm* d) {
        EXPECT_EQ(d->OfferedCount(), 4);
        // The heading cell at column 0, row 0 is the All box and ticks every offered field at
        // once.
        d->CheckGridClick(0, 0, 0, 0);
        for (int k = 1; k <= 4; ++k)
            EXPECT_TRUE(d->Ticked(k));
        d->findChild<QComboBox*>(QStringLiteral("PluStCb"))->setCurrentIndex(1);
        d->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
    });
    w2->PluCopyBtnClick();
    const std::string after = orvik::jobState().PluCopyPattern;
    ASSERT_EQ(after.size(), before.size());
    // Only the places of the '3' are compared, since the ticks themselves may change. The equal
    // length asserted above keeps the index inside both patterns.
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i] == '3', before[i] == '3') << i;
    // The list belongs to the job state and not to the window, so closing the window would not
    // empty it.
    orvik::jobState().PluColumnList.clear();
}

// ---- the PLU column chooser and the import column matching ----------------------------------

namespace {

// Uses the code as the caption too, since the drag cases look at the order of the codes only.
std::vector<orvik::PluListRow> rowsOf(std::initializer_list<const char*> codes)
{
    std::vector<orvik::PluListRow> rows;
    for (const char* c : codes)
        rows.push_back({c, c});
    return rows;
}

std::string codesOf(const std::vector<orvik::PluListRow>& rows)
{
    // A blank follows every code, the last one included, so the expected texts end in a blank as
    // well.
    std::string s;
    for (const auto& r : rows)
        s += r.Code + " ";
    return s;
}

}  // namespace

TEST(PluListRules, FieldRowsTicksAndDrag)
{
    // The number after the letter is how many fields the letter has. One gives the bare letter, as
    // N, and more give numbered codes, as L1 and L2. X is in the table and in the order text, yet
    // it gives no row.
    const std::vector<orvik::PluParaEntry> classic{{'R', 1, 4, 0}, {'N', 1, 16, 0}, {'L', 2, 2, 0}, {'P', 2, 6, 0},
                                                   {'F', 3, 2, 0}, {'X', 1, 1, 0}};
    std::string codes;
    for (const auto& r : orvik::PluListFieldRows(1, false, "RNLPFX", classic))
        codes += r.Code + " ";
    EXPECT_EQ(codes, "R N L1 L2 P1 P2 F1 F2 F3 ");
    codes.clear();
    // Mode 3, the import, leaves out R, because the PLU code identifies the row and is not a field
    // to be matched.
    for (const auto& r : orvik::PluListFieldRows(3, false, "RNLPFX", classic))
        codes += r.Code + " ";
    EXPECT_EQ(codes, "N L1 L2 P1 P2 F1 F2 F3 ");
    const auto rows = orvik::PluListFieldRows(1, false, "RNLPFX", classic);
    EXPECT_EQ(rows[2].Caption, "GA");

    // Ticks: the first row always; a code of no row is dropped a character at a time.
    auto ticked = [&](std::string_view list) {
        std::string out;
        const std::vector<bool> t = orvik::PluListTicks(rows, list);
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i])
                out += rows[i].Code + " ";
        return out;
    };
    // An empty list still ticks R. In "QZ9F3" the characters Q, Z and 9 are skipped one by one
    // until F3 fits, and in "F10" the code F1 is taken and the 0 left over is dropped.
    EXPECT_EQ(ticked(""), "R ");
    EXPECT_EQ(ticked("RNP1F2"), "R N P1 F2 ");
    EXPECT_EQ(ticked("QZ9F3"), "R F3 ");
    EXPECT_EQ(ticked("F10"), "R F1 ");

    // Drags: one row, a letter block, above, below, onto itself, outside.
    struct Case { int from, to; bool moved; const char* order; };
    // Rows count from 0 and all rows of a letter move together. Dragging R down onto P1 puts it
    // behind P3, and dragging H up onto P2 puts it before P1, so a block is never split. P2 onto
    // P3 is a drop on its own block, and 8 and -1 lie outside the eight rows. These return false
    // and keep the order.
    for (const Case& c : {Case{0, 2, true, "N P1 P2 P3 R F1 F2 H "}, Case{2, 0, true, "P1 P2 P3 R N F1 F2 H "},
                          Case{7, 3, true, "R N H P1 P2 P3 F1 F2 "}, Case{5, 1, true, "R F1 F2 N P1 P2 P3 H "},
                          Case{1, 6, true, "R P1 P2 P3 F1 F2 N H "}, Case{3, 4, false, "R N P1 P2 P3 F1 F2 H "},
                          Case{3, 8, false, "R N P1 P2 P3 F1 F2 H "}, Case{-1, 2, false, "R N P1 P2 P3 F1 F2 H "}}) {
        // The drag reorders the rows it is given, so every case starts from a new list.
        auto r = rowsOf({"R", "N", "P1", "P2", "P3", "F1", "F2", "H"});
        EXPECT_EQ(orvik::PluListDragRows(r, c.from, c.to), c.moved) << c.from << "->" << c.to;
        EXPECT_EQ(codesOf(r), c.order) << c.from << "->" << c.to;
    }
}

TEST(PluListRules, ImportMatching)
{
    const std::vector<orvik::PluParaEntry> large{{'R', 1, 14, 0}, {'N', 1, 16, 0}, {'P', 9, 6, 0}, {'C', 5, 4, 0}};
    // The PLU Code heading is not offered, which leaves three sources out of four. The targets are
    // N, nine prices and five condiment fields, again without R. Index 10 is therefore the first
    // condiment field, after N at 0 and the prices at 1 to 9.
    auto m = orvik::PluColumnMatch::ForPluImport(true, "RNPC", large, {"PLU Code", "PLU Name", "Foo", "PLU Name"});
    ASSERT_EQ(m.Sources().size(), 3u);
    EXPECT_EQ(m.Sources()[0].Number, 1);
    EXPECT_EQ(m.Targets().front().Code, "N");
    EXPECT_EQ(m.Targets().size(), 1u + 9u + 5u);
    EXPECT_EQ(m.Targets()[10].Caption, "Cd1");
    // "<<" pairs PLU Name only, both equal headings with one target, named once with the upper row.
    m.AutoMatch();
    EXPECT_TRUE(m.Sources()[0].Assigned);
    EXPECT_FALSE(m.Sources()[1].Assigned);
    EXPECT_TRUE(m.Sources()[2].Assigned);
    EXPECT_EQ(m.Result(), "PLU Name/");
    EXPECT_EQ(m.Result2(), "1/");
    // Undo, then a double-click pairing: Foo as Std Prices 2.
    EXPECT_EQ(m.Undo(0), 0);
    EXPECT_EQ(m.Undo(0), -1);
    // Undoing one of the two frees the target; the other keeps its mark until it is undone too.
    EXPECT_FALSE(m.Assign(1, 2));   // the lower PLU Name is still assigned
    // The first argument is the target and the second the source, both from 0. Target 2 is P2,
    // after N and P1, and source 1 is Foo. The pair reports its source as 2, because source
    // numbers count from 1.
    EXPECT_TRUE(m.Assign(2, 1));    // Foo as Std Prices 2
    EXPECT_FALSE(m.Assign(2, 0));   // taken
    const auto pairs = m.Pairs();
    // The lower PLU Name still has its mark, but its target was freed, so it gives no pair and
    // Foo's is the only one.
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].Caption, "Std Prices 2");
    EXPECT_EQ(pairs[0].Code, "P2");
    EXPECT_EQ(pairs[0].Source, 2);
    m.Reset();
    EXPECT_EQ(m.Result(), "");

    // Without PLU rules every heading is offered, the first one too. The results follow the order
    // of the targets: Code is heading 2 and Name is heading 1, which gives "2/1/". Zip has no
    // target and does not appear.
    auto c = orvik::PluColumnMatch::ForImport({"Code", "Name"}, {"Name", "Code", "Zip"});
    c.AutoMatch();
    EXPECT_EQ(c.Result(), "Code/Name/");
    EXPECT_EQ(c.Result2(), "2/1/");
}

TEST_F(PluDialogsTest, ColumnDialogModesOnSample203)
{
    openSampleJob(203, sampleLines(203));
    // Mode 1: the authored captions of the large-register rows.
    std::unique_ptr<orvik::TEditPluListForm> f(orvik::TEditPluListForm::CreateByKind(nullptr, 1));
    controls::TStringGridEx* g = f->PluDataGrid();
    std::map<std::string, QString> captions;
    // Row 0 is the heading. Column 0 holds the tick, column 1 the caption and column 2 the field
    // code. A code without a row reads as an empty caption below, so a missing row fails its
    // check.
    for (int r = 1; r < g->RowCount(); ++r)
        captions[g->Cells(2, r).toStdString()] = g->Cells(1, r);
    EXPECT_EQ(captions["P1"], QStringLiteral("Standard Prices"));
    EXPECT_EQ(captions["P3"], QStringLiteral("Evening Prices"));
    EXPECT_EQ(captions["C"], QStringLiteral("Condiment Groups"));
    EXPECT_EQ(captions["G"], QStringLiteral("Category"));
    EXPECT_EQ(captions["Y"], QStringLiteral("Piece Count"));
    EXPECT_EQ(captions["L"], QStringLiteral("Grp"));
    EXPECT_EQ(f->HelpContext(), 148);
    // The heading box ticks every row; PLU Code stays ticked when it is cleared again.
    f->PluDataGridClick(0, 0, 1, 3);
    for (int r = 1; r < g->RowCount(); ++r)
        EXPECT_EQ(g->Cells(0, r), QStringLiteral("2"));
    f->PluDataGridClick(0, 0, 0, 0);
    EXPECT_EQ(g->Cells(0, 1), QStringLiteral("2"));
    EXPECT_EQ(g->Cells(0, 2), QStringLiteral("1"));
    // A flag row shows the texts of its byte.
    for (int r = 1; r < g->RowCount(); ++r)
        if (g->Cells(2, r) == QLatin1String("F2"))
            f->SetCurrentRows(r, 1);
    EXPECT_TRUE(g->toolTip().startsWith(QStringLiteral("PLU flag 2"))) << g->toolTip().toStdString();

    // Mode 3: PLU Name and Foo listed; "<<" pairs PLU Name; No gives "Cancel" and an empty second result.
    orvik::jobState().PluListResult2 = "x";
    f.reset(orvik::TEditPluListForm::CreatePluImportMap(nullptr, {"PLU Code", "PLU Name", "Foo"}));
    EXPECT_EQ(f->HelpContext(), 154);
    // The reset above deleted the first form together with its grid, so g must be fetched again
    // before its next use.
    g = f->PluDataGrid();
    ASSERT_EQ(g->RowCount(), 3);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("PLU Name"));
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("Foo"));
    f->AllBtnClick();
    EXPECT_EQ(g->Cells(0, 1), QStringLiteral("2"));
    EXPECT_EQ(g->Cells(0, 2), QStringLiteral("1"));
    DialogService::queueButton(QMessageBox::No);
    f->OkBtnClick();
    EXPECT_EQ(orvik::jobState().PluListResult, "Cancel");
    EXPECT_EQ(orvik::jobState().PluListResult2, "");
    EXPECT_FALSE(f->Accepted());

    // Mode 4: the caller's titles; a double click pairs the current rows; Yes returns the pairs.
    f.reset(orvik::TEditPluListForm::CreateImportMap(nullptr, {"Code", "Name"}, {"Name", "Code"}));
    // Row 1 on the left is the heading Name and row 2 on the right is the title Name. The two
    // lists have different orders, so the pair must come from the current rows and not from equal
    // positions.
    f->SetCurrentRows(1, 2);
    f->TitleGridDblClick();
    EXPECT_EQ(f->PluDataGrid()->Cells(3, 1), QStringLiteral("Name"));
    EXPECT_EQ(f->TitleGrid()->Cells(2, 2), QStringLiteral("2"));
    // Cancel at the question neither accepts nor drops the pair, so the next OK can return it
    // without matching again.
    DialogService::queueButton(QMessageBox::Cancel);
    f->OkBtnClick();
    EXPECT_FALSE(f->Accepted());
    DialogService::queueButton(QMessageBox::Yes);
    f->OkBtnClick();
    ASSERT_TRUE(f->Accepted());
    EXPECT_EQ(orvik::jobState().PluListResult, "Name/");
    // The second result holds the number of the source, and Name is the first heading of the file.
    EXPECT_EQ(orvik::jobState().PluListResult2, "1/");
    ASSERT_EQ(f->Pairs().size(), 1u);
    EXPECT_EQ(f->Pairs()[0].Code, "Name");
}

}  // namespace

// The large-register PLU modifier window on copies of sample 203.
#include "editorsfixture.h"

#include "common/ui/dialogservice.h"
#include "controls/numericedit.h"
#include "editors/plu/plumodifierkelvform.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using common::ui::DialogService;
using namespace edtest;

namespace {

// Each test builds a job from the lines of sample 203, opens the modifier window on it and
// compares the three edits with the 5010 record, which keeps each quantity as five digits counting
// thousandths.
class ModifierTest : public EditorsFixture {
protected:
    editors::TEditPluModifierFormKelv* openModifiers()
    {
        // The cast gives null when the opened window is of another type, so each test asserts the
        // result before using it.
        return qobject_cast<editors::TEditPluModifierFormKelv*>(open(QStringLiteral("AEdit_PluModifier")));
    }
    QStringList shown(editors::EditorFrame* w)
    {
        QStringList out;
        for (const char* name : {"StdEdt", "Mod1Edt", "Mod2Edt"})
            out << child<controls::TVornNumericEdit>(w, name)->text();
        return out;
    }
    // Types into an edit as a person does: all selected, then the keys.
    void type(editors::EditorFrame* w, const char* name, const QString& keys)
    {
        auto* e = child<controls::TVornNumericEdit>(w, name);
        e->setFocus();
        // Without the selection the keys would join the text already there, such as 0.000, instead
        // of replacing it.
        e->selectAll();
        QTest::keyClicks(e, keys);
    }
    // Copies the sample's lines with the given ones standing where the first match of the prefix
    // was; further matches are dropped. An empty list removes the record, and a prefix that
    // matches nothing inserts nothing.
    std::vector<std::string> replaced(const std::string& prefix, const std::vector<std::string>& lines)
    {
        std::vector<std::string> out;
        bool placed = false;
        for (const std::string& l : sampleLines(203)) {
            if (l.rfind(prefix, 0) == 0) {
                if (!placed)
                    out.insert(out.end(), lines.begin(), lines.end());
                placed = true;
                continue;
            }
            out.push_back(l);
        }
        return out;
    }
};

TEST_F(ModifierTest, TypedQuantitiesAreSavedAndShownAgain)
{
    const QString job = openSampleJob(203, sampleLines(203));
    editors::TEditPluModifierFormKelv* w = openModifiers();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("PLU Modifiers"));
    EXPECT_EQ(shown(w), (QStringList{"0.000", "0.000", "0.000"}));
    EXPECT_FALSE(w->Modified());
    type(w, "StdEdt", QStringLiteral("1.5"));
    type(w, "Mod1Edt", QStringLiteral(".25"));
    EXPECT_EQ(shown(w), (QStringList{"1.500", "0.250", "0.000"}));
    EXPECT_TRUE(w->Modified());
    jobs_->File_Save();
    // The point is dropped and the field padded to five digits: 1.500 becomes 01500, 0.250 becomes
    // 00250, and the untouched third edit still writes 00000.
    EXPECT_EQ(linesOf(job, "5010:"), (std::vector<std::string>{"5010:1/V01500/00250/00000/"}));

    jobs_->AFile_CloseExecute();
    ASSERT_EQ(jobs_->OpenJob(job), 0);
    // Reopening the job brings up a new window, so the pointer from before the close must be
    // replaced.
    w = qobject_cast<editors::TEditPluModifierFormKelv*>(jobs_->EditorWindows().value(0));
    ASSERT_NE(w, nullptr);  // reopened with the job
    EXPECT_EQ(shown(w), (QStringList{"1.500", "0.250", "0.000"}));
    EXPECT_FALSE(w->Modified());
}

TEST_F(ModifierTest, WithoutTheRecordTheEditsStartEmptyAndACompleteLineIsWritten)
{
    openSampleJob(203, replaced("5010:", {}));
    editors::TEditPluModifierFormKelv* w = openModifiers();
    ASSERT_NE(w, nullptr);
    // A missing record leaves the edits blank, unlike a stored zero, which shows as 0.000.
    EXPECT_EQ(shown(w), (QStringList{"", "", ""}));
    EXPECT_FALSE(w->Modified());
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(questions(), 0);

    w = openModifiers();
    ASSERT_NE(w, nullptr);
    child<controls::TVornNumericEdit>(w, "StdEdt")->setText(QStringLiteral("1.500"));
    w->WriteModData();
    // The two edits left blank are written as 00000, so the line has all three fields.
    EXPECT_EQ(linesOf(path(QStringLiteral("job.mod")), ""),
              (std::vector<std::string>{"5010:1/V01500/00000/00000/"}));
}

TEST_F(ModifierTest, OnlyAVItemOfTheLayoutIsRead)
{
    struct Case {
        const char* layout;
        std::vector<std::string> lines;
        QStringList shown;
    };
    // In turn: of two records with the same number the later one counts; a layout without a V item
    // leaves the edits blank although the data has one; a V item is found behind another item and
    // a tab, 02000 reading as 2.000.
    const Case cases[] = {
        {"V3_5:", {"5010:1/V01500/00250/00000/", "5010:1/V00001/00002/00003/"}, {"0.001", "0.002", "0.003"}},
        {"X3_5:", {"5010:1/V01500/00250/00000/"}, {"", "", ""}},
        {"V3_5:", {"5010:1/X1\tV02000/00100/00050/"}, {"2.000", "0.100", "0.050"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        // The layout line has to be changed before the job is opened, as the window reads the
        // record by it.
        useSample(203, [&](std::string& line) {
            if (line.rfind("#5010,", 0) == 0)
                line = std::string("#5010,61,0,15,1,") + c.layout;
        });
        openSampleJob(203, replaced("5010:", c.lines));
        editors::TEditPluModifierFormKelv* w = openModifiers();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(shown(w), c.shown);
        jobs_->AFile_CloseExecute();
        // Removed so that the next case does not start from the settings of this one.
        QFile::remove(path(QStringLiteral("job.ini")));
    }
}

TEST_F(ModifierTest, ASeventhCharacterIsRefused)
{
    openSampleJob(203, sampleLines(203));
    editors::TEditPluModifierFormKelv* w = openModifiers();
    ASSERT_NE(w, nullptr);
    type(w, "StdEdt", QStringLiteral("99.9999"));
    // The seventh key is dropped, leaving six characters: five digits and the point.
    EXPECT_EQ(shown(w)[0], QStringLiteral("99.999"));
    auto* mod1 = child<controls::TVornNumericEdit>(w, "Mod1Edt");
    mod1->setFocus();
    mod1->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("123.456"));
    mod1->PasteFromClipboard();
    const QString pasted = mod1->text();
    EXPECT_LE(pasted.size(), 6);
    // Every value fits the record's five digits: none is cut.
    QString digits = pasted;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    EXPECT_LE(digits.size(), 5);
    // The expected second field is built from whatever the paste left in the edit, its digits
    // padded to five, not from a fixed number.
    EXPECT_EQ(w->ModifierData(), "V99999/" + QStringLiteral("%1").arg(digits.toInt(), 5, 10, QLatin1Char('0')).toStdString()
                                     + "/00000/");
}

}  // namespace

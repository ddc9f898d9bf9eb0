// The PLU choice boxes of Look Up PLU and the Combo Table keep the PLU the
// user picked while the PLU window sorts, renames and deletes PLUs and the
// job is saved: back in the window the box shows the same PLU, and Add
// writes that PLU's code.
#include "gridinput.h"
#include "pluwindowinput.h"

#include "controls/multicolcombobox.h"
#include "editors/frame/editorframe.h"

#include <QListWidget>
#include <QMdiSubWindow>
#include <QToolButton>

#include <set>
#include <sstream>

namespace apptest {
namespace {

const std::string kPlu70 = "00000000000070";

class ChoiceKeep : public EditorWindows {
protected:
    ChoiceKeep() { screen_ = QSize(1366, 768); }
    void save()
    {
        NoBoxes none;
        form_->action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        EXPECT_EQ(none.texts, QStringList());
    }
    // The window of the entry brought to the front as the user does: its menu item.
    editors::EditorFrame *show(const char *templ)
    {
        auto *w = qobject_cast<editors::EditorFrame *>(openFromMenu(*form_, templ));
        EXPECT_NE(w, nullptr) << templ;
        QApplication::processEvents();
        return w;
    }
    static controls::TMultiColComboBox *box(QWidget *w) { return kid<controls::TMultiColComboBox>(w, "PluNameCb"); }
    static std::string codeShown(controls::TMultiColComboBox *b)
    {
        return b->model()->index(b->currentIndex(), 0).data().toString().toStdString();
    }
    // Row 2 of the table picked and PLU 70 chosen in the box by arrow keys;
    // the record line's start ("7004:2/").
    std::string pickPlu70(editors::EditorFrame *w, const char *code)
    {
        clickCell(w->DataGrid(), 2);
        const std::string record = std::string(code) + ":" + std::to_string(w->RowRecordNo(w->CurRow())) + "/";
        pick(w);
        return record;
    }
    void pick(editors::EditorFrame *w)
    {
        controls::TMultiColComboBox *b = box(w);
        int at = -1;
        for (int r = 0; r < b->count(); ++r)
            if (b->model()->index(r, 0).data().toString().toStdString() == kPlu70)
                at = r;
        ASSERT_GT(at, 0);
        chooseEntry(b, at);
        ASSERT_EQ(codeShown(b), kPlu70);
    }
};

TEST_F(ChoiceKeep, LookUpAndComboBoxesKeepTheirPluThroughSortRenameAndDeleteElsewhere)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    editors::EditorFrame *lookup = show("AEdit_Lookup");
    ASSERT_NE(lookup, nullptr);
    const std::string lookupRecord = pickPlu70(lookup, "7004");
    editors::EditorFrame *combo = show("AEdit_Combo");
    ASSERT_NE(combo, nullptr);
    const std::string comboRecord = pickPlu70(combo, "7008");
    const std::string before = readFile(QStringLiteral("S.EDF"));

    // The PLU window: names sorted descending, PLU 30 renamed, saved; then
    // PLU 20 deleted, saved. Each save takes the PLU list anew in the grid's order.
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    auto *grid = qobject_cast<controls::TStringGridEx *>(plu->DataGrid());
    ASSERT_NE(grid, nullptr);
    const int name = columnHeaded(grid, QStringLiteral("PLU Name"));
    ASSERT_GT(name, 0);
    clickHeading(grid, name);
    clickHeading(grid, name);
    const int row30 = rowHolding(grid, 1, QStringLiteral("00000000000030"));
    ASSERT_GT(row30, 0);
    clickGridCell(grid, name, row30);
    typeKeys(QStringLiteral("ZEBRA"));
    pressKey(Qt::Key_Return);
    save();
    fromButton<editors::TEditPluCopyForm>(plu, "DelBtn", [&](editors::TEditPluCopyForm *d) {
        clickButton(kid<QRadioButton>(d, "SngRadio"));
        auto *start = kid<QComboBox>(d, "PluStCb");
        chooseEntry(start, start->findText(QStringLiteral("00000000000020"), Qt::MatchStartsWith));
        BoxAnswers yes({QMessageBox::Yes});
        QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
    });
    save();

    for (const char *templ : {"AEdit_Lookup", "AEdit_Combo"}) {
        SCOPED_TRACE(templ);
        editors::EditorFrame *w = show(templ);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(codeShown(box(w)), kPlu70);
        // Add puts the PLU shown into the row's list, and Save writes its code.
        auto *list = kid<QListWidget>(w, "ContentEdt");
        const int before = list->count();
        list->setCurrentRow(-1);
        QTest::mouseClick(kid<QToolButton>(w, "AddBtn"), Qt::LeftButton);
        ASSERT_EQ(list->count(), before + 1);
        EXPECT_TRUE(list->item(before)->text().endsWith(QStringLiteral("PLU 7"))) << list->item(before)->text().toStdString();
    }
    save();
    // Each record gains PLU 70's code once, and no other PLU's.
    const std::string job = readFile(QStringLiteral("S.EDF"));
    const auto codes = [](const std::string &line) {
        std::multiset<std::string> out;
        const std::size_t u = line.find("\tU");
        if (u == std::string::npos)
            return out;
        std::stringstream field(line.substr(u + 2, line.find_first_of("\t\r", u + 2) - u - 2));
        for (std::string code; std::getline(field, code, '/');)
            out.insert(code);
        return out;
    };
    for (const std::string &record : {lookupRecord, comboRecord}) {
        std::multiset<std::string> expected = codes(lineOf(before, record));
        expected.insert(kPlu70);
        std::multiset<std::string> after = codes(lineOf(job, record));
        // The free slots ("0..." of the code's width) the Add filled are not counted.
        for (auto *set : {&expected, &after})
            std::erase_if(*set, [](const std::string &c) { return c.find_first_not_of('0') == std::string::npos; });
        EXPECT_EQ(after, expected) << lineOf(job, record);
    }
}

}  // namespace
}  // namespace apptest

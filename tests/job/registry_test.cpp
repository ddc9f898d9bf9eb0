/*
 * Checks the table of editor window classes against fixed totals, its own lookup and the job menu.
 * The tests walk EditorClasses() and read each entry's bit mask, template, codes and family, while
 * FindEditorClass fetches single entries by name. They share no state and change nothing, so they
 * run in any order. The totals are exact: a class added, removed or given another table bit needs
 * the matching numbers here changed with it.
 */
#include "app/job/editorbase.h"
#include "app/job/editmenu.h"

#include <gtest/gtest.h>

#include <set>

using namespace job;

TEST(EditorRegistry, TableMemberships)
{
    int save = 0, keys = 0, preview = 0, print = 0, restorable = 0;
    for (const EditorClass& c : EditorClasses()) {
        save += (c.tables & TblSave) ? 1 : 0;
        keys += (c.tables & TblKeys) ? 1 : 0;
        preview += (c.tables & TblPreview) ? 1 : 0;
        // Counts a class once however many of the four bits it has, so the total is of classes
        // with some print or key search bit, not of bits.
        print += (c.tables & (TblPrintGrid | TblPrintKey | TblPrintBtn | TblKeySearch)) ? 1 : 0;
        restorable += c.restorable ? 1 : 0;
        // Save, font and the EDF lookup always go together, except for the key-image window.
        if (std::string_view(c.name) != "TEditKeyImageForm") {
            EXPECT_EQ(c.tables & (TblSave | TblFont | TblEdf), TblSave | TblFont | TblEdf) << c.name;
        }
    }
    // The merchant-message editor takes part as a name editor.
    EXPECT_EQ(save, 118);
    EXPECT_EQ(keys, 100);
    EXPECT_EQ(preview, 91);
    EXPECT_EQ(print, 107);
    EXPECT_EQ(restorable, 116);
}

TEST(EditorRegistry, ExactCaseSensitiveNames)
{
    // An assertion, not an expectation: a null result has to end the test before the next line
    // reads its family.
    ASSERT_NE(FindEditorClass("TEditSysFlag"), nullptr);
    EXPECT_STREQ(FindEditorClass("TEditSysFlag")->family, "TEditFlagForm");
    EXPECT_EQ(FindEditorClass("teditsysflag"), nullptr);
    EXPECT_EQ(FindEditorClass("TEditFlagForm"), nullptr);  // a family is not a window class
    EXPECT_EQ(FindEditorClass(""), nullptr);
    for (const char* name : {"TEditPCnt7Rate", "TEditKeyImageForm", "TEditMercMess"}) {
        ASSERT_NE(FindEditorClass(name), nullptr) << name;
        EXPECT_FALSE(FindEditorClass(name)->restorable) << name;
    }
    // insert() reports false in its second member for a name already in the set, so a duplicate
    // fails with the repeated name shown.
    std::set<std::string> names;
    for (const EditorClass& c : EditorClasses())
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
}

TEST(EditorRegistry, TemplatesAndCodesAgreeWithTheMenu)
{
    for (const EditorClass& c : EditorClasses()) {
        // An empty template name means there is nothing to look up or match against the menu, so
        // the class is passed over.
        if (!c.templateAction[0])
            continue;
        EXPECT_NE(FindTemplateDef(c.templateAction), nullptr) << c.name;
        // Every class's record code is offered by a menu row of its template.
        bool found = false;
        // Template and code have to meet in the same row; a template in one row and the code in
        // another do not count. Once found, later rows cannot undo it.
        for (const MenuRow& row : MenuRows())
            for (const char* t : row.templates)
                found = found || (std::string_view(t) == c.templateAction &&
                                  std::find(c.codes.begin(), c.codes.end(), row.code) != c.codes.end());
        // These two families may lack a matching row, but their template must still have a
        // definition, as checked above.
        if (std::string_view(c.family) != "TEditTouchTovelForm" && std::string_view(c.family) != "TEditKeyKelvForm") {
            EXPECT_TRUE(found) << c.name;
        }
    }
}

TEST(EditorRegistry, SearchAndPickupTables)
{
    int searchGrid = 0, searchOwn = 0, pickup = 0;
    for (const EditorClass& c : EditorClasses()) {
        searchGrid += (c.tables & TblSearch) ? 1 : 0;
        searchOwn += (c.tables & TblSearchOwn) ? 1 : 0;
        pickup += (c.tables & TblPickup) ? 1 : 0;
        // With the two search bits exclusive, the sum below counts no class twice: 90 in all with
        // 4 of their own leaves 86 with TblSearch.
        EXPECT_FALSE((c.tables & TblSearch) && (c.tables & TblSearchOwn)) << c.name;
        if (c.tables & TblSearchOwn) {
            EXPECT_STREQ(c.family, "TEditFlagForm");
        }
    }
    // Every listed name is a registered class.
    EXPECT_EQ(searchGrid + searchOwn, 90);
    EXPECT_EQ(searchOwn, 4);
    EXPECT_EQ(pickup, 23);

    struct Case {
        const char* name;
        uint32_t bits;
    };
    for (const Case& c : std::vector<Case>{{"TEditJbCdName", TblSearch},
                                           {"TEditPCnt7Rate", TblSearch},
                                           {"TEditTxStRate", TblSearch},
                                           {"TEditPgmSecu", TblSearchOwn},
                                           {"TEditPluForm", TblSearch | TblPickup},
                                           {"TEditLookUp", TblSearch | TblPickup},
                                           {"TEditTouchTovelLookUp2", TblPickup},
                                           {"TEditTouchTovelReg2", 0},
                                           {"TEditTouchTovelTablePlan", 0},
                                           {"TEditKeyImageForm", 0},
                                           {"TEditFlatKey", TblPickup},
                                           {"TEditMercMess", 0},
                                           {"TEditDestination", TblSearch}}) {
        ASSERT_NE(FindEditorClass(c.name), nullptr) << c.name;
        // The mask drops the other table bits, and equality also catches a bit too many: 0 means
        // the class is in none of the three tables.
        EXPECT_EQ(FindEditorClass(c.name)->tables & (TblSearch | TblSearchOwn | TblPickup), c.bits) << c.name;
    }
}

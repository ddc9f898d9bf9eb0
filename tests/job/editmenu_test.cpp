/*
 * Checks how descriptor codes and numbered parameters become the plan of the Edit menu, and that
 * the menu tables agree with one another. The plan tests take one route: integers become code
 * strings, PlanEditMenu builds nodes from them and a parameter lookup, and the nodes are flattened
 * into one line to compare. The tests share no state, so their order does not matter.
 */
#include "app/job/editmenu.h"

#include <gtest/gtest.h>

#include <map>

using namespace job;

namespace {

std::vector<std::string> codes(std::initializer_list<int> list)
{
    std::vector<int> v(list);
    return MenuCodes(v, {});
}

// The plan flattened: "Group[a,b,-]" for groups, "-" for separators.
std::string flat(const std::vector<MenuNode>& nodes)
{
    std::string out;
    for (const MenuNode& n : nodes) {
        if (!out.empty())
            out += ' ';
        // Only one level is opened: a child is written by its name alone, so a group within a
        // group would show without its own entries.
        if (n.kind == MenuNode::Group) {
            out += n.name + "[";
            for (size_t i = 0; i < n.children.size(); ++i)
                out += (i ? "," : "") + n.children[i].name;
            out += "]";
        } else {
            out += n.name;
        }
    }
    return out;
}

std::string plan(std::initializer_list<int> list, std::map<int, std::string> params = {})
{
    // A number that is not in the map reads as empty text, so a missing parameter and an empty one
    // give the same plan.
    return flat(PlanEditMenu(codes(list), [&](int n) { return params.count(n) ? params[n] : std::string(); }));
}

}  // namespace

TEST(EditMenuText, StripAccelerators)
{
    const std::pair<const char*, const char*> cases[] = {
        {"System Function &Flag", "System Function Flag"},
        {"Clerk Time && Attendance", "Clerk Time & Attendance"},
        {"Trailing &", "Trailing &"},
        {"&&&x", "&&x"},
        {"", ""},
        {"No marks", "No marks"},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(StripAccelerators(in), out) << in;
}

TEST(EditMenuText, ParameterReadsAsOne)
{
    // The value counts, not the spelling, so "01" and "+1" pass, but the whole text must be the
    // number: a leading space, a decimal part or a trailing letter fails.
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"01", true}, {"+1", true}, {"0", false}, {"1.0", false},
        {"", false}, {" 1", false}, {"2", false}, {"-1", false}, {"1x", false},
    };
    for (auto [text, one] : cases)
        EXPECT_EQ(ParamIsOne(text), one) << text;
}

TEST(EditMenuCodes, FourDigitsAndPerRegisterCodesLeftOut)
{
    // The codes keep the order given, and 0 becomes "0000". The codes to leave out are compared in
    // their four-digit form, so 405 goes because of "0405".
    EXPECT_EQ(MenuCodes({101, 0, 9001, 405}, {"0405"}), (std::vector<std::string>{"0101", "0000", "9001"}));
}

TEST(EditMenuPlan, NoKnownCodeGivesOnlyTheTwoTopSeparators)
{
    EXPECT_EQ(plan({}), "- -");
    EXPECT_EQ(plan({1234, 0}), "- -");
}

TEST(EditMenuPlan, GroupsStandWhereTheirFirstEntryIs)
{
    // A group's separators follow their rows once the group stands, taken or not.
    // With 0416 the Table group comes before the Message group ...
    EXPECT_EQ(plan({416, 405, 103, 703}),
              "AEdit_Table[AEdit_Locations,AEdit_AgeTable] AEdit_Message[AEdit_SuppMess,-,-] - "
              "AEdit_Security[AEdit_SecuRep] -");
    // ... without it after the Security group.
    EXPECT_EQ(plan({405, 103, 703}),
              "AEdit_Message[AEdit_SuppMess,-,-] - AEdit_Security[AEdit_SecuRep] AEdit_Table[AEdit_AgeTable] -");
    // The Message group never starts here, so its two inner separators are missing too; the two
    // left are the top ones.
    EXPECT_EQ(plan({416}), "AEdit_Table[AEdit_Locations] - -");
}

TEST(EditMenuPlan, ParameterConditions)
{
    EXPECT_EQ(plan({8010}, {{1351, "1"}}),
              "AEdit_Touch[AEdit_TouchCondiment] - - AEdit_PLURelate[AEdit_Condiment,-,-,-]");
    // When the condition fails the Touch group is missing altogether, not left empty, while the
    // PLURelate group from the same code stays.
    for (const char* p : {"", "0", "1.0"})
        EXPECT_EQ(plan({8010}, {{1351, p}}), "- - AEdit_PLURelate[AEdit_Condiment,-,-,-]") << p;
    EXPECT_EQ(plan({8010}, {{1351, "01"}}),
              "AEdit_Touch[AEdit_TouchCondiment] - - AEdit_PLURelate[AEdit_Condiment,-,-,-]");
}

TEST(EditMenuPlan, MultiEntryRowsAndSeparatorsInGroups)
{
    EXPECT_EQ(plan({213}),
              "AEdit_Key[AEdit_FlatKey,AEdit_FlatKeyPask,AEdit_StrokeKey,AEdit_StrokeKeyPask] - -");
    // Repeated names within a group are kept, so Tax1 to Tax4 stand there twice.
    EXPECT_EQ(plan({701, 5201}),
              "- AEdit_Tax[AEdit_Tax1,AEdit_Tax2,AEdit_Tax3,AEdit_Tax4,AEdit_Tax1,AEdit_Tax2,AEdit_Tax3,"
              "AEdit_Tax4,-] -");
    // The Name group's separator follows 0421 only when the group has started.
    EXPECT_EQ(plan({401, 415}), "AEdit_Name[AEdit_KySyName,-,AEdit_Category] - -");
    EXPECT_EQ(plan({415}), "AEdit_Name[AEdit_Category] - -");
    EXPECT_EQ(plan({9001, 9010, 7003}), "- - AEdit_PLU AEdit_PLU AEdit_RPlu");
}

TEST(EditMenuTables, EveryRowNamesKnownActions)
{
    for (const MenuRow& row : MenuRows()) {
        for (const char* t : row.templates)
            EXPECT_NE(FindTemplateDef(t), nullptr) << t;
        // A row without a group is allowed; only a group that is named must have a definition.
        if (row.group) {
            EXPECT_NE(FindGroupDef(row.group), nullptr) << row.group;
        }
    }
    // These sizes are fixed on purpose: adding or removing a table row means changing the number
    // here as well.
    EXPECT_EQ(MenuRows().size(), 109u);   // with the media link entry
    EXPECT_EQ(GroupDefs().size(), 18u);
    EXPECT_EQ(ContentKinds().size(), 97u);
    for (const ContentKind& k : ContentKinds())
        EXPECT_TRUE(FindTemplateDef(k.templ) || FindGroupDef(k.templ)) << k.templ;
    EXPECT_FALSE(FindTemplateDef("AEdit_SlipName")->visible);
    EXPECT_FALSE(FindTemplateDef("AEdit_MercMess")->visible);
}

// Reformatting of report frames: the classic X/Z 79 and large-register X/Z 99 texts.
#include "comm/jobs/comsteps.h"

#include <gtest/gtest.h>

using varrow::jobs::ReformatReportKelv;
using varrow::jobs::ReformatReportMorv;

// Feeds literal report texts to the two reformatting functions and compares the returned bytes,
// with no register or file involved. Lines are indented by one blank only when both the command
// letter and the report number fit, and certain keys in the text leave it unchanged.
TEST(ReportReformat, Classic)
{
    struct Case {
        const char *text;
        char command;
        int sub;
        const char *result;
    } cases[] = {
        {"ABC\nDEF\n", 'X', 79, " ABC\n DEF\n"},
        {"ABC\nDEF", 'Z', 79, " ABC\n DEF"},
        {"60xx/rest\nB\n", 'X', 79, "60xx/rest\nB\n"},   // key "60/"
        {"61ab/\nB", 'Z', 79, "61ab/\nB"},             // key "61/"
        {"Exx/\nB", 'X', 79, "Exx/\nB"},               // key "E/"
        {"62ab/\nB", 'X', 79, " 62ab/\n B"},
        {"ABC\nDEF\n", 'X', 78, "ABC\nDEF\n"},         // other report numbers unchanged
        {"ABC\nDEF\n", 'F', 79, "ABC\nDEF\n"},
        {"", 'X', 79, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReformatReportMorv(c.text, c.command, c.sub), QByteArray(c.result)) << c.text;
}

// A first line holding "X99 " gets its blank after that mark, not in front: "HEAD X99 TAIL"
// becomes "HEAD X99  TAIL". Lines such as "E1,x" and "Ea,y" stay as they are, while "Eab,z" is
// indented.
TEST(ReportReformat, LargeRegister)
{
    struct Case {
        const char *text;
        char command;
        int sub;
        const char *result;
    } cases[] = {
        {"A,1\nB,2\n", 'X', 99, " A,1\n B,2\n"},
        {"HEAD X99 TAIL\nB\n", 'X', 99, "HEAD X99  TAIL\n B\n"},
        {"A\nE1,x\nEa,y\nEab,z", 'Z', 99, " A\nE1,x\nEa,y\n Eab,z"},
        {"A\nD1,2\n", 'X', 99, "A\nD1,2\n"},           // holds "D1,"
        {"E1,A\nB", 'X', 99, "E1,A\nB"},               // begins with "E1,"
        {"A\nB\n", 'X', 98, "A\nB\n"},
        {"A\nB\n", 'Q', 99, "A\nB\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReformatReportKelv(c.text, c.command, c.sub), QByteArray(c.result)) << c.text;
}

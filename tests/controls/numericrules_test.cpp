/*
 * Checks the editing rules of the numeric box without any widget. NumericEditRules holds the
 * settings, NumericEditState holds the text, the caret and the selection, and a rule call edits
 * the state in place. The table tests send a string of keys one at a time, so each key works on
 * what the one before it left. The remaining tests delete selections directly and turn numbers
 * into text and back.
 */
#include "controls/numericrules.h"

#include <gtest/gtest.h>

using controls::NumericEditRules;
using controls::NumericEditState;

namespace {

// One row of the key table: the settings, the starting text and caret, the keys to send, and the
// text and caret expected after the last key.
struct KeyCase {
    const char *name;
    int decimals;
    double minValue;
    const char *text;
    int caret;
    const char *keys; // '\b' backspace, 'D' the Delete key, '.' the separator
    const char *expectText;
    int expectCaret;
};

NumericEditState run(const KeyCase &c)
{
    NumericEditRules rules;
    rules.decimals = c.decimals;
    rules.minValue = c.minValue;
    NumericEditState s;
    s.text = QString::fromLatin1(c.text);
    s.caret = c.caret;
    s.selStart = c.caret;
    for (const char *k = c.keys; *k; ++k) {
        // Delete has a call of its own, while Backspace reaches KeyPress as character 8, like any
        // typed character.
        if (*k == 'D')
            rules.DeleteKey(s);
        else
            rules.KeyPress(s, QLatin1Char(*k));
    }
    return s;
}

// Carets count the gaps between characters, so in 12.50 position 3 is just behind the separator.
// Integer digits are inserted, decimal digits overwrite their place. Backspace in the decimals
// pulls the rest left and fills up with 0: from position 5 the first press drops the final 0 and
// the text looks unchanged, the second drops the 5 and gives 12.00. The last integer digit turns
// into 0 instead of vanishing, and a minus sign stays in front of it.
const KeyCase kCases[] = {
    {"separator jumps to first decimal slot", 2, 0, "12.50", 0, ".", "12.50", 3},
    {"digit overwrites decimal slot", 2, 0, "12.50", 0, ".7", "12.70", 4},
    {"second decimal digit", 2, 0, "12.50", 0, ".78", "12.78", 5},
    {"digit at the end is dropped", 2, 0, "12.50", 0, ".789", "12.78", 5},
    {"leading zero replaced", 2, 0, "0.00", 1, "5", "5.00", 1},
    {"integer digits inserted", 2, 0, "0.00", 1, "53", "53.00", 2},
    {"zero at position 0 dropped", 0, 0, "5", 0, "0", "5", 0},
    {"separator dropped without decimals", 0, 0, "5", 1, ".", "5", 1},
    {"backspace shifts decimals", 2, 0, "12.50", 5, "\b", "12.50", 4},
    {"backspace twice", 2, 0, "12.50", 5, "\b\b", "12.00", 3},
    {"backspace over separator moves only", 2, 0, "12.50", 5, "\b\b\b", "12.00", 2},
    {"backspace removes integer digit", 2, 0, "12.50", 5, "\b\b\b\b", "1.00", 1},
    {"last integer digit becomes zero", 2, 0, "12.50", 5, "\b\b\b\b\b", "0.00", 1},
    {"delete before separator skips it", 2, 0, "12.50", 2, "D", "12.50", 3},
    {"delete decimal digit", 2, 0, "12.57", 3, "D", "12.70", 3},
    {"delete last integer digit", 0, 0, "7", 0, "D", "0", 1},
    {"minus toggles on", 0, -1, "5", 1, "-", "-5", 2},
    {"minus toggles off", 0, -1, "5", 1, "--", "5", 1},
    {"minus ignored when min not negative", 0, 0, "5", 1, "-", "5", 1},
    {"negative zero takes digits", 0, -1, "0", 1, "-53", "-53", 3},
    {"negative zero with decimals", 2, -1, "-0.50", 2, "7", "-7.50", 2},
    {"backspace negative one digit", 2, -1, "-5.00", 2, "\b", "-0.00", 1},
    {"backspace negative no decimals", 0, -1, "-5", 2, "\b", "-0", 1},
    {"letters dropped", 0, 0, "12", 2, "a", "12", 2},
};

} // namespace

TEST(NumericEditRules, KeyTable)
{
    for (const KeyCase &c : kCases) {
        const NumericEditState s = run(c);
        EXPECT_EQ(s.text.toStdString(), c.expectText) << c.name;
        EXPECT_EQ(s.caret, c.expectCaret) << c.name;
    }
}

TEST(NumericEditRules, DeletingASelectionKeepsTheShape)
{
    NumericEditRules rules;
    // The fields are text, caret, selection start and selection length; here all four characters
    // are selected.
    NumericEditState s{QStringLiteral("5.00"), 4, 0, 4};
    rules.DeleteSelection(s);
    EXPECT_EQ(s.text, QStringLiteral("0.00"));

    rules.decimals = 0;
    NumericEditState t{QStringLiteral("123"), 3, 0, 3};
    rules.DeleteSelection(t);
    EXPECT_EQ(t.text, QStringLiteral("0"));

    // Backspace over a selection removes the selection only.
    NumericEditState u{QStringLiteral("123"), 3, 1, 2};
    // Only the selected 23 goes. If the key also deleted a character of its own, the 1 would go
    // too and the text would be 0.
    rules.KeyPress(u, QChar(8));
    EXPECT_EQ(u.text, QStringLiteral("1"));
}

TEST(NumericEditRules, TypingOverASelectionReplacesIt)
{
    // The typed key takes the place of the selection, whatever text was selected:
    // a text that is no number (set directly, as a record's field may hold one)
    // gives the same result as a number would.
    struct Case {
        const char *name;
        int decimals;
        const char *text;
        int selStart, selLength;
        const char *keys;
        const char *expectText;
        int expectCaret;
    } cases[] = {
        {"all of a number, two decimals", 2, "12.50", 0, 5, "5", "5.00", 1},
        {"all of a number, no decimals", 0, "123", 0, 3, "5", "5", 1},
        {"all of a text that is no number, two decimals", 2, "12A4", 0, 4, "5", "5.00", 1},
        {"all of a text that is no number, no decimals", 0, "12A4", 0, 4, "5", "5", 1},
        {"then more digits", 2, "12A4", 0, 4, "53.7", "53.70", 4},
        {"the letter alone, no decimals", 0, "12A4", 2, 1, "5", "1254", 3},
        {"the letter alone, two decimals: what is left is no number", 2, "12A4", 2, 1, "5", "5.00", 1},
        {"a letter left unselected", 2, "12A4", 0, 3, "7", "7.00", 1},
        {"Backspace over the whole of it", 2, "12A4", 0, 4, "\b", "0.00", 1},
        {"Delete over the whole of it", 0, "abc", 0, 3, "D", "0", 1},
        {"an empty text", 2, "", 0, 0, "", "", 0},
    };
    for (const Case &c : cases) {
        NumericEditRules rules;
        rules.decimals = c.decimals;
        // The caret starts at the end of the selection. Typing 5 over the A of 12A4 gives 1254
        // without decimals, but with two decimals the remaining digits are given up as well and
        // the text starts again as 5.00.
        NumericEditState s{QString::fromLatin1(c.text), c.selStart + c.selLength, c.selStart, c.selLength};
        for (const char *k = c.keys; *k; ++k) {
            if (*k == 'D')
                rules.DeleteKey(s);
            else
                rules.KeyPress(s, QLatin1Char(*k));
        }
        EXPECT_EQ(s.text.toStdString(), c.expectText) << c.name;
        EXPECT_EQ(s.caret, c.expectCaret) << c.name;
        double value = 0;
        // The row with an empty text sends no keys and stays empty, so it is not asked to parse.
        if (*c.expectText) {
            EXPECT_TRUE(rules.Parse(s.text, value)) << c.name;
        }
    }
}

TEST(NumericEditRules, FormatAndParse)
{
    NumericEditRules rules;
    EXPECT_EQ(rules.Format(0), QStringLiteral("0.00"));
    // A value that rounds to zero loses its sign, so -0.00 is not shown.
    EXPECT_EQ(rules.Format(-0.001), QStringLiteral("0.00"));
    rules.decimals = 3;
    EXPECT_EQ(rules.Format(-79999.999), QStringLiteral("-79999.999"));
    // Starts at 1 to show that a failed Parse writes 0 into the result and does not leave it
    // untouched.
    double v = 1;
    EXPECT_FALSE(rules.Parse(QStringLiteral("abc"), v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(rules.Parse(QStringLiteral("-12.50"), v));
    EXPECT_DOUBLE_EQ(v, -12.5);
    // The separator applies in both directions. Format fills up to three decimals, while Parse
    // also accepts fewer, as in 1,5.
    rules.separator = QLatin1Char(',');
    EXPECT_EQ(rules.Format(1.5), QStringLiteral("1,500"));
    EXPECT_TRUE(rules.Parse(QStringLiteral("1,5"), v));
    EXPECT_DOUBLE_EQ(v, 1.5);
}

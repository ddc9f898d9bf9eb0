#include "controls/ecrnameedit.h"
#include "qtapp.h"

#include "common/codepage.h"
#include "common/ui/dialogservice.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace controls;
using common::ui::DialogService;

namespace {

// A register that cannot print '~' or '#'.
bool dropTildeAndHash(std::string &text, int &caret)
{
    std::string out;
    for (char c : text)
        if (c != '~' && c != '#')
            out += c;
    const bool unchanged = out.size() == text.size();
    caret = std::max(0, caret + int(out.size()) - int(text.size()));
    text = out;
    return unchanged;
}

// Types characters the key tables of the test library do not know.
void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

class NameEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApp();
        DialogService::setScripted(true);
        DialogService::clearScript();
        edit.Filter = dropTildeAndHash;
        edit.OnChange = [this] { accepted.push_back(edit.Bytes()); };
        edit.show();
        edit.setFocus();
    }
    void TearDown() override
    {
        common::SetCodePage(QStringLiteral("windows-1252"));
        DialogService::clearScript();
    }
    TEcrNameEdit edit;
    std::vector<std::string> accepted;
};

TEST_F(NameEdit, FilterBeepsAndLeavesTheOwnersTextAlone)
{
    edit.setMaxLength(12);
    QTest::keyClicks(&edit, QStringLiteral("AB"));
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClicks(&edit, QStringLiteral("~"));
    EXPECT_EQ(DialogService::beeps(), 1);
    EXPECT_EQ(edit.Bytes(), "AB");
    EXPECT_EQ(edit.text(), QStringLiteral("AB"));
    EXPECT_EQ(edit.CaretByte(), 1);  // where the filter left it
    EXPECT_EQ(accepted, (std::vector<std::string>{"A", "AB"}));

    // A paste with a character the register lacks is refused whole, with
    // one beep; the text and the selection stay.
    QApplication::clipboard()->setText(QStringLiteral("C#D"));
    edit.setSelection(1, 1);
    edit.paste();
    EXPECT_EQ(DialogService::beeps(), 2);
    EXPECT_EQ(edit.Bytes(), "AB");
    EXPECT_EQ(edit.text(), QStringLiteral("AB"));
    EXPECT_EQ(edit.selectedText(), QStringLiteral("B"));
    EXPECT_EQ(accepted.size(), 2u);
}

// Text that comes without a key: an input method's commit, a drop, and the
// accessibility interface's insert, replace and set (which emit no
// textEdited): the same rules, and what is taken reaches the owner.
TEST_F(NameEdit, TextWithoutKeysRunsTheSameRulesAndReachesTheOwner)
{
    edit.setMaxLength(6);
    edit.setBytes("AB");
    edit.selectAll();
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&edit);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->editableTextInterface(), nullptr);

    a->editableTextInterface()->insertText(2, QStringLiteral("CD"));
    EXPECT_EQ(edit.Bytes(), "ABCD");
    EXPECT_EQ(accepted, (std::vector<std::string>{"ABCD"}));
    // Refused: a character the register lacks, one the code page lacks, a
    // text past the limit; the box shows its text and selection as before.
    edit.setSelection(1, 2);
    for (const QString &bad : {QStringLiteral("X~"), QString(QChar(0x4E2D)), QStringLiteral("VWXYZ")}) {
        SCOPED_TRACE(bad.toStdString());
        const int beeps = DialogService::beeps();
        a->editableTextInterface()->replaceText(1, 3, bad);
        EXPECT_EQ(edit.text(), QStringLiteral("ABCD"));
        EXPECT_EQ(edit.selectedText(), QStringLiteral("BC"));
        EXPECT_EQ(DialogService::beeps(), beeps + 1);
    }
    a->setText(QAccessible::Value, QStringLiteral("A#"));
    EXPECT_EQ(edit.text(), QStringLiteral("ABCD"));
    a->setText(QAccessible::Value, QStringLiteral("HELLO"));
    EXPECT_EQ(edit.Bytes(), "HELLO");

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("#"));
    QApplication::sendEvent(&edit, &commit);
    EXPECT_EQ(edit.Bytes(), "HELLO");
    QInputMethodEvent commit2;
    commit2.setCommitString(QStringLiteral("!"));
    QApplication::sendEvent(&edit, &commit2);
    EXPECT_EQ(edit.Bytes(), "HELLO!");
    EXPECT_EQ(accepted, (std::vector<std::string>{"ABCD", "HELLO", "HELLO!"}));

    // A drop: refused whole, or taken.
    edit.setMaxLength(12);
    const QString shown = edit.text();
    for (const char *dropped : {"X~Y", "XY"}) {
        QMimeData data;
        data.setText(QLatin1String(dropped));
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &enter);
        QDragMoveEvent move(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &move);
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &drop);
        if (dropped[1] == '~') {
            EXPECT_EQ(edit.text(), shown);
        }
    }
    EXPECT_NE(edit.Bytes().find("XY"), std::string::npos);
    EXPECT_EQ(accepted.size(), 4u);
}

TEST_F(NameEdit, ByteLimitHoldsForTypingAndPasting)
{
    edit.setMaxLength(4);
    QTest::keyClicks(&edit, QStringLiteral("ABCD"));
    EXPECT_EQ(DialogService::beeps(), 0);
    // A key or a paste past the limit is refused with a beep.
    QTest::keyClicks(&edit, QStringLiteral("E"));
    EXPECT_EQ(edit.Bytes(), "ABCD");
    EXPECT_EQ(DialogService::beeps(), 1);
    QApplication::clipboard()->setText(QStringLiteral("XY"));
    edit.setCursorPosition(1);
    edit.paste();
    EXPECT_EQ(edit.Bytes(), "ABCD");
    EXPECT_EQ(edit.cursorPosition(), 1);
    EXPECT_EQ(accepted.back(), "ABCD");
    EXPECT_EQ(DialogService::beeps(), 2);
}

TEST_F(NameEdit, ALineCopiedWithItsLineBreakIsPastedAsTheLine)
{
    edit.setMaxLength(12);
    edit.setBytes("AB");
    edit.setCursorPosition(1);
    // The one line break that ends the paste is dropped; the caret follows the line.
    QApplication::clipboard()->setText(QStringLiteral("XY\r\n"));
    edit.paste();
    EXPECT_EQ(edit.Bytes(), "AXYB");
    EXPECT_EQ(edit.cursorPosition(), 3);
    // Text on a second line would be lost: refused whole.
    for (const QString &clip : {QStringLiteral("C\nD"), QStringLiteral("C\n\n"), QStringLiteral("C\tD\n")}) {
        SCOPED_TRACE(clip.toStdString());
        const int beeps = DialogService::beeps();
        QApplication::clipboard()->setText(clip);
        edit.paste();
        EXPECT_EQ(edit.Bytes(), "AXYB");
        EXPECT_EQ(DialogService::beeps(), beeps + 1);
    }
    EXPECT_EQ(accepted, (std::vector<std::string>{"AXYB"}));
}

TEST_F(NameEdit, CharactersTheCodePageLacksAreRefusedWithABeep)
{
    edit.setMaxLength(12);
    typeText(&edit, QStringLiteral("AB"));
    // A typed character the code page has no byte for: refused, never "?".
    typeText(&edit, QString(QChar(0x4E2D)));
    EXPECT_EQ(DialogService::beeps(), 1);
    EXPECT_EQ(edit.Bytes(), "AB");
    EXPECT_EQ(edit.cursorPosition(), 2);
    EXPECT_EQ(accepted, (std::vector<std::string>{"A", "AB"}));
    // A paste with such a character is refused whole, with one beep.
    QApplication::clipboard()->setText(QStringLiteral("C") + QChar(0x4E2D) + QStringLiteral("?") + QChar(0x20AC)
                                       + QChar(0x4E2D) + QStringLiteral("D"));
    edit.paste();
    EXPECT_EQ(DialogService::beeps(), 2);
    EXPECT_EQ(edit.Bytes(), "AB");
    EXPECT_EQ(edit.cursorPosition(), 2);
    // One the code page holds is taken; a real "?" stays.
    QApplication::clipboard()->setText(QStringLiteral("C?") + QChar(0x20AC) + QStringLiteral("D"));
    edit.paste();
    EXPECT_EQ(DialogService::beeps(), 2);
    EXPECT_EQ(edit.Bytes(), "ABC?\x80" "D");
    EXPECT_EQ(edit.cursorPosition(), 6);
}

TEST_F(NameEdit, EnterMovesOnWhenAsked)
{
    QWidget box;
    auto *first = new TEcrNameEdit(&box);
    auto *second = new TEcrNameEdit(&box);
    first->EnterMovesFocus = true;
    box.show();
    QApplication::setActiveWindow(&box);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(second->hasFocus());
}

TEST_F(NameEdit, DoubleWidthMarksTheSelectionWithinTheLimit)
{
    struct Case {
        int maxLength;
        int selStart, selLength;
        std::string expected;
    };
    const Case cases[] = {
        {12, 0, 2, "A_B_ CD"},   // every selected character marked
        {12, 1, 3, "AB_ C_D"},   // a blank gets no mark
        {6, 0, 2, "A_B CD"},     // the selection shortened from its end to fit
        {5, 0, 2, "AB CD"},      // no room: nothing marked
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        edit.setMaxLength(c.maxLength);
        edit.setBytes("AB CD");
        edit.setSelection(c.selStart, c.selLength);
        edit.InsertDoubleWidth();
        EXPECT_EQ(edit.Bytes(), c.expected);
    }
}

TEST_F(NameEdit, DoubleByteTextModeRules)
{
    ASSERT_TRUE(common::SetCodePage(QStringLiteral("CP949")));
    const QString ga = QString::fromUtf8("\xea\xb0\x80");  // lead 0xB0, trail 0xA1 in this code page
    ASSERT_EQ(common::EncodeText(ga), "\xB0\xA1");
    edit.Filter = nullptr;
    edit.KanjiMode = 99;
    edit.DoubleWidthChar = '_';

    // (b) a mark typed after a double-byte character gets a blank after it.
    edit.setMaxLength(8);
    typeText(&edit, ga + QStringLiteral("_"));
    EXPECT_EQ(edit.Bytes(), "\xB0\xA1_ ");
    EXPECT_EQ(edit.CaretByte(), 4);
    // Backspace takes the mark and the blank together.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.Bytes(), "\xB0\xA1");
    EXPECT_EQ(edit.CaretByte(), 2);
    EXPECT_EQ(accepted.back(), "\xB0\xA1");
    // After an ordinary character Backspace deletes one character.
    QTest::keyClicks(&edit, QStringLiteral("x "));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.Bytes(), "\xB0\xA1x");

    // (a) a full text drops the mark after a double-byte character.
    edit.setBytes("");
    edit.setMaxLength(3);
    typeText(&edit, ga + QStringLiteral("_"));
    EXPECT_EQ(edit.Bytes(), "\xB0\xA1");

    // The limit counts bytes: one byte left takes no double-byte character.
    edit.setBytes("AB");
    edit.setCursorPosition(2);
    typeText(&edit, ga);
    EXPECT_EQ(edit.Bytes(), "AB");
}

// Kanji table mode keeps the double-byte rules of the double-byte text mode:
// the register form of a double-width kanji is kanji, mark, blank.
TEST_F(NameEdit, KanjiTableModeMarksKanjiWithMarkAndBlank)
{
    ASSERT_TRUE(common::SetCodePage(QStringLiteral("SHIFT_JIS")));
    const QString a = QString::fromUtf8("\xe4\xba\x9c"), b = QString::fromUtf8("\xe5\x94\x96");  // 88 9F, 88 A0
    const QString mark = QString::fromUtf8("\xef\xbd\xaf");                                        // AF
    ASSERT_EQ(common::EncodeText(a + b + mark), "\x88\x9F\x88\xA0\xAF");
    edit.Filter = nullptr;
    edit.KanjiMode = 1;
    edit.DoubleWidthChar = '\xAF';
    edit.setMaxLength(12);

    // A typed mark gets its blank; what follows comes after the blank.
    typeText(&edit, a + mark + QStringLiteral("A"));
    EXPECT_EQ(edit.Bytes(), "\x88\x9F\xAF A");
    // Backspace over mark and blank takes both.
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.Bytes(), "\x88\x9F" "A");
    EXPECT_EQ(edit.CaretByte(), 2);

    // The W button: mark and blank after each kanji, the mark alone after a letter.
    struct Case {
        int maxLength;
        std::string expected;
    };
    const Case cases[] = {
        {12, "\x88\x9F\xAF \x88\xA0\xAF X\xAF"},
        {9, "\x88\x9F\xAF \x88\xA0\xAF X"},   // the limit counts the blanks
        {7, "\x88\x9F\xAF \x88\xA0X"},
        {5, "\x88\x9F\x88\xA0X"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.maxLength);
        edit.setMaxLength(c.maxLength);
        edit.setBytes("\x88\x9F\x88\xA0X");
        edit.selectAll();
        edit.InsertDoubleWidth();
        EXPECT_EQ(edit.Bytes(), c.expected);
    }

    // A full text drops the mark typed after a kanji.
    edit.setMaxLength(3);
    edit.setBytes("");
    typeText(&edit, a + mark);
    EXPECT_EQ(edit.Bytes(), "\x88\x9F");
}

} // namespace

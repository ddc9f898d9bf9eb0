/*
 * Drives a numeric edit box as a user would, with keys, clipboard, input method events and focus
 * moves, and checks its text, its value and the callbacks it raises. Keys act at the caret, so the
 * typing tests first show and focus the box, then place the caret or select the text. The decimals
 * and the range are set before that, because they decide what a key may do. The clipboard is
 * shared by the whole program, so a test fills it just before it pastes. The last test hands the
 * reading of typed text to a callback, which replaces the fixed decimal shape with free typing.
 */
#include "controls/numericedit.h"
#include "qtapp.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace controls;

TEST(TVornNumericEdit, NewBoxAndDecimals)
{
    TVornNumericEdit e;
    EXPECT_EQ(e.text(), QStringLiteral("0.00"));
    EXPECT_EQ(e.Version(), QStringLiteral("1.00.08"));
    int changes = 0;
    e.OnChange = [&] { ++changes; };
    // Changing the decimals rewrites the text from 0.00 to 0 but is no change of value, so the
    // counter checked further down is still 0.
    e.setDecimals(0);
    EXPECT_EQ(e.text(), QStringLiteral("0"));
    // A count out of range is clamped, not refused: 12 becomes 9 and -1 becomes 0.
    e.setDecimals(12);
    EXPECT_EQ(e.Decimals(), 9);
    e.setDecimals(-1);
    EXPECT_EQ(e.Decimals(), 0);
    EXPECT_EQ(changes, 0);
    e.setValue(42);
    EXPECT_EQ(e.text(), QStringLiteral("42"));
    EXPECT_EQ(changes, 1);
    // Setting the value already held raises no second event.
    e.setValue(42);
    EXPECT_EQ(changes, 1);
}

TEST(TVornNumericEdit, ReadingAValueNeverThrows)
{
    TVornNumericEdit e;
    // An unreadable text reads as 0, so ValueValid is what tells it from a real zero.
    e.setText(QStringLiteral("abc"));
    EXPECT_EQ(e.Value(), 0);
    EXPECT_FALSE(e.ValueValid());
    e.setText(QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(e.Value(), 12.5);
}

TEST(TVornNumericEdit, TypingThroughTheWidget)
{
    TVornNumericEdit e;
    e.show();
    e.setFocus();
    // Position 1 is just behind the leading 0 of 0.00. The 5 replaces that zero and the 3 goes in
    // behind it, which gives 53.00.
    e.setCursorPosition(1);
    QTest::keyClicks(&e, QStringLiteral("53"));
    EXPECT_EQ(e.text(), QStringLiteral("53.00"));
    // The text already has its point, so the key moves the caret past it. The 7 and the 8 then
    // overwrite the two decimal places and the x between them is dropped.
    QTest::keyClick(&e, Qt::Key_Period);
    QTest::keyClicks(&e, QStringLiteral("7x8"));
    EXPECT_EQ(e.text(), QStringLiteral("53.78"));
    EXPECT_DOUBLE_EQ(e.Value(), 53.78);
    e.selectAll();
    // Deleting everything leaves a zero with its decimals, not an empty text.
    QTest::keyClick(&e, Qt::Key_Delete);
    EXPECT_EQ(e.text(), QStringLiteral("0.00"));

    // A text that is no number, selected and typed over, gives the typed amount.
    e.setText(QStringLiteral("12A4"));
    e.selectAll();
    QTest::keyClicks(&e, QStringLiteral("5"));
    EXPECT_EQ(e.text(), QStringLiteral("5.00"));
    EXPECT_DOUBLE_EQ(e.Value(), 5);
}

TEST(TVornNumericEdit, MinusOnlyWithANegativeMinimumAndMaxLength)
{
    TVornNumericEdit e;
    e.setDecimals(0);
    e.setMinValue(-1);
    e.show();
    e.setFocus();
    e.setCursorPosition(1);
    QTest::keyClicks(&e, QStringLiteral("-53"));
    EXPECT_EQ(e.text(), QStringLiteral("-53"));
    // With a minimum of 0 the minus key does nothing at all: it does not even take away the sign
    // already there. Raising the minimum leaves the text alone too, although -53 is now below it.
    e.setMinValue(0);
    QTest::keyClick(&e, Qt::Key_Minus);
    EXPECT_EQ(e.text(), QStringLiteral("-53"));
    e.setText(QStringLiteral("12"));
    e.setMaxLength(3);
    e.setCursorPosition(2);
    // Two of the three places are taken, so the 3 fits and the 4 and 5 are dropped.
    QTest::keyClicks(&e, QStringLiteral("345"));
    EXPECT_EQ(e.text(), QStringLiteral("123"));
}

TEST(TVornNumericEdit, RefusingKeysAboveTheMaximum)
{
    TVornNumericEdit e;
    e.setMaxValue(9.99);
    e.show();
    e.setFocus();
    e.setCursorPosition(1);
    // Off, the range is only reported.
    QTest::keyClicks(&e, QStringLiteral("12"));
    EXPECT_EQ(e.text(), QStringLiteral("12.00"));
    e.setText(QStringLiteral("0.00"));
    e.RefuseAboveMax = true;
    e.setCursorPosition(1);
    // The 1 gives 1.00. The 2 would give 12.00, above 9.99, and is refused, so the point and the
    // two nines act on 1.00 and make it 1.99.
    QTest::keyClicks(&e, QStringLiteral("12.99"));
    EXPECT_EQ(e.text(), QStringLiteral("1.99"));
    e.selectAll();
    QApplication::clipboard()->setText(QStringLiteral("25"));
    // A paste is judged digit by digit: the 2 replaces the selection, then the 5 would make 25.00
    // and is refused.
    e.PasteFromClipboard();
    EXPECT_EQ(e.text(), QStringLiteral("2.00"));
    // A value set by the program is not cut.
    e.setValue(42);
    EXPECT_EQ(e.text(), QStringLiteral("42.00"));
}

TEST(TVornNumericEdit, PasteGoesThroughTheKeyRules)
{
    TVornNumericEdit e;
    e.setDecimals(0);
    e.show();
    e.setFocus();
    e.setCursorPosition(1);
    // The letter is skipped and does not end the paste, so the 2 after it still arrives.
    QApplication::clipboard()->setText(QStringLiteral("1a2"));
    e.PasteFromClipboard();
    EXPECT_EQ(e.text(), QStringLiteral("12"));
}

TEST(TVornNumericEdit, ValidChangeAndInvalidEntry)
{
    QWidget form;
    auto *e = new TVornNumericEdit(&form);
    auto *other = new QLineEdit(&form);
    other->move(0, 40);
    e->setDecimals(0);
    e->setMinValue(1);
    e->setMaxValue(99);
    form.show();
    // Focus events reach the widgets only while their window is the active one, and the invalid
    // entry checks below depend on them.
    QApplication::setActiveWindow(&form);
    int valid = 0, invalid = 0;
    e->OnValidChange = [&] { ++valid; };
    e->OnInvalidEntry = [&] { ++invalid; };
    e->setFocus();
    e->setCursorPosition(1);
    QTest::keyClicks(e, QStringLiteral("50"));
    EXPECT_EQ(e->text(), QStringLiteral("50"));
    // Typing passes through 5 and then 50, both within 1 to 99, so each key counts as one valid
    // change.
    EXPECT_EQ(valid, 2);
    other->setFocus();
    EXPECT_EQ(invalid, 0);
    // 0 is below the minimum of 1. Once the box has been entered and left with it, one invalid
    // entry has been reported, whereas leaving it with 50 reported none.
    e->setValue(0);
    e->setFocus();
    other->setFocus();
    EXPECT_EQ(invalid, 1);
    // A handler that throws does not stop the box.
    e->OnValidChange = [] { throw std::runtime_error("x"); };
    e->setValue(5);
    EXPECT_EQ(e->text(), QStringLiteral("5"));
}

TEST(TVornNumericEdit, CutAndEmptyPastesReportTheChange)
{
    // One action on a box whose whole text, 125, is selected, and the text it must leave.
    struct Case {
        const char *name;
        const char *clipboard; // nullptr: Ctrl+X
        const char *after;
    } cases[] = {
        {"cut", nullptr, "0"},
        {"paste nothing", "", "0"},
        {"paste no digit", "abc", "0"},
        {"paste digits", "47", "47"},
    };
    for (const Case &c : cases) {
        TVornNumericEdit e;
        e.setDecimals(0);
        e.setMinValue(0);
        e.setMaxValue(1000);
        // Set before the callbacks are attached, so that this change is not counted.
        e.setValue(125);
        e.show();
        e.setFocus();
        int changes = 0, valid = 0, signals_ = 0;
        e.OnChange = [&] { ++changes; };
        e.OnValidChange = [&] { ++valid; };
        QObject::connect(&e, &TVornNumericEdit::valueChanged, [&] { ++signals_; });
        e.selectAll();
        if (c.clipboard) {
            QApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
            QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClick(&e, Qt::Key_X, Qt::ControlModifier);
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("125"));
        }
        EXPECT_EQ(e.text(), QLatin1String(c.after)) << c.name;
        // The number of reports for one action is left open, but there must be at least one. The
        // results all lie within 0 to 1000, so the three ways of reporting must agree on the
        // count.
        EXPECT_GE(changes, 1) << c.name;
        EXPECT_EQ(valid, changes) << c.name;
        EXPECT_EQ(signals_, changes) << c.name;
    }
}

TEST(TVornNumericEdit, InputMethodAndSelectionPasteFollowTheKeyRules)
{
    TVornNumericEdit e;
    e.setDecimals(0);
    e.setValue(12);
    e.show();
    e.setFocus();
    e.setCursorPosition(2);
    int changes = 0;
    e.OnChange = [&] { ++changes; };
    // Text still being composed is not part of the content, so nothing changes until the commit.
    QInputMethodEvent compose(QStringLiteral("x"), {});
    QApplication::sendEvent(&e, &compose);
    EXPECT_EQ(e.text(), QStringLiteral("12"));
    QInputMethodEvent commit;
    // Of the three committed characters only the 3 passes the key rules, and the commit raises a
    // single change.
    commit.setCommitString(QStringLiteral("x3\u00e9"));
    QApplication::sendEvent(&e, &commit);
    EXPECT_EQ(e.text(), QStringLiteral("123"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(e.Value(), 123);

    // The desktop's selection paste (where the platform has one) types too.
    QClipboard *clip = QApplication::clipboard();
    if (clip->supportsSelection())
        clip->setText(QStringLiteral("4abc"), QClipboard::Selection);
    // The click near the right edge lands behind the last digit, so the pasted 4 is appended to
    // 123 and the letters are dropped.
    QTest::mouseClick(&e, Qt::MiddleButton, Qt::NoModifier, QPoint(e.width() - 4, e.height() / 2));
    EXPECT_EQ(e.text(), clip->supportsSelection() ? QStringLiteral("1234") : QStringLiteral("123"));
    EXPECT_TRUE(e.ValueValid());
}

namespace {
// An owner's reading for the amount typing: digits alone in hundredths, a
// point as typed, at most two decimals and six digits.
std::optional<TVornNumericEdit::TypedAmount> readHundredths(const QString &typed)
{
    // Without a point the digits count hundredths: 1250 is 12.50. With one, the part behind it is
    // filled up to two places, so 3.5 becomes 350 units and reads as 3.50. A second point stays in
    // the part behind the first and fails the digit check.
    const qsizetype point = typed.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? typed : typed.left(point), cents = point < 0 ? QString() : typed.mid(point + 1);
    if (point >= 0)
        cents = cents.leftJustified(2, QLatin1Char('0'));
    const QString digits = point < 0 ? whole : whole + cents;
    for (QChar c : digits)
        if (!c.isDigit())
            return std::nullopt;
    // The limit of six digits includes the filled-up cents, and it also keeps the number far
    // inside the range of the conversion below.
    if (cents.size() > 2 || digits.size() > 6)
        return std::nullopt;
    // An empty text reads as zero instead of being refused, so the box can be emptied while
    // typing.
    const long long units = digits.isEmpty() ? 0 : digits.toLongLong();
    return TVornNumericEdit::TypedAmount{QString::number(double(units) / 100, 'f', 2), double(units) / 100};
}
} // namespace

// With a reader the box holds the text as typed and shows the reader's form
// once left or on Enter, with no change event for it; keys the reader does not
// take are dropped; Value reads through the reader.
TEST(TVornNumericEdit, AmountTypingKeepsTheTextAsTyped)
{
    QWidget window;
    auto *e = new TVornNumericEdit(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    e->AmountReader = readHundredths;
    QStringList changes;
    e->OnChange = [&] { changes << e->text(); };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("12a5-0"));
    EXPECT_EQ(e->text(), QStringLiteral("1250"));
    EXPECT_DOUBLE_EQ(e->Value(), 12.5);
    // One event for each key taken; the refused a and minus raise none.
    EXPECT_EQ(changes, QStringList({"1", "12", "125", "1250"}));
    QTest::keyClicks(e, QStringLiteral("999"));  // the seventh digit refused
    EXPECT_EQ(e->text(), QStringLiteral("125099"));
    // Backspace takes the last 9 of 125099, then Home and Delete take the leading 1. What is left,
    // 2509, is shown as 25.09 on Enter.
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClick(e, Qt::Key_Delete);
    EXPECT_EQ(e->text(), QStringLiteral("2509"));
    changes.clear();
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(e->text(), QStringLiteral("25.09"));
    EXPECT_TRUE(changes.isEmpty());

    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("3.5.7"));  // the second point refused
    EXPECT_EQ(e->text(), QStringLiteral("3.57"));
    // Two presses leave a bare point at the end, which the reader still accepts and reads as 3.00.
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), QStringLiteral("3."));
    changes.clear();
    other->setFocus();
    EXPECT_EQ(e->text(), QStringLiteral("3.00"));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_DOUBLE_EQ(e->Value(), 3);

    // A paste enters as typed, through the reader.
    e->setFocus();
    e->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("7x25"));
    // The x is refused and 725 stays as typed; the reader's form, 7.25, is not shown while the box
    // has the focus.
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), QStringLiteral("725"));
}

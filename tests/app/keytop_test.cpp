// The key-top lines of the key layout window on a key without a function or
// on a block of keys: what is typed there has no key top to go to, and the
// window says so.
#include "editors/keyboard/core/keyboardjob.h"

#include "pluwindowinput.h"
#include "textroutes.h"

#include "../common/recordchange.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/keyboard/keysheetpainter.h"
#include "controls/ecrnameedit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>

namespace apptest {
namespace {

class KeyTopWindows : public EditorWindows {};

// A letter typed into the first key-top line of a position without a key
// function: a box says the key keeps no text, the line shows nothing again,
// and File Save leaves the job byte-identical.
TEST_F(KeyTopWindows, TextTypedOnAKeyWithoutAFunctionIsNotDroppedWithoutAWord)
{
    // The large sample's flat keyboard with its first programmed key taken off.
    SampleEdits edits;
    edits.job = [](std::string &bytes) {
        for (size_t at = bytes.find("\r\n0213:"); at != std::string::npos; at = bytes.find("\r\n0213:", at + 2)) {
            const size_t slash = bytes.find('/', at);
            if (bytes.compare(slash + 1, 6, "0000\r\n") != 0) {
                bytes.replace(slash + 1, bytes.find("\r\n", slash) - slash - 1, "0000");
                return;
            }
        }
        ADD_FAILURE() << "no programmed key";
    };
    orvik::TMainForm *f = openSample("ORVK220.EDF", QStringLiteral("S.EDF"), edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    auto *w = qobject_cast<keyboard::TEditKeyForm *>(openFromMenu(*f, "AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(kid<QAbstractButton>(w, "DispGrpItem1"), Qt::LeftButton);
    ASSERT_EQ(w->EditMode(), 1);
    // The first position of the keyboard without a function.
    const keyboard::KeySheet &sheet = w->Job().Sheet;
    const int cs = w->View().scale.cellSize;
    QPoint empty;
    for (int r = 1; r <= sheet.rows() && empty.isNull(); ++r)
        for (int k = 1; k <= sheet.cols() && empty.isNull(); ++k)
            if (sheet.at(k, r).Shape != keyboard::ksOutside && (sheet.at(k, r).KeyCode & 0xFFFF) == 0)
                empty = QPoint(k, r);
    ASSERT_FALSE(empty.isNull()) << "every position holds a key";
    QTest::mouseClick(w->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {},
                      QPoint((empty.x() - 1) * cs + cs / 2, (empty.y() - 1) * cs + cs / 2));
    QApplication::processEvents();
    ASSERT_EQ(w->CurCol(), empty.x());
    ASSERT_EQ(w->CurRow(), empty.y());
    auto *line = kid<QLineEdit>(w, "Line1");
    ASSERT_NE(line, nullptr);
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(5, 5));
    {
        BoxAnswers ok({QMessageBox::Ok});
        QTest::keyClick(line, Qt::Key_T);
        ASSERT_TRUE(ok.done()) << "no word on the text";
        EXPECT_TRUE(ok.texts.front().contains(QStringLiteral("no function"))) << ok.texts.front().toStdString();
    }
    EXPECT_EQ(line->text(), QString());
    EXPECT_TRUE(lines.Saved([&] {
        f->action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
    }));
}


// A block of two keys dragged over, then a letter typed into the first
// key-top line: the text would go to no key (the block takes font, colours
// and alignment, not text), so a box says so, the line shows nothing again
// and File Save leaves the job byte-identical.
TEST_F(KeyTopWindows, TextTypedOnABlockOfKeysIsNotDroppedWithoutAWord)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    auto *w = qobject_cast<keyboard::TEditKeyForm *>(openFromMenu(*f, "AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(kid<QAbstractButton>(w, "DispGrpItem1"), Qt::LeftButton);
    ASSERT_EQ(w->EditMode(), 1);
    // Two keys side by side, each one cell.
    const keyboard::KeySheet &sheet = w->Job().Sheet;
    const int cs = w->View().scale.cellSize;
    auto key = [&](int k, int r) {
        return sheet.at(k, r).Shape != keyboard::ksOutside && (sheet.at(k, r).KeyCode & 0xFFFF) != 0;
    };
    QPoint first;
    for (int r = 1; r <= sheet.rows() && first.isNull(); ++r)
        for (int k = 1; k < sheet.cols() && first.isNull(); ++k)
            if (key(k, r) && key(k + 1, r))
                first = QPoint(k, r);
    ASSERT_FALSE(first.isNull()) << "no two keys side by side";
    QWidget *cav = w->EditKeyImageForm()->KeyCav();
    const QPoint from((first.x() - 1) * cs + cs / 2, (first.y() - 1) * cs + cs / 2), to = from + QPoint(cs, 0);
    QTest::mousePress(cav, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), cav->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(cav, &move);
    QTest::mouseRelease(cav, Qt::LeftButton, {}, to);
    QApplication::processEvents();
    ASSERT_FALSE(w->SelRect().single()) << "the drag selected one key";
    auto *line = kid<QLineEdit>(w, "Line1");
    ASSERT_NE(line, nullptr);
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(5, 5));
    {
        BoxAnswers ok({QMessageBox::Ok});
        QTest::keyClick(line, Qt::Key_T);
        ASSERT_TRUE(ok.done()) << "no word on the text";
        EXPECT_TRUE(ok.texts.front().contains(QStringLiteral("one key at a time"))) << ok.texts.front().toStdString();
    }
    EXPECT_EQ(line->text(), QString());
    EXPECT_TRUE(lines.Saved([&] {
        f->action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
    }));
}

// The first key-top line of a key with a function, by every route a text
// comes: a text the key's font holds is taken and written to the layout file
// with the save; an emoji (which would be kept as "?") or a text longer than
// the line's 16 bytes is refused whole, with a beep: the line shows what the
// key holds, and the save leaves the layout file as it was.
TEST_F(KeyTopWindows, ALineTakesATextWholeOrRefusesItWholeByEveryRoute)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *w = qobject_cast<keyboard::TEditKeyForm *>(openFromMenu(*f, "AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(kid<QAbstractButton>(w, "DispGrpItem1"), Qt::LeftButton);
    ASSERT_EQ(w->EditMode(), 1);
    const keyboard::KeySheet &sheet = w->Job().Sheet;
    const int cs = w->View().scale.cellSize;
    QPoint key;
    for (int r = 1; r <= sheet.rows() && key.isNull(); ++r)
        for (int k = 1; k <= sheet.cols() && key.isNull(); ++k)
            if (sheet.at(k, r).Shape != keyboard::ksOutside && (sheet.at(k, r).KeyCode & 0xFFFF) != 0)
                key = QPoint(k, r);
    ASSERT_FALSE(key.isNull()) << "no key with a function";
    QTest::mouseClick(w->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {},
                      QPoint((key.x() - 1) * cs + cs / 2, (key.y() - 1) * cs + cs / 2));
    QApplication::processEvents();
    auto *line = kid<controls::TEcrNameEdit>(w, "Line1");
    ASSERT_NE(line, nullptr);
    auto save = [&] {
        NoBoxes none;
        f->action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        EXPECT_EQ(none.texts, QStringList());
    };
    auto select = [&] {
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    };
    save();
    const TextRoute routes[] = {TextRoute::Typed, TextRoute::Pasted, TextRoute::Committed, TextRoute::Composed,
                                TextRoute::AccessibleReplace, TextRoute::AccessibleSet, TextRoute::AccessibleInsert};
    for (TextRoute route : routes)
        for (const QString &text : {QString::fromUtf8("\xf0\x9f\x8d\x8c"), QString::fromUtf8("A\xf0\x9f\x8d\x8c"),
                                    QString(17, QLatin1Char('W'))}) {
            if (route == TextRoute::Typed && text.size() > 2)
                continue;   // typed keys are each taken or refused
            SCOPED_TRACE(std::string(routeName(route)) + " " + text.toStdString());
            const std::string layout = readFile(QStringLiteral("S.klf"));
            select();
            const QString held = line->text();
            const int beeps = DialogService::beeps();
            enterText(line, route, text);
            EXPECT_EQ(line->text(), held);
            EXPECT_GT(DialogService::beeps(), beeps);
            save();
            EXPECT_EQ(readFile(QStringLiteral("S.klf")), layout);
        }
    int n = 0;
    for (TextRoute route : routes) {
        SCOPED_TRACE(routeName(route));
        select();
        // An insert goes in at the caret, after the selected text.
        const QString text = QStringLiteral("K%1").arg(n++);
        const QString expected = (route == TextRoute::AccessibleInsert ? line->text() : QString()) + text;
        enterText(line, route, text);
        EXPECT_EQ(line->text(), expected);
        save();
        EXPECT_NE(readFile(QStringLiteral("S.klf")).find(expected.toStdString()), std::string::npos);
    }
}

}  // namespace
}  // namespace apptest

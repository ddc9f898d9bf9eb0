// The key-top lines of the key layout window on a key without a function or
// on a block of keys: what is typed there has no key top to go to, and the
// window says so.
#include "editors/keyboard/core/keyboardjob.h"

#include "pluwindowinput.h"

#include "../common/recordchange.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/keyboard/keysheetpainter.h"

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

}  // namespace
}  // namespace apptest

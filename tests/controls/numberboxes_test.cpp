// The number boxes read full-width digits, sign and point as their ASCII
// forms by every route text takes: keys, an input method's commit (alone or
// after its preedit), a paste, the accessibility interface.
#include "controls/numberspinbox.h"
#include "controls/numbertext.h"
#include "controls/numericedit.h"
#include "qtapp.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace controls;

namespace {

QString fw(const char *utf8) { return QString::fromUtf8(utf8); }

enum class Route { Key, Commit, Composed, Paste, AccessibleSet };

void enter(QWidget *w, Route route, const QString &text)
{
    QWidget *line = w->findChild<QLineEdit *>() ? static_cast<QWidget *>(w->findChild<QLineEdit *>()) : w;
    switch (route) {
    case Route::Key:
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
        break;
    case Route::Composed: {
        QInputMethodEvent preedit(text, {});
        QApplication::sendEvent(w, &preedit);
        [[fallthrough]];
    }
    case Route::Commit: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(w, &commit);
        break;
    }
    case Route::Paste:
        QApplication::clipboard()->setText(text);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        break;
    case Route::AccessibleSet:
        QAccessible::queryAccessibleInterface(qobject_cast<QLineEdit *>(w) ? w : line)->setText(QAccessible::Value, text);
        break;
    }
}

}  // namespace

TEST(NumberText, FullWidthFormsReadAsAscii)
{
    EXPECT_EQ(NarrowNumberText(fw("\xef\xbc\x91\xef\xbc\x92\xef\xbc\x8e\xef\xbc\x95")), QStringLiteral("12.5"));
    EXPECT_EQ(NarrowNumberText(fw("\xef\xbc\x8d\xe3\x83\xbc\xe3\x80\x82")), QStringLiteral("--."));
    // A letter or a kanji stays what it is.
    EXPECT_EQ(NarrowNumberText(fw("A\xe5\xb1\xb1")), fw("A\xe5\xb1\xb1"));
}

// A full-width 12 by every route: the numeric edit shows 12 (with its
// decimals), the spin box holds 12; letters leave the spin box as it was.
TEST(NumberBoxes, FullWidthDigitsByEveryRoute)
{
    testApp();
    for (Route route : {Route::Key, Route::Commit, Route::Composed, Route::Paste, Route::AccessibleSet}) {
        SCOPED_TRACE(int(route));
        TVornNumericEdit e;
        e.setDecimals(2);
        e.setMaxValue(999);
        e.setMaxLength(6);
        e.show();
        e.setFocus();
        e.selectAll();
        enter(&e, route, fw("\xef\xbc\x91\xef\xbc\x92"));
        EXPECT_EQ(e.text(), QStringLiteral("12.00"));
        EXPECT_EQ(e.Value(), 12);

        if (route == Route::AccessibleSet)
            continue;   // the platform's interface sets no text into a spin box's line
        TNumberSpinBox s;
        s.setRange(0, 99);
        s.setValue(5);
        s.show();
        s.setFocus();
        s.selectAll();
        enter(&s, route, fw("\xef\xbc\x91\xef\xbc\x92"));
        EXPECT_EQ(s.value(), 12);
        s.selectAll();
        enter(&s, route, QStringLiteral("ab"));
        EXPECT_EQ(s.value(), 12);
    }
}

// Text into the dialogs the editors open, by the routes a user's tools send
// it: the Create PLU codes and the customer Add number read full-width digits
// as digits and refuse a text they cannot hold whole, with the status bar's
// word; the word goes once a change is taken, also one with no key.
#include "pluwindowinput.h"
#include "textroutes.h"

#include "../common/recordchange.h"
#include "controls/ecrnameedit.h"
#include "editors/masters/customerform.h"

#include <QLabel>
#include <QToolButton>

namespace apptest {
namespace {

const QString kWord = QStringLiteral("Not taken:");

class DialogInput : public EditorWindows {};

// ORVK210 under code page 932, the PLU window's Create PLU: "110" committed
// by an input method in full-width mode, a range whose end is committed the
// same way, 17 digits pasted and "12AB" set through the accessibility
// interface. The first two are created; the others are refused whole with the
// word (the box keeps what it had) and Create then makes nothing.
TEST_F(DialogInput, CreatePluCodesReadFullWidthDigitsAndRefuseWhatTheyCannotHold)
{
    useShiftJisWithShippedKanji();
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("K.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("K.EDF")));
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    QLabel *word = f->statusPanel(2);
    fromButton<editors::TEditPluAddForm>(plu, "NewBtn", [&](editors::TEditPluAddForm *d) {
        auto *start = kid<controls::TEcrNameEdit>(d, "PluCdSt");
        auto *end = kid<controls::TEcrNameEdit>(d, "PluCdEd");
        ASSERT_TRUE(start && end);
        start->setFocus();
        enterText(start, TextRoute::Composed, QStringLiteral("\uff11\uff11\uff10"));
        EXPECT_EQ(start->text(), QStringLiteral("110"));
        QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);

        clickButton(kid<QRadioButton>(d, "RngRadio"));
        typeInto(start, QStringLiteral("600"));
        end->setFocus();
        enterText(end, TextRoute::Committed, QStringLiteral("\uff16\uff10\uff12"));
        EXPECT_EQ(end->text(), QStringLiteral("602"));
        QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
        clickButton(kid<QRadioButton>(d, "SngRadio"));

        struct Refused {
            TextRoute route;
            const char *text, *why;
        };
        for (const Refused &r : {Refused{TextRoute::Pasted, "12345678901234567", "longer"},
                                 Refused{TextRoute::AccessibleSet, "12AB", "only digits"},
                                 Refused{TextRoute::Composed, "\xef\xbc\x91\xef\xbc\xa1", "only digits"}}) {
            SCOPED_TRACE(r.text);
            DialogService::clearScript();
            typeInto(start, QStringLiteral("7"));
            QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
            enterText(start, r.route, QString::fromUtf8(r.text));
            EXPECT_EQ(start->text(), QStringLiteral("7"));
            EXPECT_EQ(DialogService::beeps(), 1);
            EXPECT_TRUE(word->text().startsWith(kWord)) << word->text().toStdString();
            EXPECT_TRUE(word->text().contains(QLatin1String(r.why))) << word->text().toStdString();
            // A change taken by the same route takes the word away.
            enterText(start, TextRoute::AccessibleSet, QStringLiteral("8"));
            EXPECT_EQ(start->text(), QStringLiteral("8"));
            EXPECT_FALSE(word->text().startsWith(kWord)) << word->text().toStdString();
        }
    });
    EXPECT_TRUE(lines.Saved(
        [&] {
            NoBoxes none;
            f->action(QStringLiteral("AFile_Save"))->trigger();
            QApplication::processEvents();
        },
        {{"9010:R00000000000110", testing_support::LineChange::Holds("PLU")},
         {"9010:R00000000000600", testing_support::LineChange::Holds("PLU")},
         {"9010:R00000000000601", testing_support::LineChange::Holds("PLU")},
         {"9010:R00000000000602", testing_support::LineChange::Holds("PLU")},
         {"9011:R00000000000110", testing_support::LineChange::Holds("PLU")},
         {"9011:R00000000000600", testing_support::LineChange::Holds("PLU")},
         {"9011:R00000000000601", testing_support::LineChange::Holds("PLU")},
         {"9011:R00000000000602", testing_support::LineChange::Holds("PLU")}}));
}

// Customer File > Add under code page 932: the number committed by an input
// method in full-width mode is taken as its digits and the customer saved
// under it; an accessibility set of a name the register cannot hold is
// refused with the word, which the next set that is taken takes away.
TEST_F(DialogInput, CustomerAddNumberReadsFullWidthDigits)
{
    useShiftJisWithShippedKanji();
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
    ASSERT_NE(w, nullptr);
    QLabel *word = f->statusPanel(2);
    bool ran = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *add = qobject_cast<editors::TEditCustomerFileAddForm *>(top); add && add->isVisible()) {
                ran = true;
                auto *number = add->findChild<controls::TEcrNameEdit *>(QStringLiteral("NumberEdt"));
                auto *name = add->findChild<controls::TEcrNameEdit *>(QStringLiteral("NameEdt"));
                number->setFocus();
                enterText(number, TextRoute::Composed, QStringLiteral("\uff17\uff17"));
                EXPECT_EQ(number->text(), QStringLiteral("77"));
                name->setFocus();
                enterText(name, TextRoute::AccessibleSet, QStringLiteral("A\U0001F370"));
                EXPECT_EQ(name->text(), QString());
                EXPECT_TRUE(word->text().startsWith(kWord)) << word->text().toStdString();
                enterText(name, TextRoute::AccessibleSet, QStringLiteral("SEVENTYSEVEN"));
                EXPECT_FALSE(word->text().startsWith(kWord)) << word->text().toStdString();
                QTest::mouseClick(add->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
                return;
            }
    });
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("NewBtn")), Qt::LeftButton);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(lines.Saved(
        [&] {
            NoBoxes none;
            f->action(QStringLiteral("AFile_Save"))->trigger();
            QApplication::processEvents();
        },
        {{"6501:R00000077", testing_support::LineChange::Any()}}));
}

}  // namespace
}  // namespace apptest

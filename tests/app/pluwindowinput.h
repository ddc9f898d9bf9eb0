// Driving the PLU windows' dialogs as a user does: the add, copy and delete
// dialogs opened from their buttons and filled in by clicks and keys, and
// the Excel Import's column matching and message boxes answered.
#pragma once

#include "editorwindows.h"

#include "app/dialogs/plulistform.h"
#include "controls/stringgridex.h"
#include "editors/plu/pludialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <functional>

namespace apptest {

// The child of w named name.
template <typename T> T *kid(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Clicks the button of the window and runs script on the modal dialog it opens;
// the dialog is cancelled afterwards when the script left it open.
template <typename D> void fromButton(QWidget *window, const char *button, const std::function<void(D *)> &script)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        ran = true;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        script(d);
        if (d->isVisible())
            QTest::mouseClick(kid<QPushButton>(d, "CanBtn"), Qt::LeftButton);
    });
    auto *b = kid<QAbstractButton>(window, button);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(ran) << button;
}

// Chooses the entry of the code list by arrow keys, as a user stepping through it.
inline void chooseEntry(QComboBox *box, int index)
{
    box->setFocus();
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

// The cell of the copy dialog's grid that holds the check box of the offered
// field with that title; false when no field has it.
inline bool fieldCheck(editors::TEditPluCopyForm *d, const QString &title, int &col, int &row)
{
    auto *grid = kid<controls::TStringGridEx>(d, "PluCopyDataGrid");
    for (int c = 1; c < grid->ColCount(); c += 2)
        for (int r = 1; r < grid->RowCount(); ++r)
            if (grid->Cells(c, r).trimmed() == title) {
                col = c - 1;
                row = r;
                return true;
            }
    return false;
}

// Whether the offered field with that title is ticked in the copy dialog's grid.
inline bool fieldTicked(editors::TEditPluCopyForm *d, const QString &title)
{
    int col = 0, row = 0;
    if (!fieldCheck(d, title, col, row)) {
        ADD_FAILURE() << "no field " << title.toStdString();
        return false;
    }
    return kid<controls::TStringGridEx>(d, "PluCopyDataGrid")->Cells(col, row) == QStringLiteral("2");
}

// Clicks the check box of the offered field with that title in the copy dialog's grid.
inline void tickField(editors::TEditPluCopyForm *d, const QString &title)
{
    auto *grid = kid<controls::TStringGridEx>(d, "PluCopyDataGrid");
    int col = 0, row = 0;
    if (!fieldCheck(d, title, col, row)) {
        ADD_FAILURE() << "no field " << title.toStdString();
        return;
    }
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, grid->CellRect(col, row).center()));
    EXPECT_EQ(grid->Cells(col, row), QStringLiteral("2")) << title.toStdString();
}

// Clicks a radio button or check box on its box (a click beside its text does nothing).
inline void clickButton(QAbstractButton *b)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    const bool radio = qobject_cast<QRadioButton *>(b) != nullptr;
    const QRect r = b->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, b);
    const bool was = b->isChecked();
    QTest::mouseClick(b, Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(b->isChecked() != was || radio) << b->objectName().toStdString();
}

// Replaces the text of the line edit by typed keys.
inline void typeInto(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

// Answers the column matching dialog when it comes up: "<<" pairs the equal
// headings, then OK.
class MatchingAnswer : public DialogAnswer {
private:
    void tick() override
    {
        auto *d = qobject_cast<orvik::TEditPluListForm *>(QApplication::activeModalWidget());
        if (done_ || !d || !d->isVisible())
            return;
        done_ = true;
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("AllBtn")), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
    }
};

// Answers every message box with Yes where it has one, else OK; notes their texts.
class AnyBox {
public:
    AnyBox()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            QAbstractButton *b = box->button(QMessageBox::Yes);
            if (!b)
                b = box->button(QMessageBox::Ok);
            if (!b)
                return;
            texts << box->text();
            QTest::mouseClick(b, Qt::LeftButton);
        });
        timer_.start();
    }
    QStringList texts;

private:
    QTimer timer_;
};

}  // namespace apptest

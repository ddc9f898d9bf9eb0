/*
 * Exercises four small controls: a combo box with several columns, a splitter with a clickable
 * band, a label that opens addresses and a progress bar laid over a status bar panel. Each is set
 * up through its own setters, and the first three are also driven by simulated input or read back
 * as text, colours and sizes. The placement checks compare against exact pixels, so the sizes
 * given to the widgets and the expected numbers belong together.
 */
#include "controls/cutesplitter.h"
#include "controls/multicolcombobox.h"
#include "controls/statusprogressbar.h"
#include "controls/urllabel.h"
#include "qtapp.h"

#include <QEnterEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace controls;

TEST(TMultiColComboBox, ItemsKeepTheWholeLine)
{
    TMultiColComboBox box;
    box.setCanEdit(false);
    box.Columns()[0]->setWidth(110);
    box.Columns()[0]->setAlignment(taRightJustify);
    box.Columns().Add()->setWidth(186);
    box.setTargetColumn(1);
    // An item is one line of comma-separated fields, and quotes around a field are not part of its
    // text. Items gives back the line untouched, while Text and itemText give the field of the
    // target column.
    box.Items().Add(QStringLiteral("12,\"Big name\""));
    box.Items().Add(QStringLiteral("13"));
    box.Items().Insert(0, QStringLiteral("11,Small,extra"));
    EXPECT_EQ(box.Items().Count(), 3);
    EXPECT_EQ(box.Items()[1], QStringLiteral("12,\"Big name\""));
    box.setItemIndex(1);
    EXPECT_EQ(box.Text(), QStringLiteral("Big name"));
    box.setItemIndex(2);
    EXPECT_EQ(box.Text(), QString());
    // The list is as wide as its columns together: 110 + 186.
    EXPECT_EQ(box.ListWidth(), 296);
    box.Items().Delete(0);
    EXPECT_EQ(box.Items().Count(), 2);
    EXPECT_EQ(box.Items()[0], QStringLiteral("12,\"Big name\""));
    EXPECT_EQ(box.itemText(0), QStringLiteral("Big name"));
    box.Items().Clear();
    EXPECT_EQ(box.Items().Count(), 0);
}

TEST(TMultiColComboBox, ColumnsFollowTheBoxUntilSetThemselves)
{
    TMultiColComboBox box;
    TCBColumn *a = box.Columns()[0];
    TCBColumn *b = box.Columns().Add();
    // A colour of its own ends the column's following of the box, so the cyan set next reaches
    // only the first column.
    b->setColor(Qt::yellow);
    EXPECT_FALSE(b->ParentColor());
    box.setColor(Qt::cyan);
    EXPECT_EQ(a->Color(), QColor(Qt::cyan));
    EXPECT_EQ(b->Color(), QColor(Qt::yellow));
    QFont f = box.font();
    f.setPointSize(f.pointSize() + 3);
    box.setBoxFont(f);
    EXPECT_EQ(a->Font().pointSize(), f.pointSize());
}

TEST(TMultiColComboBox, OnChangeOnlyForWhatTheUserDoes)
{
    for (const bool canEdit : {false, true}) {
        TMultiColComboBox box;
        box.setCanEdit(canEdit);
        box.setTargetColumn(1);
        for (const char *line : {"1,Apple", "2,Pear", "3,Plum"})
            box.Items().Add(QLatin1String(line));
        int changes = 0;
        box.OnChange = [&] { ++changes; };
        box.show();
        // The program's own changes: loading, selecting, deleting the selected item.
        box.setItemIndex(1);
        box.setItemIndex(2);
        // This deletes the item that is selected, so the selection has to move, and even that must
        // not be reported.
        box.Items().Delete(2);
        box.Items().Add(QStringLiteral("4,Fig"));
        EXPECT_EQ(changes, 0) << canEdit;
        // The user's: a key that moves the selection, typing in the edit field.
        box.setFocus();
        // The list is now Apple, Pear, Fig. One press of Up is reported once and ends on Apple.
        QTest::keyClick(&box, Qt::Key_Up);
        EXPECT_EQ(changes, 1) << canEdit;
        EXPECT_EQ(box.Text(), QStringLiteral("Apple")) << canEdit;
        if (canEdit) {
            // Only the editable box has an edit field; without one lineEdit() returns null.
            QTest::keyClicks(box.lineEdit(), QStringLiteral("s"));
            EXPECT_EQ(changes, 2);
        }
    }
}

TEST(TCuteSplitter, BandClickCollapsesAndRestores)
{
    TCuteSplitter s(Qt::Horizontal);
    auto *left = new QWidget;
    auto *right = new QWidget;
    s.addWidget(left);
    s.addWidget(right);
    s.setBandType(cbtNetscape);
    s.resize(600, 453);
    // The two sizes and the handle of 7 pixels add up to the width of 600.
    s.setSizes({200, 393});
    s.show();
    // Lets the layout settle before the handle and its band are measured.
    QApplication::processEvents();
    auto *handle = static_cast<TCuteSplitterHandle *>(s.handle(1));
    EXPECT_EQ(handle->width(), 7);
    const QRect band = handle->BandRect();
    // The band is centred along the handle: with a height of 453 its top is at 167, rounded down.
    EXPECT_EQ(band.top(), (handle->height() - 118) / 2);
    EXPECT_EQ(band.height(), 118);
    // Read after the layout instead of assuming 200, since the second click must bring back
    // exactly this size.
    const int before = s.NeighbourSize();
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, band.center());
    // A collapsed neighbour keeps one pixel; it does not go down to 0.
    EXPECT_EQ(s.NeighbourSize(), 1);
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, band.center());
    EXPECT_EQ(s.NeighbourSize(), before);
    // A click off the band does nothing to the sizes.
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, QPoint(3, 5));
    // The click at height 5 is far above the band, so it must not collapse the neighbour.
    EXPECT_EQ(s.NeighbourSize(), before);
}

TEST(TURLLabel, AddressesAndColours)
{
    EXPECT_EQ(TURLLabel::AddressOf(QStringLiteral("http://example.invalid/x")), QUrl(QStringLiteral("http://example.invalid/x")));
    // The prefix is matched with its case, so this upper-case form is not taken for a web address
    // and becomes a mail address like other text.
    EXPECT_EQ(TURLLabel::AddressOf(QStringLiteral("HTTP://example.invalid")).scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(TURLLabel::AddressOf(QStringLiteral("me@example.invalid \"; rm -rf /")).scheme(), QStringLiteral("mailto"));

    QList<QUrl> opened;
    auto saved = TURLLabel::Opener();
    // The opener is shared by all labels. This one only records the address, so the click below
    // starts no browser or mail program.
    TURLLabel::Opener() = [&](const QUrl &url) {
        opened << url;
        return true;
    };
    TURLLabel label;
    label.setCaption(QStringLiteral("sales@example.invalid"));
    label.resize(200, 20);
    label.show();
    const QColor normal = label.FontColor();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.FontColor(), QColor(0, 255, 255));
    QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(label.FontColor(), QColor(255, 0, 0));
    QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The pointer is still over the label after the release, so the colour goes back to the hover
    // colour and not to the normal one; that happens on leaving.
    EXPECT_EQ(label.FontColor(), QColor(0, 255, 255));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    EXPECT_EQ(label.FontColor(), normal);
    // A press and its release together open the address once.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("mailto:sales@example.invalid"));

    // Without hot tracking the same enter event leaves the colour alone.
    label.setHotTrack(false);
    QApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.FontColor(), normal);
    TURLLabel::Opener() = saved;
}

TEST(TStatusProgressBar, PlacedOverItsPanel)
{
    const QList<int> panels{250, 152, 50};
    // Panels after the first start 2 pixels behind the widths before them and are 2 narrower: 250
    // + 2 = 252 and 152 - 2 = 150. The height loses 2 as well. The last panel runs to the right
    // edge whatever its own width says: 600 - 404 = 196.
    EXPECT_EQ(TStatusProgressBar::PanelPlacement(panels, 1, 600, 22), QRect(252, 2, 150, 20));
    EXPECT_EQ(TStatusProgressBar::PanelPlacement(panels, 2, 600, 22), QRect(404, 2, 196, 20));
    EXPECT_EQ(TStatusProgressBar::PanelPlacement(panels, 0, 600, 22), QRect(0, 2, 250, 20));

    QWidget form;
    // The form is declared before its children, so they are destroyed first and detach themselves;
    // the other way round the form would delete objects on the stack.
    QStatusBar status(&form);
    status.resize(600, 22);
    TStatusProgressBar bar(&form);
    bar.setStatusBar(&status, panels);
    bar.setPanelIndex(1);
    // The bar becomes a child of the status bar, so its geometry is in the status bar's
    // coordinates.
    EXPECT_EQ(bar.parentWidget(), &status);
    EXPECT_EQ(bar.geometry(), QRect(252, 2, 150, 20));
    bar.setMax(10);
    bar.setPosition(4);
    EXPECT_EQ(bar.Position(), 4);
    // Another status bar starts again at panel 0.
    QStatusBar other(&form);
    other.resize(300, 22);
    bar.setStatusBar(&other, panels);
    EXPECT_EQ(bar.PanelIndex(), 0);
    // Without a status bar it goes back to the form it was created on.
    bar.setStatusBar(nullptr, {});
    EXPECT_EQ(bar.parentWidget(), &form);
}

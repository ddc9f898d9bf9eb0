/*
 * Opens the gallery window and checks that its controls are there with their sample content.
 */
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "controls/statusprogressbar.h"
#include "gallery.h"
#include "qtapp.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(ControlsGallery, ShowsEveryControl)
{
    ControlsGallery g;
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    // The lookup goes by object name, so it also reaches DataGrid2 and Preview, which have no
    // pointer in the class.
    for (const char *name : {"DataGrid", "DataGrid2", "PriceEdt", "PluNameCb", "Split", "URL", "StatusProgressBar1", "Preview"})
        EXPECT_NE(g.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(g.DataGrid->Cells(1, 1), QStringLiteral("Bagel"));
    EXPECT_EQ(g.PriceEdt->text(), QStringLiteral("1234.50"));
    EXPECT_EQ(g.StatusProgressBar1->geometry().left(), 252);
    const QImage shot = g.grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

// Look Up Screen and the REG layout on copies of the bundled samples, driven
// as a user drives them: what a click that edits no key, a Copy, a PLU renamed
// in the PLU window and a layout file leave in the job's record lines.
#include "touchwindows.h"

#include "controls/stringgridex.h"
#include "editors/touch/lkupscrcopyform.h"

#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace apptest {
namespace {

using testing_support::LineChange;
using testing_support::RecordChange;

class TouchKeep : public TouchSave {
protected:
    // A click on a colour of the colour grid: right for the background.
    static void clickSwatch(touch::TEditTouchTovelForm *w, Qt::MouseButton button)
    {
        auto *grid = kid<QWidget>(w, "ColorGrid");
        ASSERT_NE(grid, nullptr);
        QTest::mouseClick(grid, button, {}, QPoint(grid->width() * 3 / 4, grid->height() / 4));
        QApplication::processEvents();
    }
    // Copy with the Look Up Screen Copy dialog, screens counted from 0; false
    // when no dialog came up.
    static bool copyScreens(touch::TEditTouchTovelForm *w, int from, int to)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            touch::TEditLkupScrCopyForm *d = w->CopyForm();
            if (!d)
                return;
            seen = true;
            auto *start = d->findChild<QComboBox *>(QStringLiteral("StLkupCb"));
            auto *end = d->findChild<QComboBox *>(QStringLiteral("EdLkUpCb"));
            start->setCurrentIndex(std::min(from, start->count() - 1));
            end->setCurrentIndex(std::min(to, end->count() - 1));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
        });
        QTest::mouseClick(kid<QPushButton>(w, "LkupScrCopyBtn"), Qt::LeftButton);
        QApplication::processEvents();
        return seen;
    }
    // A blank key of the shown look-up screen other than `not`, from the right.
    static std::pair<int, int> blankKey(touch::TouchEditorState &st, std::pair<int, int> other = {0, 0})
    {
        for (int c = st.Cols; c >= 1; --c)
            for (int r = 1; r <= st.Rows; ++r)
                if (st.Cell(c, r).SizeCode == 0x11 && st.Cell(c, r).KeyNo == 0 && std::pair(c, r) != other)
                    return {c, r};
        return {0, 0};
    }
    void closeJob(orvik::TMainForm &f)
    {
        {
            BoxAnswers no({QMessageBox::No, QMessageBox::No});
            f.jobs()->AFile_CloseExecute();
        }
        closeForm();
        for (const char *ext : {"EDF", "mod", "sed", "tll", "~tl", "~ed", "ini", "tlr", "~tr", "tr2", "pnt"})
            QFile::remove(path(QStringLiteral("S.") + QLatin1String(ext)));
    }
};

// On the keyboard model, whose look-up screens the editor shows no cell of, a
// click on a colour edits no key and a Copy is not offered: File Save leaves
// every look-up key line byte-identical. On the 11 x 12 model a Copy of
// screen 1 onto screen 2 changes screen 2's lines alone.
TEST_F(TouchKeep, AColourClickWithNoKeyOrACopyLeavesTheShownScreen)
{
    {
        orvik::TMainForm *f = openSample("ORVK220.EDF", QStringLiteral("S.EDF"));
        ASSERT_NE(f, nullptr);
        const RecordChange lines(path(QStringLiteral("S.EDF")));
        touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchLookup2");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->State().Cols * w->State().Rows, 0);
        EXPECT_FALSE(kid<QWidget>(w, "ColorGrid")->isEnabled());
        clickSwatch(w, Qt::RightButton);
        clickSwatch(w, Qt::LeftButton);
        EXPECT_FALSE(w->State().Modified);
        EXPECT_TRUE(lines.Saved([&] { save(*f); }));
        EXPECT_FALSE(kid<QPushButton>(w, "LkupScrCopyBtn")->isEnabled());
        EXPECT_FALSE(copyScreens(w, 1, 1));
        EXPECT_TRUE(lines.Saved([&] { save(*f); }));
        w->close();
        QApplication::processEvents();
        closeJob(*f);
    }
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    const RecordChange lines(path(QStringLiteral("S.EDF")));
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchLookup2");
    ASSERT_NE(w, nullptr);
    const int perScreen = w->State().ScreenKeysPerScreen();
    ASSERT_TRUE(copyScreens(w, 1, 1));
    // Screen 2, and the screens the job lacked, which come with the first save.
    std::map<std::string, LineChange> screen2;
    for (int n = perScreen + 1; n <= w->State().LkupRecordsHeld(); ++n)
        for (const char *code : {"5107:", "5114:"})
            screen2[code + std::to_string(n)] = LineChange::Any();
    EXPECT_TRUE(lines.Saved([&] { save(*f); }, screen2));
    w->close();
    QApplication::processEvents();
}

// A PLU renamed in the PLU window after Look Up Screen wrote its layout file
// keeps its new name on its look-up key when Look Up Screen saves again (on
// the 6 x 13 model after a Copy of screen 1 onto the others): only the key
// coloured and the screens copied onto change.
TEST_F(TouchKeep, APluRenamedInThePluWindowKeepsItsNameOnItsLookUpKey)
{
    for (const char *sample : {"ORVK203.EDF", "ORVK210.EDF"}) {
        SCOPED_TRACE(sample);
        const bool copy = std::string_view(sample) == "ORVK210.EDF";
        orvik::TMainForm *f = openSample(sample, QStringLiteral("S.EDF"));
        ASSERT_NE(f, nullptr);
        touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchLookup2");
        ASSERT_NE(w, nullptr);
        const std::pair<int, int> first = blankKey(w->State());
        ASSERT_GT(first.first, 0);
        clickCell(w, first.first, first.second);
        clickSwatch(w, Qt::RightButton);
        ASSERT_TRUE(w->State().Modified);
        save(*f);
        w->close();
        QApplication::processEvents();
        ASSERT_TRUE(QFile::exists(path(QStringLiteral("S.tll"))));

        // PLU 10, named PLU 1, the first item of look-up PLU 1.
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        auto *name = kid<controls::TEcrNameEdit>(plu, "PluNameEdt");
        EditorWindows::clickCell(plu->DataGrid(), 0);
        ASSERT_EQ(name->Bytes(), "PLU 1");
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClick(name, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(name, QStringLiteral("NEWNAME"));
        EditorWindows::clickCell(plu->DataGrid(), 1);
        save(*f);
        plu->close();
        QApplication::processEvents();
        const RecordChange lines(path(QStringLiteral("S.EDF")));
        ASSERT_NE(lines.Before().at("5107:1").find("\tNNEWNAME"), std::string::npos) << lines.Before().at("5107:1");

        w = openTouch(*f, "AEdit_TouchLookup2");
        ASSERT_NE(w, nullptr);
        touch::TouchEditorState &st = w->State();
        const std::pair<int, int> second = blankKey(st, first);
        ASSERT_GT(second.first, 0);
        clickCell(w, second.first, second.second);
        clickSwatch(w, Qt::RightButton);
        std::map<std::string, LineChange> expected{
            {"5107:" + std::to_string(st.LkupSlotOfCell(second.first, second.second) + 1), LineChange::Any()},
            {"5107:1", LineChange::Holds("\tNNEWNAME")}};
        if (copy) {
            ASSERT_TRUE(copyScreens(w, 1, 19));
            for (int n = st.ScreenKeysPerScreen() + 1; n <= st.LkupRecordsHeld(); ++n)
                for (const char *code : {"5107:", "5114:"})
                    expected[code + std::to_string(n)] = LineChange::Any();
        }
        EXPECT_TRUE(lines.Saved([&] { save(*f); }, expected));
        w->close();
        QApplication::processEvents();
        closeJob(*f);
    }
}

// REG Open of a layout file that names some of the screen's keys: the window
// says how many keys' places the file leaves empty and names the keys it kept
// there (one key in the singular); a file of the 11 x 12 model is refused
// with the layout file error and changes nothing.
TEST_F(TouchKeep, LayoutFileOpenNamesTheKeysItKept)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchREG");
    ASSERT_NE(w, nullptr);
    touch::TouchEditorState &st = w->State();
    const auto before = st.CellLines();
    writeFile(QStringLiteral("x203.tlr"), "MODEL:203\r\nCATEGORY:0\r\nX01Y01T$11N$0104\r\n");
    writeFile(QStringLiteral("part.tlr"), "MODEL:210\r\nCATEGORY:0\r\nX01Y01T$11N$0104\r\n");
    auto *open = kid<QToolButton>(w, "OpnBtn");
    DialogService::setScripted(true);
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("x203.tlr")));
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_EQ(DialogService::requests().size(), 2u);
    EXPECT_EQ(DialogService::requests()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(st.CellLines(), before);

    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("part.tlr")));
    QTest::mouseClick(open, Qt::LeftButton);
    DialogService::setScripted(false);
    ASSERT_EQ(DialogService::requests().size(), 2u);
    const QString said = DialogService::requests()[1].text;
    EXPECT_EQ(st.Cell(1, 1).KeyNo, 0x0104);
    EXPECT_TRUE(said.contains(QString::number(st.KeptByOpen.size()))) << said.toStdString();
    ASSERT_FALSE(st.KeptByOpen.empty());
    const auto [c, r] = st.KeptByOpen.back();
    EXPECT_TRUE(said.contains(QString::fromStdString(st.NumToKeyName(st.Cell(c, r).KeyNo)))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(" keys of the screen empty; those keys were kept"))) << said.toStdString();

    // A layout the window wrote, less the line of one key: that one key is named.
    DialogService::setScripted(true);
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("whole.tlr")));
    QTest::mouseClick(kid<QToolButton>(w, "SavBtn"), Qt::LeftButton);
    std::string whole = readFile(QStringLiteral("whole.tlr"));
    std::size_t line = 0;
    for (std::size_t at = 0; at < whole.size(); at = whole.find('\n', at) + 1) {
        const std::string l = whole.substr(at, whole.find('\n', at) - at);
        if (l.rfind("X", 0) == 0 && l.find("T$00") == std::string::npos && l.find("N$0000") == std::string::npos) {
            line = at;
            break;
        }
        if (whole.find('\n', at) == std::string::npos)
            break;
    }
    ASSERT_GT(line, 0u);
    whole.erase(line, whole.find('\n', line) + 1 - line);
    writeFile(QStringLiteral("less.tlr"), whole);
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("less.tlr")));
    QTest::mouseClick(open, Qt::LeftButton);
    DialogService::setScripted(false);
    ASSERT_EQ(st.KeptByOpen.size(), 1u);
    ASSERT_EQ(DialogService::requests().size(), 2u);
    const QString one = DialogService::requests()[1].text;
    EXPECT_TRUE(one.contains(QStringLiteral("the place of 1 key of the screen empty; that key was kept"))) << one.toStdString();
    EXPECT_FALSE(one.contains(QStringLiteral("1 keys"))) << one.toStdString();
    w->State().Modified = false;
    w->close();
    QApplication::processEvents();
}

} // namespace
} // namespace apptest

namespace apptest {
namespace {

// The Look Up PLU window's caption edit stops at a key's caption width (16
// bytes, as the REG caption does), also where the record's name field is
// wider, so that the save drops nothing typed.
TEST_F(TouchKeep, LookUpPluCaptionStopsAtTheCaptionWidth)
{
    SampleEdits edits;
    edits.para = [](std::string &pam) {
        const size_t at = pam.find("#7004,94,0,56,40,N16_16:");
        ASSERT_NE(at, std::string::npos);
        pam.replace(at, 24, "#7004,94,0,56,40,N18_18:");
    };
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"), edits);
    ASSERT_NE(f, nullptr);
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchLookup");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->State().CaptionLength, 16);
    auto *caption = kid<controls::TEcrNameEdit>(w, "CaptionEdt");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->MaxLength(), 16);
    EXPECT_EQ(caption->KanjiMode, orvik::jobState().KanjiMode);
    w->State().Modified = false;
    w->close();
    QApplication::processEvents();
}

} // namespace
} // namespace apptest

namespace apptest {
namespace {

// In a Graphic Button window smaller than its controls, scrolled down to the
// colours, a click on an image that shows keeps the controls where they are.
TEST_F(TouchKeep, AClickOnAnImageKeepsTheGraphicButtonControlsInPlace)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    job::EditorBase *w = openFromMenu(*f, "AEdit_GraphicButton");
    ASSERT_NE(w, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->resize(sub->width(), 360);
    QApplication::processEvents();
    auto *scroll = w->findChild<QScrollArea *>(QStringLiteral("WorkspaceScroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the controls fit";
    // The focus on the colours below the images, as after a pick there.
    kid<QWidget>(w, "BtnColorGrid")->setFocus(Qt::TabFocusReason);
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    auto *images = kid<controls::TStringGridEx>(w, "GBtnImgGrid");
    ASSERT_NE(images, nullptr);
    // An image cell that shows in the scrolled window (the images scroll on
    // their own beside the controls, or with them).
    QRect shown = images->viewport()->rect();
    if (scroll->viewport()->isAncestorOf(images))
        shown &= QRect(images->viewport()->mapFrom(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size());
    QModelIndex hit;
    for (int r = 0; r < images->model()->rowCount() && !hit.isValid(); ++r)
        for (int c = 0; c < images->model()->columnCount() && !hit.isValid(); ++c) {
            const QModelIndex i = images->model()->index(r, c);
            if (shown.contains(images->visualRect(i).center()) && images->viewport()->rect().contains(images->visualRect(i).center()))
                hit = i;
        }
    ASSERT_TRUE(hit.isValid()) << "no image shows";
    const int at = bar->value();
    QTest::mouseClick(images->viewport(), Qt::LeftButton, {}, images->visualRect(hit).center());
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), at);
    w->close();
    QApplication::processEvents();
}

} // namespace
} // namespace apptest

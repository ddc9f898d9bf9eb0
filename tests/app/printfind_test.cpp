// The Search menu with its find dialog, and printing and previewing the active
// editor window, over stand-in editor windows under real class names.
#include "appfixture.h"

#include "app/core/jobstate.h"
#include "app/dialogs/directoryform.h"
#include "app/dialogs/editfindform.h"
#include "app/dialogs/printpreviewform.h"
#include "app/helpsystem.h"
#include "app/job/editorbase.h"
#include "app/job/jobcontroller.h"
#include "common/ui/dialogservice.h"
#include "controls/gridprinter.h"
#include "controls/stringgridex.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace apptest {
namespace {

using common::ui::DialogService;
using controls::TBrelSGridPrinter;
using controls::TStringGridEx;

// An editor window with a grid that records its own search and printing.
class StandIn : public job::EditorBase {
public:
    StandIn(job::EditorHost &host, const job::EditorClass &cls) : job::EditorBase(host, cls, nullptr)
    {
        grid = new TStringGridEx(this);
        grid->setObjectName(QStringLiteral("DataGrid"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(grid);
    }
    void WriteModData() override {}
    QAbstractItemView *DataGrid() const override { return grid; }
    bool FindNext(const QString &text, bool matchCase) override
    {
        calls << QStringLiteral("FindNext %1 %2").arg(text).arg(matchCase);
        return job::EditorBase::FindNext(text, matchCase);
    }
    bool FindPrevius(const QString &text, bool matchCase) override
    {
        calls << QStringLiteral("FindPrevius %1 %2").arg(text).arg(matchCase);
        return job::EditorBase::FindPrevius(text, matchCase);
    }
    void PrintKey() override { calls << QStringLiteral("PrintKey"); }
    void PrintBtn() override { calls << QStringLiteral("PrintBtn"); }

    // cols x rows data cells of the given width, with a heading row.
    void fill(int cols, int rows, int width)
    {
        grid->setColCount(cols);
        grid->setRowCount(rows + 1);
        grid->setFixedCols(0);
        for (int c = 0; c < cols; ++c) {
            grid->setColWidths(c, width);
            grid->setCells(c, 0, QStringLiteral("Col %1").arg(c));
            for (int r = 1; r <= rows; ++r)
                grid->setCells(c, r, QStringLiteral("Item %1.%2").arg(r).arg(c));
        }
    }

    TStringGridEx *grid;
    QStringList calls;
};

class PrintFindTest : public AppFixture {
protected:
    orvik::TMainForm &open()
    {
        orvik::TMainForm &f = startForm();
        f.show();
        orvik::jobState().JobOpen = true;
        orvik::jobState().EdfPath = spath(QStringLiteral("shop.edf"));
        return f;
    }
    // A stand-in window of a class put in front of the MDI area.
    StandIn *window(orvik::TMainForm &f, const char *className, const QString &caption = QStringLiteral("Window"))
    {
        auto *e = new StandIn(*f.jobs(), *job::FindEditorClass(className));
        QMdiSubWindow *sub = f.mdiArea()->addSubWindow(e);
        sub->setWindowTitle(caption);
        sub->show();
        f.mdiArea()->setActiveSubWindow(sub);
        f.jobs()->OpenMDI();  // the editing commands follow the open windows
        return e;
    }
    static int pdfPages(const QString &file)
    {
        QFile pdf(file);
        if (!pdf.open(QIODevice::ReadOnly))
            return -1;
        return int(QString::fromLatin1(pdf.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    }
    // Records the page text of every page the grid printer starts.
    void recordPageTexts(orvik::TMainForm &f)
    {
        pageTexts_.clear();
        if (wrapped_)
            return;
        wrapped_ = true;
        auto original = f.gridPrint()->OnBeginPage;
        f.gridPrint()->OnBeginPage = [this, original](TBrelSGridPrinter *p) {
            original(p);
            pageTexts_ << orvik::TMainForm::PrintPageText(*p);
        };
    }
    QStringList pageTexts_;
    bool wrapped_ = false;
};

TEST_F(PrintFindTest, HistoryKeepsTheLastFifteenNewestFirst)
{
    orvik::TMainForm &f = open();
    StandIn *e = window(f, "TEditJbCdName");
    e->fill(1, 3, 80);
    f.action("ASearch_FindNew")->trigger();
    orvik::TEditFindForm *find = f.editFindForm();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    EXPECT_TRUE(orvik::jobState().FindFormCreated);
    auto *combo = find->findChild<QComboBox *>(QStringLiteral("FindText"));
    auto search = [&](const QString &text) {
        combo->setEditText(text);
        find->BtnNextClick();
    };
    for (int i = 1; i <= 16; ++i)
        search(QStringLiteral("text%1").arg(i));
    QStringList expected;
    for (int i = 16; i >= 2; --i)
        expected << QStringLiteral("text%1").arg(i);
    EXPECT_EQ(find->History(), expected);
    search(QStringLiteral("text14"));  // already there: keeps its place
    EXPECT_EQ(find->History(), expected);
    search(QStringLiteral("TEXT14"));  // another text by exact comparison
    EXPECT_EQ(find->History().front(), QStringLiteral("TEXT14"));
    EXPECT_EQ(find->History().size(), 15);
    EXPECT_EQ(find->History().back(), QStringLiteral("text3"));
    search(QString());
    EXPECT_EQ(find->History().front(), QStringLiteral("TEXT14"));
    // Cancel only hides; the text and the history stay.
    combo->setEditText(QStringLiteral("kept"));
    find->BtnCanClick();
    EXPECT_FALSE(find->isVisible());
    f.action("ASearch_FindNew")->trigger();
    EXPECT_EQ(f.editFindForm(), find);
    EXPECT_EQ(find->Text(), QStringLiteral("kept"));
    EXPECT_EQ(find->History().size(), 15);
}

TEST_F(PrintFindTest, SearchGoesToTheActiveWindowByItsClass)
{
    orvik::TMainForm &f = open();
    StandIn *names = window(f, "TEditJbCdName");
    names->fill(2, 5, 80);
    names->grid->setCells(1, 4, QStringLiteral("Coffee"));

    // F3 before the dialog exists opens it and searches nothing.
    f.action("ASearch_FindNext")->trigger();
    ASSERT_NE(f.editFindForm(), nullptr);
    EXPECT_TRUE(f.editFindForm()->isVisible());
    EXPECT_EQ(DialogService::beeps(), 0);
    EXPECT_TRUE(f.editFindForm()->History().isEmpty());

    struct Case {
        const char *window;
        const char *text;
        bool forward, matchCase;
        int row;     // grid row afterwards
        int beeps;   // beeps afterwards
    };
    names->grid->FocusCell(0, 1);
    for (const Case &c : {Case{"names", "coffee", true, false, 4, 0}, Case{"names", "coffee", true, false, 4, 1},
                          Case{"names", "Item 2", false, false, 2, 1}, Case{"names", "item 1", false, true, 2, 2}}) {
        if (c.forward)
            f.Search_FindNextData(QLatin1String(c.text), c.matchCase);
        else
            f.Search_FindPreviusData(QLatin1String(c.text), c.matchCase);
        EXPECT_EQ(names->grid->Row(), c.row) << c.text;
        EXPECT_EQ(DialogService::beeps(), c.beeps) << c.text;
    }

    // A flag editor searches through its own FindNext / FindPrevius.
    StandIn *flags = window(f, "TEditSysFlag");
    flags->fill(1, 3, 80);
    f.Search_FindNextData(QStringLiteral("Item 3"), true);
    f.Search_FindPreviusData(QStringLiteral("nothing"), false);
    EXPECT_EQ(flags->calls, (QStringList{"FindNext Item 3 1", "FindPrevius nothing 0"}));
    EXPECT_EQ(flags->grid->Row(), 3);
    EXPECT_EQ(DialogService::beeps(), 3);

    // F3 and Shift+F3 search with the dialog's text and case; the history is untouched.
    auto *combo = f.editFindForm()->findChild<QComboBox *>(QStringLiteral("FindText"));
    combo->setEditText(QStringLiteral("Item 1"));
    f.action("ASearch_FindPrevius")->trigger();
    EXPECT_EQ(flags->calls.back(), QStringLiteral("FindPrevius Item 1 0"));
    EXPECT_EQ(flags->grid->Row(), 1);
    EXPECT_TRUE(f.editFindForm()->History().isEmpty());

    // A class outside the table gets nothing, not even a beep.
    StandIn *keys = window(f, "TEditFlatKey");
    f.Search_FindNextData(QStringLiteral("Item"), false);
    f.action("ASearch_FindNext")->trigger();
    EXPECT_TRUE(keys->calls.isEmpty());
    EXPECT_EQ(DialogService::beeps(), 3);

    // The dialog goes out of sight when the last editor window closes.
    f.mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    EXPECT_FALSE(f.editFindForm()->isVisible());
}

// The Find box with an input method in its full-width mode: the digits and
// Latin letters it composes are sought as the ASCII the records hold, as
// typed without the input method; Return finds the row.
TEST_F(PrintFindTest, TheFindBoxReadsFullWidthDigitsAndLettersAsAscii)
{
    orvik::TMainForm &f = open();
    StandIn *names = window(f, "TEditJbCdName");
    names->fill(2, 5, 80);
    names->grid->setCells(0, 3, QStringLiteral("100"));
    names->grid->setCells(1, 4, QStringLiteral("Coffee"));
    f.action("ASearch_FindNew")->trigger();
    orvik::TEditFindForm *find = f.editFindForm();
    ASSERT_NE(find, nullptr);
    auto *box = find->findChild<QComboBox *>(QStringLiteral("FindText"));
    ASSERT_TRUE(box && box->lineEdit());
    struct Case {
        QString composed;   // what the input method composes and commits
        const char *sought;
        int row;
    };
    const Case cases[] = {{QStringLiteral(u"\uFF11\uFF10"), "10", 3},
                          {QStringLiteral(u"\uFF23\uFF4F\uFF46\uFF46\uFF45\uFF45"), "Coffee", 4},
                          {QStringLiteral(u"\uFF29\uFF54\uFF45\uFF4D\u3000\uFF12"), "Item 2", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sought);
        names->grid->FocusCell(0, 1);
        QLineEdit *line = box->lineEdit();
        line->setFocus();
        line->selectAll();
        QInputMethodEvent preedit(c.composed, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(c.composed.size()), 1, QVariant())});
        QApplication::sendEvent(line, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(c.composed);
        QApplication::sendEvent(line, &commit);
        EXPECT_EQ(line->text(), QLatin1String(c.sought));
        const int beeps = DialogService::beeps();
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_EQ(names->grid->Row(), c.row);
        EXPECT_EQ(DialogService::beeps(), beeps);
    }
    EXPECT_EQ(find->History().first(), QStringLiteral("Item 2"));
}

TEST_F(PrintFindTest, HelpKeyOpensTheContextOfTheDialog)
{
    writeFile(QStringLiteral("HELP/orvik/index.html"), "<html/>");
    for (const char *page : {"7.html", "148.html", "76.html"})
        writeFile(QStringLiteral("HELP/orvik/") + QLatin1String(page), "<html/>");
    orvik::TMainForm &f = open();
    QStringList shown;
    orvik::HelpSystem::instance().setViewer([&shown](const QString &file) {
        shown << QFileInfo(file).fileName();
        return true;
    });
    window(f, "TEditJbCdName")->fill(1, 2, 80);
    f.Search_FindNew();
    orvik::TDefDirectory directory(0, &f);
    directory.show();
    for (QWidget *w : {static_cast<QWidget *>(f.editFindForm()), static_cast<QWidget *>(&directory),
                       static_cast<QWidget *>(&f)}) {
        QApplication::setActiveWindow(w);
        QTest::keyClick(w, Qt::Key_F1);
    }
    // The main window's F1 stays Help Contents.
    EXPECT_EQ(shown, (QStringList{"7.html", "148.html", "index.html"}));
}

TEST_F(PrintFindTest, PrintsPagesAcrossThenDownWithTheirPageTexts)
{
    orvik::TMainForm &f = open();
    StandIn *e = window(f, "TEditClerkForm", QStringLiteral("Clerk"));
    e->fill(2, 70, 500);
    recordPageTexts(f);
    const QString pdf = path(QStringLiteral("grid.pdf"));
    DialogService::queuePrint(common::ui::PrintAnswer{false, 0, 0, pdf});
    f.action("APrint_Print")->trigger();
    EXPECT_EQ(pageTexts_, (QStringList{"(1,1) / 4", "(2,1) / 4", "(1,2) / 4", "(2,2) / 4"}));
    EXPECT_EQ(pdfPages(pdf), 4);
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].range.minPage, 1);
    EXPECT_EQ(DialogService::requests()[0].range.maxPage, 4);
    EXPECT_EQ(DialogService::requests()[0].range.toPage, 4);
    EXPECT_EQ(f.printer()->docName(), QStringLiteral("shop.edf - Clerk"));
    EXPECT_EQ(orvik::jobState().PrintTitle, "Clerk");

    // One page: "1 / 1".
    e->fill(1, 3, 100);
    const QString one = path(QStringLiteral("one.pdf"));
    DialogService::queuePrint(common::ui::PrintAnswer{false, 0, 0, one});
    recordPageTexts(f);
    f.File_Print();
    EXPECT_EQ(pageTexts_, QStringList{"1 / 1"});
    EXPECT_EQ(pdfPages(one), 1);

    // Pages 2 to 3 of a one-column layout, exactly those two.
    e->fill(1, 200, 100);
    const QString range = path(QStringLiteral("range.pdf"));
    DialogService::queuePrint(common::ui::PrintAnswer{true, 2, 3, range});
    recordPageTexts(f);
    f.File_Print();
    ASSERT_EQ(pageTexts_.size(), 2);
    EXPECT_TRUE(pageTexts_[0].startsWith(QLatin1String("2 / ")));
    EXPECT_TRUE(pageTexts_[1].startsWith(QLatin1String("3 / ")));
    EXPECT_EQ(pdfPages(range), 2);

    // A cancelled dialog prints nothing.
    const QString none = path(QStringLiteral("none.pdf"));
    DialogService::queuePrint(std::nullopt);
    recordPageTexts(f);
    f.File_Print();
    EXPECT_TRUE(pageTexts_.isEmpty());
    EXPECT_FALSE(QFile::exists(none));
}

TEST_F(PrintFindTest, KeyboardAndTouchWindowsPrintThemselves)
{
    orvik::TMainForm &f = open();
    struct Case {
        std::vector<const char *> windows;  // back to front
        const char *printed;                // class whose own printing ran, or ""
        const char *call;
    };
    const std::vector<Case> cases = {
        {{"TEditFlatKeyVesh3", "TEditKeyImageForm"}, "TEditFlatKeyVesh3", "PrintKey"},
        {{"TEditTouchTovelReg", "TEditKeyImageForm"}, "", ""},
        {{"TEditTouchTovelReg", "TEditTouchTovelCondiment"}, "", ""},
        {{"TEditFlatKey", "TEditTouchTovelLookUp2"}, "TEditTouchTovelLookUp2", "PrintBtn"},
        {{"TEditTouchTovelReg2", "TEditPriceLevel"}, "", ""},
    };
    for (const Case &c : cases) {
        f.mdiArea()->closeAllSubWindows();
        QApplication::processEvents();
        std::vector<StandIn *> opened;
        for (const char *name : c.windows)
            opened.push_back(window(f, name));
        DialogService::clearScript();
        f.File_Print();
        f.File_PrintPreview();
        for (StandIn *w : opened) {
            const bool printed = w->ClassName() == QLatin1String(c.printed);
            EXPECT_EQ(w->calls, printed ? QStringList{QLatin1String(c.call)} : QStringList()) << w->ClassName().toStdString();
        }
        EXPECT_TRUE(DialogService::requests().empty());  // no print dialog of the main window
    }
}

TEST_F(PrintFindTest, PreviewPagesScrollAndPrint)
{
    orvik::TMainForm &f = open();
    StandIn *e = window(f, "TEditClerkForm", QStringLiteral("Clerk"));
    e->fill(2, 70, 500);
    orvik::jobState().PrintFont = {"DejaVu Serif", 11, false};
    const QString pdf = path(QStringLiteral("preview.pdf"));
    bool checked = false;
    withDialog("PrintPreviewForm", [&] { f.action("APrint_Preview")->trigger(); }, [&](QDialog *dlg) {
        auto *p = qobject_cast<orvik::TPrintPreviewForm *>(dlg);
        ASSERT_NE(p, nullptr);
        TBrelSGridPrinter *gp = f.gridPrint();
        QScrollBar *v = p->ScrollBox1()->verticalScrollBar();
        auto at = [&] { return std::make_pair(gp->PageCol(), gp->PageRow()); };
        EXPECT_TRUE(p->NextPage()->isEnabled());
        EXPECT_FALSE(p->PreviusPage()->isEnabled());
        // The whole page in view: Up and Down at its ends walk the pages.
        EXPECT_EQ(v->maximum(), 0);

        p->NextPageExecute();  // (2,1)
        EXPECT_EQ(at(), std::make_pair(2, 1));
        EXPECT_TRUE(p->PreviusPage()->isEnabled());
        // Up at the top of page 2 shows page 1 scrolled to its bottom.
        v->setValue(0);
        p->UpPageExecute();
        EXPECT_EQ(at(), std::make_pair(1, 1));
        EXPECT_EQ(v->value(), v->maximum());
        EXPECT_FALSE(p->PreviusPage()->isEnabled());
        // Down at the bottom goes on to the next page.
        p->DownPageExecute();
        EXPECT_EQ(at(), std::make_pair(2, 1));
        EXPECT_EQ(v->value(), 0);
        p->NextPageExecute();
        p->NextPageExecute();
        EXPECT_EQ(at(), std::make_pair(2, 2));
        EXPECT_FALSE(p->NextPage()->isEnabled());
        // Down at the bottom of the last page changes nothing.
        v->setValue(v->maximum());
        p->DownPageExecute();
        EXPECT_EQ(at(), std::make_pair(2, 2));
        EXPECT_EQ(v->value(), v->maximum());

        // Print, then the page changes still draw into the preview.
        p->PreviusPageExecute();  // (1,2)
        DialogService::queuePrint(common::ui::PrintAnswer{false, 0, 0, pdf});
        p->PrintBtnClick();
        EXPECT_EQ(pdfPages(pdf), 4);
        EXPECT_EQ(at(), std::make_pair(1, 2));
        // The page it was on, drawn again whole in the view (the print may
        // have changed the printer's page).
        EXPECT_EQ(v->maximum(), 0);
        p->NextPageExecute();
        EXPECT_EQ(at(), std::make_pair(2, 2));
        const QImage shown = p->Image();
        QImage expected;
        gp->PreviewPage(&expected, 2, 2);
        EXPECT_EQ(shown, expected);
        checked = true;
    });
    EXPECT_TRUE(checked);
    // The grid shows the print font; a fixed-pitch grid keeps its own.
    EXPECT_EQ(e->grid->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(e->grid->font().pointSize(), 11);
    QFont fixed(QStringLiteral("Courier New"), 10);
    fixed.setFixedPitch(true);
    e->grid->setFont(fixed);
    withDialog("PrintPreviewForm", [&] { f.File_PrintPreview(); }, [](QDialog *) {});
    EXPECT_EQ(e->grid->font().family(), QStringLiteral("Courier New"));
}

TEST_F(PrintFindTest, OnePagePreviewHasNoPageButtons)
{
    orvik::TMainForm &f = open();
    window(f, "TEditMediaForm")->fill(1, 3, 80);
    withDialog("PrintPreviewForm", [&] { f.File_PrintPreview(); }, [](QDialog *dlg) {
        auto *p = qobject_cast<orvik::TPrintPreviewForm *>(dlg);
        EXPECT_FALSE(p->NextPage()->isEnabled());
        EXPECT_FALSE(p->PreviusPage()->isEnabled());
        DialogService::queuePrinterSetup(true);
        p->PrintSetupClick();
        EXPECT_EQ(DialogService::requests().back().kind, DialogService::Kind::PrinterSetup);
        EXPECT_FALSE(p->Image().isNull());
    });
}

} // namespace
} // namespace apptest

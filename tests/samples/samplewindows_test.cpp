// The bundled samples in the real main window: the editors open through the
// Edit menu on copies of the samples, and what a save writes back is
// compared with the sample line by line.
// The keyboard core first: Qt's "slots" keyword would spoil its member of that name.
#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/core/keypositions.h"

#include "../app/appfixture.h"
#include "registerimage.h"

#include "app/job/editorbase.h"
#include "app/job/jobcontroller.h"
#include "comm/varrow.h"
#include "common/ui/dialogservice.h"
#include "editors/editors.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/keyboard/keysheetpainter.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/tables/rateform.h"
#include "editors/touch/core/touchcanvas.h"
#include "editors/touch/lkupscrcopyform.h"
#include "editors/touch/touchform.h"

#include <QAction>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QComboBox>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using common::ui::DialogService;
using samples::textLines;

std::string bytesOf(const QString& file)
{
    std::ifstream in(QFile::encodeName(file).toStdString(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bundled file of a model: "InitData", ".EDF" or "para", ".PAM".
QString sampleFile(int model, const char* folder, const char* ext)
{
    return QStringLiteral(ORVIK_BIN_DIR "/") + QLatin1String(folder) + QLatin1Char('/')
           + (model >= 200 ? QStringLiteral("ORVK") : QStringLiteral("ORV")) + QString::number(model)
           + QLatin1String(ext);
}

// The line's field of that letter (TAB-separated, the letter first); npos when none.
std::string fieldOf(const std::string& line, char letter)
{
    const size_t slash = line.find('/');
    size_t at = slash == std::string::npos ? line.find(':') : slash;
    std::string data = line.substr(at + 1);
    std::stringstream s(data);
    for (std::string f; std::getline(s, f, '\t');)
        if (!f.empty() && f[0] == letter)
            return f;
    return std::string();
}

class SampleWindows : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        editors::RegisterEditors();
    }
    void TearDown() override
    {
        if (form_ && form_->jobs()->JobOpen()) {
            for (int i = 0; i < 8; ++i)
                DialogService::queueButton(QMessageBox::No);
            form_->jobs()->AFile_CloseExecute();
        }
        AppFixture::TearDown();
    }

    // A copy of the model's sample named S.EDF, open in a shown, active main window.
    orvik::TMainForm& openSample(int model)
    {
        QFile::remove(path(QStringLiteral("S.EDF")));
        for (const char* ext : {".mod", ".sed", ".ini"})
            QFile::remove(path(QStringLiteral("S") + QLatin1String(ext)));
        EXPECT_TRUE(QFile::copy(sampleFile(model, "InitData", ".EDF"), path(QStringLiteral("S.EDF"))));
        QFile::setPermissions(path(QStringLiteral("S.EDF")), QFile::ReadOwner | QFile::WriteOwner);
        orvik::TMainForm& f = startForm();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_EQ(f.jobs()->OpenJob(path(QStringLiteral("S.EDF"))), 0);
        return f;
    }
    // The open job closed without saving and a fresh copy of the sample opened
    // in the same main window.
    orvik::TMainForm& reopenSample(int model)
    {
        if (!form_)
            return openSample(model);
        if (form_->jobs()->JobOpen()) {
            for (int i = 0; i < 8; ++i)
                DialogService::queueButton(QMessageBox::No);
            form_->jobs()->AFile_CloseExecute();
            QApplication::processEvents();
        }
        DialogService::clearScript();
        for (const char* ext : {".EDF", ".mod", ".sed", ".ini"})
            QFile::remove(path(QStringLiteral("S") + QLatin1String(ext)));
        EXPECT_TRUE(QFile::copy(sampleFile(model, "InitData", ".EDF"), path(QStringLiteral("S.EDF"))));
        QFile::setPermissions(path(QStringLiteral("S.EDF")), QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(form_->jobs()->OpenJob(path(QStringLiteral("S.EDF"))), 0);
        return *form_;
    }
    std::vector<std::string> jobLines() const { return textLines(bytesOf(path(QStringLiteral("S.EDF")))); }

    // The Edit menu's entries, submenus included.
    static std::vector<job::TActionA*> editEntries(orvik::TMainForm& f)
    {
        std::vector<job::TActionA*> out;
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->menu())
                    walk(a->menu());
                else if (auto* e = qobject_cast<job::TActionA*>(a))
                    out.push_back(e);
            }
        };
        walk(f.menu(QStringLiteral("Menu_Edit")));
        return out;
    }
    // Triggers the Edit menu's entry of the template; the window it made active.
    job::EditorBase* openFromMenu(orvik::TMainForm& f, const char* templ)
    {
        for (job::TActionA* e : editEntries(f))
            if (e->SrcName == QLatin1String(templ)) {
                e->trigger();
                QApplication::processEvents();
                for (job::EditorBase* w : f.jobs()->EditorWindows())
                    if (w->Action() == e)
                        return w;
                return nullptr;
            }
        ADD_FAILURE() << templ << " not in the Edit menu";
        return nullptr;
    }
    void save(orvik::TMainForm& f)
    {
        f.action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
    }

    // The converter's send data of the job (memory lines of a classic register).
    std::string sendData(int model)
    {
        writeFile(QStringLiteral("job.pnt"), "[Font]\r\nSize=9\r\n");
        writeFile(QStringLiteral("send.tmp"), "");
        writeFile(QStringLiteral("list.tmp"), "");
        EXPECT_EQ(ecr_Convert_Preset_SendData(model, spath(QStringLiteral("S.EDF")).c_str(),
                                              spath(QStringLiteral("send.tmp")).c_str(),
                                              spath(QStringLiteral("list.tmp")).c_str(),
                                              spath(QStringLiteral("job.pnt")).c_str(), 0),
                  0);
        return readFile(QStringLiteral("send.tmp"));
    }
};

// The tare table and the table plan of the large samples: a value saved
// through its window is sent as the register reads it, and each table-plan
// edit takes no more digits than the model's field holds.
TEST_F(SampleWindows, TareAndTablePlanSavesAreSent)
{
    for (int model : {203, 210, 220}) {
        SCOPED_TRACE(model);
        orvik::TMainForm& f = reopenSample(model);
        const std::vector<samples::Descriptor> table =
            samples::readDescriptors(bytesOf(sampleFile(model, "para", ".PAM")));
        auto valueInRow1 = [&](const char* entry, const char* editName, const QString& keys) {
            auto* w = qobject_cast<editors::TEditRateForm*>(openFromMenu(f, entry));
            EXPECT_NE(w, nullptr);
            if (!w)
                return w;
            // The grid's first row of data (its heading row is the view's header).
            QTest::mouseClick(w->Grid()->viewport(), Qt::LeftButton, {},
                              w->Grid()->visualRect(w->Grid()->model()->index(0, 1)).center());
            EXPECT_EQ(w->CurRow(), 1);
            auto* edit = w->findChild<controls::TVornNumericEdit*>(QLatin1String(editName));
            EXPECT_NE(edit, nullptr);
            if (!edit)
                return w;
            QTest::mouseClick(edit, Qt::LeftButton);
            edit->selectAll();
            QTest::keyClicks(edit, keys);
            save(f);
            return w;
        };

        valueInRow1("AEdit_TareTable", "NameEdt", QStringLiteral("999"));
        const std::vector<std::string> lines = jobLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "0610:1/99900"), lines.end());
        sendData(model);
        EXPECT_NE(readFile(QStringLiteral("list.tmp")).find("\n41,1,99900\r\n"), std::string::npos);

        editors::TEditRateForm* plan = valueInRow1("AEdit_TablePlan", "TPlanTblEdt", QStringLiteral("250"));
        ASSERT_NE(plan, nullptr);
        const std::vector<std::string> after = jobLines();
        EXPECT_NE(std::find(after.begin(), after.end(), "0612:1/T250\tS0\tG0"), after.end());
        sendData(model);
        EXPECT_NE(readFile(QStringLiteral("list.tmp")).find("\n43,1,250,0,0\r\n"), std::string::npos);

        const samples::Descriptor* d = samples::findDescriptor(table, 612);
        ASSERT_NE(d, nullptr);
        std::map<char, int> widths;
        for (const samples::LayoutEntry& e : samples::layoutEntries(d->layout))
            widths[e.letter] = e.width;
        for (const auto& [name, letter] : {std::pair{"TPlanTblEdt", 'T'}, {"TPlanStEdt", 'S'}, {"TPlanGpEdt", 'G'}}) {
            auto* edit = plan->findChild<controls::TVornNumericEdit*>(QLatin1String(name));
            ASSERT_NE(edit, nullptr) << name;
            EXPECT_LE(edit->MaxLength(), widths[letter]) << name << " in " << d->layout;
        }
    }
}

// The bytes the send data puts into the block of a record kind: every memory
// line that starts inside the block must end inside it; the count of bytes
// given for the block.
size_t bytesSentInto(const std::string& send, const samples::Descriptor& d)
{
    const uint32_t start = d.start(), end = start + uint32_t(d.bytes * d.count);
    size_t total = 0;
    for (const std::string& line : textLines(send)) {
        if (line.size() < 11 || line[0] != ':')
            continue;
        const uint32_t n = uint32_t(std::stoul(line.substr(1, 2), nullptr, 16));
        const uint32_t at = uint32_t(std::stoul(line.substr(3, 4), nullptr, 16))
                            + (uint32_t(std::stoul(line.substr(7, 2), nullptr, 16)) << 16);
        if (at < start || at >= end)
            continue;
        EXPECT_LE(at + n, end) << "record " << d.code << ": " << line;
        total += n;
    }
    return total;
}

// Renaming one media or clerk of a classic sample and saving rewrites that
// record's name and nothing else: the layout's byte counts are not value
// counts, so the rates, codes and amounts keep their width, and the
// converter puts each media into its own 28 bytes.
TEST_F(SampleWindows, MediaAndClerkSaveRewriteOnlyTheRenamedName)
{
    struct Window {
        const char* entry;
        const char* nameEdit;
        const char* prefix;
    };
    for (int model : {101, 150}) {
        for (const Window& w : {Window{"AEdit_Media", "MdaNameEdt", "5001:1/"},
                                Window{"AEdit_Clerk", "ClkNameEdt", "7001:1/"}}) {
            SCOPED_TRACE(std::to_string(model) + " " + w.entry);
            orvik::TMainForm& f = openSample(model);
            const std::vector<std::string> before = jobLines();
            job::EditorBase* editor = openFromMenu(f, w.entry);
            ASSERT_NE(editor, nullptr);
            auto* edit = editor->findChild<QLineEdit*>(QLatin1String(w.nameEdit));
            ASSERT_NE(edit, nullptr);
            QTest::mouseClick(edit, Qt::LeftButton);
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("CASH"));
            save(f);

            std::vector<std::string> expected = before;
            for (std::string& l : expected)
                if (l.rfind(w.prefix, 0) == 0) {
                    const std::string name = fieldOf(l, 'N');
                    ASSERT_FALSE(name.empty()) << l;
                    l.replace(l.find(name), name.size(), "N" + std::string("CASH").append(name.size() - 5, ' '));
                }
            const std::vector<std::string> after = jobLines();
            ASSERT_EQ(after.size(), expected.size());
            for (size_t i = 0; i < after.size(); ++i)
                EXPECT_EQ(after[i], expected[i]);

            const std::vector<samples::Descriptor> table =
                samples::readDescriptors(bytesOf(sampleFile(model, "para", ".PAM")));
            const samples::Descriptor* media = samples::findDescriptor(table, 5001);
            ASSERT_NE(media, nullptr);
            EXPECT_EQ(media->bytes, 28);
            EXPECT_EQ(bytesSentInto(sendData(model), *media), size_t(media->bytes * media->count));
            for (int i = 0; i < 8; ++i)
                DialogService::queueButton(QMessageBox::No);
            f.jobs()->AFile_CloseExecute();
        }
    }
}

// The Key List of the classic sample names each key code by its "#101"
// line: a click on "Cash" gives the selected key code 5, which the save
// writes into the key's record.
TEST_F(SampleWindows, ClassicKeyListAssignsTheFunctionClicked)
{
    for (const char* entry : {"AEdit_FlatKey", "AEdit_StrokeKey"}) {
        SCOPED_TRACE(entry);
        orvik::TMainForm& f = openSample(101);
        const std::vector<std::string> before = jobLines();
        ASSERT_NE(openFromMenu(f, entry), nullptr);
        keyboard::TEditKeyForm* w = nullptr;
        for (job::EditorBase* e : f.jobs()->EditorWindows())
            if (!w)
                w = qobject_cast<keyboard::TEditKeyForm*>(e);
        ASSERT_NE(w, nullptr);
        // The key of record 9 (keyboard type 1 of the sample), clicked on the key image.
        const bool stroke = entry == std::string("AEdit_StrokeKey");
        const keyboard::KeyPosition key =
            keyboard::RecordPosition(keyboard::PositionTable({keyboard::KeyLayout::Morv40, stroke}), 9);
        ASSERT_TRUE(key.positioned());
        const int col = key.col, row = key.row;
        const keyboard::KeySheet& sheet = w->Job().Sheet;
        const int cs = w->View().scale.cellSize;
        QTest::mouseClick(w->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {},
                          QPoint((col - 1) * cs + cs / 2, (row - 1) * cs + cs / 2));
        auto* list = w->findChild<QAbstractItemView*>(QStringLiteral("KeyNameGrid"));
        ASSERT_NE(list, nullptr);
        QModelIndex cash;
        for (int r = 0; r < list->model()->rowCount() && !cash.isValid(); ++r)
            if (list->model()->index(r, 0).data().toString() == QStringLiteral("Cash"))
                cash = list->model()->index(r, 0);
        ASSERT_TRUE(cash.isValid());
        list->scrollTo(cash);
        DialogService::clearScript();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cash).center());
        EXPECT_EQ(DialogService::beeps(), 0);
        EXPECT_EQ(sheet.at(col, row).KeyCode, 5);
        save(f);

        std::vector<std::string> changed;
        const std::vector<std::string> after = jobLines();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i])
                changed.push_back(after[i]);
        EXPECT_EQ(changed, std::vector<std::string>{stroke ? "0202:9/05" : "0201:9/05"});
        for (int i = 0; i < 8; ++i)
            DialogService::queueButton(QMessageBox::No);
        f.jobs()->AFile_CloseExecute();
    }
}

// The classic sample's key layout window as a user works it: keys clicked on
// the key image, names clicked in the key list.
struct ClassicKeys {
    keyboard::TEditKeyForm* w = nullptr;
    QAbstractItemView* list = nullptr;

    // The key layout window the Edit menu opened, and its key list.
    bool find(orvik::TMainForm& f)
    {
        for (job::EditorBase* e : f.jobs()->EditorWindows())
            if (!w)
                w = qobject_cast<keyboard::TEditKeyForm*>(e);
        list = w ? w->findChild<QAbstractItemView*>(QStringLiteral("KeyNameGrid")) : nullptr;
        return list != nullptr;
    }

    // The key of a key record (keyboard type 1 of the sample), clicked on the key image.
    QPoint clickKeyOfRecord(int record, bool stroke) const
    {
        const keyboard::KeyPosition key =
            keyboard::RecordPosition(keyboard::PositionTable({keyboard::KeyLayout::Morv40, stroke}), record);
        EXPECT_TRUE(key.positioned());
        const int cs = w->View().scale.cellSize;
        QTest::mouseClick(w->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {},
                          QPoint((key.col - 1) * cs + cs / 2, (key.row - 1) * cs + cs / 2));
        return QPoint(key.col, key.row);
    }
    // The row of the list with that name, scrolled into view and clicked.
    bool clickName(const QString& name) const
    {
        QModelIndex hit;
        for (int r = 0; r < list->model()->rowCount() && !hit.isValid(); ++r)
            if (list->model()->index(r, 0).data().toString() == name)
                hit = list->model()->index(r, 0);
        if (!hit.isValid())
            return false;
        list->scrollTo(hit);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(hit).center());
        return true;
    }
    int code(QPoint key) const { return w->Job().Sheet.at(key.x(), key.y()).KeyCode; }
};

// Lines of the job that a save changed.
std::vector<std::string> changedLines(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::vector<std::string> changed;
    EXPECT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size() && i < before.size(); ++i)
        if (after[i] != before[i])
            changed.push_back(after[i]);
    return changed;
}

// One function for several keys in a row: a key is clicked, then "Cash" in
// the key list, the next key, then "Cash" again. Each key takes code 5, the
// list's highlight following the key chosen; the save writes both records and
// the job still converts.
TEST_F(SampleWindows, ClassicKeyListAssignsOneFunctionToKeyAfterKey)
{
    orvik::TMainForm& f = openSample(101);
    const std::vector<std::string> before = jobLines();
    ClassicKeys k;
    ASSERT_NE(openFromMenu(f, "AEdit_FlatKey"), nullptr);
    ASSERT_TRUE(k.find(f));
    // The window opens on a key, the list on its name.
    const keyboard::TKeyCell& first = k.w->Job().Sheet.at(k.w->CurCol(), k.w->CurRow());
    EXPECT_NE(first.Shape, keyboard::ksOutside);
    DialogService::clearScript();
    const QPoint a = k.clickKeyOfRecord(9, false);
    ASSERT_TRUE(k.clickName(QStringLiteral("Cash")));
    EXPECT_EQ(k.code(a), 5);
    const QPoint b = k.clickKeyOfRecord(10, false);
    ASSERT_NE(k.code(b), 5);
    // The highlight is on the key's own name, or on no row when the list lacks it.
    const QModelIndex current = k.list->currentIndex();
    EXPECT_TRUE(!current.isValid() || current.data().toString() != QStringLiteral("Cash"));
    ASSERT_TRUE(k.clickName(QStringLiteral("Cash")));
    EXPECT_EQ(k.code(b), 5);
    EXPECT_EQ(k.code(a), 5);
    EXPECT_EQ(k.list->currentIndex().data().toString(), QStringLiteral("Cash"));
    // The first key again: the highlight stays on "Cash", and a click on it
    // keeps the code.
    k.clickKeyOfRecord(9, false);
    EXPECT_EQ(k.list->currentIndex().data().toString(), QStringLiteral("Cash"));
    EXPECT_EQ(DialogService::beeps(), 0);
    save(f);
    EXPECT_EQ(changedLines(before, jobLines()), (std::vector<std::string>{"0201:9/05", "0201:10/05"}));
    sendData(101);
}

// An arrangement key placed from the window: a key takes "Arrangement 1" from
// the key list (the first arrangement key code, 144), then with Add down a
// click on "Cash" makes that function its first step. The save writes the
// key's code and the step; the job still converts.
TEST_F(SampleWindows, ClassicKeyListPlacesAnArrangementKeyAndItsSteps)
{
    orvik::TMainForm& f = openSample(101);
    const std::vector<std::string> before = jobLines();
    ClassicKeys k;
    ASSERT_NE(openFromMenu(f, "AEdit_FlatKey"), nullptr);
    ASSERT_TRUE(k.find(f));
    DialogService::clearScript();
    const QPoint a = k.clickKeyOfRecord(9, false);
    ASSERT_TRUE(k.clickName(QStringLiteral("Arrangement 1")));
    EXPECT_EQ(k.code(a), 144);
    auto* add = k.w->findChild<QAbstractButton*>(QStringLiteral("AddBtn"));
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isVisible());
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(k.w->AddMode());
    ASSERT_TRUE(k.clickName(QStringLiteral("Cash")));
    EXPECT_EQ(k.code(a), 144);
    auto* steps = k.w->findChild<QListWidget*>(QStringLiteral("ArgRgtLbx"));
    ASSERT_NE(steps, nullptr);
    ASSERT_EQ(steps->count(), 1);
    EXPECT_EQ(steps->item(0)->text(), QStringLiteral("005 Cash"));
    EXPECT_EQ(DialogService::beeps(), 0);
    save(f);
    EXPECT_EQ(changedLines(before, jobLines()),
              (std::vector<std::string>{"0207:1/05000000000000000000000000000000", "0201:9/90"}));
    sendData(101);
}

// The touch samples 203 and 210 keep keyboard type 3, which no keyboard
// family lists: Edit > Keyboard Layout opens a window that says why it has no
// key sheet.
TEST_F(SampleWindows, TouchSamplesSayWhyTheKeyboardHasNoSheet)
{
    for (int model : {210, 203}) {
        SCOPED_TRACE(model);
        orvik::TMainForm& f = reopenSample(model);
        const std::vector<std::string> before = jobLines();
        ASSERT_NE(openFromMenu(f, "AEdit_FlatKey"), nullptr);
        keyboard::TEditKeyForm* w = nullptr;
        for (job::EditorBase* e : f.jobs()->EditorWindows())
            if (!w)
                w = qobject_cast<keyboard::TEditKeyForm*>(e);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->EditKeyImageForm(), nullptr);
        QWidget* canvas = w->EditKeyImageForm()->KeyCav();
        EXPECT_TRUE(canvas->isVisible());
        EXPECT_EQ(canvas->accessibleDescription(),
                  QStringLiteral("This model's keyboard type (3) has no key sheet in this editor."));
        EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("KeyListPanel"))->isEnabled());
        w->close();
        QApplication::processEvents();
        EXPECT_EQ(jobLines(), before);
    }
}

// The classic and Vesh3 samples write their arrangement key base with a comma
// ("1201,1,60"): a key without a function (code 0) is no arrangement key, so
// clicking it shows no arrangement step list.
TEST_F(SampleWindows, ClassicEmptyKeysShowNoArrangementSteps)
{
    for (int model : {101, 150}) {
        SCOPED_TRACE(model);
        orvik::TMainForm& f = reopenSample(model);
        ASSERT_NE(openFromMenu(f, "AEdit_FlatKey"), nullptr);
        keyboard::TEditKeyForm* w = nullptr;
        for (job::EditorBase* e : f.jobs()->EditorWindows())
            if (!w)
                w = qobject_cast<keyboard::TEditKeyForm*>(e);
        ASSERT_NE(w, nullptr);
        auto* arrange = w->findChild<QWidget*>(QStringLiteral("ArrangePanel"));
        ASSERT_NE(arrange, nullptr);
        const keyboard::KeySheet& sheet = w->Job().Sheet;
        int col = 0, row = 0;
        for (int r = 1; r <= sheet.rows() && !col; ++r)
            for (int c = 1; c <= sheet.cols() && !col; ++c)
                if (sheet.at(c, r).Shape != keyboard::ksNoKey && sheet.at(c, r).KeyCode == 0) {
                    col = c;
                    row = r;
                }
        ASSERT_GT(col, 0) << "the sample has an empty key";
        const int cs = w->View().scale.cellSize;
        QTest::mouseClick(w->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {},
                          QPoint((col - 1) * cs + cs / 2, (row - 1) * cs + cs / 2));
        QApplication::processEvents();
        EXPECT_FALSE(arrange->isVisible()) << "key " << col << "," << row;
        w->close();
        QApplication::processEvents();
    }
}

// Window > Tile Vertically moves and resizes the key-image window: what it
// then shows on the screen is what a full repaint gives, the sheet and a
// cleared area beside it, no pieces of other windows. The user brings the
// sheet to the front (a click on its title bar) before each window action,
// so that what lies at the canvas's place is the sheet's own painting.
TEST_F(SampleWindows, KeyImageWindowRepaintsWholeAfterTiling)
{
    orvik::TMainForm& f = openSample(101);
    ASSERT_NE(openFromMenu(f, "AEdit_FlatKey"), nullptr);
    keyboard::TEditKeyForm* w = nullptr;
    for (job::EditorBase* e : f.jobs()->EditorWindows())
        if (!w)
            w = qobject_cast<keyboard::TEditKeyForm*>(e);
    ASSERT_NE(w, nullptr);
    QWidget* canvas = w->EditKeyImageForm()->KeyCav();
    QMdiSubWindow* sheetWindow = nullptr;
    for (QWidget* p = canvas; p && !sheetWindow; p = p->parentWidget())
        sheetWindow = qobject_cast<QMdiSubWindow*>(p);
    ASSERT_NE(sheetWindow, nullptr);
    QMdiArea* area = sheetWindow->mdiArea();
    const auto shown = [&] {
        QApplication::processEvents();
        QTest::qWait(50);
        const QPoint at = canvas->mapTo(&f, QPoint(0, 0));
        return f.screen()->grabWindow(f.winId(), at.x(), at.y(), canvas->width(), canvas->height()).toImage();
    };
    for (const char* tiling : {"WindowTileVertical1", "WindowTileHorizontal1", "WindowCascade1", "WindowTileVertical1"}) {
        SCOPED_TRACE(tiling);
        const int titleBar = sheetWindow->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sheetWindow);
        QTest::mouseClick(sheetWindow, Qt::LeftButton, {}, QPoint(sheetWindow->width() / 3, titleBar / 2));
        QApplication::processEvents();
        ASSERT_EQ(area->activeSubWindow(), sheetWindow);
        f.action(QString::fromLatin1(tiling))->trigger();
        ASSERT_EQ(area->subWindowList(QMdiArea::StackingOrder).constLast(), sheetWindow);
        const QImage tiled = shown();
        canvas->repaint();
        const QImage repainted = shown();
        ASSERT_FALSE(tiled.isNull());
        EXPECT_EQ(tiled, repainted);
        // Beside and below the sheet: the cleared background only.
        const int cs = w->View().scale.cellSize;
        const QRect sheet(0, 0, cs * w->Job().Sheet.cols(), cs * w->Job().Sheet.rows());
        const QColor background = canvas->palette().color(QPalette::Window);
        int stale = 0;
        for (int y = 0; y < repainted.height(); y += 3)
            for (int x = 0; x < repainted.width(); x += 3)
                if (!sheet.contains(x, y) && repainted.pixelColor(x, y) != background)
                    ++stale;
        EXPECT_EQ(stale, 0);
    }
    w->close();
    QApplication::processEvents();
}

// A look-up screen copied onto a screen the job holds no keys of: after File
// > Save the job's key lines are in record order, each key's position line
// (5114) before its text (5107), and the job is still sent whole.
TEST_F(SampleWindows, LookUpScreenCopyKeepsTheKeysInRecordOrder)
{
    orvik::TMainForm& f = openSample(203);
    ASSERT_NE(openFromMenu(f, "AEdit_TouchLookup2"), nullptr);
    // The entry opens the layout window and its key image window: the layout window.
    touch::TEditTouchTovelForm* w = nullptr;
    for (job::EditorBase* e : f.jobs()->EditorWindows())
        if (auto* t = qobject_cast<touch::TEditTouchTovelForm*>(e))
            w = t;
    ASSERT_NE(w, nullptr);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        touch::TEditLkupScrCopyForm* d = w->CopyForm();
        ASSERT_NE(d, nullptr);
        seen = true;
        auto* from = d->findChild<QComboBox*>(QStringLiteral("StLkupCb"));
        auto* to = d->findChild<QComboBox*>(QStringLiteral("EdLkUpCb"));
        ASSERT_TRUE(from && to);
        ASSERT_GE(to->count(), 3);
        from->setCurrentIndex(0);
        to->setCurrentIndex(2);   // screen 3: keys 265 to 396, none in the sample
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("OkBtn")), Qt::LeftButton);
    });
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("LkupScrCopyBtn")), Qt::LeftButton);
    ASSERT_TRUE(seen);
    save(f);

    std::vector<std::pair<int, int>> keys;   // (record number, code) in job order
    for (const std::string& l : jobLines())
        if (l.rfind("5114:", 0) == 0 || l.rfind("5107:", 0) == 0)
            keys.emplace_back(std::atoi(l.c_str() + 5), std::atoi(l.c_str()));
    ASSERT_GT(keys.size(), 2u * 264);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].first, int(i / 2) + 1) << i;
        EXPECT_EQ(keys[i].second, i % 2 ? 5107 : 5114) << i;
        if (HasFailure())
            break;
    }
    sendData(203);
}

// The classic sample's look-up table has a limit (option 1204): deleted
// whole, it can be given a table again.
TEST_F(SampleWindows, ClassicLookUpTableDeletedAndAddedAgain)
{
    orvik::TMainForm& f = openSample(101);
    job::EditorBase* w = openFromMenu(f, "AEdit_Lookup");
    ASSERT_NE(w, nullptr);
    auto* grid = w->DataGrid();
    ASSERT_NE(grid, nullptr);
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Yes);
    QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("DeleteBtn")), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("AddBtn2")), Qt::LeftButton);
    int errors = 0;
    for (const auto& r : DialogService::requests())
        errors += r.kind == DialogService::Kind::Message && r.icon == QMessageBox::Critical;
    EXPECT_EQ(errors, 0);
    save(f);
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> out;
        for (const std::string& l : jobLines())
            if (l.rfind("7004:", 0) == 0)
                out.push_back(l);
        return out;
    }();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("7004:1/NLookup Key", 0), 0u) << lines[0];
}

// The touch key kinds of the 203 sample: the table plan lists its tables,
// colours and tables without images ("#121"), look-up screen 2 its
// function keys and look-up PLU keys ("#122"); "#120" keeps the ESF flags.
TEST_F(SampleWindows, TouchKeyKindsOfTheTablePlanAndLookUpScreen2)
{
    struct Case {
        const char* entry;
        QStringList kinds;
    };
    for (const Case& c : {Case{"AEdit_TouchTablePlan", {"Table", "Colour", "Table without image"}},
                          Case{"AEdit_TouchLookup2", {"Function Key", "Look Up PLU Key"}}}) {
        SCOPED_TRACE(c.entry);
        orvik::TMainForm& f = openSample(203);
        ASSERT_NE(openFromMenu(f, c.entry), nullptr);
        touch::TEditTouchTovelForm* w = nullptr;
        for (job::EditorBase* e : f.jobs()->EditorWindows())
            if (!w)
                w = qobject_cast<touch::TEditTouchTovelForm*>(e);
        ASSERT_NE(w, nullptr);
        auto* list = w->findChild<QListWidget*>(QStringLiteral("KeyTypeList"));
        ASSERT_NE(list, nullptr);
        QStringList kinds;
        for (int i = 0; i < list->count(); ++i)
            kinds << list->item(i)->text();
        EXPECT_EQ(kinds.join(QLatin1Char('|')).toStdString(), c.kinds.join(QLatin1Char('|')).toStdString());
        for (int i = 0; i < 8; ++i)
            DialogService::queueButton(QMessageBox::No);
        f.jobs()->AFile_CloseExecute();
    }
}

// The cashier station of the 203 table plan: each screen tab shows its
// light caption on its dark back, as records 5106 9-22 give them.
TEST_F(SampleWindows, CashierStationTabsShowTheirCaptions)
{
    orvik::TMainForm& f = openSample(203);
    ASSERT_NE(openFromMenu(f, "AEdit_TouchTablePlan"), nullptr);
    touch::TEditTouchTovelForm* w = nullptr;
    for (job::EditorBase* e : f.jobs()->EditorWindows())
        if (!w)
            w = qobject_cast<touch::TEditTouchTovelForm*>(e);
    ASSERT_NE(w, nullptr);
    auto* cvt = w->findChild<QPushButton*>(QStringLiteral("CvtBtn"));
    ASSERT_NE(cvt, nullptr);
    EXPECT_EQ(cvt->text(), QStringLiteral("Edit Cashier Station"));
    QTest::mouseClick(cvt, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(w->State().CsChosen);
    ASSERT_NE(w->EditKeyImageForm(), nullptr);
    w->KeyImgReSize(660, 660);
    QApplication::processEvents();
    const touch::CanvasScale& scale = w->Scale();
    ASSERT_TRUE(scale.cashier);
    const QImage canvas = w->EditKeyImageForm()->KeyCav()->grab().toImage();
    for (int tab = 1; tab <= 3; ++tab) {
        SCOPED_TRACE(tab);
        const touch::PixRect r = touch::TabRect(scale, tab);
        int light = 0, dark = 0;
        for (int x = r.left + 1; x < r.right - 1 && x < canvas.width(); ++x)
            for (int y = r.top + 1; y < r.bottom - 1 && y < canvas.height(); ++y) {
                const int v = canvas.pixelColor(x, y).lightness();
                light += v > 200;
                dark += v < 100;
            }
        EXPECT_GT(light, 0) << "no caption on the tab";
        EXPECT_GT(dark, light) << "no dark back";
    }
}

// ---- every Edit entry opened and saved without an edit ---------------------------------------

// Closes any modal dialog that a window opens by itself (the message boxes
// are answered by the dialog service), so that the pass never waits.
class ModalCloser {
public:
    ModalCloser()
    {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown << d->objectName();
                d->reject();
            }
        });
        timer_.start();
    }
    QStringList shown;

private:
    QTimer timer_;
};

class SampleOpenSave : public SampleWindows, public ::testing::WithParamInterface<int> {};

// The changes the program makes to a job without an edit, each by name and
// rule. Only lines added by those rules pass; anything else fails the test.
//
// Look-up screen 2 writes a screen for every look-up PLU without one when
// it opens: 5114 and 5107 lines, a pair per key of the
// layout, numbered on from the last screen line, within the records' count.
// The samples hold the screens of the look-up PLUs with items only.
bool lookUpScreensCompleted(int model, const std::vector<std::string>& sample, const std::multiset<std::string>& gone,
                            const std::multiset<std::string>& added)
{
    if (!gone.empty() || added.empty())
        return false;
    const std::string pam = bytesOf(sampleFile(model, "para", ".PAM"));
    const std::vector<samples::Descriptor> table = samples::readDescriptors(pam);
    const samples::Descriptor* keys = samples::findDescriptor(table, 5107);
    const int perScreen = pam.find("\n%1214,1") != std::string::npos || pam.find("\n%1214,2") != std::string::npos
                              ? 132 : 78;
    auto number = [](const std::string& l) { return std::atoi(l.c_str() + 5); };
    int last = 0, lookUps = 0;
    for (const std::string& l : sample) {
        if (l.rfind("5107:", 0) == 0)
            last = std::max(last, number(l));
        lookUps += l.rfind("7004:", 0) == 0;
    }
    std::map<std::string, std::set<int>> numbers;
    for (const std::string& l : added) {
        const std::string code = l.substr(0, 5);
        if ((code != "5107:" && code != "5114:") || number(l) <= last || !keys || number(l) > keys->count)
            return false;
        numbers[code].insert(number(l));
    }
    const int screens = lookUps - last / perScreen;
    return numbers["5107:"] == numbers["5114:"] && int(numbers["5107:"].size()) == screens * perScreen
           && *numbers["5107:"].begin() == last + 1 && *numbers["5107:"].rbegin() == last + screens * perScreen;
}

// Every entry of the Edit menu, opened through its menu action on a fresh
// copy of the sample and saved at once with File Save, leaves the job file
// as it was.
TEST_P(SampleOpenSave, EveryEditEntrySavedWithoutAnEditLeavesTheJob)
{
    const int model = GetParam();
    std::vector<std::string> entries;
    {
        orvik::TMainForm& f = openSample(model);
        for (job::TActionA* e : editEntries(f))
            if (e->isEnabled() && std::find(entries.begin(), entries.end(), e->SrcName.toStdString()) == entries.end())
                entries.push_back(e->SrcName.toStdString());
    }
    ASSERT_FALSE(entries.empty());
    const std::vector<std::string> sample = textLines(bytesOf(sampleFile(model, "InitData", ".EDF")));
    ModalCloser closer;
    for (const std::string& entry : entries) {
        SCOPED_TRACE(entry);
        orvik::TMainForm& f = reopenSample(model);
        openFromMenu(f, entry.c_str());
        DialogService::clearScript();
        save(f);
        const std::vector<std::string> after = jobLines();
        std::multiset<std::string> gone(sample.begin(), sample.end()), added;
        for (const std::string& l : after) {
            auto it = gone.find(l);
            if (it != gone.end())
                gone.erase(it);
            else
                added.insert(l);
        }
        std::string shown;
        int n = 0;
        for (const std::string& l : gone)
            if (n++ < 4)
                shown += "\n  - " + l.substr(0, 120);
        n = 0;
        for (const std::string& l : added)
            if (n++ < 4)
                shown += "\n  + " + l.substr(0, 120);
        if (entry == "AEdit_TouchLookup2" && lookUpScreensCompleted(model, sample, gone, added))
            continue;
        EXPECT_TRUE(gone.empty() && added.empty())
            << gone.size() << " lines gone, " << added.size() << " added:" << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleOpenSave, ::testing::Values(101, 150, 203, 210, 220));

}  // namespace

// The bundled samples in the real main window: the editors open through the
// Edit menu on copies of the samples, and what a save writes back is
// compared with the sample line by line.
#include "../app/appfixture.h"
#include "registerimage.h"

#include "app/job/editorbase.h"
#include "app/job/jobcontroller.h"
#include "comm/varrow.h"
#include "common/ui/dialogservice.h"
#include "editors/editors.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

#include <fstream>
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
                QMdiSubWindow* s = f.findChild<QMdiArea*>()->activeSubWindow();
                return s ? qobject_cast<job::EditorBase*>(s->widget()) : nullptr;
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

}  // namespace

/*
 * Opens editor windows on jobs built from the sample models, and drives their grids with key and
 * mouse events. A model's parameter and initial-data files are bound first, in paraFiles_ and
 * initFiles_; then a job file is written and opened, and after that a menu entry can open an
 * editor on it. Results are read back from the lines of written files and from the dialog
 * service's request log.
 */
#include "editorsfixture.h"

#include "app/core/paratable.h"
#include "common/filelayer.h"
#include "common/ui/dialogservice.h"
#include "editors/editors.h"
#include "editors/frame/editorframe.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace edtest {

using common::ui::DialogService;

namespace {

// Models from 200 up take the longer prefix: 101 with "para" and ".PAM" gives para/ORV101.PAM, 200
// gives para/ORVK200.PAM, both under ORVIK_BIN_DIR.
QString sampleFile(int model, const char* folder, const char* ext)
{
    const QString prefix = model >= 200 ? QStringLiteral("ORVK") : QStringLiteral("ORV");
    return QStringLiteral(ORVIK_BIN_DIR "/") + QLatin1String(folder) + QLatin1Char('/') + prefix
           + QString::number(model) + QLatin1String(ext);
}

}  // namespace

void EditorsFixture::SetUp()
{
    JobFixture::SetUp();
    // A derived fixture that puts in its own editor factory does so after this SetUp, as FrameTest
    // does.
    editors::RegisterEditors();
    orvik::ClearParaFileCache();
}

std::vector<std::string> EditorsFixture::sampleLines(int model)
{
    std::vector<std::string> lines;
    common::ReadTextLines(sampleFile(model, "InitData", ".EDF"), lines, common::LineEnd::StopAtCtrlZ);
    return lines;
}

void EditorsFixture::useSample(int model, const std::function<void(std::string& line)>& paraEdit)
{
    for (const char* ext : {".PAM", ".PAD"}) {
        std::vector<std::string> lines;
        ASSERT_TRUE(common::ReadTextLines(sampleFile(model, "para", ext), lines));
        std::string text;
        for (std::string& l : lines) {
            // Only the .PAM lines pass through the edit; the .PAD file keeps its text.
            if (paraEdit && QLatin1String(ext) == QLatin1String(".PAM"))
                paraEdit(l);
            text += l + "\r\n";
        }
        const QString copy = path(QStringLiteral("para/S%1").arg(model) + QLatin1String(ext));
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        // The .PAD copy is not bound by itself: it lies beside the .PAM under the same base name,
        // such as S101.
        if (QLatin1String(ext) == QLatin1String(".PAM"))
            paraFiles_[model] = copy;
    }
    // Bound to the sample itself, not to a copy. A test with initial data of its own must set
    // initFiles_ after this call, or it is overwritten here.
    initFiles_[model] = sampleFile(model, "InitData", ".EDF");
}

QString EditorsFixture::openSampleJob(int model, const std::vector<std::string>& lines, const QString& name)
{
    // A model already bound is left alone, so an earlier paraEdit or replaced initial data stays
    // in force.
    if (!paraFiles_.count(model))
        useSample(model);
    // The job of the case before is closed before its file is written anew:
    // a save into a job file rewritten behind the open job asks first.
    if (jobs_->JobOpen())
        jobs_->AFile_CloseExecute();
    const QString file = writeEdf(name, lines, model);
    EXPECT_EQ(jobs_->OpenJob(file), 0);
    return file;
}

editors::EditorFrame* EditorsFixture::open(const QString& templ)
{
    job::TActionA* e = entry(templ);
    // ASSERT_NE cannot be used in a function that returns a value, hence the separate null check.
    EXPECT_NE(e, nullptr) << templ.toStdString();
    if (!e)
        return nullptr;
    jobs_->ExecuteEntry(e);
    for (job::EditorBase* w : jobs_->EditorWindows())
        if (w->Action() == e)
            return qobject_cast<editors::EditorFrame*>(w);
    return nullptr;
}

// An empty prefix matches each line, which gives the file's whole content up to Ctrl+Z.
std::vector<std::string> EditorsFixture::linesOf(const QString& file, const std::string& prefix)
{
    std::vector<std::string> lines, out;
    common::ReadTextLines(file, lines, common::LineEnd::StopAtCtrlZ);
    for (const std::string& l : lines)
        if (l.compare(0, prefix.size(), prefix) == 0)
            out.push_back(l);
    return out;
}

int EditorsFixture::questions() const
{
    int n = 0;
    for (const auto& r : DialogService::requests())
        n += (r.kind == DialogService::Kind::Message && r.icon == QMessageBox::Warning) ? 1 : 0;
    return n;
}

namespace {

// Closes an open cell editor and clicks the cell unless it is current.
void enterCell(controls::TStringGridEx* grid, int col, int row)
{
    // An open cell editor is left with Enter, which keeps its text (Escape
    // would take the typing back).
    if (QWidget* editor = grid->InplaceEditor())
        QTest::keyClick(editor, Qt::Key_Return);
    if (grid->Col() == col && grid->Row() == row)
        return;
    // Grid rows count the fixed rows, model rows do not: with one fixed row, grid row 3 is model
    // row 2.
    grid->scrollTo(grid->model()->index(row - grid->FixedRows(), col));
    const QRect r = grid->CellRect(col, row);
    ASSERT_FALSE(r.isEmpty()) << col << "," << row;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, r.center()));
    ASSERT_EQ(grid->Col(), col);
    ASSERT_EQ(grid->Row(), row);
}

}  // namespace

// The last text stays in the open cell editor; no Enter is sent until the next cell is entered.
void EditorsFixture::typeIntoCell(controls::TStringGridEx* grid, int col, int row, const std::string& text)
{
    enterCell(grid, col, row);
    for (const char c : text)
        QTest::keyClick(grid->InplaceEditor() ? grid->InplaceEditor() : static_cast<QWidget*>(grid), c);
}

void EditorsFixture::pasteIntoCell(controls::TStringGridEx* grid, int col, int row, const std::string& text)
{
    enterCell(grid, col, row);
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget* editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    QApplication::clipboard()->setText(QString::fromStdString(text));
    // Selecting all first makes the paste replace the cell's old text.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
}

}  // namespace edtest

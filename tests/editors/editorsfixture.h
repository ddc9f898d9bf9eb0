// Editor windows on copies of the sample models: the job fixture with the
// editors registered and the samples' parameter and initial-data files.
#pragma once

#include "../job/jobfixture.h"

#include "controls/stringgridex.h"
#include "editors/frame/editorframe.h"

#include <QCoreApplication>
#include <QMdiSubWindow>

#include <functional>
#include <string>
#include <vector>

namespace edtest {

class EditorsFixture : public jobtest::JobFixture {
protected:
    void SetUp() override;

    // The sample's initial-data lines (the trailer not included).
    static std::vector<std::string> sampleLines(int model);
    // Binds the sample model's parameter file (copied into the test folder,
    // with edit applied to each of its lines when given) and initial data.
    void useSample(int model, const std::function<void(std::string& line)>& paraEdit = {});
    // Opens a job of the sample model whose lines are given.
    QString openSampleJob(int model, const std::vector<std::string>& lines,
                          const QString& name = QStringLiteral("job.edf"));
    // Runs the first Edit-menu entry of the template; the frame window it opened.
    editors::EditorFrame* open(const QString& templ);
    template <typename T> T* child(editors::EditorFrame* w, const char* name) const
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    // The record lines of a file with that code prefix ("7003:").
    static std::vector<std::string> linesOf(const QString& path, const std::string& prefix);
    // Question boxes asked so far.
    int questions() const;
    // Text into a grid cell as a user puts it there: a click on the cell (unless
    // it is the current one; an open cell editor is closed with Escape first),
    // then keys one by one to the grid, and to the cell editor once the first
    // key has opened it over the cell's whole text. pasteIntoCell gives the
    // opened editor the text through the clipboard and Ctrl+V instead.
    static void typeIntoCell(controls::TStringGridEx* grid, int col, int row, const std::string& text);
    static void pasteIntoCell(controls::TStringGridEx* grid, int col, int row, const std::string& text);
};

// The window shown at a size of its own, laid out and painted.
inline void showLarge(QWidget* f, int w, int h)
{
    f->window()->resize(w + 200, h + 200);
    f->window()->show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget()))
        sub->resize(w, h);
    else
        f->resize(w, h);
    QCoreApplication::processEvents();
}

}  // namespace edtest

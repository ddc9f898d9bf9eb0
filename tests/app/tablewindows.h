// The table editors' fixture: the bundled samples opened in the main window,
// their tables typed into with real key and mouse events.
#pragma once

#include "editorwindows.h"
#include "../common/recordchange.h"

#include "controls/ecrnameedit.h"
#include "controls/multicolcombobox.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "editors/frame/editorframe.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <cstring>
#include <sstream>

#include <sys/stat.h>

namespace apptest {

// The lines of a text file (CR LF or LF), up to the trailer.
inline std::vector<std::string> textLines(const std::string &bytes)
{
    std::vector<std::string> out;
    std::string line;
    for (char c : bytes) {
        if (c == 0x1A)
            break;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        out.push_back(line);
    return out;
}

// Replaces the whole line that starts with prefix; fails when there is none.
inline void replaceLine(std::string &bytes, const std::string &prefix, const std::string &line)
{
    const size_t at = bytes.rfind("\n" + prefix) == std::string::npos ? std::string::npos : bytes.find("\n" + prefix) + 1;
    ASSERT_NE(at, std::string::npos) << prefix;
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos)
        end = bytes.size();
    else if (end > at && bytes[end - 1] == '\r')
        --end;
    bytes.replace(at, end - at, line);
}

class TableWindows : public EditorWindows {
protected:
    orvik::TMainForm *open(const char *sample, const SampleEdits &edits = {})
    {
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        // The earlier job's side files go with it (its .pnt names its model).
        for (const QString &name : QDir(dir_.path()).entryList({QStringLiteral("S.*")}, QDir::Files))
            QFile::remove(path(name));
        DialogService::clearScript();
        return openSample(sample, QStringLiteral("S.EDF"), edits);
    }
    editors::EditorFrame *edit(orvik::TMainForm &f, const char *templ)
    {
        return qobject_cast<editors::EditorFrame *>(openFromMenu(f, templ));
    }
    void save(orvik::TMainForm &f)
    {
        NoBoxes none;
        f.action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        EXPECT_EQ(none.texts, QStringList());
    }
    std::vector<std::string> jobLines() const { return textLines(readFile(QStringLiteral("S.EDF"))); }
    std::vector<std::string> linesOf(const std::string &prefix) const
    {
        std::vector<std::string> out;
        for (const std::string &l : jobLines())
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }
    std::string lineOf(const std::string &prefix) const
    {
        const std::vector<std::string> l = linesOf(prefix);
        return l.size() == 1 ? l.front() : std::string("<" + std::to_string(l.size()) + " lines>");
    }
    // Clicks the grid row that shows record number (column 0) n.
    static void pickRow(editors::EditorFrame *w, int n)
    {
        QAbstractItemView *grid = w->DataGrid();
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            const QModelIndex at = grid->model()->index(r, 0);
            if (grid->model()->data(at).toString().toInt() == n && r > 0) {
                clickCell(grid, r);
                break;
            }
        }
        ASSERT_EQ(w->RowRecordNo(w->CurRow()), n);
    }
    // Another window saved by its Close, Yes to "Save changes?": the clerk
    // window, its first clerk renamed OTHERWIN; the window w active again.
    void saveAnotherWindowByItsClose(orvik::TMainForm &f, QWidget *w)
    {
        job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
        ASSERT_NE(clerk, nullptr);
        clickCell(clerk->DataGrid(), 0);
        controls::TEcrNameEdit *name = renameFirstClerk(clerk, QStringLiteral("OTHERWIN"));
        ASSERT_NE(name, nullptr);
        QTest::keyClick(name, Qt::Key_Tab);
        {
            BoxAnswers yes({QMessageBox::Yes});
            ASSERT_TRUE(clerk->parentWidget()->close());
            settle();
            EXPECT_EQ(yes.texts.size(), 1) << yes.texts.join(QLatin1Char('|')).toStdString();
        }
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            f.mdiArea()->setActiveSubWindow(sub);
        settle();
    }
    // The text of the grid cell under the heading in the row of record number n.
    static QString cellOf(editors::EditorFrame *w, const QString &heading, int n)
    {
        QAbstractItemModel *m = w->DataGrid()->model();
        int col = -1;
        for (int c = 0; c < m->columnCount() && col < 0; ++c)
            if (m->headerData(c, Qt::Horizontal).toString().trimmed() == heading)
                col = c;
        for (int r = 0; col >= 0 && r < m->rowCount(); ++r)
            if (m->data(m->index(r, 0)).toString().toInt() == n)
                return m->data(m->index(r, col)).toString().trimmed();
        return QStringLiteral("<none>");
    }
    // A click into the edit, everything selected, the keys typed.
    template <typename T> static T *typeInto(QWidget *w, const char *name, const QString &keys)
    {
        auto *e = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(e, nullptr) << name;
        if (!e)
            return nullptr;
        EXPECT_TRUE(e->isVisible()) << name;
        QTest::mouseClick(e, Qt::LeftButton);
        e->selectAll();
        QTest::keyClicks(e, keys);
        return e;
    }
};

}  // namespace apptest

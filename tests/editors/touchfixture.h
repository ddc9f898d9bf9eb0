// The touch editor window fixture shared by the window and panel tests.
#pragma once

#include "editors/keyboard/core/keyboardjob.h"

#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/keyboard/keyprintabort.h"
#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "app/dialogs/pickupform.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/touch/gbuttonpaint.h"
#include "editors/touch/lkupscrcopyform.h"
#include "editors/touch/touchform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

using common::ui::DialogService;
using touch::TEditTouchTovelForm;

namespace touchtest {

class TouchEditor : public edtest::EditorsFixture {
protected:
    TEditTouchTovelForm *openTouch(const QString &templ)
    {
        job::TActionA *e = entry(templ);
        EXPECT_NE(e, nullptr) << templ.toStdString();
        if (!e)
            return nullptr;
        jobs_->ExecuteEntry(e);
        QApplication::processEvents();
        return current();
    }
    TEditTouchTovelForm *current() const
    {
        for (job::EditorBase *w : jobs_->EditorWindows())
            if (auto *t = qobject_cast<TEditTouchTovelForm *>(w))
                return t;
        return nullptr;
    }
    int keyImageWindows() const
    {
        int n = 0;
        for (const QString &c : windowClasses())
            n += c == QStringLiteral("TEditKeyImageForm") ? 1 : 0;
        return n;
    }
    QString sibling(const char *ext) const
    {
        const QFileInfo fi(job_);
        return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1String(ext);
    }
    void openSample(int model) { job_ = openSampleJob(model, sampleLines(model)); }
    // A key cell of the shown screen (its anchor) whose button data exists.
    static std::pair<int, int> someKey(TEditTouchTovelForm *f)
    {
        touch::TouchEditorState &st = f->State();
        for (int c = 1; c <= st.Cols; ++c)
            for (int r = 1; r <= st.Rows; ++r)
                if (touch::IsKeySize(st.Cell(c, r).SizeCode) && st.KeyDataOfCell(c, r))
                    return {c, r};
        return {0, 0};
    }
    static QPoint centre(TEditTouchTovelForm *f, int col, int gridRow)
    {
        const touch::CanvasScale &s = f->Scale();
        return QPoint((col - 1) * s.cellW + s.cellW / 2, s.strip + (gridRow - 1) * s.cellH + s.cellH / 2);
    }
    static void click(TEditTouchTovelForm *f, QPoint a, QPoint b, Qt::MouseButton button = Qt::LeftButton)
    {
        f->KeyImageMouseDown(button, {}, a);
        f->KeyImageMouseMove(button, {}, b);
        f->KeyImageMouseUp(button, {}, b);
    }
    QString job_;
};

} // namespace touchtest

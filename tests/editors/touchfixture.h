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

// Opens a touch editor window inside the shared editors fixture and drives it through its mouse
// handlers, with a second fixture that first writes a small model's parameter files. A job has to
// be opened before the window: both openSample and model250 do so and leave the path in job_, from
// which sibling derives the names of neighbouring files. Tests then open the window by template
// name, turn a column and row into a canvas point with centre, and pass that point to click.
class TouchEditor : public edtest::EditorsFixture {
protected:
    // Returns null after recording a failure, rather than stopping the test, because an ASSERT
    // cannot be used in a function that returns a value; callers check the pointer themselves.
    TEditTouchTovelForm *openTouch(const QString &templ)
    {
        job::TActionA *e = entry(templ);
        EXPECT_NE(e, nullptr) << templ.toStdString();
        if (!e)
            return nullptr;
        jobs_->ExecuteEntry(e);
        // Lets events queued by the opening run before the window is looked up.
        QApplication::processEvents();
        return current();
    }
    // Gives the first touch window in the list, so with two open it need not be the one opened
    // last.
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
    // The extension carries its own dot: job.edf with ".mod" gives job.mod in the same folder.
    // Only the last suffix is replaced.
    QString sibling(const char *ext) const
    {
        const QFileInfo fi(job_);
        return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1String(ext);
    }
    void openSample(int model) { job_ = openSampleJob(model, sampleLines(model)); }
    // A key cell of the shown screen (its anchor) whose button data exists.
    static std::pair<int, int> someKey(TEditTouchTovelForm *f)
    {
        // Cells count from 1 and are scanned column by column, so {0, 0} can only mean that no key
        // was found.
        touch::TouchEditorState &st = f->State();
        for (int c = 1; c <= st.Cols; ++c)
            for (int r = 1; r <= st.Rows; ++r)
                if (touch::IsKeySize(st.Cell(c, r).SizeCode) && st.KeyDataOfCell(c, r))
                    return {c, r};
        return {0, 0};
    }
    // Column and row count from 1, and the strip lies above row 1. With cells of 68 x 37, column
    // 2, row 3 gives x = 68 + 34 = 102 and y = strip + 74 + 18.
    static QPoint centre(TEditTouchTovelForm *f, int col, int gridRow)
    {
        const touch::CanvasScale &s = f->Scale();
        return QPoint((col - 1) * s.cellW + s.cellW / 2, s.strip + (gridRow - 1) * s.cellH + s.cellH / 2);
    }
    // Equal points make a plain click, different ones a drag from a to b. The handlers are called
    // directly, so no mouse event passes through Qt.
    static void click(TEditTouchTovelForm *f, QPoint a, QPoint b, Qt::MouseButton button = Qt::LeftButton)
    {
        f->KeyImageMouseDown(button, {}, a);
        f->KeyImageMouseMove(button, {}, b);
        f->KeyImageMouseUp(button, {}, b);
    }
    QString job_;
};

// A small touch model: REG screen of 6 x 13 cells of 68 x 37, two function keys.
class TouchPanel : public TouchEditor {
protected:
    QString model250(const std::vector<std::string> &lines, const std::map<int, std::string> &extra = {},
                     bool withPad = true)
    {
        std::string pam = "; touch test model\r\n"
                          "#214,1,0,14,50,P1_14:\r\n#308,1,0,4,10,C1_4:\r\n#416,1,0,20,10,N16_16:\r\n"
                          "#5101,1,0,8,228,O1_2:B1_2:C1_4:N16_16:\r\n#5103,1,0,8,228,O1_2:B1_2:C1_4:N16_16:\r\n"
                          "#5105,1,0,8,616,T1_4:S1_4:G1_4:\r\n#5106,1,0,4,30,O1_2:B1_2:\r\n"
                          "#5110,1,0,8,228,H1_4:V1_4:I1_2:W1_2:D1_4:\r\n#5112,1,0,8,228,H1_4:V1_4:I1_2:W1_2:D1_4:\r\n"
                          "#5121,1,0,8,20,M8_4:\r\n#9010,1,0,96,5000,R14_14:N16_16:L1_4:G1_4:K1_2:g1_4:\r\n";
        std::map<int, std::string> params{{1000, "Touch 250"}, {1150, "L2"},   {1200, "4096,20"}, {1201, "1024"},
                                          {1202, "1280,4"},    {1204, "1536,20"}, {1205, "1792,20"}, {1206, "10"},
                                          {1207, "16"},        {1213, "5"},    {1220, "3"}};
        // Entries in extra replace the defaults or add to them; an empty value leaves that
        // parameter's line out of the file.
        for (const auto &[k, v] : extra)
            params[k] = v;
        for (const auto &[k, v] : params)
            if (!v.empty())
                pam += "%" + std::to_string(k) + "," + v + "\r\n";
        const QString file = path(QStringLiteral("para/M250.PAM"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pam.data(), qint64(pam.size()));
        f.close();
        // Registered before the job is opened, so that model 250 is already known by then.
        paraFiles_[250] = file;
        // Removed first, so that a call without the pad does not find one left by an earlier call
        // in the same test.
        QFile::remove(path(QStringLiteral("para/M250.PAD")));
        if (withPad) {
            // Closed, and so flushed, at the end of this block, before OpenJob runs.
            QFile pad(path(QStringLiteral("para/M250.PAD")));
            EXPECT_TRUE(pad.open(QIODevice::WriteOnly));
            pad.write("#101\r\n258,Func A\r\n259,Func B\r\n#000\r\n"
                      "#105\r\nFunction Key\r\nHard PLU Key\r\nLook Up PLU Key\r\nCooking Message Key\r\n#000\r\n"
                      "#107\r\n258,Func A\r\n259,Func B\r\n#000\r\n"
                      "#108\r\n1,Macro one\r\n2,Macro two\r\n#000\r\n"
                      "#120\r\nTable\r\nColour\r\n#000\r\n");
        }
        job_ = writeEdf(QStringLiteral("job.edf"), lines, 250);
        EXPECT_EQ(jobs_->OpenJob(job_), 0);
        return job_;
    }
    // The caller works out the padding: "ABC" with 13 pads fills 16 bytes, while a large name
    // needs 12, as the \xFF mark takes one.
    static std::string name(const std::string &caption, size_t pads, bool large)
    {
        return caption + std::string(pads, '\x60') + (large ? "\xFF" : "");
    }
    template <typename T> T *kid(TEditTouchTovelForm *f, const char *n) { return f->findChild<T *>(QString::fromLatin1(n)); }
    void select(TEditTouchTovelForm *f, int col, int row) { click(f, centre(f, col, row), centre(f, col, row)); }
};

// The name is padded to the 16 bytes of the N16_16 field in the model250 layout.
inline const std::string kKey1 = "5101:1/O92\tB00\tC0201\tNABC" + std::string(13, '\x60');
inline const std::string kPos1 = "5110:1/HE900\tV0100\tI44\tW25\tD0000";


} // namespace touchtest

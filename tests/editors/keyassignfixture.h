// The keyboard editor fixture shared by the key assignment tests.
#pragma once

#include "editors/keyboard/core/keyboardjob.h"

#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/job/jobcontroller.h"
#include "app/dialogs/pickupform.h"
#include "controls/stringgridex.h"
#include "controls/strcolgrid.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/keyboard/keysheetpainter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

using common::ui::DialogService;
using keyboard::CellRect;
using keyboard::TEditKeyForm;

namespace keytest {

// Rewrites the sample job until its key assignments are known, opens its keyboard editor and lets
// tests click and drag on the key sheet by cell number. openClassic sets job_ and ends in
// openEntry; openEntry alone needs a job that is already open, and sibling needs job_.
class KeyAssign : public edtest::EditorsFixture {
protected:
    // The classic sample with a Morv60 keyboard (11 x 12 stroke sheet), PLU
    // keys 10..14, arrangement keys 20 and 21 of three steps, clerk keys 30
    // and 31, media keys 40 and 41, and "#101" names 000..049.
    TEditKeyForm *openClassic(const char *templ, const std::vector<std::string> &extra = {})
    {
        // rfind(prefix, 0) == 0 is a starts-with test. A replacement may hold CR LF, so the one
        // %1201 line turns into three parameter lines.
        useSample(101, [](std::string &l) {
            if (l.rfind("%1200,", 0) == 0)
                l = "%1200,10,5";
            else if (l.rfind("%1201,", 0) == 0)
                l = "%1201,20\r\n%1202,30,2\r\n%1203,40,2";
            else if (l.rfind("%1220,", 0) == 0)
                l = "%1220,0";
            else if (l.rfind("#0207,", 0) == 0)
                l = "#0207,17792,1,3,2,K3_4:";
            else if (l.rfind("#0202,", 0) == 0)
                l = "#0202,16640,1,1,222,K1_2:";
            else if (l.rfind("#0210,", 0) == 0)
                l = "#0210,18048,1,1,47,K1_2:";
        });
        // Names 000..049 in "#101".
        const QString pad = path(QStringLiteral("para/S101.PAD"));
        std::string text = readFile(pad);
        // The 6 skips "#101" with its CR LF, so from is the first name and to is the mark that
        // ends the list. Both marks must be in the file.
        const std::size_t from = text.find("#101\r\n") + 6;
        const std::size_t to = text.find("#000", from);
        std::string names;
        for (int code = 0; code < 50; ++code) {
            char line[32];
            std::snprintf(line, sizeof line, "%03d K%d\r\n", code, code);
            names += line;
        }
        text.replace(from, to - from, names);
        QFile f(pad);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), qint64(text.size()));
        f.close();

        std::vector<std::string> lines = sampleLines(101);
        std::vector<std::string> kept;
        // These five record kinds go out entirely, so the lines of that kind in the job are just
        // the ones added below.
        for (const std::string &l : lines)
            if (l.rfind("0201:", 0) != 0 && l.rfind("0202:", 0) != 0 && l.rfind("0207:", 0) != 0
                && l.rfind("0210:", 0) != 0 && l.rfind("0211:", 0) != 0)
                kept.push_back(l);
        // 222 is the number given in the #0202 line above; the records run from 0202:1/01 to
        // 0202:222/01.
        for (int n = 1; n <= 222; ++n)
            kept.push_back("0202:" + std::to_string(n) + "/01");
        for (int n = 1; n <= 120; ++n)
            kept.push_back("0201:" + std::to_string(n) + "/01");
        // The extra lines replace the sample's lines of the same records.
        for (const std::string &x : extra) {
            // The slash belongs to the match: 0202:7/05 gives "0202:7/", which drops record 7 and
            // spares 0202:71/01. An extra line must have its slash, since an empty prefix would
            // match every line.
            const std::string record = x.substr(0, x.find('/') + 1);
            std::erase_if(kept, [&record](const std::string &l) { return l.rfind(record, 0) == 0; });
        }
        // Added after the loop, so two extra lines for the same record do not drop one another.
        kept.insert(kept.end(), extra.begin(), extra.end());
        job_ = openSampleJob(101, kept);
        return openEntry(templ);
    }
    TEditKeyForm *openEntry(const char *templ)
    {
        job::TActionA *e = entry(QString::fromLatin1(templ));
        // ASSERT macros return without a value, so a function with a result needs EXPECT and its
        // own return.
        EXPECT_NE(e, nullptr);
        if (!e)
            return nullptr;
        jobs_->ExecuteEntry(e);
        QApplication::processEvents();
        for (job::EditorBase *w : jobs_->EditorWindows())
            if (w->Action() == e)
                if (auto *k = qobject_cast<TEditKeyForm *>(w))
                    return k;
        return nullptr;
    }
    // Cells count from 1 and the point is the middle of the cell: with 20 pixel cells, column 3 of
    // row 1 gives (50, 10).
    static QPoint at(TEditKeyForm *w, int col, int row)
    {
        const int cs = w->View().scale.cellSize;
        return QPoint((col - 1) * cs + cs / 2, (row - 1) * cs + cs / 2);
    }
    static QWidget *canvas(TEditKeyForm *w) { return w->EditKeyImageForm()->KeyCav(); }
    static void click(TEditKeyForm *w, int col, int row, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseClick(canvas(w), b, {}, at(w, col, row));
    }
    static void drag(TEditKeyForm *w, QPoint from, QPoint to, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(canvas(w), b, {}, from);
        // A move event has no button of its own; the held button goes into the buttons state, so
        // that a handler can tell a drag from a plain move.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(canvas(w)->mapToGlobal(to)), Qt::NoButton, b, {});
        QApplication::sendEvent(canvas(w), &move);
        QTest::mouseRelease(canvas(w), b, {}, to);
    }
    template <typename T> static T *find(TEditKeyForm *w, const char *name)
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }
    QString sibling(const char *ext) const
    {
        const QFileInfo fi(job_);
        // completeBaseName cuts just the last suffix: job.edf with .mod gives job.mod in the same
        // folder, and a.b.edf gives a.b.mod.
        return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1String(ext);
    }
    QString job_;
};

} // namespace keytest

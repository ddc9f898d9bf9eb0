// The touch-screen layout editor and the graphic-button window in the main
// window, on copies of the bundled samples, opened from the Edit menu and
// driven with clicks and typed keys.
#pragma once

#include "editorwindows.h"
#include "../common/recordchange.h"

#include "controls/ecrnameedit.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/touch/core/touchcanvas.h"
#include "editors/touch/touchform.h"

#include <QApplication>
#include <QTest>

namespace apptest {

class TouchSave : public EditorWindows {
protected:
    touch::TEditTouchTovelForm *openTouch(orvik::TMainForm &f, const char *templ)
    {
        auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, templ));
        EXPECT_NE(w, nullptr) << templ;
        return w;
    }
    template <typename T> static T *kid(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // A click on the canvas cell (grid row counted from the top).
    static void clickCell(touch::TEditTouchTovelForm *w, int col, int row)
    {
        const touch::CanvasScale &s = w->Scale();
        QWidget *canvas = w->EditKeyImageForm()->KeyCav();
        const QPoint at((col - 1) * s.cellW + s.cellW / 2, s.strip + (row - 1) * s.cellH + s.cellH / 2);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    static void typeCaption(touch::TEditTouchTovelForm *w, const QString &text)
    {
        auto *cap = kid<controls::TEcrNameEdit>(w, "BtnCapEdit");
        cap->setFocus();
        cap->selectAll();
        QTest::keyClick(cap, Qt::Key_Delete);
        QTest::keyClicks(cap, text);
    }
    void save(orvik::TMainForm &f)
    {
        f.action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
    }
};

} // namespace apptest

#pragma once
// TInplaceEditEx: the in-place cell editor of the grids. Single-line cells
// keep one line; multi-line cells take line feeds and may wrap words. Every
// change of its text is handed to the grid at once.
//
// Text comes in by one path: a typed key goes through the grid's key checks;
// a paste, a drop, an input method's commit and text inserted or set through
// the accessibility interface (which comes as a plain change of the text) go
// in as their keys would, and the grid looks at the cell's whole new text.
// What the cell cannot take is refused whole with a beep: the text and the
// selection stay as they were. An input method's composition is one change:
// the grid sees nothing while it composes, and its commit replaces the text
// the composition began over (its selection) or is refused whole, which puts
// that text back; a cancelled composition puts it back too.

#include "controls/gridtypes.h"

#include <QPlainTextEdit>

namespace controls {

class TCustomStringGrid;

class TInplaceEditEx : public QPlainTextEdit {
    Q_OBJECT
public:
    TInplaceEditEx(TCustomStringGrid *grid, QWidget *parent);

    int Col = 0;
    int Row = 0;
    bool MultiLine() const { return multiLine_; }
    void setMultiLine(bool on);
    bool WordWrap() const { return wordWrap_; }
    void setWordWrap(bool on);
    TImeMode ImeMode = imDontCare;

    QString Text() const { return toPlainText(); }
    // Replaces the text without handing it to the grid.
    void SetTextSilently(const QString &text, int caret);
    int CaretPos() const;
    void SetCaretPos(int pos);
    void DropSelection(); // caret to the end, nothing selected

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    // A paste or a drop takes plain text only, through the grid's checks.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    // The text enters as typed keys do, through the grid's checks; false
    // (after a beep) when it was refused.
    bool pasteText(const QString &text);
    // A change of the text: one the checked paths made goes to the grid;
    // any other is put back and goes in again as a paste of what it inserted.
    void textChangedHere();
    // An unchecked change, once it is complete (an insert over a selection
    // may come as a removal and then an insertion), or at the latest at the
    // next key, focus change or hide.
    void settle();
    void keepSelection();
    // The text the grid has, with its caret and selection, shown again.
    void showAccepted();

    // The text as the grid last took it, with the caret and anchor it had.
    QString accepted_;
    int anchor_ = 0, position_ = 0;
    bool checked_ = false;   // a change made by a checked path (key, paste)
    bool settling_ = false;  // an unchecked change waits for settle()
    bool composing_ = false; // an input method's composition is under way

    TCustomStringGrid *grid_;
    bool multiLine_ = false;
    bool wordWrap_ = false;
};

} // namespace controls

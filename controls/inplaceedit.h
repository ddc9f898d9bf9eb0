#pragma once
// TInplaceEditEx: the in-place cell editor of the grids. Single-line cells
// keep one line; multi-line cells take line feeds and may wrap words. Every
// change of its text is handed to the grid at once.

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
    // The text enters as typed keys do, through the grid's checks.
    void pasteText(const QString &text);

    TCustomStringGrid *grid_;
    bool multiLine_ = false;
    bool wordWrap_ = false;
};

} // namespace controls

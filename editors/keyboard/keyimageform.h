// The key-image window: an MDI child whose whole client area (KeyCav) is the
// canvas of one keyboard or touch-screen editor. The window holds no key data
// and draws nothing itself: its owner, a KeyImageClient, paints the canvas and
// receives its resizes and mouse events.
//
// What the owner does:
//  - creates its own window with Create (own entry and EDF, its caption),
//    then calls SetupFinished once its set-up is done: before that, and once
//    Release has begun, nothing is forwarded;
//  - paints in PaintKeyImage and asks for repaints with update(rect) or
//    update(); sizes the canvas with setClientSize;
//  - alone releases the window (Release), when it closes or rebuilds.
// What the window does: forwards every resize with its own client size and
// every mouse event (moves while a button is held, also outside it) to its
// owner only; a close request from its frame minimises it; its placement is
// restored when created and saved when released, in the job's .ini.
#pragma once

#include "app/job/editorbase.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QMdiSubWindow;
class QPainter;

namespace keyboard {

// The key an arrow reaches on a sheet of grid cells (1-based), from the key
// at from: the cells that way are passed one by one, and the first that
// belongs to another key gives it. keyAt tells a cell's key (the cell that
// stands for it), a null point for a cell of no key. Null: no key that way.
QPoint NextKeyCell(QSize grid, QPoint from, int dx, int dy, const std::function<QPoint(int col, int row)> &keyAt);

class TEditKeyImageForm;

// An arrow key on a sheet: cursor goes from the key at from to the next key
// that way (NextKeyCell), the canvas is drawn again and the reader hears the
// key; where there is none, a beep and the cursor stays.
void StepKeyCursor(TEditKeyImageForm &image, QSize grid, QPoint from, int key,
                   const std::function<QPoint(int col, int row)> &keyAt, QPoint &cursor);

// Where the keyboard is on a sheet, while the sheet has the keyboard: a
// dotted frame in the cell, and a dashed one round the block being spread
// (an invalid block: none).
void PaintKeyboardCursor(QPainter &painter, const QRect &cell, const QRect &block, const QColor &colour);

class KeyImageClient {
public:
    virtual ~KeyImageClient() = default;
    virtual void KeyImgReSize(int width, int height) = 0;
    virtual void KeyImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at) = 0;
    virtual void KeyImageMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint at) = 0;
    virtual void KeyImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at) = 0;
    virtual void PaintKeyImage(QPainter &painter, const QRect &exposed) = 0;
    // The editor window that owns the canvas (the opener brings its window forward).
    virtual job::EditorBase *KeyImageEditor() = 0;

    // The canvas by keys and by screen reader, for an owner whose canvas is
    // a grid of cells (an owner without one keeps these).
    // The grid's columns and rows (empty: no cells a reader can visit).
    virtual QSize KeyImageGrid() const { return {}; }
    // What a reader says of a cell (1-based), and where it is on the canvas.
    virtual QString KeyImageCellText(int /*col*/, int /*row*/) const { return {}; }
    virtual QRect KeyImageCellRect(int /*col*/, int /*row*/) const { return {}; }
    // The cell the keyboard is on (0, 0: none) and whether a cell is chosen.
    virtual QPoint KeyImageCursor() const { return {}; }
    virtual bool KeyImageCellChosen(int /*col*/, int /*row*/) const { return false; }
    // A key pressed on the canvas; false when the canvas does not take it.
    virtual bool KeyImageKeyPress(int /*key*/, Qt::KeyboardModifiers /*mods*/) { return false; }
    // The canvas took or lost the keyboard.
    virtual void KeyImageFocus(bool /*in*/) {}
};

class KeyCanvas;

class TEditKeyImageForm : public job::EditorBase {
    Q_OBJECT
public:
    // Makes the window for owner, puts it into the host's MDI area and shows it.
    static TEditKeyImageForm *Create(job::EditorHost &host, KeyImageClient &owner, job::TActionA *entry,
                                     const QString &edfFile, const QString &caption);
    ~TEditKeyImageForm() override;

    KeyImageClient *owner() const { return owner_; }
    job::EditorBase *ImageOwner() const override;
    QWidget *KeyCav() const;
    QSize clientSize() const;
    void setClientSize(const QSize &size);
    void updateCanvas(const QRect &rect);
    void updateCanvas();
    // Tells a screen reader that the keyboard is on the owner's cursor cell
    // (when the canvas has the focus), or that a cell's state changed.
    void announceCursor();
    void announceChosen();

    // Forwarding starts; before this call every event is dropped.
    void SetupFinished();
    bool forwarding() const { return ready_ && !releasing_; }
    // Saves the placement and closes the window for good.
    void Release();

    void WriteModData() override {}
    // The canvas belongs to its editor: help is the editor's page.
    void HelpBtnClick() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class KeyCanvas;
    TEditKeyImageForm(job::EditorHost &host, const job::EditorClass &cls, KeyImageClient &owner, job::TActionA *entry);
    // The placement stored in the job's .ini, when there is one, into g.
    void restorePlacement(QRect &g) const;
    void savePlacement() const;
    void queueNameCheck();

    KeyImageClient *owner_;
    KeyCanvas *canvas_ = nullptr;
    QPointer<QMdiSubWindow> sub_;
    bool ready_ = false;
    bool releasing_ = false;
    bool nameCheckQueued_ = false;
};

} // namespace keyboard

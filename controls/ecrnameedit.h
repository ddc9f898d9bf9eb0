#pragma once
// TEcrNameEdit: the one-line edit of a register name. It holds bytes of the
// program's code page (what the record lines keep), limits them in bytes and
// keeps the caret as a byte position; the widget shows them decoded.
//
// The owner hands in what the controls cannot know: the character filter of
// the register (Filter), the kanji mode and the double-width mark. Text comes
// in by keys, a paste, a drop, an input method's commit or the accessibility
// interface (which sets the text without a key); every change that is not the
// owner's own setBytes runs the name rules on the whole new text:
//  - it is taken whole or refused whole: a text with a character the code
//    page cannot hold, a character the filter drops (one the register lacks),
//    a non-digit where only digits go, or more than MaxLength bytes is
//    refused with a beep, and the edit shows its text and selection as they
//    were before the change (OnChange does not fire);
//  - in kanji modes 99 (double-byte text kept as it is) and 1 (kanji table):
//    a double-width mark typed after a double-byte character gets a blank
//    after it when there is room, and a full text loses a trailing mark after
//    such a character; Backspace over "character, mark, blank" removes the
//    mark and the blank;
//  - otherwise OnChange fires with Bytes() holding the accepted text.
// An input method's composition is one change: the text as it was when the
// composition began (with its selection, which the composition replaces) is
// what the rules compare the committed text with and what a refused or
// cancelled composition puts back; nothing is handed on while it composes.

#include "common/ui/dialogservice.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace controls {

// A register's character filter: drops from text what the register cannot
// print, true when nothing was dropped.
using TextFilter = std::function<bool(std::string &text, int &caret)>;
// The new text brings in no character the filter drops (one the text had
// before, read from a record, does not count).
bool FilterTakes(const TextFilter &filter, const std::string &now, const std::string &before);
// Alt and a character key (without Ctrl, which Alt Gr may bring): the letter
// of a menu or a control, never text for a box, also when none claims it.
bool AltChord(const QKeyEvent *event);

class TEcrNameEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEcrNameEdit(QWidget *parent = nullptr);

    std::string Bytes() const { return bytes_; }
    // Sets the text as the program's own (no rules, no OnChange).
    void setBytes(std::string_view bytes);
    // The same for an edit whose owner keeps the text itself (Holds set).
    void setShownText(const QString &text);
    // Limit in bytes (0: none). The edit asks its layout for room to show a
    // name of that many of the widest letters whole (its least width).
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int bytes);
    // A name of `chars` of the widest letters the edit takes, and the edit's
    // width that shows it whole, none of it scrolled out of view.
    QString WidestText(int chars) const;
    int WholeNameWidth(int chars) const;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // Caret as the count of bytes before it.
    int CaretByte() const;
    void setCaretByte(int pos);

    // false when characters were dropped (text and caret then filtered); a
    // filter that returns true may also repair the text, which is then taken.
    TextFilter Filter;
    // The word for a text the filter drops.
    common::ui::Refusal FilterRefusal = common::ui::Refusal::Unheld;
    int KanjiMode = 0;
    char DoubleWidthChar = '_';
    // Enter moves the focus to the next control (and is dropped).
    bool EnterMovesFocus = false;
    // Only the digits 0-9 are taken: other keys are refused, a text that
    // brings in another character refused whole.
    bool DigitsOnly = false;
    // Full-width forms of ASCII characters (an input method's full-width
    // mode) read as their ASCII characters, by every route.
    bool NarrowsWidth = false;
    // Only ASCII characters are taken (with NarrowsWidth, after the
    // narrowing): a text that brings in another one is refused whole.
    bool AsciiOnly = false;
    // Lower-case letters are taken as their capitals (a terminal address).
    bool RaisesCase = false;
    // For an owner that keeps the text in its own bytes (a key top's symbol
    // font): whether it holds the whole text as it shows, every character and
    // its length (no value: it does). When set, it stands for the code page, the filter and
    // MaxLength, and the text is taken as it shows.
    std::function<std::optional<common::ui::Refusal>(const QString &text)> Holds;

    // The user changed the name (Bytes() is the accepted text).
    std::function<void()> OnChange;

    // The double-width button: the selection (shortened from its end until
    // the text plus the selection fits MaxLength) gets the double-width mark
    // after every character that is not a blank, in kanji modes 99 and 1 the
    // mark and a blank after a double-byte character; then the rules run. With
    // nothing selected since it last lost the focus the edit takes the
    // selection it had then, and the focus comes back to it.
    void InsertDoubleWidth();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void edited();
    void dropCopiedLineBreak(QString &now, int &caret) const;
    // Puts back the accepted text with the caret and selection it had, with
    // the beep and the word why.
    void refuse(common::ui::Refusal why);
    void putBack();
    void keepSelection();
    void display(const std::string &bytes, int caret);
    int charPos(const std::string &bytes, int bytePos) const;

    std::string bytes_;
    QString shown_;   // bytes_ as shown
    int maxLength_ = 0;
    bool inside_ = false;
    bool composing_ = false;   // an input method's composition is under way
    // Caret and selection while the edit shows the accepted text: a refused
    // change puts them back.
    int caret_ = 0, selStart_ = -1, selLength_ = 0;
    // The selection the edit had when it lost the focus: a click on the
    // double-width button takes the focus away (and a window may give it
    // back) before the button acts. Dropped by a key or click in the edit.
    int keptStart_ = -1, keptLength_ = 0;
};

} // namespace controls

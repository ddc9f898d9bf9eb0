#include "controls/ecrnameedit.h"

#include "common/codepage.h"
#include "common/textselection.h"
#include "common/ui/dialogservice.h"
#include "common/ui/takennotice.h"
#include "controls/numbertext.h"

#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QMouseEvent>

#include <algorithm>

namespace controls {

namespace {

// A double-byte character of the double-byte text mode: lead byte above 163,
// trail byte above 63.
bool doubleByteAt(const std::string &t, int lead)
{
    return lead >= 0 && lead + 1 < int(t.size()) && std::uint8_t(t[size_t(lead)]) > 163
           && std::uint8_t(t[size_t(lead) + 1]) > 63;
}

// The character that ends at byte end is two bytes long: by the lead and
// trail rule in the double-byte text mode, by the code page in the kanji
// table mode.
bool wideBefore(int kanjiMode, const std::string &t, int end)
{
    if (end < 2 || end > int(t.size()))
        return false;
    if (kanjiMode == 99)
        return doubleByteAt(t, end - 2);
    if (kanjiMode != 1 || std::uint8_t(t[size_t(end) - 2]) < 0x80)
        return false;
    const QString head = common::DecodeText(std::string_view(t).substr(0, size_t(end)));
    return !head.isEmpty() && common::EncodeText(head.right(1)).size() == 2;
}

bool doubleByteModes(int kanjiMode) { return kanjiMode == 99 || kanjiMode == 1; }

} // namespace

bool FilterTakes(const TextFilter &filter, const std::string &now, const std::string &before)
{
    if (!filter)
        return true;
    std::string n = now, b = before;
    int caret = 0;
    if (filter(n, caret))
        return true;
    caret = 0;
    // Dropped from the new text: taken only when the old text lost as much.
    return !filter(b, caret) && now.size() - n.size() <= before.size() - b.size();
}

bool AltChord(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !event->text().isEmpty()
           && event->text().at(0).isPrint();
}

TEcrNameEdit::TEcrNameEdit(QWidget *parent) : QLineEdit(parent)
{
    // Every change of the text, whatever brought it (a key, a paste, a drop,
    // an input method, the accessibility interface's insert or set, which
    // emit no textEdited), runs the rules.
    connect(this, &QLineEdit::textChanged, this, [this] { edited(); });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { keepSelection(); });
    connect(this, &QLineEdit::selectionChanged, this, [this] { keepSelection(); });
}

void TEcrNameEdit::keepSelection()
{
    if (inside_ || text() != shown_)
        return;
    caret_ = cursorPosition();
    selStart_ = hasSelectedText() ? int(selectionStart()) : -1;
    selLength_ = hasSelectedText() ? int(selectedText().size()) : 0;
}

void TEcrNameEdit::setBytes(std::string_view bytes)
{
    // The box the user is in, given what it holds already (its record shown
    // anew): its caret, selection and any composition stay.
    if (hasFocus() && bytes == bytes_ && text() == shown_)
        return;
    keptStart_ = -1;
    bytes_.assign(bytes);
    shown_ = common::DecodeText(bytes_);
    inside_ = true;
    setText(shown_);
    inside_ = false;
    keepSelection();
}

void TEcrNameEdit::setShownText(const QString &text)
{
    keptStart_ = -1;
    shown_ = text;
    bytes_ = common::EncodeText(text);
    inside_ = true;
    setText(shown_);
    inside_ = false;
    keepSelection();
}

void TEcrNameEdit::setMaxLength(int bytes)
{
    if (maxLength_ == std::max(bytes, 0))
        return;
    maxLength_ = std::max(bytes, 0);
    updateGeometry();
}

QString TEcrNameEdit::WidestText(int chars) const
{
    // The widest letter of those a register's names are typed with: the
    // capitals (W, or M in some fonts) or, for a number, the digits.
    const QFontMetrics fm = fontMetrics();
    QChar widest = DigitsOnly ? QLatin1Char('0') : QLatin1Char('W');
    for (const char *c = DigitsOnly ? "0123456789" : "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"; *c; ++c)
        if (fm.horizontalAdvance(QLatin1Char(*c)) > fm.horizontalAdvance(widest))
            widest = QLatin1Char(*c);
    return QString(std::max(chars, 0), widest);
}

int TEcrNameEdit::WholeNameWidth(int chars) const
{
    const QMargins text = textMargins();
    // The frame on each side, the edit's own margin of 2 pixels each side and the cursor.
    return fontMetrics().horizontalAdvance(WidestText(chars)) + text.left() + text.right() + 2 * 2 + 1 +
           2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
}

QSize TEcrNameEdit::minimumSizeHint() const
{
    QSize least = QLineEdit::minimumSizeHint();
    if (maxLength_ > 0)
        least.setWidth(std::max(least.width(), WholeNameWidth(maxLength_)));
    return least;
}

QSize TEcrNameEdit::sizeHint() const
{
    QSize hint = QLineEdit::sizeHint();
    hint.setWidth(std::max(hint.width(), minimumSizeHint().width()));
    return hint;
}

int TEcrNameEdit::CaretByte() const
{
    return int(common::EncodeText(text().left(cursorPosition())).size());
}

int TEcrNameEdit::charPos(const std::string &bytes, int bytePos) const
{
    bytePos = std::clamp(bytePos, 0, int(bytes.size()));
    return int(common::DecodeText(std::string_view(bytes).substr(0, size_t(bytePos))).size());
}

void TEcrNameEdit::setCaretByte(int pos) { setCursorPosition(charPos(bytes_, pos)); }

void TEcrNameEdit::display(const std::string &bytes, int caret)
{
    keptStart_ = -1;
    bytes_ = bytes;
    shown_ = common::DecodeText(bytes_);
    inside_ = true;
    if (text() != shown_)
        setText(shown_);
    inside_ = false;
    setCaretByte(caret);
    keepSelection();
}

void TEcrNameEdit::refuse(common::ui::Refusal why)
{
    common::ui::Refuse(why);
    putBack();
}

void TEcrNameEdit::putBack()
{
    const int caret = caret_, start = selStart_, length = selLength_;
    inside_ = true;
    if (text() != shown_)
        setText(shown_);
    if (start >= 0 && start + length <= int(shown_.size()))
        setSelection(start, length);
    else
        setCursorPosition(std::clamp(caret, 0, int(shown_.size())));
    inside_ = false;
    keepSelection();
}

namespace {

// Characters of a text the code page cannot hold (they would be kept as "?").
bool codePageLoses(const QString &text)
{
    const std::string bytes = common::EncodeText(text);
    return std::count(bytes.begin(), bytes.end(), '?') != text.count(QLatin1Char('?'));
}

// Characters no key types (a tab, a line break, a control character): a
// record line cannot hold them.
qsizetype untypable(const QString &t)
{
    return std::count_if(t.begin(), t.end(), [](QChar c) { return !c.isPrint() && !c.isSurrogate(); });
}

qsizetype highBytes(const std::string &t)
{
    return std::count_if(t.begin(), t.end(), [](char c) { return std::uint8_t(c) >= 0x80; });
}

qsizetype nonDigits(const std::string &t)
{
    return std::count_if(t.begin(), t.end(), [](char c) { return c < '0' || c > '9'; });
}

} // namespace

// A line copied with its line break (as from a sheet's cell) is the line:
// the one line break that ends the inserted text is dropped, as a grid cell
// does. Any other line break stays and the rules refuse it.
void TEcrNameEdit::dropCopiedLineBreak(QString &now, int &caret) const
{
    // The text kept after the inserted one first: a line break never
    // belongs to it (the accepted text holds none).
    qsizetype head = 0, tail = 0;
    while (tail < now.size() && tail < shown_.size() && now[now.size() - 1 - tail] == shown_[shown_.size() - 1 - tail])
        ++tail;
    while (head < now.size() - tail && head < shown_.size() - tail && now[head] == shown_[head])
        ++head;
    const qsizetype end = now.size() - tail;   // just past the inserted text
    qsizetype length = 0;
    if (end - head >= 2 && now.mid(end - 2, 2) == QStringLiteral("\r\n"))
        length = 2;
    else if (end - head >= 1 && (now[end - 1] == QLatin1Char('\n') || now[end - 1] == QLatin1Char('\r')))
        length = 1;
    if (length == 0)
        return;
    now.remove(end - length, length);
    if (caret >= end)
        caret -= int(length);
    else if (caret > end - length)
        caret = int(end - length);
}

void TEcrNameEdit::edited()
{
    using common::ui::Refusal;
    if (inside_ || composing_ || text() == shown_)
        return;
    QString now = text();
    int caret = cursorPosition();
    dropCopiedLineBreak(now, caret);
    // A number's full-width digits read as the digits.
    if (NarrowsWidth)
        now = NarrowAsciiText(now);
    else if (DigitsOnly)
        now = NarrowNumberText(now);
    if (RaisesCase)
        now = now.toUpper();
    // The whole new text is taken as it shows or not at all.
    if (untypable(now) > untypable(shown_))
        return refuse(Refusal::Unheld);
    // ASCII only, as the bytes go out (a code page may show an ASCII byte as
    // another character, as 932 shows the backslash as the yen sign).
    if (AsciiOnly && (codePageLoses(now) || highBytes(common::EncodeText(now)) > highBytes(bytes_)))
        return refuse(Refusal::Unheld);
    if (Holds) {
        if (DigitsOnly && nonDigits(common::EncodeText(now)) > nonDigits(bytes_))
            return refuse(Refusal::NotDigits);
        if (const std::optional<Refusal> why = Holds(now))
            return refuse(*why);
        keptStart_ = -1;
        inside_ = true;
        if (text() != now)
            setText(now);
        setCursorPosition(std::clamp(caret, 0, int(now.size())));
        inside_ = false;
        shown_ = now;
        bytes_ = common::EncodeText(now);
        keepSelection();
        common::ui::Taken();
        if (OnChange)
            OnChange();
        return;
    }
    if (codePageLoses(now))
        return refuse(Refusal::Unheld);
    std::string t = common::EncodeText(now);
    int p = int(common::EncodeText(now.left(caret)).size());
    if (DigitsOnly && nonDigits(t) > nonDigits(bytes_))
        return refuse(Refusal::NotDigits);
    if (maxLength_ > 0 && int(t.size()) > maxLength_ && int(t.size()) > int(bytes_.size()))
        return refuse(Refusal::TooLong);
    if (Filter) {
        // The filter may also repair the text (a time): its text is taken.
        std::string filtered = t;
        int caret = p;
        if (!Filter(filtered, caret) && !FilterTakes(Filter, t, bytes_))
            return refuse(FilterRefusal);
        t = std::move(filtered);
        p = caret;
    }
    if (doubleByteModes(KanjiMode) && t.size() > 1) {
        const char mark = DoubleWidthChar;
        // (a) a full text loses a trailing mark after a double-byte character.
        if (maxLength_ > 0 && int(t.size()) == maxLength_ && p >= 3 && t.back() == mark
            && wideBefore(KanjiMode, t, p - 1))
            t.pop_back();
        // (b) a mark typed after a double-byte character gets a blank after it.
        if (t.size() >= 3 && (maxLength_ == 0 || int(t.size()) + 1 <= maxLength_) && p >= 3
            && p <= int(t.size()) && t[size_t(p) - 1] == mark && wideBefore(KanjiMode, t, p - 1)) {
            t.insert(size_t(p), 1, ' ');
            ++p;
        }
    }
    display(t, p);
    common::ui::Taken();
    if (OnChange)
        OnChange();
}

void TEcrNameEdit::keyPressEvent(QKeyEvent *event)
{
    if (AltChord(event)) {
        // A menu's or a control's letter that none claims: nothing typed.
        event->ignore();
        return;
    }
    keptStart_ = -1;
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && EnterMovesFocus) {
        focusNextChild();
        event->accept();
        return;
    }
    if (DigitsOnly && !event->text().isEmpty() && event->text().at(0).isPrint()
        && !NarrowNumberChar(event->text().at(0)).isDigit()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Only digits go here: the key is refused.
        common::ui::Refuse(common::ui::Refusal::NotDigits);
        event->accept();
        return;
    }
    if (key == Qt::Key_Backspace && doubleByteModes(KanjiMode) && !hasSelectedText()) {
        // "double-byte character, mark, blank" before the caret: the mark and
        // the blank go together.
        const std::string t = common::EncodeText(text());
        const int p = CaretByte();
        if (t.size() > 3 && p >= 4 && wideBefore(KanjiMode, t, p - 2) && t[size_t(p) - 2] == DoubleWidthChar
            && t[size_t(p) - 1] == ' ') {
            std::string rest = t;
            rest.erase(size_t(p) - 2, 2);
            inside_ = true;
            setText(common::DecodeText(rest));
            inside_ = false;
            setCursorPosition(charPos(rest, p - 2));
            edited();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TEcrNameEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const bool ends = event->preeditString().isEmpty();
    if (!ends && !composing_) {
        // The composition starts: the edit takes away the selection it will
        // replace, which is no change of the name yet.
        keptStart_ = -1;
        composing_ = true;
    }
    QLineEdit::inputMethodEvent(event);
    if (!ends || !composing_)
        return;
    composing_ = false;
    if (event->commitString().isEmpty())
        putBack();   // cancelled: the name as it was
    else
        edited();
}

void TEcrNameEdit::focusOutEvent(QFocusEvent *event)
{
    if (composing_) {
        // A composition left without its commit changes nothing.
        composing_ = false;
        putBack();
    }
    keptStart_ = hasSelectedText() ? int(selectionStart()) : int(cursorPosition());
    keptLength_ = hasSelectedText() ? int(selectedText().size()) : 0;
    QLineEdit::focusOutEvent(event);
}

void TEcrNameEdit::mousePressEvent(QMouseEvent *event)
{
    keptStart_ = -1;
    QLineEdit::mousePressEvent(event);
}

void TEcrNameEdit::InsertDoubleWidth()
{
    if (!hasSelectedText() && keptStart_ >= 0 && keptStart_ + keptLength_ <= int(text().size())) {
        if (keptLength_ > 0)
            setSelection(keptStart_, keptLength_);
        else
            setCursorPosition(keptStart_);
    }
    keptStart_ = -1;
    if (!hasFocus() && isVisible() && isEnabled())
        setFocus(Qt::OtherFocusReason);
    const QString all = text();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    common::SelectedBytes sel = common::SelectionBytes(all, start, hasSelectedText() ? int(selectedText().size()) : 0);
    const int textBytes = int(common::EncodeText(all).size());
    while (!sel.chars.empty() && maxLength_ > 0 && textBytes + sel.length() > maxLength_)
        sel.chars.pop_back();
    const QString mark = common::DecodeText(std::string(1, DoubleWidthChar));
    // In the double-byte modes a double-byte character takes the mark and a
    // blank (as many bytes as the character itself).
    const bool wideModes = doubleByteModes(KanjiMode);
    QString marked;
    int end = start;
    for (const common::SelectedChar &c : sel.chars) {
        const QString ch = all.mid(end, c.units);
        end += c.units;
        marked += ch;
        if (ch == QLatin1String(" "))
            continue;
        marked += mark;
        if (wideModes && c.bytes == 2)
            marked += QLatin1Char(' ');
    }
    const QString next = all.left(start) + marked + all.mid(end);
    inside_ = true;
    setText(next);
    inside_ = false;
    setCursorPosition(start + int(marked.size()));
    edited();
}

} // namespace controls

#include "controls/numericedit.h"

#include "common/ui/dialogservice.h"
#include "common/ui/takennotice.h"
#include "common/textdiff.h"
#include "controls/ecrnameedit.h"
#include "controls/numbertext.h"

#include <QApplication>

#include <optional>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QDropEvent>
#include <QInputMethodEvent>

namespace controls {

namespace {

QChar localeSeparator()
{
    const QString sep = QLocale::system().decimalPoint();
    return sep.isEmpty() ? QLatin1Char('.') : sep[0];
}

} // namespace

TVornNumericEdit::TVornNumericEdit(QWidget *parent) : QLineEdit(parent)
{
    rules_.separator = localeSeparator();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
    setAlignment(taRightJustify);
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (own_ == 0) {
            foreignChange();
            return;
        }
        accepted_ = text();
        if (suppressChange_ == 0)
            change();
    });
    ++suppressChange_;
    setOwnText(rules_.Format(0));
    --suppressChange_;
}

void TVornNumericEdit::setOwnText(const QString &text)
{
    ++own_;
    QLineEdit::setText(text);
    accepted_ = this->text();
    --own_;
}

void TVornNumericEdit::foreignChange()
{
    // A change that came by none of the box's own ways (the accessibility
    // interface sets or inserts text so, the platform's undo too): put back,
    // then what it put in typed over what it took away, through the key
    // rules, as a paste is.
    const QString now = text();
    if (now == accepted_)
        return;
    const common::TextDiff d = common::DiffText(accepted_, now);
    const qsizetype head = qsizetype(d.head), tail = qsizetype(d.tail);
    const QString inserted = now.mid(head, now.size() - head - tail);
    ++suppressChange_;
    setOwnText(accepted_);
    --suppressChange_;
    setSelection(int(head), int(accepted_.size() - tail - head));
    if (inserted.isEmpty())
        deleteSelection();
    else
        InsertText(inserted, true);
}

QSize TVornNumericEdit::sizeHint() const { return QSize(73, QLineEdit::sizeHint().height()); }

void TVornNumericEdit::setAlignment(TAlignment value)
{
    alignment_ = value;
    QLineEdit::setAlignment(Qt::AlignVCenter | HorizontalAlign(value));
}

void TVornNumericEdit::setDecimals(int value)
{
    rules_.decimals = std::clamp(value, 0, 9);
    double v = 0;
    rules_.Parse(text(), v);
    ++suppressChange_;
    setOwnText(rules_.Format(v));
    --suppressChange_;
}

bool TVornNumericEdit::parse(const QString &text, double &value) const
{
    if (!AmountReader)
        return rules_.Parse(text, value);
    const std::optional<TypedAmount> amount = AmountReader(text);
    value = amount ? amount->value : 0;
    return amount.has_value();
}

double TVornNumericEdit::Value() const
{
    double v = 0;
    parse(text(), v);
    return v;
}

bool TVornNumericEdit::ValueValid() const
{
    double v = 0;
    return parse(text(), v);
}

void TVornNumericEdit::showReadAmount()
{
    if (!AmountReader)
        return;
    const std::optional<TypedAmount> amount = AmountReader(text());
    if (!amount || amount->shown == text())
        return;
    ++suppressChange_;
    setOwnText(amount->shown);
    --suppressChange_;
}

void TVornNumericEdit::setValue(double value)
{
    const QString t = rules_.Format(value);
    if (t != text())
        setOwnText(t);
}

void TVornNumericEdit::setText(const QString &text) { setOwnText(text); }

void TVornNumericEdit::change()
{
    ++changes_;
    common::ui::Taken();
    if (OnChange)
        Guarded([&] { OnChange(); });
    emit valueChanged();
    double v = 0;
    if (OnValidChange && parse(text(), v) && rules_.minValue <= v && v <= maxValue_)
        Guarded([&] { OnValidChange(); });
}

NumericEditState TVornNumericEdit::state() const
{
    NumericEditState s;
    s.text = text();
    if (hasSelectedText()) {
        s.selStart = selectionStart();
        s.selLength = int(selectedText().size());
        s.caret = cursorPosition();
    } else {
        s.caret = cursorPosition();
        s.selStart = s.caret;
    }
    return s;
}

void TVornNumericEdit::applyState(const NumericEditState &s)
{
    if (s.text != text())
        setOwnText(s.text);
    setCursorPosition(std::clamp(s.caret, 0, int(s.text.size())));
}

namespace {
// Why a character of the text being inserted was left out (the first one),
// for the one word InsertText says once it is through; the boxes live on
// the one thread of the widgets.
std::optional<common::ui::Refusal> insertRefusal;

void noteRefused(common::ui::Refusal why)
{
    if (!insertRefusal)
        insertRefusal = why;
}
}  // namespace

void TVornNumericEdit::TypeChar(QChar key)
{
    using common::ui::Refusal;
    // A full-width digit, sign or point is its ASCII key.
    key = NarrowNumberChar(key);
    const QChar typed = key;
    if (OnKeyPress && !Guarded([&] { OnKeyPress(key); }))
        return noteRefused(Refusal::NotNumber);
    if (key.isNull() || isReadOnly()) {
        if (!typed.isNull())
            noteRefused(Refusal::NotNumber);
        return;
    }
    NumericEditState s = state();
    const int before = int(s.text.size());
    NumericEditState next = s;
    if (AmountReader) {
        if (!typePlain(next, key) || !AmountReader(next.text))
            return noteRefused(Refusal::NotNumber);
    } else if (!rules_.KeyPress(next, key)) {
        return noteRefused(Refusal::NotNumber);
    }
    if (maxLength_ > 0 && int(next.text.size()) > std::max(before, maxLength_)) {
        // A typed key the box has no room for is refused with the beep.
        if (inserting_ == 0)
            common::ui::Refuse(Refusal::TooLong);
        return noteRefused(Refusal::TooLong);
    }
    if (double v = 0; RefuseAboveMax && parse(next.text, v) && v > maxValue_)
        return noteRefused(Refusal::TooLong);
    applyState(next);
}

bool TVornNumericEdit::typePlain(NumericEditState &s, QChar key)
{
    if (key == QChar(8)) {
        deletePlain(s, false);
        return true;
    }
    // Digits and marks only: the reader says which marks an amount takes.
    if (!key.isDigit() && !key.isPunct())
        return false;
    if (s.selLength > 0)
        deletePlain(s, false);
    s.text.insert(s.caret, key);
    s.caret += 1;
    return true;
}

void TVornNumericEdit::deletePlain(NumericEditState &s, bool forward)
{
    if (s.selLength > 0) {
        s.text.remove(s.selStart, s.selLength);
        s.caret = s.selStart;
        s.selLength = 0;
    } else if (forward ? s.caret < s.text.size() : s.caret > 0) {
        s.caret -= forward ? 0 : 1;
        s.text.remove(s.caret, 1);
    }
}

void TVornNumericEdit::deleteSelectionQuietly()
{
    NumericEditState s = state();
    ++suppressChange_;
    if (AmountReader)
        deletePlain(s, false);
    else
        rules_.DeleteSelection(s);
    applyState(s);
    --suppressChange_;
}

void TVornNumericEdit::CutToClipboard()
{
    if (!hasSelectedText() || isReadOnly())
        return;
    QApplication::clipboard()->setText(selectedText());
    const QString before = text();
    deleteSelectionQuietly();
    if (text() != before)
        change();
}

void TVornNumericEdit::PasteFromClipboard()
{
    if (!isReadOnly())
        InsertText(QApplication::clipboard()->text(), true);
}

void TVornNumericEdit::InsertText(const QString &insert, bool replaceSelection)
{
    if (isReadOnly())
        return;
    const QString before = text();
    const int changesBefore = changes_;
    if (replaceSelection)
        deleteSelectionQuietly();
    else
        deselect();
    if (inserting_ == 0)
        insertRefusal.reset();
    ++inserting_;
    for (QChar c : insert)
        TypeChar(c);
    --inserting_;
    if (changes_ == changesBefore && text() != before)
        change();
    // A character left out is said once, with the word why (a paste, an
    // input method's text or an accessibility set would else lose it unseen).
    if (inserting_ == 0 && insertRefusal) {
        const common::ui::Refusal why = *insertRefusal;
        insertRefusal.reset();
        common::ui::Refuse(why);
    }
}

void TVornNumericEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::MiddleButton) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    // The selection paste of the desktop, at the caret the press placed.
    event->accept();
    if (QClipboard *clip = QApplication::clipboard(); clip->supportsSelection())
        InsertText(clip->text(QClipboard::Selection), false);
}

void TVornNumericEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Only committed text counts, and it is typed through the key rules;
    // text still being composed is not shown in the box.
    event->accept();
    if (!event->commitString().isEmpty())
        InsertText(event->commitString(), true);
}

void TVornNumericEdit::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    if (event->mimeData()->hasText())
        InsertText(event->mimeData()->text(), true);
}

void TVornNumericEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The platform's menu, whose entries that change the text take the way of
    // the keys: Cut and Paste that of Ctrl+X and Ctrl+V, Delete that of the
    // Delete key. The control-character submenu goes: no character of it
    // passes the key rules.
    QMenu *menu = createStandardContextMenu();
    for (QAction *a : menu->actions()) {
        if (a->menu()) {
            a->setVisible(false);
            continue;
        }
        // The entries as the line edit names them, shortcut hints aside.
        const QString text = a->text().section(QLatin1Char('\t'), 0, 0);
        void (TVornNumericEdit::*route)() = nullptr;
        if (text == QLineEdit::tr("&Paste"))
            route = &TVornNumericEdit::PasteFromClipboard;
        else if (text == QLineEdit::tr("Cu&t"))
            route = &TVornNumericEdit::CutToClipboard;
        else if (text == QLineEdit::tr("Delete"))
            route = &TVornNumericEdit::deleteSelection;
        if (route) {
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, route);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void TVornNumericEdit::deleteSelection()
{
    if (isReadOnly() || !hasSelectedText())
        return;
    deleteSelectionQuietly();
    change();
}

void TVornNumericEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // The form's default or cancel button acts; Enter shows the amount typed.
        if (key != Qt::Key_Escape)
            showReadAmount();
        event->ignore();
        return;
    }
    if (key == Qt::Key_Delete) {
        if (!isReadOnly()) {
            NumericEditState s = state();
            if (s.selLength > 0) {
                deleteSelectionQuietly();
                change();
            } else if (AmountReader) {
                deletePlain(s, true);
                applyState(s);
            } else {
                rules_.DeleteChar(s, true);
                applyState(s);
            }
        }
        int k = key;
        if (OnKeyDown)
            Guarded([&] { OnKeyDown(k, mods); });
        event->accept();
        return;
    }
    int k = key;
    if (OnKeyDown && !Guarded([&] { OnKeyDown(k, mods); }))
        return;
    // The owner took the key (a key without a code, as a character the
    // keyboard has no key for comes, is still typed).
    if (k == 0 && key != 0)
        return;
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        CutToClipboard();
        return;
    }
    if (key == Qt::Key_Backspace) {
        TypeChar(QChar(8));
        return;
    }
    if (AltChord(event)) {
        // A menu's or a control's letter that none claims: nothing typed.
        event->ignore();
        return;
    }
    const QString t = event->text();
    if (!t.isEmpty() && t[0].isPrint() && !(mods & Qt::ControlModifier)) {
        TypeChar(t[0]);
        return;
    }
    // Caret movement and selection keys; other editing keys are dropped.
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        if (event->matches(QKeySequence::SelectAll))
            selectAll();
        else
            event->ignore();
    }
}

void TVornNumericEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (AutoSelect && event->reason() != Qt::MouseFocusReason)
        selectAll();
    if (OnEnter)
        Guarded([&] { OnEnter(); });
}

void TVornNumericEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    showReadAmount();
    double v = 0;
    const bool ok = parse(text(), v);
    if (rules_.minValue != maxValue_ && (!ok || v < rules_.minValue || v > maxValue_) && OnInvalidEntry)
        Guarded([&] { OnInvalidEntry(); });
    if (OnExit)
        Guarded([&] { OnExit(); });
}

} // namespace controls

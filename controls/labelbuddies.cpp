/*
 * Links captions to the inputs under a widget: it sets label buddies, takes accessible names from
 * label texts, and moves underlined letters away from a given set. The buddy link is what the
 * functions share. BuddyFormLabels and BuddyLayoutLabels set it where a label has none;
 * NamePickUpButtons, NameRowInputs and NameInputsForReader find a label's input through it, so
 * they have to run after the buddies are set. AvoidMnemonicLetters uses no buddy and works on
 * caption texts alone.
 */
#include "controls/labelbuddies.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

#include <functional>
#include <vector>

namespace controls {

// Drops a "&" and copies the character after it unexamined, so "&&" yields one "&" and "&File
// name:" yields "File name". A "&" that ends the caption has nothing to mark and is kept.
QString ShownCaption(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    // Trimmed before the colon test so that trailing spaces can't hide the colon, and again after
    // it for a space before the colon: "Name : " ends as "Name".
    out = out.trimmed();
    if (out.endsWith(QLatin1Char(':')))
        out = out.chopped(1).trimmed();
    return out;
}

namespace {

// Searches nested layouts depth first, in item order. A null item or a spacer gives null, so
// callers may pass the result of a layout lookup unchecked.
QWidget *firstInputOf(QLayoutItem *item)
{
    if (!item)
        return nullptr;
    if (QWidget *w = item->widget())
        return FirstInput(w);
    if (QLayout *l = item->layout())
        for (int i = 0; i < l->count(); ++i)
            if (QWidget *w = firstInputOf(l->itemAt(i)))
                return w;
    return nullptr;
}

} // namespace

// The field itself if it accepts focus, else the first of its descendants that does, which lets a
// composite row widget stand for the input inside it. Only the focus policy counts, so a button
// can be the result.
QWidget *FirstInput(QWidget *field)
{
    if (!field)
        return nullptr;
    if (field->focusPolicy() != Qt::NoFocus)
        return field;
    for (QWidget *c : field->findChildren<QWidget *>())
        if (c->focusPolicy() != Qt::NoFocus)
            return c;
    return nullptr;
}

void BuddyFormLabels(QFormLayout *form)
{
    if (!form)
        return;
    for (int r = 0; r < form->rowCount(); ++r) {
        QLayoutItem *label = form->itemAt(r, QFormLayout::LabelRole);
        auto *lb = label ? qobject_cast<QLabel *>(label->widget()) : nullptr;
        // A buddy already set is kept; rows without a QLabel in the label place are passed over.
        if (!lb || lb->buddy())
            continue;
        if (QWidget *input = firstInputOf(form->itemAt(r, QFormLayout::FieldRole)))
            lb->setBuddy(input);
    }
}

void NamePickUpButton(QAbstractButton *button, const QLabel *label)
{
    // A label "&Customer:" names the button "Pick Customer", replacing any name it had.
    if (button && label)
        button->setAccessibleName(QStringLiteral("Pick ") + ShownCaption(label->text()));
}

void NamePickUpButtons(QWidget *root)
{
    if (!root)
        return;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        QWidget *input = label->buddy();
        QWidget *row = input ? input->parentWidget() : nullptr;
        // The input's own row, not the page the label stands on.
        if (!row || row == label->parentWidget())
            continue;
        // Direct children only, so buttons of widgets nested deeper in the row keep their names.
        // Each "..." button in the row gets the same name.
        for (QAbstractButton *b : row->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
            if (b->text() == QLatin1String("..."))
                NamePickUpButton(b, label);
    }
}

void NameRowInputs(QWidget *root)
{
    if (!root)
        return;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        QWidget *input = label->buddy();
        const QString caption = ShownCaption(label->text());
        // Only an input whose parent differs from the label's is named here. The label's caption
        // replaces a name set earlier, but an empty caption never does.
        if (input && input->parentWidget() != label->parentWidget() && !caption.isEmpty())
            input->setAccessibleName(caption);
    }
}

namespace {

// Narrower than the focus test in FirstInput: push buttons and check boxes take focus but don't
// count here.
bool isInput(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractItemView *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

// A part Qt makes inside a control (a combo's or spin box's line edit, a
// combo's list): the control is the one named.
bool isInnerPart(const QWidget *w)
{
    // The walk up ends at a window, so a part inside a popup may not reach its combo box; the
    // "qt_" prefix of Qt's internal object names is the second test.
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p))
            return true;
    return w->objectName().startsWith(QLatin1String("qt_"));
}

} // namespace

namespace {

bool hasMnemonic(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] != QLatin1Char('&') && !caption[i + 1].isSpace())
            return true;
        // Steps over the pair, so the second "&" of "&&" is not read as a mark of its own: "A &&
        // B" has no mnemonic, "&&&Name" has one.
        ++i;
    }
    return false;
}

// The input after the label's item in the layout that holds it, searched
// through the nested layouts; null where none follows.
QWidget *inputAfter(QLayout *layout, const QWidget *label)
{
    // indexOf knows only the layout's own items; a negative result means the label may sit in a
    // nested layout.
    const int at = layout->indexOf(label);
    if (at < 0) {
        for (int i = 0; i < layout->count(); ++i)
            if (QLayout *inner = layout->itemAt(i)->layout())
                if (QWidget *w = inputAfter(inner, label))
                    return w;
        return nullptr;
    }
    // A grid's item order is the order of adding, not of place, so the cell position is used:
    // first the cell to the right, past the label's column span, then the one below. A label at
    // row 2, column 0 spanning one cell tries (2,1), then (3,0).
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        int row = 0, col = 0, rows = 0, cols = 0;
        grid->getItemPosition(at, &row, &col, &rows, &cols);
        if (QWidget *w = firstInputOf(grid->itemAtPosition(row, col + cols)))
            return w;
        return firstInputOf(grid->itemAtPosition(row + rows, col));
    }
    return firstInputOf(layout->itemAt(at + 1));
}

} // namespace

void BuddyLayoutLabels(QWidget *root)
{
    if (!root)
        return;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->buddy() || !hasMnemonic(label->text()) || !label->parentWidget() ||
            !label->parentWidget()->layout())
            continue;
        // The item that follows may yield any focusable widget, such as a button; isInput keeps
        // the label from being tied to one.
        if (QWidget *input = inputAfter(label->parentWidget()->layout(), label))
            if (isInput(input))
                label->setBuddy(input);
    }
}

void NameInputsForReader(QWidget *root)
{
    if (!root)
        return;
    // Listed before the loop makes labels of its own. On a later call those are found as labels
    // beside their combo boxes, so no second one is made.
    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    for (QWidget *input : root->findChildren<QWidget *>()) {
        if (!isInput(input) || isInnerPart(input))
            continue;
        const QLabel *beside = nullptr;
        const QLabel *elsewhere = nullptr;
        for (const QLabel *l : labels) {
            // Where several labels share this buddy, the last one listed wins within each of the
            // two groups.
            if (l->buddy() != input || ShownCaption(l->text()).isEmpty())
                continue;
            (l->parentWidget() == input->parentWidget() ? beside : elsewhere) = l;
        }
        if (auto *combo = qobject_cast<QComboBox *>(input)) {
            // A combo's label must stand beside it; one is made where none does.
            const QString name = combo->accessibleName().isEmpty() && elsewhere ? ShownCaption(elsewhere->text())
                                                                                  : combo->accessibleName();
            if (beside || name.isEmpty())
                continue;
            auto *label = new QLabel(combo->parentWidget());
            label->setObjectName(QStringLiteral("ReaderLabel"));
            label->setTextFormat(Qt::PlainText);
            // The name is plain text, but a label with a buddy reads "&" as a mark: "R&D" must be
            // written "R&&D" or the D would become a shortcut.
            label->setText(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
            label->setBuddy(combo);
            label->setVisible(false);
            if (combo->accessibleName().isEmpty())
                combo->setAccessibleName(name);
        } else if (input->accessibleName().isEmpty() && (beside || elsewhere)) {
            // A list or grid takes no name from a label: its own is the label's.
            input->setAccessibleName(ShownCaption((beside ? beside : elsewhere)->text()));
        }
    }
}

namespace {

// Where the caption's underlined letter stands (the character after its
// single "&"); -1 when it underlines none.
qsizetype mnemonicAt(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == QLatin1Char('&')) {
            if (caption[i + 1] != QLatin1Char('&'))
                return i + 1;
            ++i;
        }
    return -1;
}

// Lower case, and compared as such with the taken letters, so those must be given in lower case
// too.
QChar mnemonicOf(const QString &caption)
{
    const qsizetype at = mnemonicAt(caption);
    return at < 0 ? QChar() : caption[at].toLower();
}

// The caption with its underline moved to a letter not taken, one not used
// where there is such, else to none.
QString moveMnemonic(const QString &caption, const QString &taken, const QString &used)
{
    const qsizetype at = mnemonicAt(caption);
    QString plain = caption;
    // Needs a caption that has a mnemonic: with -1 from mnemonicAt the position would be invalid.
    // The caller checks this first.
    plain.remove(at - 1, 1);
    qsizetype choice = -1, fallback = -1;
    for (qsizetype i = 0; i < plain.size() && choice < 0; ++i) {
        if (plain[i] == QLatin1Char('&')) {
            ++i;   // "&&", one "&" shown
            continue;
        }
        const QChar c = plain[i].toLower();
        if (!c.isLetterOrNumber() || taken.contains(c))
            continue;
        // A free letter ends the search; the first one already used is only remembered. "&Save"
        // with "s" taken and "a" used becomes "Sa&ve"; were "v" and "e" used as well, it would be
        // "S&ave".
        if (!used.contains(c))
            choice = i;
        else if (fallback < 0)
            fallback = i;
    }
    if (choice < 0)
        choice = fallback;
    if (choice >= 0)
        plain.insert(choice, QLatin1Char('&'));
    return plain;
}

// A caption under the root: how it is read and written.
struct Caption {
    // The functions hold bare widget pointers, and for tabs an index, so they are good only while
    // the widgets live and the tabs keep their order.
    std::function<QString()> get;
    std::function<void(const QString &)> set;
};

} // namespace

void AvoidMnemonicLetters(QWidget *root, const QString &taken)
{
    if (!root || taken.isEmpty())
        return;
    std::vector<Caption> captions;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (auto *l = qobject_cast<QLabel *>(w))
            captions.push_back({[l] { return l->text(); }, [l](const QString &t) { l->setText(t); }});
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            captions.push_back({[b] { return b->text(); }, [b](const QString &t) { b->setText(t); }});
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            captions.push_back({[g] { return g->title(); }, [g](const QString &t) { g->setTitle(t); }});
        else if (auto *tabs = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                captions.push_back({[tabs, i] { return tabs->tabText(i); },
                                    [tabs, i](const QString &t) { tabs->setTabText(i, t); }});
    }
    // The letters of captions that stay as they are get collected first, so a moved underline
    // avoids them even when their caption comes later in the list.
    QString used;
    for (const Caption &c : captions)
        if (const QChar m = mnemonicOf(c.get()); !m.isNull() && !taken.contains(m))
            used += m;
    for (const Caption &c : captions) {
        const QString caption = c.get();
        const QChar m = mnemonicOf(caption);
        if (m.isNull() || !taken.contains(m))
            continue;
        const QString moved = moveMnemonic(caption, taken, used);
        c.set(moved);
        // Each new letter counts as used for the captions after it: with "s" taken, "&Save" and
        // "&Sand" become "S&ave" and "Sa&nd".
        if (const QChar now = mnemonicOf(moved); !now.isNull())
            used += now;
    }
}

} // namespace controls

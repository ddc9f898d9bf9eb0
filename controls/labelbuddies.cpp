#include "controls/labelbuddies.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>

namespace controls {

QString ShownCaption(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    out = out.trimmed();
    if (out.endsWith(QLatin1Char(':')))
        out = out.chopped(1).trimmed();
    return out;
}

namespace {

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
        if (!lb || lb->buddy())
            continue;
        if (QWidget *input = firstInputOf(form->itemAt(r, QFormLayout::FieldRole)))
            lb->setBuddy(input);
    }
}

void NamePickUpButton(QAbstractButton *button, const QLabel *label)
{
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
        if (input && input->parentWidget() != label->parentWidget() && !caption.isEmpty())
            input->setAccessibleName(caption);
    }
}

} // namespace controls

/*
 * Builds one form row made of a label, a name edit and a "W" button, and hands the edit and button
 * back unconnected, so the calling window wires up their handlers. The character filter consults
 * the job tables, while the kanji mode and double-width character are copied when the row is
 * built.
 */
#include "editors/tables/namerow.h"

#include "app/core/charconv.h"
#include "app/core/jobtables.h"
#include "controls/ecrnameedit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace editors {

NameRow AddNameRow(QFormLayout* form, const QString& label, int width, bool present)
{
    const orvik::CharMaps& chars = orvik::jobTables().Chars;
    NameRow row;
    row.Edit = new controls::TEcrNameEdit;
    row.Edit->setObjectName(QStringLiteral("NameEdt"));
    row.Edit->Filter = [](std::string& t, int& caret) { return orvik::FilterEcrText(t, caret); };
    row.Edit->KanjiMode = chars.KanjiMode;
    row.Edit->DoubleWidthChar = chars.DoubleWidthChar;
    row.Edit->EnterMovesFocus = true;
    row.Edit->setMaxLength(width);
    row.DbBtn = new QToolButton;
    row.DbBtn->setObjectName(QStringLiteral("DbBtn"));
    row.DbBtn->setText(QStringLiteral("W"));
    row.DbBtn->setToolTip(QStringLiteral("Double Width Character"));
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row.Edit, 1);
    layout->addWidget(row.DbBtn);
    auto* nameLb = new QLabel(label);
    nameLb->setObjectName(QStringLiteral("NameLb"));
    nameLb->setBuddy(row.Edit);
    form->addRow(nameLb, box);
    // The row just added is the last one. Hiding it keeps its widgets, so both returned pointers
    // are valid either way.
    form->setRowVisible(form->rowCount() - 1, present);
    return row;
}

}  // namespace editors

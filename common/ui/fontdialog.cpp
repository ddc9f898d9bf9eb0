/*
 * Reworks a ready-built font dialog by looking only at where its widgets stand in the grid layout,
 * since their roles are not told otherwise. One pass over the children collects headings, lists
 * and boxes by column; a second gives each input the heading above it as accessible name. Last,
 * the editable box is put into the Tab order between the lists.
 */
#include "common/ui/fontdialog.h"

#include <QAbstractItemView>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace common::ui {

void ReadableFontDialog(QFontDialog& dialog)
{
    // A dialog laid out in another way, such as a native one, is left unchanged.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    auto placeOf = [grid](QWidget* w) {
        int row = -1, column = -1, rows = 0, columns = 0;
        // A widget nested inside another is not in the grid itself, so it keeps column -1 and the
        // loop below skips it.
        if (const int at = grid->indexOf(w); at >= 0)
            grid->getItemPosition(at, &row, &column, &rows, &columns);
        return std::pair{column, row};
    };
    std::map<std::pair<int, int>, QString> headings;   // (column, row): the heading as shown
    std::map<int, QAbstractItemView*> lists;           // column: its list
    std::vector<QWidget*> inputs;                      // the lists and the boxes above them
    QLineEdit* sizeBox = nullptr;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        const auto [column, row] = placeOf(w);
        if (column < 0)
            continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            QString shown = l->text();
            // Drops the shortcut mark: "&Size" is read out as "Size".
            shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            headings[{column, row}] = shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
        } else if (auto* list = qobject_cast<QAbstractItemView*>(w)) {
            lists[column] = list;
            inputs.push_back(list);
        } else if (auto* box = qobject_cast<QLineEdit*>(w)) {
            inputs.push_back(box);
            if (!box->isReadOnly())
                sizeBox = box;   // the one box typed into: the others show the lists' choice
        }
    }
    // An input is named by the heading nearest above it in its column.
    for (QWidget* input : inputs) {
        const auto [column, row] = placeOf(input);
        QString name;
        // The map runs by column, then row, so the last match is the nearest: with headings in
        // rows 0 and 3, an input in row 4 gets that of row 3.
        for (const auto& [place, heading] : headings)
            if (place.first == column && place.second < row)
                name = heading;
        if (input->accessibleName().isEmpty() && !name.isEmpty())
            input->setAccessibleName(name);
    }
    if (!sizeBox || !lists.count(placeOf(sizeBox).first))
        return;
    sizeBox->setFocusPolicy(Qt::StrongFocus);
    // The lists are ordered by column, so the entry before this one is the next list to the left.
    const auto sizes = lists.find(placeOf(sizeBox).first);
    if (sizes != lists.begin())
        QWidget::setTabOrder(std::prev(sizes)->second, sizeBox);
    QWidget::setTabOrder(sizeBox, sizes->second);
}

}  // namespace common::ui

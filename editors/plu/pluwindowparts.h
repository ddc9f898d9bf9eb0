// Pieces both PLU windows (classic and large-register) run the same way:
// showing a row's numbers and amounts in the pane, the PLU list of the copy
// and delete dialog, the range jobs on the PLU table under the wait cursor,
// and what the grid shows after the group filter chose its rows.
#pragma once

#include "editors/plu/core/pluamount.h"
#include "editors/plu/core/plutable.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QChar;
class QComboBox;
class QObject;
class QString;
class QStringListModel;
class QTabBar;
class QWidget;

namespace orvik { struct NamedList; }

namespace controls {
class TEcrNameEdit;
class TStringGridEx;
class TVornNumericEdit;
}

namespace editors::pluparts {

// A cell's whole number, spaces around it ignored; 0 when it holds none
// (valid, when given, says whether it held one).
int NumberOf(std::string_view text, bool* valid = nullptr);
// The text with zeros in front up to the width.
std::string ZeroPadded(std::string s, int width);
// Record bytes as the text they stand for.
QString FromBytes(std::string_view bytes);

// The combo box's items anew, its item kept where the list still has it.
void FillCombo(QComboBox* box, const std::vector<std::string>& items);
// The same from a list once it is made; a list never made leaves the box as it is.
void FillCombo(QComboBox* box, const orvik::NamedList& list);
// The flag bytes' tabs "PF-n": one a part chosen, or with no parts chosen
// the first count (at most nine).
void FillFlagTabs(QTabBar* tabs, bool partsChosen, const std::string& parts, int count);

// The item numbered by the cell; item 0 when the cell is no number; no item,
// the cell's number shown in the box, when the list has no item of that number.
void SelectNumbered(QComboBox* box, std::string_view cell);
// A price or amount cell as a number (blanks trimmed, the separator read); 0 when none.
double CellAmount(std::string_view cell, char separator);
// A price field of the job: its digits, its decimals and the job's separator.
struct AmountField {
    int width = 0;
    int decimals = 0;
    char separator = '.';
};
// A price typed into an edit of the pane as every amount edit reads it:
// digits alone are whole units ("12" is 12.00, "1250" is 1250.00), a decimal
// point is filled to the price decimals ("12.5" is 12.50); the edit's own
// point or "." stands for the job's separator, and a point where the price
// has no decimals is refused, as the cells' keys refuse it.
std::optional<plu::Amount> TypedAmount(const QString& typed, QChar editPoint, const AmountField& field);
// Makes a price or amount edit of the pane take what is typed as TypedAmount
// reads it, with the field field() gives when it reads (width 0: nothing is
// read, nothing typed goes in).
void ReadsAsAmount(controls::TVornNumericEdit* edit, std::function<AmountField()> field);
// Every PLU of the table in grid order as "code name" entries for the copy and delete dialog.
QStringListModel* PluEntries(const plu::PluTable& table, const controls::TStringGridEx& grid, QObject* parent);

// The range engine's add, delete and copy under the wait cursor; the copy
// reads and gives back the shared copy pattern.
plu::PluTable::AddResult AddRange(plu::PluTable& table, const std::string& start, const std::string& end,
                                  bool withData, int currentRow);
void DeleteRange(plu::PluTable& table, const std::string& start, const std::string& end);
// The copy of the copy dialog; a copy whose new PLUs do not fit says that the
// PLU memory is full (owner's caption) and changes nothing.
void CopyRange(QWidget* owner, plu::PluTable& table, const std::string& start, const std::string& end,
               const std::string& blockStart, int currentRow);
// The pick-up list of a combo box's items, numbered, with its current item
// chosen; it runs until closed.
void ShowComboPickUp(QWidget* owner, const QString& edfName, const QString& className, int kind, QComboBox& box,
                     const QString& noTitle, const QString& nameTitle);
// Chooses the item a pick-up row names by its number in its first cell; a
// missing or non-numeric number counts as the first row.
void SelectPickedItem(QComboBox& box, const QString& row);

// After the filter chose its rows: the first of them shown (showFirst when
// the grid's selection does not show it), or one disabled row of blanks and
// the pages hidden when nothing matches.
void ShowFilterResult(const plu::PluTable& table, controls::TStringGridEx& grid, QWidget& pages,
                      const std::function<void()>& showFirst);

// Gives each column of the grid its width of widths (-1 hides it), widened
// where its heading, its field's full width or, for a name field, its widest
// name needs more in the fonts the grid draws them with.
void SetPluColumnWidths(controls::TStringGridEx& grid, const plu::PluContext& ctx, const std::vector<int>& widths);

// A row of the pane: w with a tool button on its right (named name, showing
// text, hint as its tip) that runs click in context.
QWidget* WithButton(QWidget* w, const char* name, const QString& text, const QString& hint, QObject* context,
                    std::function<void()> click);

// A PLU name edit named name: the register's characters, its double-width
// character, Enter to the next control.
controls::TEcrNameEdit* NameEdit(const char* name);

// The main window's Search > Find over the grid of the window w.
void FindInMainWindow(QWidget* w);

// The hidden " Stock Edit " panel ("StockEditPanel"): value (made "StockEEdit",
// three decimals, 0 to 79999.999) shown through valueRow, and the buttons
// Increase '+', Reduce '-', Override '=' and Clear 'c' that call button.
QWidget* StockEditPanel(controls::TVornNumericEdit* value, QWidget* valueRow, const std::function<void(char)>& button);

}  // namespace editors::pluparts

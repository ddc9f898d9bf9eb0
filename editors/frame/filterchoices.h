#pragma once
// The choice lists of the PLU filters ("Show PLUs with" a group, a category
// or a kitchen printer) of every window that has them: the PLU windows, the
// keyboard and touch layout editors and the Graphic Button window. Item i of
// a job's list names thing i (item 0 of the group and kitchen printer lists
// is the lists' "----------"); a thing without a name reads as its number,
// two digits at least ("00 -", "09 -", "10 -"), so that no choice is a blank
// line and each says which thing it shows.

#include <string>
#include <vector>

class QComboBox;
#include <QStringList>

namespace editors {

// The name a filter lists for thing `number` of name `name`.
std::string FilterChoiceName(const std::string& name, std::size_t number);

// The filter names of a job's list, item for item.
std::vector<std::string> FilterChoiceNames(const std::vector<std::string>& names);

// The choices a filter's combo shows: the list's items from `from` on, each
// named as above, then `unlinked` ("No Linked to ...") when given.
QStringList FilterChoices(const std::vector<std::string>& names, int from = 0, const char* unlinked = nullptr);

// Puts the choices into the combo, only where they differ from what it shows
// (its current item and its popup stay otherwise); the current item then is
// `current`, clamped to the list (none when the list is empty). Whether the
// items changed.
bool FillFilterCombo(QComboBox* box, const QStringList& choices, int current);

}  // namespace editors

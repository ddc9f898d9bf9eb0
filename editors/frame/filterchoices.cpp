/*
 * Turns list entries into display names, giving blank ones their number, and loads them into a
 * combo box. FilterChoiceName settles one entry, the two list builders apply it by index, and
 * FillFilterCombo compares the result with the combo's items before it touches them.
 */
#include "editors/frame/filterchoices.h"

#include "common/codepage.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace editors {

std::string FilterChoiceName(const std::string& name, std::size_t number)
{
    if (name.find_first_not_of(' ') != std::string::npos)
        return name;
    char text[32];
    std::snprintf(text, sizeof text, "%02zu -", number);
    return text;
}

std::vector<std::string> FilterChoiceNames(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    out.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        out.push_back(FilterChoiceName(names[i], i));
    return out;
}

QStringList FilterChoices(const std::vector<std::string>& names, int from, const char* unlinked)
{
    QStringList out;
    // The number passed is the index in the whole list, so with from = 1 a blank first choice
    // reads "01 -", not "00 -".
    for (std::size_t i = std::size_t(std::max(from, 0)); i < names.size(); ++i)
        out << common::DecodeText(FilterChoiceName(names[i], i));
    if (unlinked)
        out << QString::fromLatin1(unlinked);
    return out;
}

bool FillFilterCombo(QComboBox* box, const QStringList& choices, int current)
{
    bool same = box->count() == choices.size();
    for (int i = 0; same && i < choices.size(); ++i)
        same = box->itemText(i) == choices[i];
    // Of three choices, a current of 7 gives 2 and one of -4 gives 0.
    const int at = choices.isEmpty() ? -1 : std::clamp(current, 0, int(choices.size()) - 1);
    if (same) {
        if (box->currentIndex() != at) {
            QSignalBlocker block(box);
            box->setCurrentIndex(at);
        }
        return false;
    }
    // Clearing and refilling move the current index, which must not reach the window as a user's
    // choice.
    QSignalBlocker block(box);
    box->clear();
    box->addItems(choices);
    box->setMaxVisibleItems(std::min(int(choices.size()) + 1, 30));
    box->setCurrentIndex(at);
    return true;
}

}  // namespace editors

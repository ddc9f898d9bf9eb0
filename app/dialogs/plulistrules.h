// The PLU column chooser and the import column matching without a window:
// the field rows of the PLU field table, the ticks of a stored column
// setting, the reordering of chosen rows by letter blocks, and the pairing of
// source headings with target fields.
#pragma once

#include "app/core/joblists.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvik {

struct PluListRow {
    std::string Caption;   // PC text
    std::string Code;      // tag letter, with the value number for fields of several values
};

// Mode 1 (column setting) or 3 (import targets): one row per field of the
// layout in the order of option 1100; large: the large-register series.
std::vector<PluListRow> PluListFieldRows(int mode, bool large, std::string_view order,
                                         const std::vector<PluParaEntry> &fields);

// Mode 1: the rows ticked by a stored column setting. The first row is always
// ticked. The setting is read from the front: the first row whose code starts
// it is ticked and its code taken off; when no row matches, one character is
// dropped, so every setting ends.
std::vector<bool> PluListTicks(const std::vector<PluListRow> &rows, std::string_view columnList);

// The column setting of chosen rows: their codes in order.
std::string PluColumnListOf(const std::vector<PluListRow> &rows);

// A drag from row pressed to row released (indexes into rows). A row whose
// code is longer than one character stands for every row of its letter (its
// block, from the first of them); the pressed block moves in front of the
// released block when released above it, behind it when released below.
// False (nothing moved) for a release on the block itself or outside the rows.
bool PluListDragRows(std::vector<PluListRow> &rows, int pressed, int released);

// Modes 3 and 4: sources (headings of the file) paired with targets.
class PluColumnMatch {
public:
    struct Source {
        std::string Heading;   // as given
        int Number = 0;        // mode 3: 0-based index in the caller's list; mode 4: 1-based position
        bool Assigned = false;
        std::string Code;      // of the assigned target
        std::string Shown;     // the heading, or the assigned target's caption
    };
    struct Target {
        std::string Caption, Code;
        bool Assigned = false;
    };
    struct Pair {
        std::string Caption, Code;
        int Source = 0;
    };

    // Mode 3: targets from the field table, sources the headings from the second on.
    static PluColumnMatch ForPluImport(bool large, std::string_view order, const std::vector<PluParaEntry> &fields,
                                       const std::vector<std::string> &headings);
    // Mode 4: targets the caller's titles (caption and code the title), sources numbered from 1.
    static PluColumnMatch ForImport(const std::vector<std::string> &titles, const std::vector<std::string> &headings);

    const std::vector<Source> &Sources() const { return sources_; }
    const std::vector<Target> &Targets() const { return targets_; }

    // A double click on target t with source s current: both free, they are paired.
    bool Assign(int target, int source);
    // An assigned source freed again; the target it held (index), or -1.
    int Undo(int source);
    // "<<": every source whose shown text equals a target caption is paired with it.
    void AutoMatch();
    void Reset();

    // The assigned targets top to bottom, each with the number of the first source holding it.
    std::vector<Pair> Pairs() const;
    // "caption/" per pair, and "number/" per pair.
    std::string Result() const;
    std::string Result2() const;

private:
    std::vector<Source> sources_;
    std::vector<Target> targets_;
};

} // namespace orvik

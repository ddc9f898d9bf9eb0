// Record lines of the numeric setting tables (amounts, rates, codes, the
// tare, pay-rate and age tables, the table plan) and their grid cells.
//
// A line's data is the value's digits alone, or with a name
// "N<name>TAB L<digits>"; the table plan holds "T<n>TAB S<n>TAB G<n>".
// Every value keeps D digits: the bytes per record on the large-register
// series (200-399), twice that on the other models.
#pragma once

#include "charconv.h"
#include "paratable.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

struct RateTable {
    int Code = 0;
    bool LargeSeries = false;     // model 200-399
    bool Option1170 = false;
    int RecBytes = 0;             // bytes per record of the descriptor
    std::vector<ParaField> Items; // the plain layout
    int ValueDecimals = 0;        // from the last L item (98, 99 are codes)
    int ValueDigits = 0;
    char Separator = '.';

    // Digits a value keeps in a line.
    int DataDigits() const { return LargeSeries ? RecBytes : 2 * RecBytes; }
    // The tare table's stored value carries one more digit than is shown.
    bool HiddenTareDigit() const { return Code == 610 && LargeSeries && !Option1170; }
    // Decimals shown in the value edit (the tare table's hidden digit taken off).
    int ShownDecimals() const { return HiddenTareDigit() ? std::max(ValueDecimals - 1, 0) : ValueDecimals; }
    // Grid column of each layout item (1 on); 0 when the item has none.
    std::vector<int> Columns() const;
    int ColumnCount() const;   // with column 0
    int ColumnOf(char letter) const;   // first item of the letter; 0 when none
    bool Has(char letter) const { return ColumnOf(letter) > 0 || (letter == 'H' && hasItem('H')); }
    // Whether a line's data is in the tagged form (a layout letter first)
    // rather than the plain digits of the value.
    bool Tagged(std::string_view data) const;

private:
    bool hasItem(char letter) const;
};

// The table's description; decimals code 98 is 3 with option 1170 and 2
// without it, 99 is the price decimals.
RateTable MakeRateTable(int code, int model, const TParaDat* descriptor, bool option1170, int priceDecimals,
                        char separator = '.');

// One line's data as the row's cells (index 0 is column 1). valid is false
// when a value is not a number: its cell then shows the stored text.
struct RateRow {
    std::vector<std::string> Cells;
    bool Valid = true;
};
RateRow RateCells(const RateTable& table, std::string_view data, const CharMaps& chars);

// The cells back to a line's data. valueAsStored: the value cell holds the
// stored text of a value that is not a number; it goes back unchanged.
// read: the line's data as read; with a name or tagged fields the fields the
// window does not edit are written back from it as they were, and the value
// keeps the digits it was read with.
std::string RateData(const RateTable& table, const std::vector<std::string>& cells, const CharMaps& chars,
                     bool valueAsStored = false, std::string_view read = {});

// A typed value within the table's cap: 255 for the order numbers (309),
// 100 for percentage and adjustment rates (603, 604) on the large series;
// true when it was capped.
bool CapRateValue(const RateTable& table, double& value);

// ---- the table plan (612): 616 lines, 77 tables of eight locations ----
constexpr int kPlanTables = 77;
constexpr int kPlanLocations = 8;
constexpr int kPlanLines = kPlanTables * kPlanLocations;
constexpr const char* kPlanEmpty = "T0\tS0\tG0";

struct PlanEntry {
    std::string T, S, G;
};
PlanEntry SplitPlanData(std::string_view data);
std::string PlanData(const PlanEntry& entry);
// The name of a location line (record 416): the text after the tag up to
// the first TAB, or the whole data without a TAB.
std::string LocationName(std::string_view data);

// The table plan of a file read once: the entries by line number (entry
// n - 1 holds line n; missing ones "T0 S0 G0") and the location names.
struct TablePlanData {
    std::vector<std::string> Entries;
    std::vector<std::string> Locations;
};
// Reads every line of 612 and, when withLocations, of 416. progress gets
// the line index now and then (may be empty).
TablePlanData ReadTablePlan(const std::string& edfPath, bool withLocations,
                            const std::function<void(int, int)>& progress = {});

}  // namespace orvik

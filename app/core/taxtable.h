// Tax break-point tables: the exemption limit, the first tax amount and the
// break rows (each one range of sale amounts with its own tax amount), with
// the changes the editor makes and the two record layouts that carry them.
//
// Amounts are whole smallest units (32-bit). Rows are break rows only: row
// index 0 is the first break row (grid row 2); the exemption row is implied
// by the exemption limit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// Amount texts with the price decimals: a text that is not a number counts 0.
int32_t AmountUnits(std::string_view text, char separator);
std::string AmountText(int64_t units, int decimals, char separator);
std::string IncStr(std::string_view text, int decimals, char separator);
std::string AddStr(std::string_view a, std::string_view b, int decimals, char separator);
std::string SubStr(std::string_view a, std::string_view b, int decimals, char separator);
int32_t SubStrInt(std::string_view a, std::string_view b, char separator);

// What the record can carry; a change beyond it is refused.
struct TaxLimits {
    int MaxRows = 99;                  // break rows
    int32_t MaxDiff = INT32_MAX;       // a difference
    bool ZeroRefused = false;          // a zero difference or exemption while on
};

struct TaxRow {
    char Type = 'R';      // 'I' irregular, 'R' regular
    int32_t Break = 0;    // upper bound
    int32_t Diff = 0;     // Break minus the previous break point

    bool operator==(const TaxRow&) const = default;
};

class TaxTable {
public:
    // The default table: two ranges of two units each above the exemption.
    static TaxTable Default(int32_t exemption, int32_t firstTax);

    int32_t Exemption() const { return exemption_; }
    int32_t FirstTax() const { return firstTax_; }
    bool On() const { return firstTax_ > 0; }
    int RowCount() const { return int(rows_.size()); }
    const TaxRow& Row(int i) const { return rows_[size_t(i)]; }
    const std::vector<TaxRow>& Rows() const { return rows_; }
    int32_t TaxAmount(int i) const { return firstTax_ + i; }
    int32_t PrevBreak(int i) const { return i == 0 ? exemption_ : rows_[size_t(i) - 1].Break; }
    // prev + 1, or the break point itself for an empty range.
    int32_t Lower(int i) const;
    // Irregular rows: the run from the first row.
    int IrregularCount() const;

    // Each returns false when the value is refused (nothing changed).
    bool SetFirstTax(int32_t value, const TaxLimits& limits);
    bool SetExemption(int32_t value, const TaxLimits& limits);
    bool SetBreak(int i, int32_t value, const TaxLimits& limits);
    bool SetDiff(int i, int32_t value, const TaxLimits& limits);
    // The type taken ('I' or 'R').
    char SetType(int i, bool irregular);
    bool Add(const TaxLimits& limits);
    // Deletes row i; the range goes to the next row. The row to show next.
    bool Delete(int i, const TaxLimits& limits, int* current = nullptr);

    // Building from a record.
    void Build(int32_t exemption, int32_t firstTax, const std::vector<int32_t>& diffs, int irregular);

    bool operator==(const TaxTable&) const = default;

private:
    bool diffFits(int32_t diff, const TaxLimits& limits) const;
    void settle(int from);   // break points from the differences

    int32_t exemption_ = 0;
    int32_t firstTax_ = 0;
    std::vector<TaxRow> rows_;
};

// Record 701: a fixed-column string of 2 x recordSize characters.
TaxTable Decode701(std::string_view data);
std::string Encode701(const TaxTable& table, int recordSize);
TaxLimits Limits701(int recordSize);

// Record 5201: "B" values (count of them) TAB "R" k; the first tax amount
// comes from record 707.
TaxTable Decode5201(std::string_view data, int32_t firstTax);
std::string Encode5201(const TaxTable& table, int bCount);
std::string Encode707(const TaxTable& table);
TaxLimits Limits5201(int bCount);

}  // namespace orvik

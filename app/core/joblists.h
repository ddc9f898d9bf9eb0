// Lookup data derived once when a job opens: the PLU field table, the decimal
// table of parameter 1150 and the name and code lists of the records editors
// offer in drop-down columns. Built in one pass over the EDF.
#pragma once

#include "paratable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvik {

class CharMaps;

// ---- PLU field table ----
struct PluParaEntry {
    char Letter = ' ';
    int32_t Count = 0;
    int32_t Width = 0;    // width of the letter's first occurrence
    int32_t Column = 0;   // grid column, assigned by the PLU editors
};
constexpr int kPluParaMax = 100;

// Entries of the layout of the first 9001 or 9010 descriptor, at most 100.
// 0, or 38 for a field without "_" (the entries read so far are kept).
int MakePluParaList(const ParaTable &table, std::vector<PluParaEntry> &list);

// ---- decimal table ----
struct DecimalEntry {
    uint8_t Used = 0;
    uint8_t Decimals = 0;
};
constexpr int kDecimalTableSize = 101;   // entry 0 local currency, n media n
using DecimalTable = std::array<DecimalEntry, kDecimalTableSize>;

// F field text of media record 5001:m; nullopt-like: found false when missing.
using MediaFlagReader = std::function<bool(int media, std::string &flagField)>;

// Builds the table from parameter 1150. 0; 101 when the text is empty;
// 34 when a condition is faulty or names a missing media record.
int MakePunctuationList(std::string_view param1150, const SysFlagReader &readFlag,
                        const MediaFlagReader &readMedia, DecimalTable &table,
                        int &localCurrencyMedia);

// ---- name and code lists ----
struct NamedList {
    std::vector<std::string> items;
    bool made = false;
    void reset() { items.clear(); made = false; }
};

struct DataLists {
    NamedList SysFlagList, SuppMessList, KpNameList, CookingList, CategoryList, CategoryNameList,
        JobCodeNameList, PcntRateNameList, PcntRateFlagList, PcntRateList3, PayRateNameList,
        MediaNameList, GButtonOList, GButtonFList, GButtonList3, GButtonList4,
        GButtonFuncList1, GButtonFuncList2, GButtonFuncList3, GButtonFuncList4, GButtonFuncList5,
        GButton5164List, GButton5165List, ClerkNameList, ClerkCodeList, QtyDiscNameList,
        RPluNameList, LookUpPluNameList, LookUpPluFlagList, GracePeriodNameList, ComboNameList,
        ComboFlagList, ComboList3, DestinationNameList, DestinationFlagList, StockRateList,
        StockRateNameList, GroupANameList, GroupAList2, GroupBNameList, GroupBList2,
        MainGroupNameList, CondGroupNameList, CustGroupNameList, PluNameList, PluCodeList,
        PluGFieldList;
    bool padRead = false;   // the pad file's function names were read for this job

    // Every list (for clearing and tests).
    std::vector<NamedList *> all();
    void Free();   // DataList_Free: empties every list and clears its made flag
};

// A save replaces a list the job opened with: every editor that writes a list
// of the main form goes through here.
void ReplaceJobList(NamedList &list, std::vector<std::string> items);
// Raised by every replace, by DataList_Make and by Free: a view of the lists
// built at count n is stale once this differs from n.
std::uint64_t JobListChanges();
// Called after every replace: the windows that show the lists take them anew
// (one hook, set by the windows' side; empty: none).
void SetJobListReplacedHook(std::function<void()> hook);
// Calls the hook: lists were made anew other than through ReplaceJobList.
void TellJobListsReplaced();

// A name table's save (405, 407, 414, 415, 420): the record's lists replaced with the
// names of its rows (record number, PC text, in row order), each entry formed as
// DataList_Make forms it from the saved lines, so that entry n names the same record
// after the save as after reopening the job. Other codes and an empty row list change
// nothing.
void ReplaceNameRecordLists(DataLists &lists, int code, int model,
                            const std::vector<std::pair<int, std::string>> &rows);

struct DataListOptions {
    int model = 0;
    int option1361 = 0;
    bool pluGFieldUsed = false;
    char decimalSeparator = '.';
    std::function<void(int min, int max)> setRange;   // progress, may be empty
    std::function<void(int position)> setPosition;
};

// Creates the lists of the table's codes and fills them from the EDF in one pass.
void DataList_Make(DataLists &lists, const ParaTable &table, const std::string &edfPath,
                   const std::string &padPath, const CharMaps &chars, const DataListOptions &opt);

// "Used in lists": the E value of a graphic-button record as a decimal code
// (16-bit little-endian hex; empty or "0000" gives "0000").
std::string ButtonCodeText(std::string_view eValue);
// Digits with Decimals decimals ("000123", 2 -> "1.23").
std::string FormatDecimalText(std::string_view digits, int decimals, char separator = '.');

} // namespace orvik

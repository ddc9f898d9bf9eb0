// The names of report items: from a name line of the model's parameter file, from
// the register's EDF (its media, clerks, groups, PLUs, customers and tables), or
// from the built-in report texts followed by the item's number.
#pragma once

#include "comm/site/reportlists.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace varrow::site::report {

using Strings = std::vector<std::string>;

// The name lists read from the current register's EDF.
struct NameLists {
    Strings FlagRecords, PluLinkRecords, PersonTypeNames, PaidOutNames, Names603, ZoneStarts, MediaNames;
    Strings CustomerNames, CustomerCodes, ClerkNames, ClerkRates, QtyDiscountNames, RecyclePluNames, ComboNames;
    Strings DestinationNames, RateNames, GroupANames, GroupBNames, MainGroupNames, PluNames, PluCodes, PluRateRefs;
    Strings ParamRecords1321, ParamRecords1323, ParamRecords1324, Records0401;
    // Positions of PLU and customer codes (the first of equal codes).
    std::unordered_map<std::string, size_t> pluIndex, customerIndex;

    void clear();
};

// The text of the library's text table, section 20 (report texts).
std::string reportText(int form, int item);

// What a name lookup needs besides the lists.
struct NameContext {
    const NameLists *names = nullptr;
    const ModelPara *para = nullptr;
    const CharMaps *maps = nullptr;
    int textMode = 0;          // parameter 1001
    int reportNumber = 0;
    bool zoneSecondTime = false;  // flag condition of parameter 1402
};

// Fills the lists from the lines of an EDF.
void readNameLists(const std::vector<std::string> &edfLines, const ModelPara &para, const CharMaps &maps, int textMode,
                   char separator, int reportNumber, NameLists &out);

std::string FindParaItemName(const NameContext &ctx, int type, int number);
std::string GetReportItemName(const NameContext &ctx, int type, const std::string &numberText);

} // namespace varrow::site::report

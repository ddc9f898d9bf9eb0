// The column matching a price list's import answers with in the benchmarks:
// the PLU name and the first price paired with the workbook columns their
// grid columns export under.
#pragma once

#include "editors/frame/sheetexchange.h"
#include "editors/plu/core/pluexchange.h"
#include "editors/plu/core/plutable.h"

#include <algorithm>
#include <string>
#include <vector>

inline std::vector<editors::ColumnPair> NameAndFirstPricePairs(const plu::PluTable &table,
                                                                const std::vector<std::string> &sources,
                                                                const std::vector<std::string> &targets)
{
    std::vector<editors::ColumnPair> pairs;
    for (const char *code : {"N", "P1"})
        for (int c = 2; c < table.Context().ColumnCount; ++c) {
            if (plu::FieldCodeOfColumn(table.Context(), c) != code)
                continue;
            const auto t = std::find(targets.begin(), targets.end(), code);
            const auto s = std::find(sources.begin(), sources.end(), std::string(table.Store().Cell(c, 0)));
            if (t != targets.end() && s != sources.end())
                pairs.push_back({int(t - targets.begin()), int(s - sources.begin())});
        }
    return pairs;
}

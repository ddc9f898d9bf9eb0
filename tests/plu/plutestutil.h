// Helpers of the PLU core tests: a context from a sample model's parameter
// file, the sample job's PLU lines, and small layouts of our own.
#pragma once

#include "app/core/charconv.h"
#include "app/core/edffile.h"
#include "app/core/joblists.h"
#include "app/core/paratable.h"
#include "editors/plu/core/plufields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plutest {

inline std::string sampleBase(int model) { return model >= 200 ? "ORVK" + std::to_string(model) : "ORV" + std::to_string(model); }
inline std::string samplePara(int model) { return std::string(ORVIK_SOURCE_DIR) + "/data/para/" + sampleBase(model) + ".PAM"; }
inline std::string sampleEdf(int model) { return std::string(ORVIK_SOURCE_DIR) + "/data/InitData/" + sampleBase(model) + ".EDF"; }

inline const orvik::CharMaps &charsOf(int model)
{
    static orvik::CharMaps large, classic;
    static bool made = false;
    if (!made) {
        large.ReadEcrCharFile("", 203);
        classic.ReadEcrCharFile("", 101);
        made = true;
    }
    return model >= 200 && model <= 399 ? large : classic;
}

// The field table of a layout text, as the job open builds it.
inline std::vector<orvik::PluParaEntry> fieldsOf(const std::string &layout)
{
    std::vector<orvik::ParaField> f;
    orvik::ParseFieldLayout(layout, f);
    std::vector<orvik::PluParaEntry> out;
    for (const orvik::ParaField &p : f)
        out.push_back({p.Letter, p.Count, p.Width, 0});
    return out;
}

inline plu::PluContext contextOf(int model, const std::vector<orvik::PluParaEntry> &fields, std::string_view order = {})
{
    plu::PluContext ctx;
    ctx.series = plu::SeriesOfModel(model);
    ctx.Fields = fields;
    ctx.PriceDecimals = 2;
    ctx.Separator = '.';
    ctx.Chars = &charsOf(model);
    plu::AssignColumns(ctx, order);
    return ctx;
}

// The context of a sample model (its PLU descriptor's layout).
inline plu::PluContext sampleContext(int model, std::string_view order = {})
{
    orvik::ParaTable table{};
    EXPECT_EQ(orvik::LoadParaTable(samplePara(model), table), 0);
    std::vector<orvik::PluParaEntry> fields;
    EXPECT_EQ(orvik::MakePluParaList(table, fields), 0);
    plu::PluContext ctx = contextOf(model, fields, order);
    ctx.NameMarks = model >= 200;   // the large samples have option 1220 "3"
    return ctx;
}

// The sample job's line of record code starting with prefix (e.g. "9010:R00000000000020").
inline std::string sampleLine(int model, const std::string &prefix)
{
    orvik::EdfLines lines(sampleEdf(model));
    for (std::string_view l : lines)
        if (l.substr(0, prefix.size()) == prefix)
            return std::string(l);
    ADD_FAILURE() << "no line " << prefix;
    return {};
}

inline std::string replaced(std::string s, const std::string &from, const std::string &to)
{
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

} // namespace plutest

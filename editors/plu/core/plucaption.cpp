#include "editors/plu/core/plucaption.h"

#include "editors/plu/core/plucodec.h"

#include <unordered_map>

namespace plu {

std::vector<std::string> CaptionLines(const PluContext &ctx, const std::vector<std::pair<std::string, std::string>> &renamed,
                                      const std::vector<std::string_view> &edfLines, int width, int kanjiMode)
{
    std::vector<std::string> out;
    if (renamed.empty())
        return out;
    // The caption line of each code (the first one in the file).
    std::unordered_map<std::string_view, std::string_view> existing;
    for (std::string_view l : edfLines) {
        if (l.substr(0, 6) != "9011:R")
            continue;
        const auto tab = l.find('\t');
        existing.emplace(l.substr(6, tab == std::string_view::npos ? l.npos : tab - 6), l);
    }
    for (const auto &[code, name] : renamed) {
        const std::string caption = "X" + CaptionText(ctx, name, width, kanjiMode);
        const auto it = existing.find(code);
        if (it == existing.end()) {
            out.push_back("9011:R" + code + "\tVFC\tW00\t" + caption);
            continue;
        }
        const std::string_view line = it->second;
        // The values before the X field stay as they are.
        const auto x = line.find("\tX");
        std::string kept(x == std::string_view::npos ? line : line.substr(0, x));
        out.push_back(kept + "\t" + caption);
    }
    return out;
}

} // namespace plu

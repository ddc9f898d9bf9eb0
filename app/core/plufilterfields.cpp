/*
 * Loads a width for each possible byte once, then answers every lookup by scanning the record text
 * again; nothing of a record is stored, so one object can serve many records of the same layout.
 */
#include "plufilterfields.h"

namespace orvik {

PluFilterFields::PluFilterFields(const std::vector<PluParaEntry> &layout)
{
    std::array<bool, 256> seen{};
    for (const PluParaEntry &e : layout) {
        const auto at = static_cast<unsigned char>(e.Letter);
        // The seen mark, not a width of 0, tells that a letter is taken: a first entry with width
        // 0 keeps 0 even if a later one has 4.
        if (!seen[at])
            widths_[at] = e.Width > 0 ? e.Width : 0;
        seen[at] = true;
    }
}

std::optional<std::string> PluFilterFields::Value(std::string_view data, char letter, int index) const
{
    size_t start = 0;
    while (start < data.size()) {
        size_t tab = data.find('\t', start);
        if (tab == std::string_view::npos)
            tab = data.size();
        std::string_view field = data.substr(start, tab - start);
        start = tab + 1;
        if (field.empty() || field.front() != letter)
            continue;
        field.remove_prefix(1);
        for (int k = 0; k < index && !field.empty(); ++k) {
            const size_t slash = field.find('/');
            field = slash == std::string_view::npos ? std::string_view() : field.substr(slash + 1);
        }
        std::string_view value = field.substr(0, field.find('/'));
        // Width 0 means no cut. With width 4, "00123" gives "0012"; a shorter value is returned
        // unpadded.
        if (const int w = Width(letter); w > 0 && int(value.size()) > w)
            value = value.substr(0, size_t(w));
        return std::string(value);
    }
    return std::nullopt;
}

} // namespace orvik

/*
 * Measures a selection in encoded bytes: the text before it is encoded as one piece, then each
 * selected character by itself, so that length() needs only to add up.
 */
#include "common/textselection.h"

#include "common/codepage.h"

#include <algorithm>

namespace common {

int SelectedBytes::length() const
{
    int n = 0;
    for (const SelectedChar& c : chars)
        n += c.bytes;
    return n;
}

SelectedBytes SelectionBytes(const QString& text, int start, int length,
                             const std::function<std::string(const QString&)>& encode)
{
    const auto bytesOf = [&](const QString& part) {
        return int(encode ? encode(part).size() : EncodeText(part).size());
    };
    start = std::clamp(start, 0, int(text.size()));
    // The end is fixed before start may step back over a surrogate pair, so that step widens the
    // selection at the front only.
    const int end = std::clamp(start + std::max(length, 0), start, int(text.size()));
    // A selection never starts inside a surrogate pair (its end is taken whole below).
    if (start > 0 && start < int(text.size()) && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate())
        --start;
    SelectedBytes r;
    // Measured after the step back, so no half pair is encoded.
    r.start = bytesOf(text.left(start));
    for (int i = start; i < end;) {
        const int units = text[i].isHighSurrogate() && i + 1 < int(text.size()) && text[i + 1].isLowSurrogate() ? 2 : 1;
        r.chars.push_back({units, bytesOf(text.mid(i, units))});
        i += units;
    }
    return r;
}

}  // namespace common

/*
 * Produces the job file lines that must change after PLUs are renamed. RenamedPlus pairs each
 * renamed code with its names, and CaptionLines walks the job's lines once, rewriting caption
 * lines as it meets them and holding back each touch screen until one of its keys turns out to
 * show a renamed PLU. RenamedIndex answers the code lookups of that walk, and keyPluCode finds a
 * key's PLU through the look-up records, which must all be collected before the walk begins. Codes
 * are compared as text throughout, so their zero padding matters.
 */
#include "editors/plu/core/plucaption.h"

#include "editors/plu/core/plucodec.h"
#include "editors/touch/core/lookupplulist.h"
#include "editors/touch/core/touchcodec.h"
#include "editors/touch/core/touchlayout.h"

#include "app/core/presetline.h"
#include "common/filelayer.h"
#include "common/services.h"

#include <algorithm>
#include <unordered_map>

namespace plu {

int TouchKeysPerScreen(std::string_view option1204, std::string_view option1214)
{
    // An empty 1204 is decided first, so 1214 has no effect then, even when it is "1".
    if (option1204.empty())
        return 78;
    if (option1214 == "1")
        return 132;
    const auto comma = option1204.find(',');
    if (comma == std::string_view::npos)
        return 0;
    const auto n = common::DecimalValue(option1204.substr(comma + 1), false);
    return n && *n > 0 ? *n : 0;
}

void NewCaptionColours(common::EcrColorDepth depth, int widthV, int widthW, CaptionOptions &opt)
{
    auto hex = [depth](int code8, int width) {
        std::string h = touch::ColorToEcrHex(touch::EcrCodeToColor(code8, common::EcrColorDepth::Bits8), depth);
        // Pads on the left only: "FC" at width 4 becomes "00FC". Text already longer than the
        // width is not cut.
        if (int(h.size()) < width)
            h.insert(0, std::size_t(width) - h.size(), '0');
        return h;
    };
    opt.Back = hex(0xFC, widthV);
    opt.Text = hex(0x00, widthW);
}

int CaptionWidth(std::string_view option1207)
{
    const auto w = common::DecimalValue(option1207, false);
    return w && *w > 0 ? *w : 16;
}

namespace {

// Without a colon, find gives npos and the whole line is returned as the code.
std::string_view codeOf(std::string_view line) { return line.substr(0, line.find(':')); }

// Equal neighbours also fail the test, so true means sorted and free of duplicates. Both callers
// rely on that; an empty or single-item list passes.
template <typename Item, typename CodeOf> bool strictlyRising(const std::vector<Item> &items, CodeOf code)
{
    for (std::size_t i = 1; i < items.size(); ++i)
        if (!(code(items[i - 1]) < code(items[i])))
            return false;
    return true;
}

// The place of a code among the renamed PLUs. The grid's rows come in code
// order, and so do the job's caption lines: a walk along the codes finds the
// next one where it looked last. Codes in any other order go through a map.
class RenamedIndex {
public:
    static constexpr std::size_t npos = std::size_t(-1);

    explicit RenamedIndex(const std::vector<RenamedPlu> &renamed) : renamed_(renamed)
    {
        rising_ = strictlyRising(renamed, [](const RenamedPlu &p) { return p.Code; });
        if (rising_)
            return;
        // emplace keeps the first position of a repeated code, the same entry to which RenamedPlus
        // gives the key name. The keys are views, so the renamed list must stay alive and
        // unchanged while the index is in use.
        byCode_.reserve(renamed.size());
        for (std::size_t i = 0; i < renamed.size(); ++i)
            byCode_.emplace(renamed[i].Code, i);
    }

    std::size_t find(std::string_view code)
    {
        if (!rising_) {
            const auto it = byCode_.find(code);
            return it == byCode_.end() ? npos : it->second;
        }
        const std::size_t n = renamed_.size();
        // next_ is the place after the last hit. With codes 10, 20, 30 and 10 just found, asking
        // for 15 ends here, since 20 is above it and 10 below. Asking for 30, or for 10 again,
        // goes on to the binary search.
        if (next_ < n) {
            const int c = renamed_[next_].Code.compare(code);
            if (c == 0)
                return next_++;
            // Between the code looked at last and the next: none.
            if (c > 0 && (next_ == 0 || renamed_[next_ - 1].Code < code))
                return npos;
        } else if (n == 0 || renamed_[n - 1].Code < code) {
            return npos;
        }
        const auto it = std::lower_bound(renamed_.begin(), renamed_.end(), code,
                                         [](const RenamedPlu &p, std::string_view c) { return p.Code < c; });
        // The position is kept even on a miss, so the next code in order can again be settled
        // without a search.
        next_ = std::size_t(it - renamed_.begin());
        if (it == renamed_.end() || it->Code != code)
            return npos;
        return next_++;
    }

private:
    const std::vector<RenamedPlu> &renamed_;
    bool rising_ = true;
    std::size_t next_ = 0;
    std::unordered_map<std::string_view, std::size_t> byCode_;
};

// The key's look-up PLU code: item (low byte) of the screen's look-up record,
// padded with "0" to the PLU code width; empty when the key shows none.
std::string keyPluCode(const touch::TLookUpPLUList &lookUps, std::string_view line, int keysPerScreen, int codeWidth)
{
    const auto colon = line.find(':');
    const auto slash = line.find('/');
    if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon)
        return {};
    const int function = touch::ReadSw4(touch::TaggedField(line.substr(slash + 1), 'C'));
    // Only functions with high byte 0x10 name a look-up item; the low byte is its index, so 0x1005
    // means item 5.
    if ((function >> 8) != 0x10)
        return {};
    const auto keyNo = common::DecimalValue(line.substr(colon + 1, slash - colon - 1), false);
    // Key numbers start at 1. Integer division would put key 0 on the first screen, so it is
    // refused here.
    if (!keyNo || *keyNo < 1)
        return {};
    // With 78 keys per screen, key 78 gives record 0 and key 79 record 1. The caller must pass a
    // keysPerScreen above 0, as CaptionLines does by skipping key lines otherwise.
    const touch::TLookUpPLUData *rec = lookUps.GetItem((*keyNo - 1) / keysPerScreen);
    const std::size_t item = std::size_t(function & 0xFF);
    if (!rec || item >= rec->Items.size())
        return {};
    std::string code = rec->Items[item];
    if (int(code.size()) < codeWidth)
        code.insert(0, std::size_t(codeWidth) - code.size(), '0');
    return code;
}

// The key line with its N value replaced by the caption; the fields after it stay.
std::string withKeyCaption(std::string_view line, const std::string &caption)
{
    const auto slash = line.find('/');
    auto n = line.find("\tN", slash);
    // A key line whose data starts with its caption field.
    if (line.compare(slash + 1, 1, "N") == 0)
        n = slash;
    if (n == std::string_view::npos)
        return std::string(line) + "\tN" + caption;
    // n stands on the tab or the slash just before the N, so n + 2 is the start of the old caption
    // in both cases. The tab at end is copied along with the fields after it.
    const auto end = line.find('\t', n + 2);
    std::string out(line.substr(0, n + 2));
    out += caption;
    if (end != std::string_view::npos)
        out += line.substr(end);
    return out;
}

} // namespace

std::vector<RenamedPlu> RenamedPlus(const std::vector<std::string> &codes, const std::vector<std::string> &names,
                                    const std::vector<std::size_t> &at)
{
    std::vector<RenamedPlu> renamed;
    renamed.reserve(at.size());
    for (const std::size_t k : at) {
        const std::string_view name = names[k];
        renamed.push_back({codes[k], name.empty() ? std::string_view(codes[k]) : name, name});
    }
    // Each code once: every entry shows its own row's name.
    if (strictlyRising(codes, [](const std::string &c) { return std::string_view(c); }))
        return renamed;
    std::unordered_map<std::string_view, std::size_t> first;
    first.reserve(at.size());
    for (std::size_t i = 0; i < at.size(); ++i) {
        renamed[i].KeyName = renamed[i].Name;
        first.emplace(renamed[i].Code, i);
    }
    // Running upwards lets later rows overwrite earlier ones. If code 15 is on rows 0 and 4 and
    // only row 0 was renamed, its key still shows row 4's name, even an empty one.
    for (std::size_t r = 0; r < codes.size() && r < names.size(); ++r)
        if (const auto it = first.find(codes[r]); it != first.end())
            renamed[it->second].KeyName = names[r];
    return renamed;
}

std::vector<std::string> CaptionLines(const PluContext &ctx, const std::vector<RenamedPlu> &renamed,
                                      const std::vector<std::string_view> &edfLines, const CaptionOptions &opt)
{
    std::vector<std::string> out;
    if (renamed.empty())
        return out;
    // Mostly a caption line for each.
    out.reserve(renamed.size());
    RenamedIndex byCode(renamed);
    std::vector<char> hasLine(renamed.size(), 0);

    const touch::TouchVariant &screens = touch::VariantOf(touch::LookUp2);
    const std::string posCode = std::to_string(screens.posRecord), keyCode = std::to_string(screens.keyRecord);
    const int keysPerScreen = opt.KeysPerScreen;
    // Look-up screen n shows the items of the n-th 7004 line.
    touch::TLookUpPLUList lookUps;
    // A pass of its own, because a key can refer to a look-up line that comes later in the job.
    if (keysPerScreen > 0)
        for (std::string_view l : edfLines)
            if (codeOf(l) == "7004")
                lookUps.AddFromLine(orvik::ParsePresetLine(l).Data, 7004);
    const int codeWidth = ctx.WidthOf('R');
    const NameEncoder names(ctx);

    // The lines of the touch screen being read, until one of its keys shows a renamed PLU.
    std::vector<std::string> screen;
    bool screenWritten = false;
    int keys = 0;
    // Lines wait in screen until the first renamed key, then go straight to out. If key 40 is the
    // first, the lines of keys 1 to 39 and the position line of key 40 are flushed ahead of its
    // new key line.
    auto put = [&](std::string line) {
        if (screenWritten)
            out.push_back(std::move(line));
        else
            screen.push_back(std::move(line));
    };

    for (std::size_t i = 0; i < edfLines.size(); ++i) {
        const std::string_view l = edfLines[i];
        if (l.find(':') == std::string_view::npos)
            continue;
        const std::string_view code = codeOf(l);
        if (code == "9011") {
            const auto r = l.find('R');
            const auto tab = l.find('\t');
            // A tab before the first R means that the R lies in a later field and is not the
            // line's code.
            if (r == std::string_view::npos || (tab != std::string_view::npos && tab < r))
                continue;
            const std::size_t at = byCode.find(l.substr(r + 1, tab == std::string_view::npos ? l.npos : tab - r - 1));
            // Only the first caption line found for an entry is rewritten. The mark also keeps the
            // closing loop from adding a new line for that entry.
            if (at == RenamedIndex::npos || hasLine[at])
                continue;
            hasLine[at] = 1;
            // The values before the X field stay as they are.
            const auto x = l.find("\tX");
            const std::string_view kept = x == std::string_view::npos ? l : l.substr(0, x);
            const std::string caption = CaptionText(names, renamed[at].Name, opt.Width, opt.KanjiMode);
            std::string &line = out.emplace_back();
            line.reserve(kept.size() + 2 + caption.size());
            line.append(kept).append("\tX").append(caption);
            continue;
        }
        if (code != posCode || keysPerScreen <= 0)
            continue;
        put(std::string(l));
        // The key's line follows its position line; a line of another record is not taken for it.
        if (i + 1 < edfLines.size() && codeOf(edfLines[i + 1]) == keyCode) {
            const std::string_view key = edfLines[++i];
            const auto slash = key.find('/');
            bool hasFunction = false;
            touch::TaggedField(slash == std::string_view::npos ? std::string_view() : key.substr(slash + 1), 'C',
                               &hasFunction);
            // A key line without a C field is left out, but its position line has already been put
            // and still counts as a key.
            if (hasFunction) {
                std::string line(key);
                const std::string plu = keyPluCode(lookUps, key, keysPerScreen, codeWidth);
                const std::size_t at = plu.empty() ? RenamedIndex::npos : byCode.find(plu);
                if (at != RenamedIndex::npos) {
                    line = withKeyCaption(key, CaptionText(names, renamed[at].KeyName, opt.Width, opt.KanjiMode));
                    if (!screenWritten) {
                        for (std::string &s : screen)
                            out.push_back(std::move(s));
                        screen.clear();
                        screenWritten = true;
                    }
                }
                put(std::move(line));
            }
        }
        // Screens are told apart purely by counting position lines, so those of one screen must
        // follow each other. A screen without a renamed key is dropped here, and so is an
        // incomplete one left at the end of the job.
        if (++keys == keysPerScreen) {
            screen.clear();
            screenWritten = false;
            keys = 0;
        }
    }
    for (std::size_t i = 0; i < renamed.size(); ++i)
        if (!hasLine[i])
            out.push_back(std::string("9011:R").append(renamed[i].Code).append("\tV").append(opt.Back).append("\tW").append(opt.Text).append("\tX").append(
                CaptionText(ctx, renamed[i].Name, opt.Width, opt.KanjiMode)));
    return out;
}

} // namespace plu

#include "editors/plu/core/plucaption.h"

#include "editors/plu/core/plucodec.h"
#include "editors/touch/core/lookupplulist.h"
#include "editors/touch/core/touchcodec.h"
#include "editors/touch/core/touchlayout.h"

#include "app/core/presetline.h"
#include "common/services.h"

#include <unordered_map>

namespace plu {

int TouchKeysPerScreen(std::string_view option1204, std::string_view option1214)
{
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

int CaptionWidth(std::string_view option1207)
{
    const auto w = common::DecimalValue(option1207, false);
    return w && *w > 0 ? *w : 16;
}

namespace {

std::string_view codeOf(std::string_view line) { return line.substr(0, line.find(':')); }

// The key's look-up PLU code: item (low byte) of the screen's look-up record,
// padded with "0" to the PLU code width; empty when the key shows none.
std::string keyPluCode(const touch::TLookUpPLUList &lookUps, std::string_view line, int keysPerScreen, int codeWidth)
{
    const auto colon = line.find(':');
    const auto slash = line.find('/');
    if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon)
        return {};
    const int function = touch::ReadSw4(touch::TaggedField(line.substr(slash + 1), 'C'));
    if ((function >> 8) != 0x10)
        return {};
    const auto keyNo = common::DecimalValue(line.substr(colon + 1, slash - colon - 1), false);
    if (!keyNo || *keyNo < 1)
        return {};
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
    const auto end = line.find('\t', n + 2);
    std::string out(line.substr(0, n + 2));
    out += caption;
    if (end != std::string_view::npos)
        out += line.substr(end);
    return out;
}

} // namespace

std::vector<std::string> CaptionLines(const PluContext &ctx, const std::vector<RenamedPlu> &renamed,
                                      const std::vector<std::string_view> &edfLines, const CaptionOptions &opt)
{
    std::vector<std::string> out;
    if (renamed.empty())
        return out;
    std::unordered_map<std::string_view, std::size_t> byCode;
    byCode.reserve(renamed.size());
    for (std::size_t i = 0; i < renamed.size(); ++i)
        byCode.emplace(renamed[i].Code, i);
    std::vector<char> hasLine(renamed.size(), 0);

    const touch::TouchVariant &screens = touch::VariantOf(touch::LookUp2);
    const std::string posCode = std::to_string(screens.posRecord), keyCode = std::to_string(screens.keyRecord);
    const int keysPerScreen = opt.KeysPerScreen;
    // Look-up screen n shows the items of the n-th 7004 line.
    touch::TLookUpPLUList lookUps;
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
            if (r == std::string_view::npos || (tab != std::string_view::npos && tab < r))
                continue;
            const auto it = byCode.find(l.substr(r + 1, tab == std::string_view::npos ? l.npos : tab - r - 1));
            if (it == byCode.end() || hasLine[it->second])
                continue;
            hasLine[it->second] = 1;
            // The values before the X field stay as they are.
            const auto x = l.find("\tX");
            const std::string_view kept = x == std::string_view::npos ? l : l.substr(0, x);
            const std::string caption = CaptionText(names, renamed[it->second].Name, opt.Width, opt.KanjiMode);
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
            if (hasFunction) {
                std::string line(key);
                const std::string plu = keyPluCode(lookUps, key, keysPerScreen, codeWidth);
                const auto it = plu.empty() ? byCode.end() : byCode.find(plu);
                if (it != byCode.end()) {
                    line = withKeyCaption(key, CaptionText(names, renamed[it->second].KeyName, opt.Width, opt.KanjiMode));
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
        if (++keys == keysPerScreen) {
            screen.clear();
            screenWritten = false;
            keys = 0;
        }
    }
    for (std::size_t i = 0; i < renamed.size(); ++i)
        if (!hasLine[i])
            out.push_back(std::string("9011:R").append(renamed[i].Code).append("\tVFC\tW00\tX").append(
                CaptionText(ctx, renamed[i].Name, opt.Width, opt.KanjiMode)));
    return out;
}

} // namespace plu

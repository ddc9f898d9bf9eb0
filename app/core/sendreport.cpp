/*
 * Counts the record lines of a send by whether the register model takes them, then words the
 * result. SendTally::add sums over repeated calls; SendReport picks one of three wordings from the
 * tally and has UncarriedKindsText list the left-out kinds twice, on one line for the status and
 * one a line for the details.
 */
#include "app/core/sendreport.h"

#include "app/core/sendselect.h"
#include "common/sendrules.h"

#include <cstdio>
#include <vector>

namespace orvik {

void SendTally::add(int model, std::string_view data)
{
    carried += common::CarriedRecordLines(model, data);
    for (const auto& [code, count] : common::UncarriedRecordCounts(model, data))
        uncarried[code] += count;
}

std::string UncarriedKindsText(const std::map<int, int>& counts, std::string_view sep)
{
    const std::vector<SendCategory> categories = SendEdfCategories();
    std::string out;
    for (const auto& [code, count] : counts) {
        if (!out.empty())
            out += sep;
        // Padded to four digits, so 70 shows as 0070; a code without a category keeps just its
        // number and count.
        char digits[16];
        std::snprintf(digits, sizeof digits, "%04d", code);
        out += digits;
        for (const SendCategory& c : categories) {
            if (c.code == code) {
                out += ' ' + c.caption;
                break;
            }
        }
        out += " (" + std::to_string(count) + (count == 1 ? " line)" : " lines)");
    }
    return out;
}

SendReportText SendReport(const SendTally& tally, const std::string& sent)
{
    // A tally with no lines at all ends here too, with the plain sentence.
    if (tally.uncarried.empty())
        return {sent, {}};
    if (tally.nothingCarried())
        return {"This register takes no " + UncarriedKindsText(tally.uncarried, ", ") + ": nothing was sent.",
                "Nothing was sent: this register takes no such records.\n\n" + UncarriedKindsText(tally.uncarried, "\n")};
    return {sent + " Not sent, as this register takes no such records: " + UncarriedKindsText(tally.uncarried, ", ") + ".",
            sent + "\n\nNot sent, as this register takes no such records:\n" + UncarriedKindsText(tally.uncarried, "\n")};
}

}  // namespace orvik

// What a preset send said once the register took it: the record lines it
// carried and, by kind, those the register takes no send of, in the words of
// the status bar and of the box that lists them.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace orvik {

// The record lines of one send to a register of a model, told apart by
// whether the send carries them.
struct SendTally {
    int carried = 0;                // record lines the send carries
    std::map<int, int> uncarried;   // the others, counted by record code
    // Adds the record lines of data (lines "code:...", others passed over).
    void add(int model, std::string_view data);
    bool nothingCarried() const { return carried == 0 && !uncarried.empty(); }
};

// "7003 R.PLU (Recyclable PLU) (20 lines)": each kind by code, the name the
// send categories give it, and its count, in code order, joined by sep.
std::string UncarriedKindsText(const std::map<int, int>& counts, std::string_view sep);

struct SendReportText {
    std::string status;   // one line for the status bar
    std::string details;  // the whole list, a kind a line; empty when every line went
};

// The report of a send the register took. sent is the plain sentence of a
// send ("Preset data sent."); a tally that left kinds out names them, and one
// that carried nothing says nothing was sent.
SendReportText SendReport(const SendTally& tally, const std::string& sent);

}  // namespace orvik

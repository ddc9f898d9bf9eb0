// Edits a save wrote into a job's pending file that the job did not take (the
// user kept a job file another program had changed, with No) wait there as
// whole record lines, laid over the job as that save read it. While this
// program runs it keeps, of each record they hold, the record as the job held
// it then: the merge that takes them in later (the next save, the close, the
// copy Save As makes) lays only the fields they changed over the job as it
// stands by then, and another program's later change stays in the others.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvik {

struct JobFileText;

// Pending key (PendingKey) -> the record as the job held it when its first
// held line was laid over it; nullopt: the job held no such record.
using HeldBases = std::unordered_map<std::string, std::optional<std::string>>;

// The records of modFile's lines that no earlier hold of modFile names, as
// laidOver (the job the save's windows laid them over) holds them. Nothing
// when laidOver is null or the file cannot be read.
void HoldPendingBases(const std::string &modFile, const JobFileText *laidOver);

// What is held for modFile while it is still the pending file held (the same
// file on the disk); null otherwise.
std::shared_ptr<const HeldBases> HeldPendingBases(const std::string &modFile);

// The pending file was merged, cut back or dropped: nothing held is its any more.
void ForgetHeldPendingBases(const std::string &modFile);

// The pending file's lines were copied whole into to (Save As), or the file
// was written anew with the lines it held (to is from): what is held goes with them.
void CarryHeldPendingBases(const std::string &from, const std::string &to);

} // namespace orvik

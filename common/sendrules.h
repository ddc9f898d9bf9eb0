// Which record kinds a send to a register carries, by the register's family:
// the classic send takes its setting records as memory and its list records
// as lines; the large-register send takes value lines. Kinds outside them
// stay in the job and never reach the register.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace common {

// True when the send to a register of model carries records of code (also
// for a model of neither family, which no send rule tells apart).
bool SendCarriesRecord(int model, int code);

// The job's record lines that the send to model does not carry, counted by
// record code (lines of text, each "code:..."; other lines are passed over).
std::map<int, int> UncarriedRecordCounts(int model, std::string_view job);

// "5123 (60 lines), 7003 (20 lines)": the counts in code order; empty for none.
std::string UncarriedRecordText(const std::map<int, int>& counts);

} // namespace common

// The job-open steps that need no window, shared by the job lifecycle and the
// command-line aids: with jobState()'s paths and model set, the descriptor
// table, the character maps (and the kanji name options), the PLU field
// table, the decimal table and the job lists.
#pragma once

namespace orvik {

// 0; 101 parameter file missing; 38 or 34 from the PLU field or decimal
// tables; 102 when the job cannot be read. Progress goes to jobState().Progress.
int OpenJobTables();

} // namespace orvik

// The open job's parsed tables (descriptor table, PLU field table, decimal
// table, name lists, character maps) and the lookups editors call on them.
// Paths and the model come from jobState() (jobstate.h); the tables live here.
#pragma once

#include "charconv.h"
#include "joblists.h"
#include "paratable.h"

#include <string>
#include <vector>

namespace orvik {

struct JobTables {
    ParaTable Para{};                        // TMainForm.ParaTable
    std::vector<PluParaEntry> PluParaList;   // TMainForm.PluParaList (PluParaCount = size())
    DecimalTable Decimals{};                 // TMainForm.DecimalTable
    int LocalCurrencyMedia = 0;
    DataLists Lists;
    CharMaps Chars;

    int PluParaCount() const { return int(PluParaList.size()); }
    // The P entry's Count (digits of a price), 0 without one.
    int PriceDigits() const;
    void Clear();   // file close: tables emptied, lists freed
};

// The one instance the open job uses.
JobTables &jobTables();

// ---- lookups over jobState() and jobTables() ----
std::string GetParaText(int number);         // on jobState().ParaPath
bool IsParaOptionSet(int number);
inline bool IsParaOption1160() { return IsParaOptionSet(1160); }
inline bool IsParaOption1170() { return IsParaOptionSet(1170); }
inline bool IsParaOption1180() { return IsParaOptionSet(1180); }
int GetParaOptionBits(int number);
int GetParaOptionMask(int number);
bool TestFlagCondition(std::string_view condition);
int MakeParaFieldList(std::vector<ParaField> &list, int code);   // 0, 34, 38
int FindParaIndex(int code);

std::string ReadEdfRecord(int fileCode, int recNo);   // on jobState().EdfPath
int ReadSysFlagValue(int n);                          // list when made, else the EDF
bool ReadParaRecordList(int number, std::vector<std::string> &list);
inline bool ReadParaRecordList1321(std::vector<std::string> &l) { return ReadParaRecordList(1321, l); }
inline bool ReadParaRecordList1322(std::vector<std::string> &l) { return ReadParaRecordList(1322, l); }
// PLU count of the job's RAM option (record 9901:1, parameter 2000); -1 when
// unknown; err := 38 when a pair of parameter 2000 has no "_".
int GetRamOptionPluCount(int &err);

// Numbered text "T" number of the program folder's para/para.idx; empty when none.
std::string GetParaIdxText(int number);

std::string EcrToPcText(std::string_view data);
std::string PcToEcrText(std::string_view text);
bool FilterEcrText(std::string &text, int &caretPos);

// ---- job open steps (called by the job lifecycle in this order) ----
// Descriptor table from jobState().ParaPath: 0 or 101.
int LoadJobParaTable();
// Character maps: mode from parameter 1001, .ecm, and (mode 1) parameter 1240 and the kanji table.
void LoadJobCharMaps();
int MakeJobPluParaList();       // 0 or 38
int MakeJobPunctuationList();   // 0, 101, 34
void MakeJobDataLists();        // with jobState().Progress
// The lists made anew from the job as it stands (their names through the maps
// the job now has) and every window that shows them told.
void RemakeJobDataLists();

} // namespace orvik

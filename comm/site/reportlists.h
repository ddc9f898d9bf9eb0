// The lists the report link works from: the registers of a site file, and what
// the parameter file of a register model says about reports (contents of each
// item code, report numbers, record descriptors, numbered parameters and name
// lines), read once per model; the field readers of report data lines; the
// register's character maps and the conversion of register text to PC text.
// Everything here is bytes (std::string) and free of widgets.
#pragma once

#include "common/ecrchartable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace varrow::site::report {

// One register as the report link sees it.
struct TEcrData {
    int32_t SiteId = 0, NetworkId = 0, EcrId = 0;
    int32_t LocationId = 1;
    int32_t Model = 203;
    uint8_t ConnectType = 1;
    std::string Separator = ",";
    std::string SiteName, NetworkName, EcrName;
    std::string LocationName;
    std::string EdfFile;
};

class TEcrDataList {
public:
    // 0, 203 when the file is missing, 104 when it lists no register. The same
    // file name again reads nothing.
    int Load(const std::string &siteFile);
    void Clear();
    int Count() const { return int(items_.size()); }
    bool GetItem(int position, TEcrData &out) const;
    const TEcrData *item(int position) const;
    int IndexOfIds(int32_t site, int32_t network, int32_t ecr) const;
    std::string SiteFileName;

private:
    std::vector<TEcrData> items_;
};

struct TRepContData {
    int16_t Code = 0;
    char Letter = 0;
    uint8_t PeriodFilter = 0;
    uint8_t SourceFilter = 0;
    std::string Contents;
};

struct TRepNumData {
    uint16_t Code = 0;
    uint8_t First = 0, Kind = 0, Third = 0;
    int16_t XNumber = 0, ZNumber = 0, FNumber = 0;
    std::string Label;
};

// One field letter of a record descriptor.
struct ParaField {
    char letter = 0;
    int size = 0;
    int width = 0;
};

struct TParaListData {
    int32_t Code = 0;
    std::array<int32_t, 4> Numbers{};
    std::vector<ParaField> Fields;
};

// A name line ("&type,number,reference,name<TAB>...").
struct ParaName {
    int reference = 0;
    std::string name;
};

// What the report link reads from one model's parameter file, read once.
struct ModelPara {
    bool found = false;
    std::vector<TRepContData> contents;
    std::vector<TRepNumData> numbers;
    std::vector<TParaListData> descriptors;
    std::unordered_map<int, std::string> params;       // first "%" line of each number
    std::map<std::pair<int, int>, ParaName> names;      // first "&" line of each type and number

    // The numbered parameter's text, empty when none.
    std::string param(int number) const;
};

ModelPara readModelPara(const std::string &paraFile);
TRepContData parseContentsLine(const std::string &line, bool &ok);
TRepNumData parseNumberLine(const std::string &line, bool &ok);
TParaListData ParseDescriptor(const std::string &line);
std::vector<ParaField> ParseLayout(const std::string &layout);

class TRepContList {
public:
    void assign(int model, const ModelPara &para);
    void Clear() { records_.clear(); Loaded = false; }
    std::string FindContents(int code, char letter, int source, int kind) const;
    int Model = 0;
    bool Loaded = false;

private:
    std::vector<TRepContData> records_;
};

class TRepNumList {
public:
    void assign(int model, const ModelPara &para);
    void Clear() { records_.clear(); Loaded = false; }
    int KindOf(int letterKind, int number) const;
    int CodeOf(int letterKind, int number) const;
    int Model = 0;
    bool Loaded = false;

private:
    const TRepNumData *find(int letterKind, int number) const;
    std::vector<TRepNumData> records_;
};

class TParaDataList {
public:
    void assign(const ModelPara &para) { records_ = para.descriptors; }
    void Clear() { records_.clear(); }
    ParaField FindField(int code, char letter) const;

private:
    std::vector<TParaListData> records_;
};

// The field readers: the text up to the next separator ("0" when empty), taken off the data.
std::string NextField(std::string &data, char separator);
std::string NextCountField(std::string &data, char separator);
std::string NextAmountField(std::string &data, char separator);
std::string NextQuantityField(std::string &data, char separator);

// The field of a TAB-separated record that begins with the letter, without it.
std::string GetTaggedField(char letter, const std::string &data);

// Record line prefix "cccc:n/" of an EDF line: the data after it, or empty.
std::string FindEdfRecordData(int code, int number, const std::vector<std::string> &edfLines);

// The register's character maps and the conversion of register text.
struct CharMaps {
    std::array<uint8_t, common::kEcrCharTableSize> ecr{};
    bool ecrLoaded = false;
    std::vector<uint8_t> kanji;
    int leadFirst = 0, leadLast = 0, trailLow = 0, trailHigh = 0, count = 0;
    bool kanjiLoaded = false;

    void LoadEcrMap(int model, const std::string &mapFile);
    // ranges: parameter 1240; hostFolder: where "kanji.dat" is looked for.
    void LoadKanjiMap(const std::string &mapFile, const std::string &ranges, const std::string &hostFolder);
    void Free();
    std::string EcrTextToPc(const std::string &text, int mode) const;
};

// True when the numbered parameter's flag condition holds for the flag records.
bool TestParaFlagCondition(const std::string &condition, const std::vector<std::string> &flagRecords);
int GetFlagByte(int n, const std::vector<std::string> &flagRecords);

// A decimal number of the whole text, or def.
int decimalOr(const std::string &text, int def);

} // namespace varrow::site::report

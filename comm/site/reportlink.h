// The report link: a report received from a register turned into a report output
// file, one item line per report item, with the site, network and register it
// came from and the item's name. Job 4 of the converter window runs it.
#pragma once

#include "comm/site/reportlists.h"
#include "comm/site/reportnames.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace varrow::site::report {

// One item line before it is written.
struct TReportData {
    int32_t EcrIndex = 0;
    uint8_t ItemGroup = 0;
    uint8_t ItemSub = 0;
    std::string ItemNumber;
    std::string ItemName;
    uint8_t Period = 0;
    std::string Value1, Value2, Value3, Value4;
};

// What the link asks of its surroundings.
struct LinkServices {
    // The model's parameter file (empty when none).
    std::function<std::string(int model)> findParaFile;
    // Tells the user that a register's EDF is missing (only with NoEdfErr_Display).
    std::function<void()> missingEdf;
    // Tells the user that the report's last line has no line end (the report was cut
    // short) and was left out; the line as it was found.
    std::function<void(const std::string &line)> cutLine;
    // Progress over the lines of the file read.
    std::function<void(int64_t max)> range;
    std::function<void(int64_t pos)> position;
    // A folder for the link's temporary file, and where "kanji.dat" is looked for.
    std::string tempFolder;
    std::string hostFolder;
};

class ReportLink {
public:
    ReportLink(std::string siteGroupFile, std::string outputFile, LinkServices services);
    ~ReportLink();

    // The whole job: the link run into a temporary file beside the output, which
    // replaces the output when the link succeeded and gave lines (the output may name
    // the report itself). Otherwise the output is deleted, unless it is the report.
    int run(const std::string &reportFile);

    int LinkReportFile(const std::string &reportFile);

    // Link state.
    std::string SiteGroupFile, OutputFile;
    TEcrDataList EcrList;
    TRepNumList RepNumList;
    TRepContList RepContList;
    TParaDataList ParaDataList;
    char ReportSeparator = 0;
    char ReportLetter = 0;
    int32_t ReportNumber = 0;
    int32_t ReportSource = 0;
    int32_t ReportCode = 0;
    int32_t ReportKind = 0;
    std::string ReportStamp;
    bool ShowMissingEdf = false;

private:
    int DispatchReportLine(std::string line, int &ecrPos, int &model);
    int ParseReportHeader(const std::string &line, int &ecrPos, int &model);
    int ParseInlineReportHeader(std::string &line);
    int ExpandItem(bool large, int code, std::string data, int ecrPos);
    int convertRegisterFile(const std::string &reportFile, bool cut, std::string &readFrom, std::string &tempFile);
    void leaveOutCutLine(const std::string &line);
    void LoadEcrReportContext(int ecrPos);
    void AppendReportLine(const std::string &line);
    void WriteReportItem(const TReportData &r);

    // Formatters (reportformat.cpp).
    void FormatLargeReportItem(int t, int s, int &counter, int ecrPos, std::string &data, std::string &pending);
    void FormatClassicReportItem(int t, int s, int &counter, int ecrPos, std::string &data, std::string &pending);
    void formatPlu(bool large, int t, int ecrPos, std::string &data, const std::string &pending);
    void formatEmployee(int t, int s, int ecrPos, std::string &data, std::string &pending, int &counter);
    void writeTwoPeriods(TReportData r, bool secondIsTwo, const std::function<void(TReportData &)> &read);

    std::string name(int type, const std::string &number);
    std::string field(std::string &data) { return NextField(data, ReportSeparator); }
    const ModelPara &modelPara(int model);
    std::string pluWidthCode(const std::string &code);
    const TEcrData *ecr(int ecrPos) const { return EcrList.item(ecrPos); }
    int periodK() const { return ReportKind & 0xFF; }

    LinkServices services_;
    std::map<int, std::unique_ptr<ModelPara>> paraByModel_;
    const ModelPara *para_ = nullptr;  // of the current register's model
    NameLists names_;
    CharMaps maps_;
    int textMode_ = 0;
    int currentModel_ = 0;
    std::string lastEdf_;
    int outFd_ = -1;           // the temporary file beside the output, once a line came
    std::string writeTo_;      // its name, while there is one
    std::string outBuffer_;    // lines not yet written to it
    bool outFailed_ = false;
    bool headerTaken_ = false;  // a register header was read: data lines have a register
    bool lineTaken_ = false;    // a line of the report was linked or kept
    static constexpr size_t kOutputBuffer = 1 << 20;

    int openBesideOutput();
    bool flushOutput();
};

} // namespace varrow::site::report

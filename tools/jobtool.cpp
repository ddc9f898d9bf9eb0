// jobtool: drives the job data core from the command line (a test aid).
//   jobtool parse-line LINE            code, record number and data, TAB-separated
//   jobtool trailer FILE               result code and model code, TAB-separated
//   jobtool finish MODEL EDF           normalises the EDF and writes its trailer
//   jobtool merge EDF MOD SED          merges MOD with the EDF's own model code
//   jobtool text SECTION FORM ITEM     text of the text table of this program folder
//   jobtool error-text CODE            text the error box shows for CODE
//   jobtool generate PARA MODEL PLUS EDF [MOD LINES]   test data of any size
// Exit status: 0 success, 1 the operation returned an error code, 2 bad arguments.

#include "app/core/edffile.h"
#include "app/core/merge.h"
#include "app/core/presetline.h"
#include "common/filelayer.h"
#include "common/services.h"
#include "common/texttable.h"
#include "edfgen.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

bool toInt(std::string_view text, int &value)
{
    const std::optional<int> number = common::DecimalValue(text, false);
    if (number)
        value = *number;
    return number.has_value();
}

int usage()
{
    std::cerr << "usage: jobtool parse-line LINE | trailer FILE | finish MODEL EDF | merge EDF MOD SED |\n"
                 "       text SECTION FORM ITEM | error-text CODE |\n"
                 "       generate PARA MODEL PLUS EDF [MOD LINES]\n";
    return kBadArguments;
}

void writeLine(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

int parseLine(const std::string &line)
{
    const orvik::TPresetDat rec = orvik::ParsePresetLine(line);
    writeLine(std::to_string(rec.FileCode) + "\t" + std::to_string(rec.RecNo) + "\t" + rec.Data);
    return kOk;
}

int trailer(const std::string &file)
{
    int model = 0;
    const int rc = orvik::ReadEDFStatus(model, file);
    writeLine(std::to_string(rc) + "\t" + std::to_string(model));
    return rc == 0 ? kOk : kFailed;
}

int finish(int model, const std::string &edf)
{
    try {
        orvik::FinishEdfFile(model, edf);
        return kOk;
    } catch (const std::exception &e) {
        std::cerr << e.what() << "\n";
        return kFailed;
    }
}

int merge(const std::string &edf, const std::string &mod, const std::string &sed)
{
    int model = 0;
    orvik::ReadEDFStatus(model, edf);
    const int rc = orvik::MergeModIntoJob(edf, mod, sed, model);
    writeLine(std::to_string(rc));
    return rc == 0 ? kOk : kFailed;
}

int generate(int argc, char **argv)
{
    jobgen::EdfSpec spec;
    spec.paraPath = argv[2];
    if (!toInt(argv[3], spec.model) || !toInt(argv[4], spec.pluCount))
        return kBadArguments;
    if (jobgen::GenerateEdf(argv[5], spec) < 0)
        return kFailed;
    if (argc >= 8) {
        jobgen::ModSpec mod;
        if (!toInt(argv[7], mod.lines))
            return kBadArguments;
        if (jobgen::GenerateMod(argv[6], spec, mod) < 0)
            return kFailed;
    }
    return kOk;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return usage();
    const std::string_view command = argv[1];
    int a = 0, b = 0, c = 0;
    if (command == "parse-line" && argc == 3)
        return parseLine(argv[2]);
    if (command == "trailer" && argc == 3)
        return trailer(argv[2]);
    if (command == "finish" && argc == 4 && toInt(argv[2], a))
        return finish(a, argv[3]);
    if (command == "merge" && argc == 5)
        return merge(argv[2], argv[3], argv[4]);
    if (command == "text" && argc == 5 && toInt(argv[2], a) && toInt(argv[3], b) && toInt(argv[4], c)
        && a >= 0 && a <= 65535) {
        writeLine(common::GetFormText(std::uint16_t(a), b, c));
        return kOk;
    }
    if (command == "error-text" && argc == 3 && toInt(argv[2], a)) {
        writeLine(common::ErrorCodeText(a));
        return kOk;
    }
    if (command == "generate" && (argc == 6 || argc == 8))
        return generate(argc, argv);
    return usage();
}

// jobtool: drives the job data core from the command line (a test aid).
//   jobtool parse-line LINE            code, record number and data, TAB-separated
//   jobtool trailer FILE               result code and model code, TAB-separated
//   jobtool finish MODEL EDF           normalises the EDF and writes its trailer (MODEL 0..9999)
//   jobtool merge EDF MOD SED          merges MOD with the EDF's own model code
//   jobtool text SECTION FORM ITEM     text of the text table of this program folder
//   jobtool error-text CODE            text the error box shows for CODE
//   jobtool generate PARA MODEL PLUS EDF [MOD LINES]   test data of any size: the
//                                      job as the windows write it (PARA must
//                                      be a parameter file, not its ".PAD")
//   jobtool plu-amount WIDTH DECIMALS TEXT   a price text as cell text and record
//                                      digits, TAB-separated ("." as point); exit 1
//                                      with no output when TEXT is no amount
//   jobtool plu-resave PARA EDF MOD    every PLU of the EDF written again as the
//                                      PLU editors save it, appended to MOD; prints
//                                      the number of lines
// Exit status: 0 success, 1 the operation returned an error code, 2 bad
// arguments or a job file that does not exist. A failure prints its code and
// writes the error's text to standard error.

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/jobopen.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/merge.h"
#include "app/core/paratable.h"
#include "app/core/presetline.h"
#include "common/filelayer.h"
#include "common/services.h"
#include "common/texttable.h"
#include "edfgen.h"
#include "editors/plu/core/pluamount.h"
#include "editors/plu/core/plutable.h"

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
                 "       generate PARA MODEL PLUS EDF [MOD LINES] |\n"
                 "       plu-amount WIDTH DECIMALS TEXT | plu-resave PARA EDF MOD\n";
    return kBadArguments;
}

constexpr int kFileError = 102;   // "EDF File Error"
constexpr int kLastModel = 9999;  // the trailer holds four digits

void writeLine(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

// The error box's text for code, with what went wrong when that is known.
void reportError(int code, const std::string &detail = {})
{
    std::string text = common::ErrorCodeText(code);
    if (text.empty())
        text = "error " + std::to_string(code);
    if (!detail.empty())
        text += ": " + detail;
    std::cerr << text << "\n";
}

// A job file named on the command line must exist.
bool jobFileExists(const std::string &path)
{
    if (orvik::corefiles::exists(path))
        return true;
    std::cerr << path << ": " << common::GetFormText(10, 901, 120) << "\n";
    return false;
}

int parseLine(const std::string &line)
{
    const orvik::TPresetDat rec = orvik::ParsePresetLine(line);
    writeLine(std::to_string(rec.FileCode) + "\t" + std::to_string(rec.RecNo) + "\t" + rec.Data);
    return kOk;
}

int trailer(const std::string &file)
{
    if (!jobFileExists(file))
        return kBadArguments;
    int model = 0;
    int rc = kFileError;
    std::string detail;
    try {
        rc = orvik::ReadEDFStatus(model, file);
    } catch (const std::exception &e) {
        detail = e.what();
    }
    writeLine(std::to_string(rc) + "\t" + std::to_string(model));
    if (rc != 0)
        reportError(rc, detail);
    return rc == 0 ? kOk : kFailed;
}

int finish(int model, const std::string &edf)
{
    if (model < 0 || model > kLastModel) {
        std::cerr << "jobtool: the model must be 0 to " << kLastModel << "\n";
        return kBadArguments;
    }
    if (!jobFileExists(edf))
        return kBadArguments;
    try {
        orvik::FinishEdfFile(model, edf);
        return kOk;
    } catch (const std::exception &e) {
        writeLine(std::to_string(kFileError));
        reportError(kFileError, e.what());
        return kFailed;
    }
}

int merge(const std::string &edf, const std::string &mod, const std::string &sed)
{
    if (!jobFileExists(edf))
        return kBadArguments;
    int model = 0;
    int rc = kFileError;
    std::string detail;
    orvik::MergeReport report;
    try {
        // The model comes from the job's trailer: a file without one is no
        // job to merge into (orvik asks for the model instead).
        orvik::corefiles::checkReadable(edf);
        if (orvik::ReadEDFStatus(model, edf) != 0)
            detail = edf + " " + common::GetFormText(10, 241, 3);
        else
            rc = orvik::MergeModIntoJob(edf, mod, sed, model, {}, &report);
        if (rc != 0 && detail.empty())
            detail = report.error;
    } catch (const std::exception &e) {
        detail = e.what();
    }
    writeLine(std::to_string(rc));
    if (rc != 0)
        reportError(rc, detail);
    else if (report.leftOut > 0)
        std::cerr << common::GetFormText(10, 241, 4) << " " << report.leftOut << "\n";
    if (rc == 0 && !report.cutLines.empty()) {
        std::cerr << common::GetFormText(10, 241, 27) << "\n";
        for (const std::string &line : report.cutLines)
            std::cerr << line << "\n";
    }
    return rc == 0 ? kOk : kFailed;
}

int generate(int argc, char **argv)
{
    jobgen::EdfSpec spec;
    spec.paraPath = argv[2];
    if (!toInt(argv[3], spec.model) || !toInt(argv[4], spec.pluCount))
        return kBadArguments;
    // A job made from a file of no record descriptors would be a trailer alone.
    orvik::ParaTable table{};
    if (orvik::LoadParaTable(spec.paraPath, table) != 0 || table[0].Code == 0) {
        std::cerr << "jobtool: " << argv[2] << " holds no record descriptors: it is no parameter file\n";
        return kBadArguments;
    }
    // Codes wider than the register's field would be cut to those of other PLUs.
    if (const long most = jobgen::MaxPluCount(spec); spec.pluCount > most) {
        std::cerr << "jobtool: " << argv[4] << " PLUs do not fit the PLU codes of model " << spec.model
                  << ": at most " << most << "\n";
        return kBadArguments;
    }
    if (jobgen::GenerateEdf(argv[5], spec) < 0) {
        std::cerr << "jobtool: cannot read the parameter file " << argv[2] << " or write " << argv[5] << "\n";
        return kFailed;
    }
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

int pluAmount(int width, int decimals, const std::string &text)
{
    if (width < 1 || width > 64 || decimals < 0 || decimals >= width) {
        std::cerr << "jobtool: WIDTH must be 1 to 64 and DECIMALS below it\n";
        return kBadArguments;
    }
    const auto amount = plu::ReadAmount(text, width, decimals, '.');
    if (!amount)
        return kFailed;
    writeLine(amount->Cell + "\t" + amount->Digits);
    return kOk;
}

int pluResave(const std::string &para, const std::string &edf, const std::string &mod)
{
    if (!jobFileExists(edf) || !orvik::corefiles::exists(para))
        return kBadArguments;
    int model = 0;
    if (orvik::ReadEDFStatus(model, edf) != 0) {
        reportError(kFileError);
        return kFailed;
    }
    orvik::JobState &st = orvik::jobState();
    st.ModelCode = model;
    st.EdfPath = edf;
    st.EdfList = {{edf, {}}};
    st.DeriveJobPaths(edf);
    st.ParaPath = para;
    if (const int r = orvik::OpenJobTables(); r != 0) {
        reportError(r);
        return kFailed;
    }
    try {
        controls::GridStore store;
        plu::PluTable table(store, plu::JobPluContext({}));
        // Read without keeping the job's lines beside the rows: every marked
        // row then writes its line, also one the job holds as it is.
        const orvik::EdfLines lines(edf);
        table.ReadLines(lines.lines());
        for (int r = 1; r <= table.PluCount(); ++r)
            table.SetEditStatus(r);
        const plu::PluTable::SaveLines save = table.BuildSave();
        std::string bytes;
        for (std::string_view line : save.Lines)
            bytes.append(line).append("\r\n");
        QString error;
        if (!common::AppendFileBytes(orvik::corefiles::qpath(mod), bytes, common::kModeShared, &error)) {
            reportError(kFileError, error.toStdString());
            return kFailed;
        }
        table.CommitSave(save);
        writeLine(std::to_string(save.Lines.size()));
        return kOk;
    } catch (const std::exception &e) {
        reportError(kFileError, e.what());
        return kFailed;
    }
}

int main(int argc, char **argv)
{
    common::IgnoreFileSizeLimitSignal();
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
    if (command == "plu-amount" && argc == 5 && toInt(argv[2], a) && toInt(argv[3], b))
        return pluAmount(a, b, argv[4]);
    if (command == "plu-resave" && argc == 5)
        return pluResave(argv[2], argv[3], argv[4]);
    if (command == "generate" && (argc == 6 || argc == 8))
        return generate(argc, argv);
    return usage();
}

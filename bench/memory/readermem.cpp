// readermem: the readers of outside input against the peak-memory rule. A
// reader may need at most 4 times its input's size, plus 64 MB, above the
// resident memory of the process before it starts.
//   readermem [MB] [CASE ...]   makes each case's input (about MB megabytes,
//                               default 100) in a scratch folder, runs the case
//                               in a child process and prints a line per case:
//                               input size, resident memory before, peak
//                               resident memory (the child's high-water
//                               mark as it ends), the peak above
//                               "before" over the input's size and the verdict;
//                               exit 1 when a case breaks the rule (in
//                               the sanitizer build, whose own memory
//                               fills the peak, when a reader fails).
//   readermem run CASE FILE...  (the child) prints its resident memory, runs
//                               the reader on the files and prints its peak.
// Cases: site-jobs (a site file of many job lines, read as a site run reads
// it), site-edit (the same file read as the site editor reads it), site-save (that
// file saved as a site run saves it), site-random
// (random bytes as a site file), register-edf (register data to EDF), edf-send (EDF to send
// data), merge (a one-line pending-edit file merged into a job), csv (a CSV
// import), klf (a key layout read beside a large job), plu-import (the
// 100,000-PLU job read into the PLU table and the workbook the table exports
// imported into it, every column paired), plu-save (the same job read, every
// row changed and saved: the pending edits written and merged into the job and
// the send file), windows (a job of 100,000 kanji PLUs and 100,000 customers
// held in the PLU, Look Up PLU and Customer File windows through saves, a
// range delete, an export and an import: bench/memory/windowscase.cpp). The
// last three take the job's size for the input and ignore MB.
#include "app/core/charconv.h"
#include "app/core/jobopen.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/merge.h"
#include "app/core/paratable.h"
#include "comm/convert/converter.h"
#include "comm/site/sitetree.h"
#include "comm/site/treeops.h"
#include "common/filelayer.h"
#include "common/sheet/sheet.h"
#include "editors/plu/core/pluexchange.h"
#include "editors/plu/core/plutable.h"
#include "editors/keyboard/core/keyboardjob.h"
#include "tools/edfgen.h"
#include "tests/common/peakmemory.h"
#include "tests/common/procstatus.h"
#include "windowscase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const std::string kData = ORVIK_SOURCE_DIR "/data/";

void writeAll(const std::string &path, const std::string &bytes)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(2);
    }
}

std::string readAll(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

qint64 sizeOf(const std::string &path) { return QFile(QString::fromStdString(path)).size(); }

// ---- the readers (child side) -------------------------------------------------------

// The large-register PLU table's context of the job's model, as the PLU
// window builds it.
struct PluSetup {
    orvik::CharMaps chars;
    plu::PluContext ctx;
    explicit PluSetup(const std::string &para)
    {
        chars.ReadEcrCharFile("", 203);
        orvik::ParaTable table{};
        orvik::LoadParaTable(para, table);
        orvik::MakePluParaList(table, ctx.Fields);
        ctx.series = plu::Series::Large;
        ctx.Chars = &chars;
        ctx.Capacity = 1000000;
        ctx.NameMarks = true;
        plu::AssignColumns(ctx, {});
    }
};

// files: the job, its parameter file, the workbook: the job's rows exported.
int pluImport(const std::vector<std::string> &files)
{
    PluSetup setup(files[1]);
    controls::GridStore store;
    plu::PluTable table(store, setup.ctx);
    if (!table.ReadEdf(files[0]))
        return 3;
    sheet::SheetTable rows;
    if (!sheet::ReadSheet(QString::fromStdString(files[2]), {}, rows).ok())
        return 3;
    std::vector<plu::ImportPair> pairs;
    const int code = setup.ctx.ColumnOf('R');
    for (int c = 1; c < setup.ctx.ColumnCount; ++c)
        if (c != code)
            pairs.push_back({c, c - 1});
    plu::ImportPlus(table, rows, code - 1, pairs);
    return 0;
}

// files: the job, its parameter file: every row changed and saved, as File
// Save does it (the pending edits appended to the .mod, then the merge).
int pluSave(const std::vector<std::string> &files)
{
    PluSetup setup(files[1]);
    controls::GridStore store;
    plu::PluTable table(store, setup.ctx);
    if (!table.ReadEdf(files[0]))
        return 3;
    for (int r = 1; r <= table.PluCount(); ++r)
        table.SetEditStatus(r);
    const std::string mod = orvik::ChangeFileExt(files[0], ".mod");
    {
        const plu::PluTable::SaveLines save = table.BuildSave();
        if (!plu::AppendSaveLines(QString::fromStdString(mod), {&save.Lines}, {}, nullptr))
            return 3;
        table.CommitSave(save);
    }
    return orvik::MergeModIntoJob(files[0], mod, orvik::ChangeFileExt(files[0], ".sed"), 203) == 0 ? 0 : 3;
}

int readCase(const std::string &name, const std::vector<std::string> &files);

int runCase(const std::string &name, const std::vector<std::string> &files)
{
    // The windows' program runs before the job is read.
    const std::unique_ptr<QApplication> app = name == "windows" ? windowscase::MakeApplication() : nullptr;
    std::printf("%ld\n", testing_support::ProcessStatusKb("VmRSS:"));
    const int rc = readCase(name, files);
    std::printf("%ld\n", testing_support::ProcessStatusKb("VmHWM:"));
    return rc;
}

int readCase(const std::string &name, const std::vector<std::string> &files)
{
    using namespace varrow::convert;
    auto convert = [&](int jobType, int model) {
        Converter cv;
        cv.jobType = jobType;
        cv.modelCode = model;
        const std::string para = files[1];
        cv.findParaFile = [para](int) { return para; };
        cv.workDir = files[2];
        cv.inPath = files[0];
        cv.outPath = files[2] + "/out.tmp";
        cv.outPath2 = files[2] + "/out2.tmp";
        cv.stJob();
        return cv.resultCode;
    };
    if (name == "site-jobs" || name == "site-random" || name == "site-edit" || name == "site-save") {
        // As a site run reads it (every register with its jobs, in the network and the
        // location view), or as the site editor does; site-save: a site run's tree
        // saved twice (a run saves the file after each job).
        const QString file = QString::fromStdString(files[0]);
        varrow::site::SiteTree tree;
        varrow::site::LoadSiteTree(file, name != "site-edit", 3, tree);
        if (name == "site-edit")
            return 0;
        varrow::site::SiteTree byLocation;
        varrow::site::BuildLocationTree(tree, byLocation);
        if (name == "site-save")
            return varrow::site::SaveSiteTree(file, tree) && varrow::site::SaveSiteTree(file, tree) ? 0 : 3;
        return 0;
    }
    if (name == "register-edf")
        return convert(JobToEdf, 42) == 0 ? 0 : 3;
    if (name == "edf-send")
        return convert(JobToSendData, 250) == 0 ? 0 : 3;
    if (name == "merge")
        return orvik::MergeModIntoJob(files[0], files[1], files[2], 101) == 0 ? 0 : 3;
    if (name == "plu-import")
        return pluImport(files);
    if (name == "plu-save")
        return pluSave(files);
    if (name == "windows")
        return windowscase::Run(files);
    if (name == "csv") {
        sheet::SheetTable table;
        return sheet::ReadSheet(QString::fromStdString(files[0]), {}, table).ok() ? 0 : 3;
    }
    if (name == "klf") {
        // files: EDF (with its .klf beside it); the job opened as the keyboard editor opens it.
        orvik::JobState &st = orvik::jobState();
        st.ModelCode = 101;
        st.ParaPath = kData + "para/ORV101.PAM";
        st.EdfList = {{files[0], {}}};
        st.DeriveJobPaths(files[0]);
        st.ProgramDir = kData;
        st.ProgramIni = files[1];
        if (orvik::OpenJobTables() != 0)
            return 3;
        auto job = keyboard::KeyboardJob::ofClass("TEditFlatKey");
        keyboard::LayoutBoxes boxes;
        return job && job->OpenJob(files[0], boxes) ? 0 : 3;
    }
    return 2;
}

// ---- the inputs (driver side) ---------------------------------------------------------

struct Input {
    std::vector<std::string> files;   // given to the child
    qint64 bytes = 0;                 // the input's size the rule counts
};

std::uint32_t rnd = 0x2545F491u;
std::uint32_t next()
{
    rnd ^= rnd << 13;
    rnd ^= rnd >> 17;
    rnd ^= rnd << 5;
    return rnd;
}

Input makeInput(const std::string &name, const std::string &dir, qint64 target)
{
    Input in;
    const std::string file = dir + "/" + name;
    if (name == "site-jobs" || name == "site-edit" || name == "site-save") {
        // One site, one network of 100 registers, each with its share of job lines.
        const int registers = 100;
        const qint64 jobLine = 56;
        const int jobs = int(target / jobLine / registers);
        std::string t = "[SiteGroup]\r\nSiteCount=1\r\n\r\n[Site1]\r\nID=1\r\nName=Site\r\nLocationCount=1\r\n"
                        "Location1=1,Main\r\nPoSNetworkCount=1\r\n\r\n[PoSNetwork1-1]\r\nID=1\r\nName=Net\r\nModel=101\r\n"
                        "EcrCount=" + std::to_string(registers) + "\r\n\r\n";
        for (int k = 1; k <= registers; ++k) {
            t += "[ECR1-1-" + std::to_string(k) + "]\r\nID=" + std::to_string(k) + "\r\nName=Register\r\n";
            t += "ComJobCount=" + std::to_string(jobs) + "\r\n";
            for (int n = 1; n <= jobs; ++n)
                t += "ComJob" + std::to_string(n) + "=S,1,\"PLU\",\"JOB" + std::to_string(n % 100) + ".EDF\",-1,\"Send\",0,0\r\n";
            t += "\r\n";
        }
        writeAll(file + ".sgp", t);
        in.files = {file + ".sgp"};
    } else if (name == "site-random") {
        std::string t(size_t(target), '\0');
        for (char &c : t)
            c = char(next());
        writeAll(file + ".sgp", t);
        in.files = {file + ".sgp"};
    } else if (name == "register-edf") {
        // A classic memory image in hex lines: 16 bytes a line, PLU records of 32 bytes.
        const long lines = long(target / 45);
        const long plus = lines / 2;
        writeAll(file + ".par", "#0101,4096,1,2,8,\r\n#9902,4112,1,3,1,\r\n#9001,0,2,32," + std::to_string(plus)
                                    + ",R7_14:N16_16:S4_8:F2_6:T2_4:x1_1:\r\n");
        std::string t;
        t.reserve(size_t(target) + 64);
        auto hexLine = [&t](std::uint32_t address, const std::uint8_t *b, int n) {
            static const char *hex = "0123456789ABCDEF";
            std::uint8_t head[4] = {std::uint8_t(n), std::uint8_t(address >> 8), std::uint8_t(address), std::uint8_t(address >> 16)};
            std::uint8_t sum = 0;
            t += ':';
            auto put = [&](std::uint8_t v) { t += hex[v >> 4]; t += hex[v & 15]; sum = std::uint8_t(sum + v); };
            for (std::uint8_t v : head)
                put(v);
            for (int k = 0; k < n; ++k)
                put(b[k]);
            const std::uint8_t check = std::uint8_t(-sum);
            t += hex[check >> 4];
            t += hex[check & 15];
            t += "\r\n";
        };
        const std::uint32_t start = 0x020000, end = start + 32u * std::uint32_t(plus - 1);
        std::uint8_t settings[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        hexLine(0x011000, settings, 16);
        std::uint8_t pluEnd[3] = {std::uint8_t(end >> 16), std::uint8_t(end), std::uint8_t(end >> 8)};
        hexLine(0x011010, pluEnd, 3);
        for (long p = 0; p < plus; ++p) {
            std::uint8_t rec[32] = {};
            std::uint32_t code = std::uint32_t(p + 1);
            for (int k = 6; k >= 0; --k, code >>= 8)
                rec[k] = std::uint8_t(code);
            std::snprintf(reinterpret_cast<char *>(rec + 7), 17, "PLU %06ld      ", (p + 1) % 1000000);
            rec[24] = 0x01;
            hexLine(start + std::uint32_t(p) * 32, rec, 16);
            hexLine(start + std::uint32_t(p) * 32 + 16, rec + 16, 16);
        }
        writeAll(file + ".hex", t);
        QDir().mkpath(QString::fromStdString(file + ".work"));
        in.files = {file + ".hex", file + ".par", file + ".work"};
    } else if (name == "edf-send") {
        const long plus = long(target / 52);
        writeAll(file + ".par", "#9010,90,0,0," + std::to_string(plus) + ",R1_14:N1_16:P1_8:F2_2:T1_4:\r\n");
        std::string t;
        t.reserve(size_t(target) + 64);
        char line[160];
        for (long p = plus; p >= 1; --p) {
            std::snprintf(line, sizeof line, "9010:R%014ld\tNPLU %06ld\tP000150\tF01/02/\tT%04ld\r\n", p, p % 1000000, p % 10000);
            t += line;
        }
        writeAll(file + ".edf", t + "\x1a" "0250");
        QDir().mkpath(QString::fromStdString(file + ".work"));
        in.files = {file + ".edf", file + ".par", file + ".work"};
    } else if (name == "merge") {
        QFile::copy(QString::fromStdString(kData + "InitData/ORV101.EDF"), QString::fromStdString(file + ".edf"));
        writeAll(file + ".mod", "0101:1/" + std::string(size_t(target), 'A') + "\r\n");
        in.files = {file + ".edf", file + ".mod", file + ".sed"};
        in.bytes = sizeOf(file + ".edf") + sizeOf(file + ".mod");
        return in;
    } else if (name == "plu-import" || name == "plu-save") {
        jobgen::EdfSpec spec;
        spec.paraPath = kData + "para/ORVK203.PAM";
        spec.model = 203;
        spec.pluCount = 100000;
        if (jobgen::GenerateEdf(file + ".edf", spec) < 0) {
            std::fprintf(stderr, "cannot make the job\n");
            std::exit(2);
        }
        in.files = {file + ".edf", spec.paraPath};
        if (name == "plu-import") {
            PluSetup setup(spec.paraPath);
            controls::GridStore store;
            plu::PluTable table(store, setup.ctx);
            table.ReadEdf(file + ".edf");
            if (!plu::ExportPlus(table, QString::fromStdString(file + ".xlsx")).ok()) {
                std::fprintf(stderr, "cannot export the job\n");
                std::exit(2);
            }
            in.files.push_back(file + ".xlsx");
        }
        in.bytes = sizeOf(file + ".edf");
        return in;
    } else if (name == "windows") {
        if (!windowscase::MakeJob(dir, kData, in.files)) {
            std::fprintf(stderr, "cannot make the job\n");
            std::exit(2);
        }
        in.bytes = sizeOf(in.files.front());
        return in;
    } else if (name == "csv") {
        std::string t;
        t.reserve(size_t(target) + 256);
        char line[160];
        for (long r = 1; qint64(t.size()) < target; ++r) {
            std::snprintf(line, sizeof line, "%ld,\"PLU %ld, large\",%ld.%02ld,%ld,1,0,\"A\"\"B\"\r\n", r, r, r % 1000, r % 100, r % 50);
            t += line;
        }
        writeAll(file + ".csv", t);
        in.files = {file + ".csv"};
    } else if (name == "klf") {
        jobgen::EdfSpec spec;
        spec.paraPath = kData + "para/ORV101.PAM";
        spec.model = 101;
        // As many PLUs as the size asks for, up to what the model's codes can number.
        spec.pluCount = int(target / 60);
        long made;
        while ((made = jobgen::GenerateEdf(file + ".EDF", spec)) < 0 && spec.pluCount > 1000)
            spec.pluCount /= 2;
        if (made < 0) {
            std::fprintf(stderr, "cannot make the job\n");
            std::exit(2);
        }
        writeAll(file + ".klf", readAll(ORVIK_SOURCE_DIR "/tests/fuzz/corpus/keylayout/flat-101.klf").substr(1));
        in.files = {file + ".EDF", dir + "/orvik.ini"};
        in.bytes = sizeOf(file + ".EDF") + sizeOf(file + ".klf");
        return in;
    }
    in.bytes = sizeOf(in.files.front());
    return in;
}

struct Outcome {
    long beforeKb = 0, peakKb = 0;
    int status = -1;
};

Outcome runChild(const std::string &self, const std::string &name, const std::vector<std::string> &files, const std::string &out)
{
    std::vector<std::string> args{self, "run", name};
    args.insert(args.end(), files.begin(), files.end());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Outcome o;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return o;
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The child's own peak: a child spawned sharing this process's memory
    // until it starts its program is given this process's peak by wait4.
    const QList<QByteArray> lines = QByteArray::fromStdString(readAll(out)).split('\n');
    o.beforeKb = lines.size() > 0 ? lines[0].toLong() : 0;
    o.peakKb = lines.size() > 1 ? lines[1].toLong() : usage.ru_maxrss;
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0)
        return runCase(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    int arg = 1;
    qint64 mb = 100;
    if (arg < argc && std::atoi(argv[arg]) > 0)
        mb = std::atoi(argv[arg++]);
    std::vector<std::string> cases(argv + arg, argv + argc);
    if (cases.empty())
        cases = {"site-jobs", "site-edit", "site-save", "site-random", "register-edf", "edf-send", "merge", "csv", "klf"};
    QTemporaryDir dir;
    const std::string self = QFile::decodeName(argv[0]).toStdString();
    bool kept = true;
    std::printf("%-13s %10s %10s %10s %8s  %s\n", "case", "input MB", "before MB", "peak MB", "x input", "rule (4x + 64 MB)");
    for (const std::string &name : cases) {
        const Input in = makeInput(name, dir.path().toStdString(), mb << 20);
        const Outcome o = runChild(self, name, in.files, dir.path().toStdString() + "/" + name + ".out");
        const double input = double(in.bytes) / (1 << 20);
        const double above = double(o.peakKb - o.beforeKb) / 1024;
        // Under the sanitizers the peak is mostly their runtime's: the reader
        // is run for the faults they find, and must end well.
        const bool held = testing_support::kPeakMemoryIsTheProgramsOwn;
        const bool ok = held ? above <= 4 * input + 64 : o.status == 0;
        kept = kept && ok;
        std::printf("%-13s %10.1f %10.1f %10.1f %8.2f  %s%s\n", name.c_str(), input, o.beforeKb / 1024.0, o.peakKb / 1024.0,
                    above / input, !held ? "not held (sanitizer build)" : above <= 4 * input + 64 ? "kept" : "BROKEN",
                    o.status == 0 ? "" : " (the reader failed)");
        std::fflush(stdout);
        for (const std::string &f : in.files)
            if (f.rfind(dir.path().toStdString(), 0) == 0)
                QFile::remove(QString::fromStdString(f));
    }
    return kept ? 0 : 1;
}

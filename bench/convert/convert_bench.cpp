// The converter on 100,000 PLUs: a classic memory image to EDF, and an EDF to
// the classic and the large-register send data; a plain sort of the same EDF
// for comparison.
#include "comm/convert/converter.h"
#include "comm/convert/convutil.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace varrow::convert;

namespace {

// Times the converter in both directions on generated data, with the system's sort as a yardstick.
// The first files() call writes the parameter files, the memory image and both EDFs into a
// temporary folder, before any timed loop starts. Each conversion benchmark then passes its job
// type, model code, parameter file and input to runJob, which sets up a new Converter per pass and
// times stJob(). The record layout in makeImage has to agree with the classic parameter file, and
// the trailer of each EDF with the model code passed for it.
constexpr int kPlus = 100000;
constexpr uint32_t kPluStart = 0x020000;
constexpr int kPluBytes = 32;

struct Files {
    QTemporaryDir dir;
    std::string path(const char* name) const { return dir.path().toStdString() + "/" + name; }
    std::string classicPara, largePara, image, classicEdf, largeEdf;

    Files()
    {
        classicPara = path("classic.par");
        // The field widths in the 9001 line, 7 + 16 + 4 + 2 + 2 + 1, add up to its record size of
        // 32, which is kPluBytes. 4096 and 4112 are 0x1000 and 0x1010, the low 16 bits of the
        // addresses where makeImage puts the settings and the end pointer.
        writeFile(classicPara, "#0101,4096,1,2,8,\r\n#9902,4112,1,3,1,\r\n"
                               "#9001,0,2,32,100000,R7_14:N16_16:S4_8:F2_6:T2_4:x1_1:\r\n");
        largePara = path("large.par");
        writeFile(largePara, "#9010,90,0,0,100000,R1_14:N1_16:P1_8:F2_2:T1_4:\r\n");
        makeImage();
        makeEdfs();
    }

    static void writeFile(const std::string& path, const std::string& bytes)
    {
        // The write below appends, so an older file of that name has to go first.
        std::remove(path.c_str());
        appendFileBytes(path, bytes);
    }

    // Appends one record as hex text: the count, address bits 8-15, 0-7 and 16-23, the data and a
    // checksum that brings the sum of all bytes to 0 modulo 256. For the three bytes 32 E0 D3 at
    // 0x011010 the head is 03 10 10 01, the sum is 0x209, and the checksum is F7.
    static void appendLine(std::string& out, uint32_t address, const uint8_t* bytes, size_t n)
    {
        uint8_t head[4] = {uint8_t(n), uint8_t(address >> 8), uint8_t(address), uint8_t(address >> 16)};
        uint8_t sum = 0;
        out += ':';
        for (uint8_t b : head) {
            appendHexPair(out, b);
            sum = uint8_t(sum + b);
        }
        for (size_t k = 0; k < n; ++k) {
            appendHexPair(out, bytes[k]);
            sum = uint8_t(sum + bytes[k]);
        }
        appendHexPair(out, uint8_t(-sum));
        out += "\r\n";
    }

    void makeImage()
    {
        std::string memory;
        for (int plu = 1; plu <= kPlus; ++plu) {
            uint8_t rec[kPluBytes] = {};
            uint32_t code = uint32_t(plu);
            // The code is stored with its highest byte first, so PLU 300 ends in 01 2C. After four
            // shifts the value is 0 and the remaining leading bytes become 0.
            for (int k = 6; k >= 0; --k, code >>= 8)
                rec[k] = uint8_t(code);
            // The text is exactly 16 characters, filling bytes 7 to 22. The terminating zero lands
            // on byte 23, which the next line sets, so the name must be written before it.
            std::snprintf(reinterpret_cast<char*>(rec + 7), 17, "PLU %06d      ", plu);
            rec[23] = 0x00; rec[24] = 0x01; rec[25] = 0x23; rec[26] = 0x45;
            rec[27] = 0x01; rec[28] = 0x02;
            // Here the low byte comes first: PLU 300 gives 2C 01.
            rec[29] = uint8_t(plu); rec[30] = uint8_t(plu >> 8);
            memory.append(reinterpret_cast<char*>(rec), kPluBytes);
        }
        // This is the address of the last record, not the one after it: 0x020000 + 32 * 99999 =
        // 0x32D3E0. It is stored below in the order 32 E0 D3.
        const uint32_t end = kPluStart + uint32_t(kPluBytes) * (kPlus - 1);
        std::string text;
        uint8_t settings[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        appendLine(text, 0x011000, settings, 16);
        uint8_t pluEnd[3] = {uint8_t(end >> 16), uint8_t(end), uint8_t(end >> 8)};
        appendLine(text, 0x011010, pluEnd, 3);
        // The memory size is a multiple of 32, so each 16-byte slice is full and every PLU takes
        // two lines.
        for (size_t off = 0; off < memory.size(); off += 16)
            appendLine(text, kPluStart + uint32_t(off), reinterpret_cast<const uint8_t*>(memory.data()) + off, 16);
        image = path("image.hex");
        writeFile(image, text);
    }

    void makeEdfs()
    {
        std::string classic, large;
        char line[160];
        // Written in descending code order, so that the sort has work to do.
        for (int plu = kPlus; plu >= 1; --plu) {
            std::snprintf(line, sizeof line, "9001:R%014d\tNPLU %06d      \tS12.345\tF01/02/\tT%04d\r\n", plu, plu,
                          plu % 10000);
            classic += line;
            std::snprintf(line, sizeof line, "9010:R%014d\tNPLU %06d\tP000150\tF01/02/\tT%04d\r\n", plu, plu,
                          plu % 10000);
            large += line;
        }
        classicEdf = path("classic.edf");
        // The literal is split so that the hex escape does not absorb the digits, which match
        // model code 42 in the classic benchmarks.
        writeFile(classicEdf, classic + "\x1a" "0042");
        largeEdf = path("large.edf");
        writeFile(largeEdf, large + "\x1a" "0250");
    }
};

Files& files()
{
    static Files f;
    return f;
}

void runJob(benchmark::State& state, int jobType, int model, const std::string& para, const std::string& input)
{
    Files& f = files();
    for (auto _ : state) {
        // Clearing old output and setting up the converter stay outside the measured time.
        state.PauseTiming();
        std::string out = f.path("out.tmp");
        std::string out2 = f.path("out2.tmp");
        Files::writeFile(out, "");
        Files::writeFile(out2, "");
        std::remove(out.c_str());
        Converter cv;
        cv.jobType = jobType;
        cv.modelCode = model;
        cv.findParaFile = [para](int) { return para; };
        cv.workDir = f.dir.path().toStdString();
        cv.inPath = input;
        cv.outPath = out;
        cv.outPath2 = out2;
        state.ResumeTiming();
        cv.stJob();
        if (cv.resultCode != 0)
            state.SkipWithError("conversion failed");
    }
    // Output lines, to see that the whole data went through.
    std::string bytes, more;
    // Reads what the last pass left behind. A conversion to EDF is counted from the first output
    // file, and send data from the second.
    readFileBytes(jobType == JobToEdf ? f.path("out.tmp") : f.path("out2.tmp"), bytes);
    state.counters["lines"] = double(splitLines(bytes, false).size());
}

void BM_ClassicImageToEdf(benchmark::State& state)
{
    runJob(state, JobToEdf, 42, files().classicPara, files().image);
}

void BM_EdfToClassicSendData(benchmark::State& state)
{
    runJob(state, JobToSendData, 42, files().classicPara, files().classicEdf);
}

void BM_EdfToLargeSendData(benchmark::State& state)
{
    runJob(state, JobToSendData, 250, files().largePara, files().largeEdf);
}

// The reference: a plain sort of the classic EDF.
void BM_SortEdf(benchmark::State& state)
{
    // The C locale compares plain bytes, and --parallel=1 keeps the sort to one thread. The
    // measured time includes starting the shell and the sort process.
    const std::string command = "LC_ALL=C sort --parallel=1 '" + files().classicEdf + "' -o '" + files().path("sorted.tmp") + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sort failed");
    }
}

} // namespace

BENCHMARK(BM_ClassicImageToEdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdfToClassicSendData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdfToLargeSendData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortEdf)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

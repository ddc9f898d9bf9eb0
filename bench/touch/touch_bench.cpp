// The REG screen of the touch-screen editor set up on a large-register job of
// 100,000 PLUs with a button line (9011) per PLU: button lists, one pass over
// the job, the cell grid; against a plain sort of the same file.

#include "app/core/edffile.h"
#include "app/core/jobopen.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "editors/touch/core/touchstate.h"
#include "tools/edfgen.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

struct BenchJob {
    QTemporaryDir dir;
    jobgen::EdfSpec spec;
    std::string edf;

    explicit BenchJob(int plus)
    {
        spec.paraPath = std::string(ORVIK_SOURCE_DIR) + "/data/para/ORVK203.PAM";
        spec.model = 203;
        spec.pluCount = plus;
        edf = QFile::encodeName(dir.path()).toStdString() + "/job.edf";
        jobgen::GenerateEdf(edf, spec);
        // One button line per PLU, before the trailer.
        QFile f(QString::fromStdString(edf));
        f.open(QIODevice::ReadOnly);
        QByteArray bytes = f.readAll();
        f.close();
        const qsizetype end = bytes.indexOf('\x1A');
        QByteArray tail = bytes.mid(end);
        bytes.truncate(end);
        for (long n = 1; n <= plus; ++n) {
            bytes += "9011:R";
            bytes += QByteArray::fromStdString(jobgen::PluCode(spec, n));
            bytes += "\tV03\tW00\tXBUTTON";
            bytes += QByteArray::number(qlonglong(n));
            bytes += "\r\n";
        }
        bytes += tail;
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }

    void open() const
    {
        orvik::JobState &js = orvik::jobState();
        js.ParaPath = spec.paraPath;
        js.EdfPath = edf;
        js.ModelCode = 203;
        js.ProgramDir = std::string(ORVIK_SOURCE_DIR) + "/data/";
        orvik::jobTables().Clear();
        orvik::OpenJobTables();
    }
};

void setUpReg(benchmark::State &state, BenchJob &j)
{
    j.open();
    for (auto _ : state) {
        touch::TouchEditorState st(touch::Reg);
        benchmark::DoNotOptimize(st.Setup(j.edf));
        benchmark::DoNotOptimize(st.PluBtnList.BtnDataCount());
    }
}

void BM_RegScreenSetup100k(benchmark::State &state)
{
    static BenchJob j(100000);
    setUpReg(state, j);
}
BENCHMARK(BM_RegScreenSetup100k)->Unit(benchmark::kMillisecond);

void BM_RegScreenSetup10k(benchmark::State &state)
{
    static BenchJob j(10000);
    setUpReg(state, j);
}
BENCHMARK(BM_RegScreenSetup10k)->Unit(benchmark::kMillisecond);

// Saving the REG screen with 1,000 PLU captions and 1,000 PLU image links changed.
void BM_RegScreenSave100k(benchmark::State &state)
{
    static BenchJob j(100000);
    j.open();
    touch::TouchEditorState st(touch::Reg);
    st.Setup(j.edf);
    const std::string mod = j.edf.substr(0, j.edf.size() - 4) + ".mod";
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(QString::fromStdString(mod));
        for (int i = 0; i < 1000; ++i) {
            touch::TBtnData *b = st.PluBtnList.BtnDataItem(i * 97);
            b->Caption = "CHANGED " + std::to_string(i);
            b->Used = true;
            st.ChangedPlus.push_back(b->SKey);
            if (size_t(i * 97) < st.PluImageList.size())
                st.PluImageList[size_t(i * 97)] = "0012";
        }
        st.Modified = st.ButtonsChanged = st.PluImagesChanged = true;
        state.ResumeTiming();
        st.WriteModData();
    }
}
BENCHMARK(BM_RegScreenSave100k)->Unit(benchmark::kMillisecond);

// The baseline: the system's sort over the same job file.
void BM_PlainSort100k(benchmark::State &state)
{
    static BenchJob j(100000);
    const std::string command = "LC_ALL=C sort --parallel=1 '" + j.edf + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_PlainSort100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

/*
 * Times three operations on one generated site file of 2,500 registers and 25,000 queued jobs:
 * loading it into a tree, a Site_ComJobData_Set call and a Site_ComJobData_Clear call.
 * largeSiteFile builds the text in memory and writeFile puts it into a temporary folder. The load
 * works on the file as first written, while the two calls that change it get it rewritten before
 * each pass with the timer paused.
 */
#include "comm/site/sitequeue.h"
#include "comm/site/sitetree.h"
#include "comm/varrow.h"
#include "common/filelayer.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace varrow::site;

namespace {

// 10 sites of 5 networks of 50 registers, ten queued jobs each; one register in
// three checked.
QByteArray largeSiteFile()
{
    QByteArray out = "[SiteGroup]\r\nSiteCount=10\r\n\r\n";
    for (int i = 1; i <= 10; ++i) {
        out += "[Site" + QByteArray::number(i) + "]\r\nID=" + QByteArray::number(i) + "\r\nName=Site " + QByteArray::number(i)
            + "\r\nPoSNetworkCount=5\r\nLocationCount=1\r\nLocation1=001,\"Shop\"\r\n\r\n";
        for (int j = 1; j <= 5; ++j) {
            out += "[PoSNetwork" + QByteArray::number(i) + '-' + QByteArray::number(j) + "]\r\nID=" + QByteArray::number(j)
                + "\r\nEcrCount=50\r\nModel=150\r\nEdfFiles=net.edf\r\n\r\n";
            for (int k = 1; k <= 50; ++k) {
                // Registers 3, 6 and so on up to 48 are checked: 16 of the 50 in a network, 800 in
                // the file.
                out += "[ECR" + QByteArray::number(i) + '-' + QByteArray::number(j) + '-' + QByteArray::number(k) + "]\r\nID="
                    + QByteArray::number(k) + "\r\nChecked=" + (k % 3 == 0 ? "1" : "0") + "\r\nComJobCount=10\r\n";
                // Has to make as many ComJob lines as the ComJobCount written above.
                for (int n = 1; n <= 10; ++n)
                    out += "ComJob" + QByteArray::number(n) + "=V,0,\"\",\"send" + QByteArray::number(n)
                        + ".sed\",-1,\"Send Preset Data\",0,0\r\n";
                out += "\r\n";
            }
        }
    }
    return out;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    common::ReplaceFileAtomic(path, std::string_view(bytes.constData(), size_t(bytes.size())));
}

void BM_LoadSite(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.sgp"));
    writeFile(file, largeSiteFile());
    for (auto _ : state) {
        // A new tree per pass, so its destruction is timed along with the load.
        SiteTree tree;
        benchmark::DoNotOptimize(LoadSiteTree(file, true, 3, tree));
    }
}
BENCHMARK(BM_LoadSite)->Unit(benchmark::kMillisecond);

void BM_LoadChangeSave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.sgp"));
    const QByteArray original = largeSiteFile();
    // Kept in a variable because the call takes its constData() pointer, which must stay valid
    // through the loop.
    const QByteArray native = QFile::encodeName(file);
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(file, original);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Site_ComJobData_Set(native.constData(), "T", 0, "", "", "Date && Time Set", 0, 0, 0));
    }
}
BENCHMARK(BM_LoadChangeSave)->Unit(benchmark::kMillisecond);

void BM_ClearAll(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.sgp"));
    const QByteArray original = largeSiteFile();
    const QByteArray native = QFile::encodeName(file);
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the second pass would time a file whose queues are already clear.
        writeFile(file, original);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Site_ComJobData_Clear(native.constData(), 0));
    }
}
BENCHMARK(BM_ClearAll)->Unit(benchmark::kMillisecond);

} // namespace



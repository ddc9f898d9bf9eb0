// The ordinary build's main of a fuzz target: every file of the corpus folders
// named on the command line runs once as it is and then as a fixed number of
// deterministic mutants (bytes flipped, dropped, repeated, cut, lines doubled),
// so that CI replays the corpus and a little more without a fuzzing compiler.
// With --max-cpu-ms=N an input (or mutant) that takes more processor time than
// N milliseconds fails the replay, as a fuzzer's time-out would.
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

std::uint32_t state = 0x9E3779B9u;
std::uint32_t next()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

std::string mutate(std::string s)
{
    const int edits = 1 + int(next() % 4);
    for (int e = 0; e < edits; ++e) {
        const size_t at = s.empty() ? 0 : next() % s.size();
        switch (next() % 7) {
        case 0: if (!s.empty()) s[at] = char(next()); break;
        case 1: if (!s.empty()) s.erase(at, 1 + next() % 8); break;
        case 2: s.insert(at, s.substr(at, 1 + next() % 16)); break;
        case 3: s.resize(at); break;
        case 4: { static const char *bits[] = {"\t", "/", ":", "\r\n", "\x1a", "9010:", "0101:", "\xff", "\n====\n"};
                  s.insert(at, bits[next() % 9]); break; }
        case 5: {
            const size_t nl = s.find('\n', at);
            if (nl != std::string::npos)
                s.insert(nl + 1, s.substr(at, nl + 1 - at));
            break;
        }
        default: if (!s.empty()) s[at] = char(s[at] ^ (1 << (next() % 8))); break;
        }
    }
    return s;
}

// The processor time of one input, in milliseconds.
double run(const std::string &bytes)
{
    const std::clock_t start = std::clock();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    return double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
}

} // namespace

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // Memory an input frees stays with the process for the next one: a target
    // that builds and drops tables of a megabyte per input would otherwise give
    // them back and fault every page in again, which costs more than the work.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
    int mutants = 40;
    double maxCpuMs = 0;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--mutants="))) {
            mutants = arg.mid(10).toInt();
            continue;
        }
        if (arg.startsWith(QLatin1String("--max-cpu-ms="))) {
            maxCpuMs = arg.mid(13).toDouble();
            continue;
        }
        const QStringList names = QDir(arg).entryList(QDir::Files, QDir::Name);
        for (const QString &name : names) {
            QFile f(QDir(arg).filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                return 2;
            const std::string bytes = f.readAll().toStdString();
            double slowest = run(bytes);
            for (int m = 0; m < mutants; ++m)
                slowest = std::max(slowest, run(mutate(bytes)));
            if (maxCpuMs > 0 && slowest > maxCpuMs) {
                std::fprintf(stderr, "%s or a mutant of it took %.0f ms of processor time (at most %.0f)\n",
                             qPrintable(name), slowest, maxCpuMs);
                return 3;
            }
            ++files;
        }
    }
    std::printf("%d inputs replayed, %d mutants each\n", files, mutants);
    return files > 0 ? 0 : 1;
}

// What every fuzz target shares: a scratch folder that lives as long as the
// process (one per run, emptied between inputs by the target), and file
// helpers. A target is an LLVMFuzzerTestOneInput over a real entry point; the
// ordinary build links it with replay_main.cpp, the fuzz build with libFuzzer.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz {

// The folder lies in memory (/dev/shm) where there is one: the savers under
// test sync every file they replace, which costs a disk flush per input on a
// disk and next to nothing in memory, and a fuzzer writes thousands a second.
inline QTemporaryDir &scratch()
{
    static QTemporaryDir dir = [] {
        QTemporaryDir inMemory(QStringLiteral("/dev/shm/fuzz-XXXXXX"));
        return inMemory.isValid() ? std::move(inMemory) : QTemporaryDir();
    }();
    return dir;
}

inline std::string path(const char *name)
{
    return QFile::encodeName(scratch().filePath(QString::fromLatin1(name))).toStdString();
}

inline void write(const std::string &file, std::string_view bytes)
{
    QFile f(QFile::decodeName(QByteArray::fromStdString(file)));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes.data(), qint64(bytes.size()));
}

inline std::string read(const std::string &file)
{
    QFile f(QFile::decodeName(QByteArray::fromStdString(file)));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// Every file of the scratch folder removed (the folder stays).
inline void clear()
{
    QDir dir(scratch().path());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        dir.remove(name);
}

// A failed invariant: the fuzzer (or the replay) reports it as a crash.
inline void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// The input split at its first "\n====\n" into two parts (the second empty
// when there is no such line), so that one input carries two files.
inline void split(std::string_view data, std::string_view &first, std::string_view &second)
{
    const size_t at = data.find("\n====\n");
    first = at == std::string_view::npos ? data : data.substr(0, at);
    second = at == std::string_view::npos ? std::string_view() : data.substr(at + 6);
}

// The input cut at every "\n====\n" into at most n parts (the last keeps the
// rest; missing parts are empty), so that one input carries several files.
inline std::vector<std::string_view> parts(std::string_view data, size_t n)
{
    std::vector<std::string_view> out;
    while (out.size() + 1 < n) {
        const size_t at = data.find("\n====\n");
        if (at == std::string_view::npos)
            break;
        out.push_back(data.substr(0, at));
        data.remove_prefix(at + 6);
    }
    out.push_back(data);
    out.resize(n);
    return out;
}

// The application object the link's event loops and timers need, made once.
inline void application()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// prototype assigned over what slot holds (copied in the first time): a state
// of the same shape as the last reuses its memory, where a new copy would
// allocate all of it again for every input.
template <typename T>
T &assign(std::optional<T> &slot, const T &prototype)
{
    if (slot)
        *slot = prototype;
    else
        slot.emplace(prototype);
    return *slot;
}

// Bytes of a string_view as a QByteArray.
inline QByteArray bytes(std::string_view s) { return QByteArray(s.data(), qsizetype(s.size())); }

} // namespace fuzz

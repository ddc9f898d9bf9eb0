// Planner ini files for the tests: one model per section, written from a
// small description so each case shows only the values it is about.
#pragma once

#include "sizmet/plannersums.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plannertest {

// The defaults describe three boards and 10-byte records, with ends at 1000, 2000 and 3000 bytes,
// so a test changes only what its sums depend on.
struct Model {
    std::string name = "TEST";
    std::vector<std::string> boards = {"Standard", "Board 1", "Board 2"};
    // Indexed by Item, like max below, and written under the key names from kItems.
    std::array<std::int64_t, sizmet::kItemCount> size = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
    std::array<std::int64_t, sizmet::kItemCount> max = {255, 32000, 9999, 32000, 65000, 78, 32000,
                                                        32000, 9999, 255, 255, 8, 999};
    std::int64_t addition = 1000;
    // Tests that need more memory raise this together with end.
    std::int64_t standardEnd = 1000;
    std::int64_t start = 0;
    std::int64_t end = 1000;
    std::int64_t gapType = 0;
    // Keys whose line is replaced ("" drops the key).
    std::map<std::string, std::string> override{};
};

// An override replaces the value and leaves the line in its place. Only keys written through this
// function can be overridden; the Memory1, Memory2 lines and the [Model] section cannot.
inline std::string keyLine(const Model& m, const std::string& key, const std::string& value)
{
    const auto it = m.override.find(key);
    if (it == m.override.end())
        return key + "=" + value + "\r\n";
    // Since "" drops the line, a key that is present but empty needs a value of two quote
    // characters.
    return it->second.empty() ? std::string() : key + "=" + it->second + "\r\n";
}

inline std::string modelSection(const Model& m)
{
    std::string s = "[" + m.name + "]\r\n";
    s += keyLine(m, "MemoryNum", std::to_string(m.boards.size()));
    for (std::size_t i = 0; i < m.boards.size(); ++i)
        s += "Memory" + std::to_string(i + 1) + "=" + m.boards[i] + "\r\n";
    for (int k = 0; k < sizmet::kItemCount; ++k)
        s += keyLine(m, sizmet::kItems[k].sizeKey, std::to_string(m.size[k]));
    for (int k = 0; k < sizmet::kItemCount; ++k)
        s += keyLine(m, sizmet::kItems[k].maxKey, std::to_string(m.max[k]));
    s += keyLine(m, "ADDITION_SIZE", std::to_string(m.addition));
    s += keyLine(m, "DEFAULTSTANDARD_SIZE", std::to_string(m.standardEnd));
    s += keyLine(m, "StartAddress", std::to_string(m.start));
    s += keyLine(m, "EndAddress", std::to_string(m.end));
    s += keyLine(m, "GAP_TYPE", std::to_string(m.gapType));
    return s;
}

// A given number replaces the real model count, even with text such as "1x"; left empty, the count
// is models.size().
inline std::string iniText(const std::vector<Model>& models, const std::string& number = {})
{
    std::string s = "[Model]\r\nNumber=" + (number.empty() ? std::to_string(models.size()) : number) + "\r\n";
    for (std::size_t i = 0; i < models.size(); ++i)
        s += "Model" + std::to_string(i + 1) + "=" + models[i].name + "\r\n";
    for (const Model& m : models)
        s += "\r\n" + modelSection(m);
    return s;
}

// A temporary folder holding planner ini files.
class IniFolder {
public:
    QString path() const { return dir_.path(); }
    QString write(const QString& name, const std::string& bytes) const
    {
        const QString full = dir_.filePath(name);
        // Opened without text translation, so the "\r\n" line ends reach the disk unchanged. The
        // file is closed when f goes out of scope on return, before the caller can read it.
        QFile f(full);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes.data(), qint64(bytes.size()));
        return full;
    }
    // The default name is the one PlannerRun writes, so this call replaces a running planner's
    // file.
    QString write(const std::vector<Model>& models, const QString& name = QStringLiteral("sizmet.ini")) const
    {
        return write(name, iniText(models));
    }

private:
    QTemporaryDir dir_;
};

}  // namespace plannertest

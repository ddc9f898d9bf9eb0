// The sample models of a scratch program folder and the converter exports of
// a copy of libvarrow.so beside them, shared by the sample tests.
#pragma once

#include "comm/varrow.h"
#include "tests/common/privatevarrow.h"
#include "common/sendrules.h"
#include "registerimage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <dlfcn.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace sampletest {

using namespace samples;


inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct SampleModel {
    int code = 0;
    std::string para; // paths in the scratch program folder
    std::string init;
    bool classic() const { return (code >= 0 && code < 200) || (code >= 800 && code < 1000); }
};

// Record lines by record code, in file order.
using Records = std::map<int, std::vector<std::string>>;

inline Records recordsOf(const std::string& edf)
{
    Records out;
    for (const std::string& line : textLines(edf))
        out[std::atoi(line.substr(0, line.find(':')).c_str())].push_back(line);
    return out;
}

// The only record kinds a classic sample declares that the classic send
// gives no bytes (the send names them and a get keeps the job's own lines).
// A classic model holds them although its send data has no place for them:
// the category names (the category list has its classic form), the paid-out
// names (records 1-5 are the level names that options 1321 and 1322 name),
// the price and menu levels (the classic PLUs have two prices and the
// classic keyboards three menu levels), the hourly report time zones (the
// report link reads the zones of any model, as it reads the paid-out names),
// and the screen-saver message and clerk iButton numbers, which the receive
// reads from a classic register's memory. Every other setting kind the
// classic send leaves out is not declared by the classic models at all, so no
// window offers it there.
inline const std::set<int> kClassicNotCarried = {415, 417, 424, 425, 708, 901, 902};

// Of those, the kinds a get reads from the register's memory: they come back
// as the cleared register holds them, which is what the samples hold. (The
// media fields H, L and P go as zero bytes, likewise.)
inline const std::set<int> kClassicReadNotSent = {424, 425};

// Record kinds of the large-register samples that do not read back from the
// register's value lines: 5123, 7003 and 8002 have a rule in neither direction,
// so they are not sent (the send names them; a get keeps the job's own).
inline const std::set<int> kLargeNotCarried = {5123, 7003, 8002};

// The tare table (610) comes back in the tagged form of a list record
// ("L" and the value) where its window writes the value untagged: the two
// are one record to the window and to the send.
inline Records withTareUntagged(Records records)
{
    for (std::string& line : records[610]) {
        const size_t slash = line.find('/');
        if (slash != std::string::npos && line.compare(slash + 1, 1, "L") == 0 && line.find('\t') == std::string::npos)
            line.erase(slash + 1, 1);
    }
    if (records[610].empty())
        records.erase(610);
    return records;
}

// A change of one field of one record line: the line's start, the field text
// and its new text.
struct Edit {
    const char* line;
    const char* from;
    const char* to;
};

// The EDF with the edits made; a line or field that is not there fails the test.
inline std::string withEdits(std::string edf, const std::vector<Edit>& edits)
{
    for (const Edit& e : edits) {
        size_t at = edf.find(std::string("\n") + e.line);
        size_t end = at == std::string::npos ? at : edf.find('\n', at + 1);
        size_t field = at == std::string::npos ? at : edf.find(e.from, at);
        if (field == std::string::npos || field > end) {
            ADD_FAILURE() << "no " << e.from << " in " << e.line;
            continue;
        }
        edf.replace(field, std::string(e.from).size(), e.to);
    }
    return edf;
}

// A receive gives every PLU the register's stock; the job keeps none: a
// classic PLU line has no S field (a received job is finished without it)
// and a large one an empty S field (the editors write it so). A PLU whose
// line holds no stock is compared without the stock it came back with.
inline Records withoutReceivedStock(Records back, const Records& original)
{
    for (int code : {9001, 9010}) {
        auto plus = back.find(code);
        auto had = original.find(code);
        if (plus == back.end() || had == original.end())
            continue;
        for (size_t i = 0; i < plus->second.size() && i < had->second.size(); ++i) {
            std::string& line = plus->second[i];
            const std::string& before = had->second[i];
            const size_t s = line.find("\tS");
            if (s == std::string::npos)
                continue;
            const size_t end = std::min(line.find('\t', s + 1), line.size());
            const size_t was = before.find("\tS");
            if (was == std::string::npos)
                line.erase(s, end - s);
            else if (was + 2 == before.size() || before[was + 2] == '\t')
                line.erase(s + 2, end - s - 2);
        }
    }
    return back;
}

class SampleModels : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir;
        const QString dir = folder_->path();
        const QString bin = QStringLiteral(ORVIK_BIN_DIR);
        for (const char* sub : {"para", "InitData"}) {
            ASSERT_TRUE(QDir(dir).mkdir(sub));
            const QDir from(bin + "/" + sub);
            for (const QString& name : from.entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(from.filePath(name), dir + "/" + sub + "/" + name));
        }
        OpenPrivateVarrow(QStringLiteral(ORVIK_BIN_DIR), dir, lib_);
    }
    // The scratch program folder goes with the suite (the library stays
    // mapped until the process ends).
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    // The models of the copied model index: "#" code ":" ... ":" parameter file ":" initial data.
    static std::vector<SampleModel> models()
    {
        const std::string dir = folder_->path().toStdString();
        std::vector<SampleModel> out;
        for (const std::string& raw : textLines(readBytes(dir + "/para/para.idx"))) {
            if (raw.empty() || raw[0] != '#')
                continue;
            std::string line = raw.substr(1, raw.find(';') - 1);
            std::vector<std::string> f;
            std::stringstream s(line);
            for (std::string part; std::getline(s, part, ':');)
                f.push_back(part);
            if (f.size() < 6)
                continue;
            out.push_back({std::atoi(f[0].c_str()), dir + "/para/" + f[4], dir + "/InitData/" + f[5]});
        }
        return out;
    }

    std::string path(const std::string& name) const { return work_.path().toStdString() + "/" + name; }

    // EDF to send data; the two send files are made empty first, as the caller does.
    int toSend(const SampleModel& m, const std::string& edf, std::string& send, std::string& list)
    {
        writeBytes(path("send.tmp"), "");
        writeBytes(path("list.tmp"), "");
        std::remove(path("listd.tmp").c_str());
        int result = lib_.toSend(m.code, edf.c_str(), path("send.tmp").c_str(), path("list.tmp").c_str(),
                             settings_.c_str(), 0);
        send = readBytes(path("send.tmp"));
        list = readBytes(path("list.tmp"));
        return result;
    }

    int toEdf(const SampleModel& m, const std::string& data, std::string& edf)
    {
        writeBytes(path("register.dat"), data);
        std::remove(path("back.edf").c_str());
        int result = lib_.toEdf(m.code, path("register.dat").c_str(), path("back.edf").c_str(), settings_.c_str(), 0);
        edf = readBytes(path("back.edf"));
        return result;
    }

    // Every record kind that came back equals the original's lines; the kinds
    // that did not are exactly `missing`.
    static void expectSameRecords(const Records& original, const Records& back, const std::set<int>& missing)
    {
        std::set<int> notBack;
        for (const auto& [code, lines] : original) {
            auto it = back.find(code);
            if (it == back.end()) {
                notBack.insert(code);
                continue;
            }
            EXPECT_EQ(it->second, lines) << "record " << code;
        }
        for (const auto& [code, lines] : back)
            EXPECT_TRUE(original.count(code)) << "record " << code << " not in the original: " << lines.front();
        EXPECT_EQ(notBack, missing);
    }

    QTemporaryDir work_;
    std::string settings_ = [this] {
        writeBytes(path("job.pnt"), "[Font]\r\nSize=9\r\n");
        return path("job.pnt");
    }();
    static inline QTemporaryDir* folder_ = nullptr;
    static inline PrivateVarrow lib_;
};

} // namespace sampletest

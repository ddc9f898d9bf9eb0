// What a window's save did to a job, record line by record line: the lines
// are noted before the edit; after the save every line stays byte-identical
// except those the test expects to change, each of which must look as
// expected, and the job still converts into send data with result 0. A
// conversion that returns 0 does not show that a save blanked a screen; the
// lines do.
#pragma once

#include "sendablejob.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// The record lines of a job text: "code:number" with the text after the "/";
// a line keyed by its own first field (the PLU lines, "9010:R00000000000010")
// by that field, with the text after it.
inline std::map<std::string, std::string> recordLines(const std::string& text)
{
    std::map<std::string, std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string l = text.substr(start, end - start);
        start = end + 2;
        if (l.size() <= 5 || l[4] != ':')
            continue;
        const size_t digits = l.find_first_not_of("0123456789", 5);
        if (digits != std::string::npos && digits > 5 && l[digits] == '/')
            out[l.substr(0, digits)] = l.substr(digits + 1);
        else if (const size_t tab = l.find('\t'); tab != std::string::npos)
            out[l.substr(0, tab)] = l.substr(tab + 1);
    }
    return out;
}

// How one expected line (or every line of a code) may look after the save.
struct LineChange {
    std::string what;                               // said when it does not match
    std::function<bool(const std::string&)> holds;  // the data after the save; "" for a line it removed

    // The data exactly.
    static LineChange Is(std::string data)
    {
        return {"is \"" + data + "\"", [data](const std::string& d) { return d == data; }};
    }
    // Data that holds the text.
    static LineChange Holds(std::string part)
    {
        return {"holds \"" + part + "\"", [part](const std::string& d) { return d.find(part) != std::string::npos; }};
    }
    // Anything, also as it was (a line the save may write or complete).
    static LineChange Any() { return {"anything", [](const std::string&) { return true; }}; }
};

class RecordChange {
public:
    // The job's lines as they are now.
    explicit RecordChange(QString edf) : edf_(std::move(edf)), before_(recordLines(fileText())) {}

    const std::map<std::string, std::string>& Before() const { return before_; }
    std::map<std::string, std::string> Now() const { return recordLines(fileText()); }

    // Expected: "code:number" for one line, "code:*" for every line of a code
    // (a line the save added shows as new data, a removed one as ""), each of
    // which must hold its expectation after the save. Every other line must be
    // byte-identical, and the job must convert with 0.
    ::testing::AssertionResult Changed(const std::map<std::string, LineChange>& expected) const
    {
        const std::map<std::string, std::string> now = Now();
        std::vector<std::string> faults;
        auto expectationOf = [&](const std::string& key) -> const LineChange* {
            if (auto it = expected.find(key); it != expected.end())
                return &it->second;
            if (auto it = expected.find(key.substr(0, 5) + "*"); it != expected.end())
                return &it->second;
            return nullptr;
        };
        std::map<std::string, bool> seen;
        auto check = [&](const std::string& key) {
            if (seen[key])
                return;
            seen[key] = true;
            const auto b = before_.find(key), n = now.find(key);
            const std::string was = b == before_.end() ? std::string() : b->second;
            const std::string is = n == now.end() ? std::string() : n->second;
            const LineChange* e = expectationOf(key);
            if (!e) {
                if (was != is)
                    faults.push_back(key + " changed: \"" + was + "\" -> \"" + is + "\"");
                return;
            }
            if (!e->holds(is))
                faults.push_back(key + " is \"" + is + "\" (expected: " + e->what + ")");
        };
        for (const auto& [key, data] : before_)
            check(key);
        for (const auto& [key, data] : now)
            check(key);
        for (const auto& [key, e] : expected)
            if (key.back() != '*')
                check(key);
        const JobConversion c = convertJob(edf_);
        if (c.result != 0)
            faults.push_back("the send conversion gives " + std::to_string(c.result)
                             + (c.detail.empty() ? "" : " (" + c.detail + ")"));
        if (faults.empty())
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult r = ::testing::AssertionFailure();
        r << QFile::encodeName(edf_).constData() << ":";
        // The first faults name what went wrong; a blanked screen gives hundreds.
        for (size_t i = 0; i < faults.size() && i < 12; ++i)
            r << "\n  " << faults[i];
        if (faults.size() > 12)
            r << "\n  ... " << faults.size() - 12 << " more";
        return r;
    }
    // Nothing changed (a save that had nothing to write), and the job converts.
    ::testing::AssertionResult Unchanged() const { return Changed({}); }
    // The save made as the user makes it (the File Save command of the test's
    // window), then Changed.
    ::testing::AssertionResult Saved(const std::function<void()>& save,
                                     const std::map<std::string, LineChange>& expected = {}) const
    {
        save();
        return Changed(expected);
    }

private:
    std::string fileText() const
    {
        QFile f(edf_);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    QString edf_;
    std::map<std::string, std::string> before_;
};

} // namespace testing_support

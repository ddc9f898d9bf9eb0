// Site files written from test text, and their bytes read back.
#pragma once

#include "comm/varrow.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <functional>

namespace st {

// The lines of a test text ended with CR LF.
inline QByteArray crlf(const QByteArray &text)
{
    QByteArray out = text;
    out.replace("\r\n", "\n");
    out.replace("\n", "\r\n");
    return out;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class SiteFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    QByteArray native(const char *name) const { return QFile::encodeName(path(name)); }
    // Writes the site file "site.sgp"; its backup is "site.~sg".
    QString site(const QByteArray &text)
    {
        writeAll(path("site.sgp"), text);
        return path("site.sgp");
    }
    QByteArray siteBytes() const { return readAll(path("site.sgp")); }
    QByteArray backupBytes() const { return readAll(path("site.~sg")); }
    bool hasBackup() const { return QFileInfo::exists(path("site.~sg")); }

    QTemporaryDir dir;
};

// A site of one network of the given model whose registers carry these keys
// (written in the saver's order, so that a save changes only what the test does).
inline QByteArray savedNetwork(int site, int net, int siteID, int netID, int model, const QList<QByteArray> &ecrKeys)
{
    const QByteArray s = QByteArray::number(site), n = QByteArray::number(net);
    QByteArray out = "[PoSNetwork" + s + "-" + n + "]\nID=" + QByteArray::number(netID) + "\nName=Net" + n
        + "\nEcrCount=" + QByteArray::number(ecrKeys.size()) + "\nModel=" + QByteArray::number(model)
        + "\nConnectType=0\nMasterID=62\nUseModem=0\nTelNo=\nInitModem=AT&F\\Q0E0H1\nSetupModem=AT&F&D0\\Q0S0=2Q1&W\n"
          "PORT=Com1\nBaudRate=br38400\nDataLen=da8\nParity=paNone\nStop=sb10\nSeparator=$2C\nFTP=\nBranch=1\nPCServe=0\n"
          "HOST=0.0.0.0\nUserName=\nPassword=\nErrorStatus=0\n\n";
    for (int k = 0; k < ecrKeys.size(); ++k) {
        out += "[ECR" + s + "-" + n + "-" + QByteArray::number(k + 1) + "]\n" + ecrKeys[k] + "\n";
    }
    (void)siteID;
    return out;
}

// The keys of a register in the saver's order, with its jobs.
inline QByteArray savedEcr(int id, bool checked, const QList<QByteArray> &jobs)
{
    QByteArray out = "ID=" + QByteArray::number(id) + "\nName=ECR" + QByteArray::number(id)
        + "\nLocationID=1\nIRCID=1\nID1=A\nID2=\nRetryCnt=3\nChecked=" + (checked ? "1" : "0")
        + "\nIPAddress=0.0.0.0\nPortNo=21\nDefPortNo=1\nPASVMode=0\n";
    for (int n = 0; n < jobs.size(); ++n)
        out += "ComJob" + QByteArray::number(n + 1) + "=" + jobs[n] + "\n";
    out += "ComJobCount=" + QByteArray::number(jobs.size()) + "\n";
    return out;
}

inline QByteArray savedSite(int i, int id, int nets, const QList<QByteArray> &locations = {"1,\"Shop\""})
{
    QByteArray out = "[Site" + QByteArray::number(i) + "]\nID=" + QByteArray::number(id) + "\nName=Site" + QByteArray::number(id)
        + "\nPoSNetworkCount=" + QByteArray::number(nets) + "\nLocationCount=" + QByteArray::number(locations.size()) + "\n";
    for (int l = 0; l < locations.size(); ++l)
        out += "Location" + QByteArray::number(l + 1) + "=" + locations[l] + "\n";
    return out + "\n";
}

// The lines of each section of a site text, by section name.
inline QMap<QByteArray, QList<QByteArray>> sectionLines(const QByteArray &text)
{
    QMap<QByteArray, QList<QByteArray>> out;
    QByteArray current;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[') && line.endsWith(']'))
            out[current = line.mid(1, line.size() - 2)];
        else if (!line.isEmpty() && !current.isEmpty())
            out[current].append(line);
    }
    return out;
}

// Two sites: site 1 with networks 1-1 (three registers) and 1-2 (one), site 2 with one
// network of two; every register checked, with an address of its own and a queued job.
inline QByteArray twoSites()
{
    auto ecrs = [](int first, int n) {
        QList<QByteArray> out;
        for (int id = first; id < first + n; ++id)
            out << savedEcr(id, true, {"T,0,\"\",\"\",-1,\"Queued " + QByteArray::number(id) + "\",0,0"})
                       .replace("IPAddress=0.0.0.0", "IPAddress=10.0.0." + QByteArray::number(id))
                       .replace("PortNo=21", "PortNo=" + QByteArray::number(2100 + id));
        return out;
    };
    return crlf("[SiteGroup]\nSiteCount=2\n\n" + savedSite(1, 1, 2) + savedNetwork(1, 1, 1, 1, 150, ecrs(11, 3))
                + savedNetwork(1, 2, 1, 2, 150, ecrs(21, 1)) + savedSite(2, 2, 1) + savedNetwork(2, 1, 2, 1, 150, ecrs(31, 2)));
}

// A count of a site file made wrong: the key and section it is in, the value it has.
struct DamagedCount {
    const char *section, *key;
    QByteArray value;
    int held;  // the sections (or keys) it counts that the file holds
};

// A count of a site file and how many items of it the file holds.
struct HeldCount {
    const char *section, *key;
    int held;
};

// The counts of twoSitesHeld(): every kind of count a site file has.
inline const QList<HeldCount> &twoSitesCounts()
{
    static const QList<HeldCount> counts{{"SiteGroup", "SiteCount", 2},
                                         {"Site1", "PoSNetworkCount", 2},
                                         {"PoSNetwork1-1", "EcrCount", 3},
                                         {"Site1", "LocationCount", 2},
                                         {"ECR1-1-1", "ComJobCount", 2}};
    return counts;
}

// Each count one below what the file holds, negative, blank and letters.
inline QList<DamagedCount> damagedCounts(const QList<HeldCount> &counts = twoSitesCounts())
{
    QList<DamagedCount> out;
    for (const HeldCount &c : counts)
        for (const QByteArray &value : {QByteArray::number(c.held - 1), QByteArray("-5"), QByteArray(), QByteArray("two")})
            out.append({c.section, c.key, value, c.held});
    return out;
}

// A queued report job, done.
inline const QByteArray kQueuedReport = "Z,1,\"\",\"z1.txt\",0,\"Z1 Report\",0,0";

// twoSites() with a second location in site 1 ("2,Cellar", no register there) and
// a second job queued for its first register (kQueuedReport).
inline QByteArray twoSitesHeld()
{
    QByteArray text = twoSites();
    const qsizetype site = text.indexOf("[Site1]");
    text.replace(text.indexOf("LocationCount=1\r\nLocation1=1,\"Shop\"\r\n", site), 37,
                 "LocationCount=2\r\nLocation1=1,\"Shop\"\r\nLocation2=2,Cellar\r\n");
    const qsizetype ecr = text.indexOf("[ECR1-1-1]");
    const qsizetype count = text.indexOf("ComJobCount=1\r\n", ecr);
    text.replace(count, 15, "ComJob2=" + kQueuedReport + "\r\nComJobCount=2\r\n");
    return text;
}

// Every section of original is in text with each of its lines, but for the lines
// mayDiffer takes (the count that was wrong, a value the test changed).
inline void expectEveryLine(const QByteArray &original, const QByteArray &text,
                            const std::function<bool(const QByteArray &line)> &mayDiffer)
{
    const auto before = sectionLines(original), after = sectionLines(text);
    for (auto it = before.begin(); it != before.end(); ++it) {
        ASSERT_TRUE(after.contains(it.key())) << it.key().toStdString() << " is gone";
        for (const QByteArray &line : it.value())
            if (!mayDiffer(line)) {
                EXPECT_TRUE(after[it.key()].contains(line)) << it.key().toStdString() << ": " << line.toStdString();
            }
    }
}

// The text with that count's value changed.
inline QByteArray withCount(const DamagedCount &c, QByteArray text = twoSitesHeld())
{
    const qsizetype at = text.indexOf(QByteArray(c.key) + '=', text.indexOf("[" + QByteArray(c.section) + "]"));
    const qsizetype end = text.indexOf("\r\n", at);
    text.replace(at, end - at, QByteArray(c.key) + '=' + c.value);
    return text;
}

} // namespace st

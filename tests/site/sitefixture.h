// Site files written from test text, and their bytes read back.
#pragma once

#include "comm/varrow.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

} // namespace st

// A site file of one network of model 150 on Com1 (site ID 9 "South", network ID 8
// "South Net", its job files under "south/"), whose registers "Till One" ..
// "Till Four" (register ID k) answer the terminal address 'A' + k - 1, as the
// simulated registers started with "--ids ABCD" do.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace testing_support {

inline constexpr const char *kTillNames[] = {"Till One", "Till Two", "Till Three", "Till Four"};

// The site file's text holding the registers of these IDs (1 to 4).
inline QByteArray TillSiteText(const std::vector<int> &ids)
{
    QByteArray edfFiles = "S009P008.EDF";
    QByteArray ecrs;
    int section = 0;
    for (int id : ids) {
        edfFiles += ",S009P008E00" + QByteArray::number(id) + ".EDF";
        ecrs += "[ECR1-1-" + QByteArray::number(++section) + "]\r\nID=" + QByteArray::number(id) + "\r\nName="
            + kTillNames[id - 1] + "\r\nLocationID=1\r\nID1=" + QByteArray(1, char('A' + id - 1)) + "\r\n\r\n";
    }
    return "[SiteGroup]\r\nSiteCount=1\r\n\r\n[Site1]\r\nID=9\r\nName=South\r\nPoSNetworkCount=1\r\nLocationCount=1\r\n"
           "Location1=1,\"Shop\"\r\n\r\n[PoSNetwork1-1]\r\nID=8\r\nName=South Net\r\nModel=150\r\nConnectType=0\r\n"
           "PORT=Com1\r\nBaudRate=br38400\r\nPCServe=0\r\nPerECREditContents=0406\r\nEcrCount="
        + QByteArray::number(int(ids.size())) + "\r\nEdfFiles=" + edfFiles + "\r\n\r\n" + ecrs;
}

// The job file of register ecr (0: the network's), relative to the site file's folder.
inline QString TillJobFile(int ecr)
{
    return ecr == 0 ? QStringLiteral("south/S009P008.EDF") : QStringLiteral("south/S009P008E00%1.EDF").arg(ecr);
}

} // namespace testing_support

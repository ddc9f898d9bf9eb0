// A generated site whose queues hold only jobs done already: networks of 50 registers
// on the network link (no port to open), four done jobs per register. A site run
// passes over every job without a pause; what it costs is the run's own work.
#pragma once

#include <QByteArray>

#include <algorithm>

namespace st {

inline QByteArray doneJobsSite(int jobs)
{
    constexpr int kJobs = 4, kRegisters = 50;
    const int registers = (jobs + kJobs - 1) / kJobs;
    const int networks = (registers + kRegisters - 1) / kRegisters;
    QByteArray out = "[SiteGroup]\r\nSiteCount=1\r\n\r\n[Site1]\r\nID=1\r\nName=Site1\r\nPoSNetworkCount=" + QByteArray::number(networks)
        + "\r\nLocationCount=1\r\nLocation1=1,\"Shop\"\r\n\r\n";
    int left = jobs;
    for (int j = 1; j <= networks; ++j) {
        const int ecrs = std::min(kRegisters, registers - (j - 1) * kRegisters);
        out += "[PoSNetwork1-" + QByteArray::number(j) + "]\r\nID=" + QByteArray::number(j) + "\r\nName=Net" + QByteArray::number(j)
            + "\r\nEcrCount=" + QByteArray::number(ecrs) + "\r\nModel=150\r\nConnectType=3\r\nFTP=1\r\nErrorStatus=0\r\n\r\n";
        for (int k = 1; k <= ecrs; ++k) {
            const int own = std::min(kJobs, left);
            left -= own;
            out += "[ECR1-" + QByteArray::number(j) + '-' + QByteArray::number(k) + "]\r\nID=" + QByteArray::number(k) + "\r\nName=ECR"
                + QByteArray::number(k) + "\r\nLocationID=1\r\nComJobCount=" + QByteArray::number(own) + "\r\n";
            for (int n = 1; n <= own; ++n)
                out += "ComJob" + QByteArray::number(n) + "=C,0,\"\",\"\",0,\"Clear\",0,0\r\n";
            out += "\r\n";
        }
    }
    return out;
}

} // namespace st

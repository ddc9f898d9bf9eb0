// A print system of the test program's own: a cupsd with its configuration,
// spool and output folders in a temporary folder, listening only on a socket
// there. Its queues take PDF and write what they print to a file of the
// output folder, so a test reads back the pages a printer would get. No
// system service is touched: the program's CUPS_SERVER points at the socket.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace apptest {

class PrivateCups {
public:
    // The one print system of this program, started on first use; empty
    // reason() when it runs. It must start before anything in the program
    // asks for printers (the print library keeps the first server it sees).
    static PrivateCups &instance()
    {
        static PrivateCups cups;
        return cups;
    }
    static QString cupsd() { return QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}); }
    bool installed() const { return installed_; }
    const QString &reason() const { return reason_; }
    QString outputFile(const QString &queue) const { return dir_->path() + QStringLiteral("/out/") + queue + QStringLiteral(".pdf"); }

    // A queue that takes PDF and writes it, its pages selected and sized by
    // the print system's own filter, to outputFile(name); the default queue.
    // ppd: the printer's description (empty: a PDF printer of A4 and US Letter).
    bool addQueue(const QString &name, const QString &ppd = QString())
    {
        return run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-v"),
                                               QStringLiteral("file://") + outputFile(name), QStringLiteral("-P"),
                                               ppd.isEmpty() ? dir_->path() + QStringLiteral("/pdf.ppd") : ppd,
                                               QStringLiteral("-E")}) &&
               run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
    }
    // The print filters' generic PDF printer, whose own default paper is
    // Letter, made to default to A4 (as where A4 is the local paper): a copy
    // in this print system's folder; empty when the filters are not installed.
    QString genericPdfPpdOnA4() const
    {
        QFile in{QString::fromLatin1(kGenericPpd)};
        if (!in.open(QIODevice::ReadOnly))
            return {};
        QByteArray ppd = in.readAll();
        for (const char *key : {"PageSize", "PageRegion", "ImageableArea", "PaperDimension"})
            ppd.replace(QByteArray("*Default") + key + ": Letter", QByteArray("*Default") + key + ": A4");
        const QString copy = dir_->path() + QStringLiteral("/generic-a4.ppd");
        write(copy, ppd);
        return copy;
    }
    // Why the system's PDF printer driver cannot serve a queue of this print
    // system, or an empty string. Its backend runs only as root (the print
    // system runs it so only when it is started by root, and it refuses any
    // other user).
    static QString pdfDriverMissing()
    {
        if (!QFileInfo::exists(QLatin1String(kDriverBackend)) || !QFileInfo::exists(QLatin1String(kDriverPpd)))
            return QStringLiteral("the PDF printer driver is not installed");
        if (::geteuid() != 0)
            return QStringLiteral("the PDF printer driver's backend runs only under a print system started by root");
        return {};
    }
    // A queue through the system's PDF printer driver: the print system turns
    // the pages into PostScript and the driver makes a PDF of them again. It
    // writes where the system's settings say; the jobs of this print system
    // come from a user unknown to the system, so their files go to the
    // driver's folder for such users, pdfDriverFolder().
    bool addDriverQueue(const QString &name)
    {
        return run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-v"),
                                               QStringLiteral("cups-pdf:/"), QStringLiteral("-P"),
                                               QLatin1String(kDriverPpd), QStringLiteral("-o"),
                                               QStringLiteral("LogType=1"), QStringLiteral("-E")});
    }
    static QString pdfDriverFolder()
    {
        QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
        if (conf.open(QIODevice::ReadOnly | QIODevice::Text))
            while (!conf.atEnd()) {
                const QString line = QString::fromLocal8Bit(conf.readLine()).trimmed();
                if (line.startsWith(QLatin1String("AnonDirName ")))
                    return line.mid(12).trimmed();
            }
        return QStringLiteral("/var/spool/cups-pdf/ANONYMOUS");
    }
    bool removeQueue(const QString &name) { return run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name}); }
    bool accept(const QString &name, bool on)
    {
        return run(on ? QStringLiteral("cupsaccept") : QStringLiteral("cupsreject"), {name});
    }
    // Waits until the print system has no job left; then the output of the
    // queue, or an empty string when nothing was written.
    QString waitForOutput(const QString &queue, int timeoutMs = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            QProcess p;
            p.start(QStringLiteral("lpstat"), {QStringLiteral("-o")});
            p.waitForFinished(5000);
            if (p.exitCode() == 0 && p.readAllStandardOutput().trimmed().isEmpty())
                break;
            QThread::msleep(100);
        }
        return QFileInfo::exists(outputFile(queue)) ? outputFile(queue) : QString();
    }
    void clearOutput(const QString &queue) { QFile::remove(outputFile(queue)); }
    // Holds (false) or releases (true) the jobs of a queue.
    bool enable(const QString &name, bool on)
    {
        return run(on ? QStringLiteral("cupsenable") : QStringLiteral("cupsdisable"), {name});
    }
    // The jobs the print system has not finished, one line each ("lpstat -o").
    QString jobs() const
    {
        QProcess p;
        p.start(QStringLiteral("lpstat"), {QStringLiteral("-o")});
        p.waitForFinished(5000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

    ~PrivateCups()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

private:
    PrivateCups()
    {
        const QString daemon = cupsd();
        installed_ = !daemon.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty();
        if (!installed_) {
            reason_ = QStringLiteral("cupsd and lpadmin are not installed");
            return;
        }
        dir_ = std::make_unique<QTemporaryDir>(folderBase() + QStringLiteral("/orvik-cups-XXXXXX"));
        const QString root = dir_->path();
        for (const char *sub : {"conf", "spool", "spool/tmp", "cache", "state", "log", "out"})
            QDir(root).mkpath(QLatin1String(sub));
        QFile::setPermissions(root, QFileDevice::Permissions(0x7755));
        QFile::setPermissions(root + QStringLiteral("/out"), QFileDevice::Permissions(0x7777));
        const QString socket = root + QStringLiteral("/cups.sock");
        write(root + QStringLiteral("/conf/cupsd.conf"),
              "LogLevel warn\nListen " + socket.toUtf8() +
                  "\nBrowsing No\nBrowseLocalProtocols none\nDefaultAuthType None\nWebInterface No\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        QByteArray files = "FileDevice Yes\nServerRoot " + root.toUtf8() + "/conf\nRequestRoot " + root.toUtf8() +
                           "/spool\nTempDir " + root.toUtf8() + "/spool/tmp\nCacheDir " + root.toUtf8() +
                           "/cache\nStateDir " + root.toUtf8() + "/state\nAccessLog " + root.toUtf8() +
                           "/log/access_log\nErrorLog " + root.toUtf8() + "/log/error_log\nPageLog " + root.toUtf8() +
                           "/log/page_log\n";
        if (::geteuid() == 0)
            files += "SystemGroup root\n";
        write(root + QStringLiteral("/conf/cups-files.conf"), files);
        write(root + QStringLiteral("/pdf.ppd"), kPpd);
        qputenv("CUPS_SERVER", QFile::encodeName(socket));
        // The jobs' user, unknown to the system: what a system driver writes
        // for such a user goes to its folder for unknown users, not to a home.
        qputenv("CUPS_USER", "orvik-print-test");

        const QByteArray exe = QFile::encodeName(daemon);
        const QByteArray conf = QFile::encodeName(root + QStringLiteral("/conf/cupsd.conf"));
        const QByteArray filesConf = QFile::encodeName(root + QStringLiteral("/conf/cups-files.conf"));
        char *argv[] = {const_cast<char *>(exe.constData()), const_cast<char *>("-f"), const_cast<char *>("-c"),
                        const_cast<char *>(conf.constData()), const_cast<char *>("-s"),
                        const_cast<char *>(filesConf.constData()), nullptr};
        if (::posix_spawn(&pid_, exe.constData(), nullptr, nullptr, argv, environ) != 0) {
            pid_ = 0;
            reason_ = QStringLiteral("cupsd could not be started");
            return;
        }
        QElapsedTimer t;
        t.start();
        bool up = false;
        while (!up && t.elapsed() < 15000) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                break;
            }
            up = QFileInfo::exists(socket) && run(QStringLiteral("lpstat"), {QStringLiteral("-r")});
            if (!up)
                QThread::msleep(100);
        }
        if (!up)
            reason_ = QStringLiteral("the private cupsd did not start: ") + QString::fromUtf8(log());
    }
    // Where the print system's folder goes: the program's temporary folder,
    // unless that lies under /dev (in memory, tests/common/privatetmp.cpp),
    // where the print system writes a queue's file only if it is there
    // already (it takes a path under /dev for a device's): then the machine's
    // shared temporary folder.
    static QString folderBase()
    {
        const QString temp = QDir::tempPath();
        const QString shared = QFile::decodeName(qgetenv("ORVIK_TEST_SHARED_TMPDIR"));
        return temp.startsWith(QLatin1String("/dev/")) && !shared.isEmpty() ? shared : temp;
    }
    QByteArray log() const
    {
        QFile f(dir_->path() + QStringLiteral("/log/error_log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no log)");
    }
    static void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    static bool run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        return p.waitForFinished(15000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // A printer that takes PDF: the print system's PDF filter selects and
    // sizes the pages, and the file is what reaches the device.
    static constexpr const char *kPpd =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"ORVPDF.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Test PDF)\"\n"
        "*ModelName: \"Test PDF Printer\"\n*ShortNickName: \"Test PDF\"\n*NickName: \"Test PDF Printer\"\n"
        "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n"
        "*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
        "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n"
        "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n"
        "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
        "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n"
        "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: A4\n"
        "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
        "*PageRegion Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
        "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n*ImageableArea Letter/US Letter: \"0 0 612 792\"\n"
        "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n*PaperDimension Letter/US Letter: \"612 792\"\n";

    static constexpr const char *kGenericPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
    static constexpr const char *kDriverBackend = "/usr/lib/cups/backend/cups-pdf";
    static constexpr const char *kDriverPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

    bool installed_ = false;
    QString reason_;
    std::unique_ptr<QTemporaryDir> dir_;
    pid_t pid_ = 0;
};

}  // namespace apptest

#include "plannerfixture.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using plannertest::Model;

namespace {

// What a folder holds: every file with its size, time and bytes.
std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QFile f(info.filePath());
        QByteArray bytes = info.lastModified().toString(Qt::ISODateWithMs).toUtf8() + "|";
        if (info.isFile() && f.open(QIODevice::ReadOnly))
            bytes += f.readAll();
        files[info.filePath()] = bytes;
    }
    return files;
}

// sizmet in a folder of its own: the program and its ini file.
struct OwnFolder {
    explicit OwnFolder(const std::string& ini)
    {
        QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/sizmet"), dir.filePath(QStringLiteral("sizmet")));
        QFile f(dir.filePath(QStringLiteral("sizmet.ini")));
        if (f.open(QIODevice::WriteOnly))
            f.write(ini.data(), qint64(ini.size()));
        f.close();
        before = snapshot(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.start(dir.filePath(QStringLiteral("sizmet")), {});
    }
    ~OwnFolder()
    {
        process.kill();
        process.waitForFinished(5000);
    }

    QTemporaryDir dir;
    QTemporaryDir cache;
    std::map<QString, QByteArray> before;
    QProcess process;
};

}  // namespace

TEST(SizmetProgram, RunsInAFolderOfItsOwnAndWritesNothing)
{
    Model sizeless;
    sizeless.size.fill(0);
    Model broken;
    broken.override["StartAddress"] = "0x100";
    const std::pair<const char*, std::string> cases[] = {
        {"sample models", plannertest::iniText({Model {}, Model {.name = "OTHER"}})},
        {"configuration error", plannertest::iniText({broken})},
        {"records of no size", plannertest::iniText({sizeless})},
    };
    std::vector<std::unique_ptr<OwnFolder>> runs;
    for (const auto& c : cases) {
        runs.push_back(std::make_unique<OwnFolder>(c.second));
        ASSERT_TRUE(runs.back()->process.waitForStarted(10000)) << c.first;
    }
    // One short look for all three: each program is still running by then.
    runs.front()->process.waitForFinished(1500);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i]->process.state(), QProcess::Running)
            << cases[i].first << ": " << runs[i]->process.readAllStandardError().toStdString();
        EXPECT_EQ(snapshot(runs[i]->dir.path()), runs[i]->before) << cases[i].first;
    }
}

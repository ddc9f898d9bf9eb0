#include "plannerfixture.h"
#include "common/inifile.h"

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
#include <set>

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

// The planner's bundled models say what their parameter files say: every
// model the program offers (para.idx) is in the planner's list, and plans PLUs
// of the size its parameter file gives the PLU record (#9001 on the classic
// models, #9010 on the large ones: its size in bytes and the count of PLUs
// the register holds), as many as that.
TEST(BundledModels, ThePluFiguresAgreeWithTheModelsParameterFile)
{
    common::IniDocument planner;
    ASSERT_TRUE(planner.load(QStringLiteral(ORVIK_BIN_DIR "/sizmet.ini")));
    std::set<std::string> listed;
    const int number = std::stoi(planner.value("Model", "Number").value_or("0"));
    for (int n = 1; n <= number; ++n)
        listed.insert(planner.value("Model", "Model" + std::to_string(n)).value_or(""));
    QFile index(QStringLiteral(ORVIK_BIN_DIR "/para/para.idx"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    int models = 0;
    for (const QByteArray &line : index.readAll().split('\n')) {
        // #code:series:model:memory:parameter file:initial data
        const QList<QByteArray> fields = line.trimmed().split(':');
        if (!line.startsWith('#') || fields.size() < 5)
            continue;
        ++models;
        const std::string model = fields[2].toStdString();
        EXPECT_TRUE(listed.count(model)) << model << " is not in the planner's list";
        QFile para(QStringLiteral(ORVIK_BIN_DIR "/para/") + QString::fromLatin1(fields[4]));
        ASSERT_TRUE(para.open(QIODevice::ReadOnly)) << para.fileName().toStdString();
        int records = 0;
        for (const QByteArray &record : para.readAll().split('\n')) {
            if (!record.startsWith("#9001,") && !record.startsWith("#9010,"))
                continue;
            const QList<QByteArray> plu = record.split(',');
            ASSERT_GE(plu.size(), 5);
            EXPECT_EQ(planner.value(model, "PLU_SIZE").value_or("(none)"), plu[3].toStdString()) << model;
            EXPECT_EQ(planner.value(model, "PLUDEFAULT_MAX").value_or("(none)"), plu[4].toStdString()) << model;
            ++records;
        }
        EXPECT_EQ(records, 1) << model << ": one PLU record";
    }
    EXPECT_EQ(models, 5);
}

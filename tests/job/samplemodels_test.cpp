// File New and opening on each sample model shipped in the program folder.
#include "jobfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/job/editmenu.h"
#include "common/ui/dialogservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextStream>

#include <set>

using common::ui::DialogService;
using namespace jobtest;

namespace {

struct SampleModel { int model; QString para; QString init; };

// Models of the program folder's model index whose files are there.
std::vector<SampleModel> sampleModels()
{
    std::vector<SampleModel> out;
    const QString bin = QStringLiteral(ORVIK_BIN_DIR);
    QFile idx(bin + QStringLiteral("/para/para.idx"));
    if (!idx.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& raw : idx.readAll().split('\n')) {
        QByteArray line = raw.trimmed();
        if (!line.startsWith('#'))
            continue;
        QList<QByteArray> f = line.split(';').front().trimmed().mid(1).split(':');
        if (f.size() < 6)
            continue;
        SampleModel m{f[0].toInt(), bin + QStringLiteral("/para/") + QString::fromLatin1(f[4].trimmed()),
                      bin + QStringLiteral("/InitData/") + QString::fromLatin1(f[5].trimmed())};
        if (QFile::exists(m.para) && QFile::exists(m.init))
            out.push_back(m);
    }
    return out;
}

}  // namespace

TEST_F(JobFixture, FileNewOnEachSampleModel)
{
    std::vector<SampleModel> models = sampleModels();
    ASSERT_GE(models.size(), 3u);
    for (const SampleModel& m : models) {
        SCOPED_TRACE(m.model);
        paraFiles_[m.model] = m.para;
        initFiles_[m.model] = m.init;
        modelAnswers_ = {m.model};
        QString name = path(QStringLiteral("new%1.edf").arg(m.model));
        DialogService::clearScript();
        DialogService::queueFileName(name);
        jobs_->AFile_NewExecute();
        ASSERT_TRUE(orvik::jobState().JobOpen);
        EXPECT_EQ(orvik::jobState().ModelCode, m.model);
        EXPECT_EQ(errorBoxes(), 0);

        // The menu offers exactly the rows whose codes the model's table holds.
        std::set<int> codes;
        for (const orvik::TParaDat& p : orvik::jobTables().Para)
            if (p.Code)
                codes.insert(p.Code);
        std::multiset<std::string> expected, actual;
        for (const job::MenuRow& row : job::MenuRows()) {
            if (!codes.count(row.code))
                continue;
            if (row.param && !job::ParamIsOne(orvik::GetParaText(row.param)))
                continue;
            for (const char* t : row.templates)
                expected.insert(t);
        }
        for (job::TActionA* e : jobs_->Entries())
            actual.insert(e->SrcName.toStdString());
        // What a site's Send EDF All leaves out: entries of a record code of the model, "_" and a name.
        const std::string skip = orvik::GetParaText(1320);
        for (const QByteArray& entry : QByteArray::fromStdString(skip).split(',')) {
            if (skip.empty())
                break;
            const QList<QByteArray> parts = entry.split('_');
            EXPECT_TRUE(parts.size() >= 2 && parts[0].size() == 4 && codes.count(parts[0].toInt()) && !parts[1].isEmpty())
                << entry.toStdString();
        }
        EXPECT_EQ(actual, expected);
        EXPECT_FALSE(actual.empty());

        // Every entry opens its window (or, where a rule says so, nothing) without an error.
        for (job::TActionA* e : jobs_->Entries()) {
            jobs_->ExecuteEntry(e);
            for (QMdiSubWindow* s : area_->subWindowList())
                s->close();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(errorBoxes(), 0);
        jobs_->AFile_CloseExecute();
    }
}

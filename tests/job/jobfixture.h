// A program folder in a temporary directory, a main window stand-in (MDI
// area, Edit menu, tree) and a job controller whose library services are
// scripted: model choice answers, parameter and initial-data files by model.
#pragma once

#include "app/job/jobcontroller.h"

#include "../common/sendablejob.h"

#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QMdiArea;
class QMenu;
class QTreeWidget;

namespace jobtest {

struct ModelParams {
    std::vector<int> codes;            // descriptor codes, in file order
    std::map<int, std::string> params; // numbered parameters (1150 and 1000 added when missing)
};

class JobFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes para/<name>.PAM and binds it to model.
    QString addModel(int model, const ModelParams& mp);
    // Writes a job file of lines; model < 0 writes no trailer.
    QString writeEdf(const QString& name, const std::vector<std::string>& lines, int model);
    QString path(const QString& name) const;
    // Opens a job of the model with one record line per descriptor code.
    QString openJob(int model, const ModelParams& mp, const QString& name = QStringLiteral("job.edf"));

    job::TActionA* entry(const QString& templ) const;  // first entry of the template
    QStringList windowClasses() const;                 // front first
    int windowCount() const;
    int errorBoxes() const;  // error boxes the dialog service was asked for
    static std::string readFile(const QString& path);

    QTemporaryDir dir_;
    QMainWindow* win_ = nullptr;
    QMdiArea* area_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    std::unique_ptr<job::JobController> jobs_;
    std::deque<int> modelAnswers_;
    int modelQuestions_ = 0;
    std::map<int, QString> paraFiles_, initFiles_;
    bool editingEnabled_ = false;
    QString siteSection_;  // the network section a site file's open picks (empty: none)
    std::vector<std::pair<int, int>> progress_;  // (position, max) the status-bar bar was given
    testing_support::SendableJobs sendable_;     // the jobs opened, converted when the test ends
};

}  // namespace jobtest

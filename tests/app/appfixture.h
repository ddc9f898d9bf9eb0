// A main window over a fresh program folder, with scripted dialogs and a help
// layer that records what it would open.
#pragma once

#include "app/mainform.h"

#include "../common/sendablejob.h"

#include <QDialog>
#include <QSize>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace apptest {

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new main window over the program folder (the old one is closed first).
    orvik::TMainForm &startForm();
    void closeForm();
    QString path(const QString &name) const;
    std::string spath(const QString &name) const;
    void writeFile(const QString &name, const std::string &bytes) const;
    std::string readFile(const QString &name) const;
    std::string ini(const char *section, const char *key) const;

    // Runs trigger(), then drive() on the modal dialog it opens (found by objectName).
    static void withDialog(const char *objectName, const std::function<void()> &trigger,
                           const std::function<void(QDialog *)> &drive);

    // The offscreen screen the program runs on, set before SetUp (empty: the platform's).
    QSize screen_;
    qreal scale_ = 1;   // the screen's pixels per point of the program (2: a 200 % screen)
    QTemporaryDir dir_;
    std::unique_ptr<orvik::TMainForm> form_;
    QList<QUrl> opened_;   // what the help layer was asked to open
    testing_support::SendableJobs sendable_;   // the jobs opened, converted when the test ends
};

} // namespace apptest

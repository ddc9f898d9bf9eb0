// Helpers of the library's window tests: a copy of the fixture folder as the
// library's folder, and driving a modal dialog once it is shown.
#pragma once

#include "comm/hostwindow.h"
#include "tests/common/uiapp.h"
#include "comm/services.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vt {

// Copies a folder of the fixtures into dest.
inline void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString &name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), to + QLatin1Char('/') + name);
    for (const QString &name : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        copyTree(source.filePath(name), to + QLatin1Char('/') + name);
}

// A test with the Qt application, scripted message boxes and a library folder of its
// own holding the fixture model index.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testing_support::HostApplication());
        ASSERT_TRUE(dir.isValid());
        copyTree(QStringLiteral(ORVIK_TEST_DATA "/lib"), dir.path());
        varrow::setLibraryFolder(dir.path());
        common::ui::DialogService::setScripted(true);
        common::ui::DialogService::clearScript();
    }
    void TearDown() override
    {
        varrow::setLibraryFolder(QString());
        common::ui::DialogService::clearScript();
    }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    QByteArray nativePath(const char *name) const { return QFile::encodeName(path(name)); }

    QTemporaryDir dir;
};

// Runs act on the visible top-level widget named name as soon as it appears.
inline void whenShown(const QString &name, std::function<void(QWidget *)> act, int tries = 500)
{
    QTimer::singleShot(tries == 500 ? 0 : 10, [=] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == name && w->isVisible()) {
                act(w);
                return;
            }
        }
        if (tries > 0)
            whenShown(name, act, tries - 1);
        else
            ADD_FAILURE() << "no window " << name.toStdString();
    });
}

template <typename T>
T *part(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

using Keys = std::vector<std::pair<std::string, std::string>>;

inline Keys sectionOf(const QString &file, const char *section)
{
    common::IniDocument ini;
    ini.load(file);
    return ini.section(section);
}

inline QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace vt

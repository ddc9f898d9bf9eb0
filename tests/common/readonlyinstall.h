// A program folder installed for all users, as one of them meets it: a copy
// of the built program folder's data that this user may not write, and a home
// of the user's own with the settings and runtime folders inside it (HOME,
// XDG_CONFIG_HOME and XDG_RUNTIME_DIR point there while the object lives).
// Root writes every file, so where the tests run as root the object acts as
// another user (otheruser.h) until it goes.
#pragma once

#include "otheruser.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

class ReadOnlyInstall {
public:
    // entries: names in the built program folder to copy (files or folders);
    // prepare, when given, adds to the copy before it becomes read-only.
    explicit ReadOnlyInstall(const QStringList &entries = {QStringLiteral("para"), QStringLiteral("InitData"),
                                                           QStringLiteral("kanji.dat")},
                             const std::function<void(const QString &program)> &prepare = {})
    {
        if (!root_.isValid()) {
            reason_ = "no temporary folder";
            return;
        }
        ::chmod(QFile::encodeName(root_.path()).constData(), 0755);
        QDir(root_.path()).mkpath(QStringLiteral("program"));
        for (const QString &entry : entries)
            copyTree(QStringLiteral(ORVIK_BIN_DIR "/") + entry, program() + QLatin1Char('/') + entry);
        if (prepare)
            prepare(program());
        QDir(root_.path()).mkpath(QStringLiteral("home/.config"));
        QDir(root_.path()).mkpath(QStringLiteral("run"));
        ::chmod(QFile::encodeName(runtime()).constData(), 0700);
        if (!modesApply()) {
            for (const QString &own : {home(), home() + QStringLiteral("/.config"), runtime()})
                (void)::chown(QFile::encodeName(own).constData(), kOtherUser, kOtherGroup);
        }
        setReadOnly(program(), true);
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("HOME", QFile::encodeName(home()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home() + QStringLiteral("/.config")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
        user_ = std::make_unique<AsOtherUser>();
        if (!user_->ok()) {
            reason_ = "cannot act as another user, so the program folder stays writable";
            return;
        }
        // A process whose user changed loses its own /proc/self entries,
        // which the file layer uses; a real user keeps them.
        ::prctl(PR_SET_DUMPABLE, 1);
        if (::faccessat(AT_FDCWD, QFile::encodeName(program()).constData(), W_OK, AT_EACCESS) == 0) {
            reason_ = "the copy of the program folder stays writable for this user";
            return;
        }
        ok_ = true;
    }
    ~ReadOnlyInstall()
    {
        user_.reset();
        ::prctl(PR_SET_DUMPABLE, 1);
        for (const Saved &s : saved_) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
        setReadOnly(program(), false);
    }
    ReadOnlyInstall(const ReadOnlyInstall &) = delete;
    ReadOnlyInstall &operator=(const ReadOnlyInstall &) = delete;

    // False (with the reason) where the folder cannot be made read-only for this process.
    bool ok() const { return ok_; }
    const char *reason() const { return reason_; }

    QString program() const { return root_.path() + QStringLiteral("/program"); }
    QString home() const { return root_.path() + QStringLiteral("/home"); }
    QString runtime() const { return root_.path() + QStringLiteral("/run"); }
    QString userIni() const { return home() + QStringLiteral("/.config/orvik/orvik.ini"); }

    // A folder of the user's own under the home (made when missing).
    QString userFolder(const QString &name) const
    {
        const QString folder = home() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        return folder;
    }

private:
    struct Saved {
        const char *name;
        QByteArray value;
        bool set;
    };

    static void copyTree(const QString &from, const QString &to)
    {
        if (QFileInfo(from).isFile()) {
            QFile::copy(from, to);
            return;
        }
        QDir().mkpath(to);
        QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to + file.mid(from.size());
            if (it.fileInfo().isDir())
                QDir().mkpath(target);
            else
                QFile::copy(file, target);
        }
    }

    static void setReadOnly(const QString &folder, bool readOnly)
    {
        QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        QStringList all{folder};
        while (it.hasNext())
            all << it.next();
        for (const QString &path : all) {
            const bool dir = QFileInfo(path).isDir();
            ::chmod(QFile::encodeName(path).constData(), readOnly ? (dir ? 0555 : 0444) : (dir ? 0755 : 0644));
        }
    }

    QTemporaryDir root_;
    std::unique_ptr<AsOtherUser> user_;
    std::vector<Saved> saved_;
    bool ok_ = false;
    const char *reason_ = "";
};

} // namespace testing_support

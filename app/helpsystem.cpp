#include "helpsystem.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QShortcut>
#include <QWidget>

namespace orvik {

HelpSystem &HelpSystem::instance()
{
    static HelpSystem help;
    return help;
}

QString HelpSystem::pagesFolder() const
{
    if (helpFile_.isEmpty())
        return QString();
    const QFileInfo info(helpFile_);
    return info.absolutePath() + QStringLiteral("/HELP/") + info.completeBaseName();
}

QString HelpSystem::pageFor(const QString &page) const
{
    const QString folder = pagesFolder();
    if (folder.isEmpty())
        return QString();
    const QString path = folder + QLatin1Char('/') + page;
    return QFileInfo::exists(path) ? path : QString();
}

QString HelpSystem::contextPage(int context) const
{
    QString page = pageFor(QString::number(context) + QStringLiteral(".html"));
    if (page.isEmpty())
        page = pageFor(QStringLiteral("index.html"));
    return page;
}

bool HelpSystem::open(const QString &file)
{
    if (file.isEmpty())
        return false;
    const QUrl url = QUrl::fromLocalFile(file);
    if (opener_)
        return opener_(url);
    return QDesktopServices::openUrl(url);
}

bool HelpSystem::openPage(const QString &file)
{
    if (file.isEmpty())
        return false;
    return viewer_ ? viewer_(file) : open(file);
}

bool HelpSystem::showContents() { return openPage(pageFor(QStringLiteral("index.html"))); }

bool HelpSystem::showIndex()
{
    QString page = pageFor(QStringLiteral("keywords.html"));
    if (page.isEmpty())
        page = pageFor(QStringLiteral("index.html"));
    return openPage(page);
}

bool HelpSystem::showContext(int context) { return openPage(contextPage(context)); }

bool HelpSystem::showManual(const QString &path)
{
    // The manual replaces the help file only for this one call.
    const QString saved = helpFile_;
    helpFile_ = path;
    const bool shown = QFileInfo::exists(path) && open(path);
    helpFile_ = saved;
    return shown;
}

void HelpSystem::quit() { quit_ = true; }

void ShowHelpContents() { HelpSystem::instance().showContents(); }
void ShowHelpIndex() { HelpSystem::instance().showIndex(); }
void ShowHelpContext(int context) { HelpSystem::instance().showContext(context); }

void InstallHelpKey(QWidget *window)
{
    if (!window || window->findChild<QShortcut *>(QStringLiteral("HelpKey"), Qt::FindDirectChildrenOnly))
        return;
    auto *key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setObjectName(QStringLiteral("HelpKey"));
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, [window] {
        const int context = window->property("helpContext").toInt();
        if (context > 0)
            ShowHelpContext(context);
    });
}

void SetHelpContext(QWidget *window, int context)
{
    if (!window)
        return;
    window->setProperty("helpContext", context);
    InstallHelpKey(window);
}

} // namespace orvik

/*
 * Maps help requests to page files and hands them to whatever can show them. The show calls look
 * up a page under the current help file's folder, with the contents page as the fallback, and pass
 * it to the viewer if one is set, else to the opener or the desktop. The state lives in one shared
 * HelpSystem, so the help file has to be set before a page can be found. The free functions add a
 * message for missing pages and tie F1 in a window to its help context.
 */
#include "helpsystem.h"

#include "comm/dialogkit.h"
#include "common/texttable.h"
#include "common/ui/dialogservice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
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
    // Only the last suffix is dropped: "/opt/x/name.v2.chm" gives "/opt/x/HELP/name.v2".
    return info.absolutePath() + QStringLiteral("/HELP/") + info.completeBaseName();
}

// Returns a path only for a page that exists, so callers can use an empty result to try a fallback
// page.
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
    // A replaced opener gets the URL in place of the desktop, and its answer is final.
    if (opener_)
        return opener_(url);
    return QDesktopServices::openUrl(url);
}

namespace {
// The help window as the communications library finds it on the application
// object: the library's own Help buttons show their pages in it.
class HostHelpWindow : public QObject {
    Q_OBJECT
public:
    // Owned by the application object and found there by its object name, so the name has to match
    // the library's constant.
    HostHelpWindow() : QObject(QCoreApplication::instance()) { setObjectName(QLatin1String(varrow::kHostHelpWindow)); }
    Q_INVOKABLE bool showPage(const QString &file) { return HelpSystem::instance().showPage(file); }
};
} // namespace

// The host object exists only to reach a viewer: it is made once, when a viewer is set while the
// application object exists, and kept when another viewer replaces the first. Clearing the viewer
// deletes it.
void HelpSystem::setViewer(Viewer viewer)
{
    viewer_ = std::move(viewer);
    if (viewer_ && !host_ && QCoreApplication::instance())
        host_ = new HostHelpWindow;
    else if (!viewer_) {
        delete host_;
        host_ = nullptr;
    }
}

bool HelpSystem::openPage(const QString &file)
{
    if (file.isEmpty())
        return false;
    // A viewer that returns false is not followed by a second try through the opener.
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
    // Goes through open(), not openPage(), so a manual bypasses the help window. While it runs, an
    // opener that asks for helpFile() gets the manual's path.
    const bool shown = QFileInfo::exists(path) && open(path);
    helpFile_ = saved;
    return shown;
}

void HelpSystem::quit() { quit_ = true; }

bool HelpSystem::pagesInstalled() const
{
    const QString folder = pagesFolder();
    return !folder.isEmpty() && QFileInfo::exists(folder + QStringLiteral("/index.html"));
}

namespace {
// A help command that found no page to show because the program's help pages
// are not there says so, rather than nothing at all.
void sayWhenNotInstalled(bool shown)
{
    const HelpSystem &help = HelpSystem::instance();
    // Silent when the pages are installed, even if this one could not be shown; the message is
    // about a missing installation only.
    if (shown || help.pagesInstalled())
        return;
    // Without a help file there is no page folder to name, so the message names HELP beside the
    // executable.
    const QString folder = help.pagesFolder().isEmpty()
                               ? QCoreApplication::applicationDirPath() + QStringLiteral("/HELP")
                               : help.pagesFolder();
    QString text = common::FormText(10, 1, 198);
    if (text.isEmpty())
        text = QStringLiteral("The help pages are not installed: the folder \"%1\" does not hold them.");
    QString caption = common::FormText(10, 1, 2);
    if (caption.isEmpty())
        caption = QStringLiteral("Orvik");
    // An open modal dialog comes first as the parent, so the box belongs to the window that is
    // taking input.
    QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    common::ui::DialogService::information(parent, caption, text.arg(QDir::toNativeSeparators(folder)));
}
} // namespace

void ShowHelpContents() { sayWhenNotInstalled(HelpSystem::instance().showContents()); }
void ShowHelpIndex() { sayWhenNotInstalled(HelpSystem::instance().showIndex()); }
void ShowHelpContext(int context) { sayWhenNotInstalled(HelpSystem::instance().showContext(context)); }

namespace {
// F1 of a window of its own (a dialog): on while the widget is a window, off
// once it lies in the main window's workspace, where the main window's one
// F1 key finds the help of the focused window.
class HelpKeySwitch : public QObject {
public:
    // A child of the shortcut, which is itself a child of the window, so all three go away
    // together and the raw pointers need no cleanup.
    HelpKeySwitch(QWidget *window, QShortcut *key) : QObject(key), window_(window), key_(key)
    {
        window->installEventFilter(this);
        key->setEnabled(window->isWindow());
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // isWindow() can change only with the parent or window flags, so it is read again at these
        // two events.
        if (watched == window_ && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
            key_->setEnabled(window_->isWindow());
        // Only watches; the window still handles each event itself.
        return false;
    }

private:
    QWidget *window_;
    QShortcut *key_;
};
} // namespace

void InstallHelpKey(QWidget *window)
{
    // The named direct child marks a window that already has its key. A second F1 shortcut in the
    // same window would make the key ambiguous, and Qt would then activate neither normally.
    if (!window || window->findChild<QShortcut *>(QStringLiteral("HelpKey"), Qt::FindDirectChildrenOnly))
        return;
    auto *key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setObjectName(QStringLiteral("HelpKey"));
    key->setContext(Qt::WindowShortcut);
    new HelpKeySwitch(window, key);
    QObject::connect(key, &QShortcut::activated, window, [window] {
        // Read at each key press, so a context set later counts; an unset property converts to 0
        // and opens the contents.
        const int context = window->property("helpContext").toInt();
        if (context > 0)
            ShowHelpContext(context);
        else
            ShowHelpContents();
    });
}

// May be called again to change the context: the property is overwritten and the existing key
// stays.
void SetHelpContext(QWidget *window, int context)
{
    if (!window)
        return;
    window->setProperty("helpContext", context);
    InstallHelpKey(window);
}

} // namespace orvik

#include "helpsystem.moc"

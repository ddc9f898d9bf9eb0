/*
 * Gives the dialogs their text conversion, font, settings file and help pages. The font and the
 * settings path come from ini files, and text passes through the code page on its way between
 * those files and the widgets. The help functions share one page lookup and one replaceable
 * opener; showing a page tries that opener first, then the host program's help window, then the
 * desktop.
 */
#include "comm/dialogkit.h"

#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QUrl>
#include <QWidget>

namespace varrow {

QString fromBytes(const std::string &bytes) { return common::DecodeText(bytes); }
std::string toBytes(const QString &text) { return common::EncodeText(text); }

QString withPortFault(const QString &text)
{
    const QString fault = common::ui::TakePortFault();
    return fault.isEmpty() ? text : text + QLatin1Char('\n') + fault;
}

void applyIniFont(QWidget *dialog, const QString &iniPath, int defaultSize)
{
    std::string name;
    common::IniReadString("Font", "Name", "MS Sans Serif", 30, iniPath, name);
    bool ok = false;
    int size = QByteArray::fromStdString(common::IniRead("Font", "Size", std::to_string(defaultSize), iniPath)).trimmed().toInt(&ok);
    // Text such as "12pt", zero and negative numbers all give the default, since Qt accepts only
    // point sizes above zero.
    if (!ok || size <= 0)
        size = defaultSize;
    QFont font(fromBytes(name));
    font.setPointSize(size);
    dialog->setFont(font);
}

bool saveSettingsFile(QWidget *dialog, const common::IniDocument &ini, const QString &path)
{
    QString reason;
    if (common::ReplaceFileAtomic(path, ini.bytes(), common::SettingsFileMode(path, ini.bytes()), &reason))
        return true;
    common::ui::DialogService::error(dialog, dialog ? dialog->windowTitle() : QString(),
                                     QDir::toNativeSeparators(path) + QLatin1Char('\n') + reason);
    return false;
}

QString hostProgramIniPath()
{
    // The user's own copy where the program folder is not the user's.
    return common::ProgramSettingsFile(
        common::ProgramFilePath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".ini")));
}

namespace {
// The library's help pages lie beside the program's, one page per context
// number in the library's own folder of the help tree.
bool findHelpPage(int context, QString &page)
{
    // The lookup could also hit a folder of that name, so the page must prove to be a file.
    return common::FindPathNoCase(common::ProgramFolder(), QStringLiteral("HELP/varrow/%1.html").arg(context), page) &&
           QFileInfo(page).isFile();
}
std::function<void(const QString &)> &helpOpener()
{
    // Made on first use, so the opener can be set even while other static objects are still being
    // built.
    static std::function<void(const QString &)> opener;
    return opener;
}
} // namespace

void setHelpOpener(std::function<void(const QString &page)> opener) { helpOpener() = std::move(opener); }

bool helpPageExists(int context)
{
    QString page;
    return findHelpPage(context, page);
}

void showHelpContext(int context)
{
    QString page;
    // A context without a page does nothing here; helpPageExists lets a caller find out
    // beforehand.
    if (!findHelpPage(context, page))
        return;
    if (helpOpener()) {
        helpOpener()(page);
        return;
    }
    QObject *app = QCoreApplication::instance();
    QObject *host = app ? app->findChild<QObject *>(QLatin1String(kHostHelpWindow), Qt::FindDirectChildrenOnly) : nullptr;
    bool shown = false;
    // The call fails when the host has no such method, and shown stays false when the host
    // declines the page; both cases go on to the desktop.
    if (host && QMetaObject::invokeMethod(host, "showPage", Q_RETURN_ARG(bool, shown), Q_ARG(QString, page)) && shown)
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

} // namespace varrow

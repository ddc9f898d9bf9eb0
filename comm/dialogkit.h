// Small helpers shared by the library's dialogs.
#pragma once

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace common {
class IniDocument;
}

namespace varrow {

// Byte text of a settings file for a widget and back (through the code page).
QString fromBytes(const std::string &bytes);
std::string toBytes(const QString &text);

// The dialog font from [Font] Name and Size of an ini file (Size: defaultSize when
// it is no number).
void applyIniFont(QWidget *dialog, const QString &iniPath, int defaultSize);
// Writes a settings dialog's file whole (a new file gets mode 0600: it may hold a
// password). False, after an error box on dialog with the file's name and the
// reason, when it cannot be written; the file then stays as it was. A file that
// is there but could not be read is never written (its other settings would go).
bool saveSettingsFile(QWidget *dialog, const common::IniDocument &ini, const QString &path);
// The text of a port error, with the line the link left about the port's device
// and the system's reason (taken, so shown once) on a line of its own.
QString withPortFault(const QString &text);
// The calling program's own ini file: its file name with ".ini", in the program folder
// (or the user's own copy of it, see common::ProgramSettingsFile).
QString hostProgramIniPath();

// The widget with its objectName set, for building a form in one expression.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Help of a context number: its page "HELP/varrow/<context>.html" beside the
// running program, shown in the host program's help window where the host
// keeps one (an object named kHostHelpWindow on the application object,
// with an invokable "bool showPage(QString file)"), else by the desktop's
// handler of the file.
void showHelpContext(int context);
// F1 anywhere in dialog shows the page of the context helpContext() gives
// at that moment; a context without a page of its own (or 0) shows the
// library's contents page.
void helpKeyFor(QWidget *dialog, std::function<int()> helpContext = {});
inline constexpr char kHostHelpWindow[] = "HostHelpWindow";
// True when that page exists.
bool helpPageExists(int context);
// Tests replace how a page is opened (by default the desktop's handler of the
// file); an empty function restores the default.
void setHelpOpener(std::function<void(const QString &page)> opener);

} // namespace varrow

#include "comm/services.h"

#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/services.h"
#include "common/texttable.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"
#include "common/ui/takennotice.h"
#include "controls/ecrnameedit.h"
#include "controls/numbertext.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QMainWindow>

#include <dlfcn.h>

#include <functional>
#include <memory>
#include <utility>

namespace varrow {

namespace {

QString &folderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString libraryFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&libraryFolder), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return common::ProgramFolder();
}

void setLibraryFolder(const QString &folder) { folderOverride() = folder; }

void applyCodePage()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    common::SetCodePage(settingsCodePage());
}

QString settingsCodePage()
{
    // The user's own settings file (where the program folder is not the
    // user's) before the program folder's ini, as the program reads it.
    const QString programIni = libraryFolder() + QStringLiteral("/orvik.ini");
    const QString settings = common::ProgramSettingsFile(programIni);
    std::string name;
    if (!common::IniReadString("Option", "CodePage", "", 0, settings, name) && settings != programIni)
        common::IniReadString("Option", "CodePage", "", 0, programIni, name);
    if (name.empty())
        name = "windows-1252";
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

QString formText(int section, int form, int item) { return common::FormText(std::uint16_t(section), form, item); }

QByteArray formTextBytes(int section, int form, int item)
{
    const std::string text = common::GetFormText(std::uint16_t(section), form, item);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString makeTempFileIn(const QString &folder)
{
    // The host may be any program (not an orvik of this folder, which would
    // hold the folder's lock already): where an orvik clears the files at its
    // start (its program folder, the library beside it), the lock is taken
    // before the first file, so that an orvik starting there meanwhile leaves
    // them alone. The user's own folder is every orvik's of this user.
    // Where the lock cannot be had (an orvik starting there kept it alone longer than
    // the wait), a file made there now could be cleared by that orvik or the next one
    // while this run still uses it, and its freed name taken by another program's run:
    // the user's own folder takes it instead.
    const bool orvikFolder = QFileInfo::exists(folder + QStringLiteral("/orvik"))
        || QFileInfo::exists(folder + QStringLiteral("/orvik-instance.lock"));
    QString name;
    if (!orvikFolder || common::ShareTempFolder(folder))
        name = common::MakeTempFile(folder);
    if (name.isEmpty()) {
        const QString own = common::UserRuntimeFolder();
        if (!own.isEmpty() && common::ShareTempFolder(own))
            name = common::MakeTempFile(own);
    }
    return name;
}

QString makeTempFile()
{
    // Beside the library; when that folder cannot be written, the user's own
    // private folder (never the temporary folder all users share).
    return makeTempFileIn(libraryFolder());
}

namespace {

// The data folder the program starts its dialogs in, empty when its settings
// name none that is there.
QString userDataFolder()
{
    const QString ini = common::ProgramSettingsFile(common::ProgramFilePath(QStringLiteral("orvik.ini")));
    const QString folder = QFile::decodeName(common::IniRead("Default Directory", "Path", "", ini).c_str());
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace

QString keepReceivedData(const QString &target, std::string_view data, const QString &fault)
{
    QString why;
    const QString kept =
        common::KeepAsNewFile(target, data, QStringLiteral("received"), {userDataFolder(), QDir::homePath()}, &why);
    common::ui::NoteReceiveWriteFault(fault, kept, why);
    return kept;
}

QString companionName(const QString &tempFile)
{
    const QFileInfo info(tempFile);
    const QString suffix = info.suffix();
    const QString base = info.completeBaseName();
    QString name = base + QLatin1Char('d');
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    return info.path() + QLatin1Char('/') + name;
}

QString makePcServerSettings(const QString &siteFile, int site, int network)
{
    const QString temp = makeTempFile();
    if (temp.isEmpty())
        return temp;
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);  // it may hold a password
    const std::string section = "PosNetwork" + std::to_string(site) + "-" + std::to_string(network);
    const int serve = common::IniReadInt(section, "PCServe", 0, siteFile);
    if (serve != 0) {
        common::IniDocument ini;
        ini.setValue("Ports", "PCServer", std::to_string(serve));
        ini.setValue("Ports", "Host", common::IniRead(section, "HOST", "0.0.0.0", siteFile));
        ini.setValue("Ports", "UserName", common::IniRead(section, "UserName", "", siteFile));
        ini.setValue("Ports", "Password", common::IniRead(section, "Password", "", siteFile));
        ini.save(temp);
    }
    return temp;
}

QString workFilePath(const char *name) { return libraryFolder() + QLatin1Char('/') + QString::fromLatin1(name); }

QByteArray getParaTextFrom(const QString &paraFile, int number)
{
    if (number < 0)
        return {};
    common::LineReader reader(paraFile);
    if (!reader.isOpen())
        return {};
    std::string line;
    while (reader.readLine(line)) {
        const std::string clean = common::StripComment(line);
        int lineNumber = 0;
        QByteArray text;
        if (!clean.empty() && clean[0] == '%') {
            const size_t comma = clean.find(',');
            const std::string digits = clean.substr(1, comma == std::string::npos ? std::string::npos : comma - 1);
            bool ok = false;
            lineNumber = QByteArray::fromStdString(digits).trimmed().toInt(&ok);
            if (!ok)
                lineNumber = 0;
            if (comma != std::string::npos)
                text = QByteArray::fromStdString(clean.substr(comma + 1));
        }
        if (lineNumber == number)
            return text;
    }
    return {};
}

int checkDataFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return 32;
    return info.size() == 0 ? 39 : 0;
}

char nibbleToHexChar(int value) { return "0123456789ABCDEF"[value & 0x0F]; }

int hexCharToNibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return c - 'A' + 10;
}

bool filterHexText(QString &text, int &caret, int mode)
{
    QString kept;
    kept.reserve(text.size());
    int removed = 0;
    for (const QChar ch : std::as_const(text)) {
        const char16_t c = ch.unicode();
        const bool digit = c >= u'0' && c <= u'9';
        const bool hex = mode == 2 && ((c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'));
        if (digit || hex)
            kept.append(ch);
        else
            ++removed;
    }
    text = kept;
    caret = std::max(0, caret - removed);
    return removed == 0;
}

QString argPath(const char *s) { return s ? QFile::decodeName(s) : QString(); }

} // namespace varrow

namespace varrow {

QString filterIpText(const QString &text, int &caret, bool pointAfterFourth)
{
    QString kept;
    int removed = 0;
    for (const QChar ch : controls::NarrowNumberText(text)) {
        if (ch == QLatin1Char('.') || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')))
            kept.append(ch);
        else
            ++removed;
    }
    caret = std::max(0, caret - removed);
    if (kept.size() >= 16)
        return kept.left(15);
    if (!kept.contains(QLatin1Char('.')))
        return kept.left(3);
    QString out;
    QString rest = kept;
    for (int group = 0; group < 4; ++group) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            out += rest.left(3);
            break;
        }
        out += rest.left(std::min<qsizetype>(dot, 3));
        if (dot == rest.size() - 1) {
            out += QLatin1Char('.');
            break;
        }
        rest = rest.mid(dot + 1);
        if (group == 3) {
            if (pointAfterFourth)
                out += QLatin1Char('.');
            break;  // text beyond the fourth group is dropped
        }
        out += QLatin1Char('.');
    }
    return out;
}

} // namespace varrow

namespace varrow {

namespace {

// The line of a window that says why a box of it refused a text: the
// library's dialogs have no status bar, so each gets a line of its own under
// its boxes the first time one of them refuses. A main window (the host's)
// says it in its own status bar and gets none: its layout takes no widget.
QLabel *refusalLine(QWidget *window)
{
    if (!window || qobject_cast<QMainWindow *>(window))
        return nullptr;
    if (auto *line = window->findChild<QLabel *>(QStringLiteral("RefusalWord")))
        return line;
    QLayout *layout = window->layout();
    if (!layout)
        return nullptr;
    auto *line = new QLabel(window);
    line->setObjectName(QStringLiteral("RefusalWord"));
    line->setWordWrap(true);
    if (auto *box = qobject_cast<QBoxLayout *>(layout))
        box->addWidget(line);
    else if (auto *form = qobject_cast<QFormLayout *>(layout))
        form->addRow(line);
    else if (auto *grid = qobject_cast<QGridLayout *>(layout))
        grid->addWidget(line, grid->rowCount(), 0, 1, grid->columnCount());
    else
        layout->addWidget(line);
    line->show();
    return line;
}

// The window a refused text went to: the box with the keyboard's, else the
// dialog that holds it.
QWidget *refusingWindow()
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus->window();
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// The library's boxes tell why they refuse a text, in their window's line,
// which a screen reader hears change; a text a box takes clears it. Set once,
// in front of a notice set before (the host's, where the library shares it).
void tellRefusals()
{
    static bool told = false;
    if (std::exchange(told, true))
        return;
    auto before = std::make_shared<std::function<void(common::ui::Refusal)>>();
    *before = common::ui::SetRefusalNotice([before](common::ui::Refusal why) {
        if (QLabel *line = refusalLine(refusingWindow()))
            line->setText(common::ui::RefusalWord(why));
        if (*before)
            (*before)(why);
    });
    auto taken = std::make_shared<std::function<void()>>();
    *taken = common::ui::SetTakenNotice([taken] {
        if (QWidget *window = refusingWindow())
            if (auto *line = window->findChild<QLabel *>(QStringLiteral("RefusalWord")); line && !line->text().isEmpty())
                line->clear();
        if (*taken)
            (*taken)();
    });
}

// Answers the input method's question whether the box takes its text with
// no: a line edit says yes whenever it is enabled, whatever its attribute.
class NoInputMethod : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::InputMethodQuery || !watched->isWidgetType())
            return false;
        auto *query = static_cast<QInputMethodQueryEvent *>(event);
        if (!(query->queries() & Qt::ImEnabled))
            return false;
        const auto *box = static_cast<QWidget *>(watched);
        for (int bit = 0; bit < 32; ++bit)
            if (const auto q = Qt::InputMethodQuery(int(query->queries()) & (1 << bit)))
                query->setValue(q, q == Qt::ImEnabled ? QVariant(false) : box->inputMethodQuery(q));
        event->accept();
        return true;
    }
};

} // namespace

void MakeAddressEdit(controls::TEcrNameEdit *edit, bool pointAfterFourth)
{
    tellRefusals();
    edit->NarrowsWidth = true;
    edit->Holds = [pointAfterFourth](const QString &text) -> std::optional<common::ui::Refusal> {
        for (const QChar ch : text)
            if (ch != QLatin1Char('.') && (ch < QLatin1Char('0') || ch > QLatin1Char('9')))
                return common::ui::Refusal::NotDigits;
        int caret = int(text.size());
        if (filterIpText(text, caret, pointAfterFourth) != text)
            return common::ui::Refusal::TooLong;
        return std::nullopt;
    };
}

bool WholeIpAddress(const QString &text)
{
    const QStringList groups = text.split(QLatin1Char('.'));
    if (groups.size() != 4)
        return false;
    for (const QString &g : groups) {
        if (g.isEmpty() || g.size() > 3 || (g.size() > 1 && g.front() == QLatin1Char('0')))
            return false;
        for (const QChar ch : g)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return false;
        if (g.toInt() > 255)
            return false;
    }
    return true;
}

QString NotAnIpAddressText(const QString &text)
{
    return QStringLiteral("\"%1\" is not an IP address.\nAn IP address is four numbers from 0 to 255 with a point "
                          "between them and no leading zero, as 192.168.1.10.")
        .arg(text);
}

void MakePortEdit(controls::TEcrNameEdit *edit, int maxLength)
{
    tellRefusals();
    edit->DigitsOnly = true;
    edit->NarrowsWidth = true;
    edit->setMaxLength(maxLength);
}

void MakeAsciiEdit(controls::TEcrNameEdit *edit, int maxLength)
{
    tellRefusals();
    edit->NarrowsWidth = true;
    edit->AsciiOnly = true;
    // The length is checked here: a box's least width follows MaxLength,
    // and 254 characters would not fit any screen.
    edit->Holds = [maxLength](const QString &text) -> std::optional<common::ui::Refusal> {
        if (text.size() > maxLength)
            return common::ui::Refusal::TooLong;
        return std::nullopt;
    };
}

void MakeTerminalIdEdit(controls::TEcrNameEdit *edit, int maxLength, bool digits)
{
    tellRefusals();
    // Latin capitals and digits only: no input method composes in the box.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhPreferLatin | Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText);
    edit->installEventFilter(new NoInputMethod(edit));
    edit->NarrowsWidth = true;
    edit->RaisesCase = true;
    edit->setMaxLength(maxLength);
    edit->Holds = [maxLength, digits](const QString &text) -> std::optional<common::ui::Refusal> {
        for (const QChar ch : text)
            if (!((ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (digits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))))
                return common::ui::Refusal::Unheld;
        if (text.size() > maxLength)
            return common::ui::Refusal::TooLong;
        return std::nullopt;
    };
}

} // namespace varrow

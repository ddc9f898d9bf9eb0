/*
 * Builds the text of an error box from a result code and from notes that earlier steps left as
 * dynamic properties of the application object. The Note functions write such a property, the
 * Clear functions remove it, and the Take functions read and remove it in one go. ShowErrorCode
 * joins the code's own text with the notes that fit the code, removes those it used, and hands the
 * result to DialogService. Without an application object, notes are dropped and read as empty.
 */
#include "common/ui/errorbox.h"

#include "common/codepage.h"
#include "common/services.h"
#include "common/texttable.h"
#include "common/ui/dialogservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStringList>
#include <QVariant>

namespace common::ui {

namespace {
// The results a register link ends with (port, abort, time-out, busy, bad
// answer, modem, adapter, FTP); a stopped send is one of them.
constexpr int kLastLinkCode = 13;

// Held inside the function so that it is built at first use, whichever caller comes first.
QString& caption()
{
    static QString text;
    return text;
}
}  // namespace

void SetErrorBoxCaption(const QString& text) { caption() = text; }

// Until a caption that is not empty is set, the application's display name stands in.
QString ErrorBoxCaption()
{
    if (!caption().isEmpty())
        return caption();
    return QGuiApplication::applicationDisplayName();
}

// An invalid QVariant removes a dynamic property altogether. The port, partial send, files sent
// and abort notes are not touched here; they have their own clearing.
void ClearConversionDetails()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->setProperty(kFieldFaultProperty, QVariant());
        app->setProperty(kNoPluAreaEndProperty, QVariant());
        app->setProperty(kPassedOverProperty, QVariant());
        app->setProperty(kBlankedNamesProperty, QVariant());
        app->setProperty(kReceiveWriteFaultProperty, QVariant());
    }
}

QString BlankedNamesText(qlonglong records)
{
    return DecodeText(GetFormText(10, 903, 61)).arg(records);
}

// An empty list removes the property, so a reader sees no difference between no files and no note.
void NoteFilesSent(const QStringList& names)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kFilesSentProperty, names.isEmpty() ? QVariant() : QVariant(names));
}

// The list has three entries even when some are empty, because the readers take a list of any
// other size as no note.
void NoteReceiveWriteFault(const QString& fault, const QString& kept, const QString& keepFault)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kReceiveWriteFaultProperty, QStringList{fault, kept, keepFault});
}

QString ReceivedDataKeptIn()
{
    QCoreApplication* app = QCoreApplication::instance();
    const QStringList fault = app ? app->property(kReceiveWriteFaultProperty).toStringList() : QStringList();
    return fault.size() == 3 ? fault[1] : QString();
}

void NotePortFault(const QString& line)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Later faults are usually consequences of the first, so they are dropped until ClearPortFault
    // or TakePortFault empties the place.
    if (app && !line.isEmpty() && app->property(kPortFaultProperty).toString().isEmpty())
        app->setProperty(kPortFaultProperty, line);
}

void ClearPortFault()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kPortFaultProperty, QVariant());
}

QString TakePortFault()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return QString();
    const QString line = app->property(kPortFaultProperty).toString();
    app->setProperty(kPortFaultProperty, QVariant());
    return line;
}

void NotePartialSend()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kPartialSendProperty, true);
}

void ClearPartialSend()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kPartialSendProperty, QVariant());
}

void NoteAbortAfterJob()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kAbortAfterJobProperty, true);
}

// The click counts once: a second call returns false until NoteAbortAfterJob is called again.
bool TakeAbortAfterJob()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !app->property(kAbortAfterJobProperty).toBool())
        return false;
    app->setProperty(kAbortAfterJobProperty, QVariant());
    return true;
}

// A box is put together in a fixed order: the code's text or its replacement, the port line, the
// partial send warning, the files already sent, then the caller's details. A code without text
// returns before any note is read, so the notes stay for a later call.
void ShowErrorCode(int code, QWidget* parent, const QStringList& details)
{
    const std::string text = ErrorCodeText(code);
    if (text.empty())
        return;
    QString shown = DecodeText(text);
    if (QCoreApplication* app = QCoreApplication::instance(); app && code == 37) {
        const QStringList fault = app->property(kFieldFaultProperty).toStringList();
        // Removed before its size is checked, so a malformed list does not linger either.
        app->setProperty(kFieldFaultProperty, QVariant());
        if (fault.size() == 3)
            shown += QLatin1Char('\n')
                     + DecodeText(GetFormText(10, 903, 1)).arg(fault[0], fault[1], fault[2]);
    } else if (const QStringList fault = app ? app->property(kReceiveWriteFaultProperty).toStringList() : QStringList();
               (code == 30 || code == 31) && fault.size() == 3) {
        // Written nowhere or kept elsewhere: the file and why, not a conversion fault.
        app->setProperty(kReceiveWriteFaultProperty, QVariant());
        // This replaces the code's text instead of adding to it. With no file in fault[1] the
        // reason in fault[2] is shown, otherwise the place where the data were kept. Both values
        // go into one arg call, so a "%1" inside a file name is not taken for a placeholder.
        shown = fault[1].isEmpty() ? DecodeText(GetFormText(10, 903, 5)).arg(fault[0], fault[2])
                                   : DecodeText(GetFormText(10, 903, 4)).arg(fault[0], QDir::toNativeSeparators(fault[1]));
    } else if (app && code == 31) {
        // Reached for 31 only when no write fault was noted; that branch comes first and leaves
        // this property as it is.
        const bool noPluAreaEnd = app->property(kNoPluAreaEndProperty).toBool();
        app->setProperty(kNoPluAreaEndProperty, QVariant());
        if (noPluAreaEnd)
            shown = DecodeText(GetFormText(10, 903, 2));
    } else if (code == 1) {
        // Which device and why: the text alone reads the same for all of them.
        if (const QString port = TakePortFault(); !port.isEmpty())
            shown += QLatin1Char('\n') + port;
    }
    if (QCoreApplication* app = QCoreApplication::instance();
        app && code >= 1 && code <= kLastLinkCode && app->property(kPartialSendProperty).toBool()) {
        // Stopped in the middle of the data, whatever stopped it: the register
        // is not as it was.
        app->setProperty(kPartialSendProperty, QVariant());
        // For code 1 this may follow a port line. With a code outside 1 to 13 the note stays set.
        shown += QLatin1Char('\n') + DecodeText(GetFormText(10, 903, 23));
    }
    if (QCoreApplication* app = QCoreApplication::instance(); app && code >= 1 && code <= kLastLinkCode) {
        // An upload of several files that stopped: which of them are there now.
        const QStringList sent = app->property(kFilesSentProperty).toStringList();
        // Removed whether or not it held names, so the next link error cannot list files of this
        // upload.
        app->setProperty(kFilesSentProperty, QVariant());
        if (!sent.isEmpty())
            shown += QLatin1Char('\n') + DecodeText(GetFormText(10, 903, 60)).arg(sent.join(QStringLiteral(", ")));
    }
    for (const QString& line : details)
        shown += QLatin1Char('\n') + line;
    DialogService::message(parent, QMessageBox::Critical, ErrorBoxCaption(), shown, QMessageBox::Ok);
}

}  // namespace common::ui

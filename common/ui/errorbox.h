// The error box: the text of a numeric result code in a message box.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace common::ui {

// The caption of every error box (the main window's base caption).
void SetErrorBoxCaption(const QString& caption);
QString ErrorBoxCaption();

// The application property in which the library leaves, after a conversion
// that ended with 37 because a value is longer than its field, the record and
// the field as a list of three texts: record code, record number (or the key
// of a record without one) and field letter. Cleared when a conversion starts.
inline constexpr char kFieldFaultProperty[] = "varrowFieldFault";
// The application property the library sets (true) when a conversion into a
// job file ended with 31 because the register data hold no end of the PLU
// area, not because they are missing. Cleared when a conversion starts.
inline constexpr char kNoPluAreaEndProperty[] = "varrowNoPluAreaEnd";
// The application property the library sets, after register data converted into
// a job file, to the number of data lines it passed over (lines of no record the
// model defines); unset when none was. Cleared when a conversion starts.
inline constexpr char kPassedOverProperty[] = "varrowPassedOver";
// The application property the library sets, after register data converted into
// a job file, to the number of records whose names held bytes that cannot stand
// in a job line (below 32) and became blanks; unset when none did. Cleared when a
// conversion starts.
inline constexpr char kBlankedNamesProperty[] = "varrowBlankedNames";
// The sentence that count names records whose names were changed so.
QString BlankedNamesText(qlonglong records);
// The application property the library sets when data it received could not
// be written to the file asked for (result 31, or 30 for preset data converted
// into a job file): a list of three texts, the file and why it could not be
// written, the file the data were kept in instead (empty when none took them)
// and why none did (empty when one did).
inline constexpr char kReceiveWriteFaultProperty[] = "varrowReceiveWriteFault";
void NoteReceiveWriteFault(const QString& fault, const QString& kept, const QString& keepFault);
// The file the received data were kept in; empty when none (the property stays).
QString ReceivedDataKeptIn();
// Clears these properties (a call that may convert starts without them).
void ClearConversionDetails();

// The application property in which the link leaves, when a serial port does
// not open or its device goes away (result 1), a line naming the port, the
// device it maps to and the system's reason. The first fault of a job is kept;
// a job clears it when it starts.
inline constexpr char kPortFaultProperty[] = "varrowPortFault";
// Keeps line unless a fault is already kept.
void NotePortFault(const QString& line);
void ClearPortFault();
// The kept line, which is cleared; empty when there is none.
QString TakePortFault();

// The application property the link sets (true) when a send stops (Abort,
// time-out, a bad answer, busy, the line gone) after the register took part of
// the data: it may now hold that part. Cleared when a register job or a site
// run starts.
inline constexpr char kPartialSendProperty[] = "varrowPartialSend";
void NotePartialSend();
void ClearPartialSend();

// The application property the link sets, when an upload of several files to the
// PC server stops, to the names of the files that went before (a list of texts);
// unset when none did. An upload clears it when it starts; the error box of a link
// result names them and clears it.
inline constexpr char kFilesSentProperty[] = "varrowFilesSent";
void NoteFilesSent(const QStringList& names);

// The application property the link window sets (true) when Abort is clicked
// after its job had ended (while the port rests or the window closes): the job
// went whole, and the click stops what the command runs next. Take clears it.
inline constexpr char kAbortAfterJobProperty[] = "varrowAbortAfterJob";
void NoteAbortAfterJob();
bool TakeAbortAfterJob();

// Shows ErrorCodeText(code) with the error icon and an OK button through the
// dialog service; shows nothing when that text is empty (0, 901-904, codes
// whose text is empty). For 37 the record and field the library left in
// kFieldFaultProperty follow on a line of their own; for 31 with
// kNoPluAreaEndProperty set the box says that the data hold no end of the PLU
// area instead of that the file was not found; for 30 and 31 with
// kReceiveWriteFaultProperty set it names the file that could not be written,
// why, and where the data were kept (either property is then cleared); for 1 the line of kPortFaultProperty follows (and is cleared);
// for a result of the link (1 to 13) with kPartialSendProperty set it adds that the register may hold part of the
// data sent (the property is cleared).
// Returns when the box is closed.
// Lines of details follow the text, each on a line of its own.
void ShowErrorCode(int code, QWidget* parent = nullptr, const QStringList& details = {});

}  // namespace common::ui

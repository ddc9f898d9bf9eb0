// Plain services of the library: its folder, its text table, temporary files,
// settings-file access and small text helpers. No widget.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace controls {
class TEcrNameEdit;
}

namespace varrow {

// The folder of libvarrow.so (where para/, InitData/ and the temporary files are).
// Tests that link the library's objects into their own program may set another one;
// empty restores the default.
QString libraryFolder();
void setLibraryFolder(const QString &folder);
// Takes the code page for widget text from the program settings (once).
void applyCodePage();
// "Option"/"CodePage" of the program settings as the library finds them: the
// user's own copy where the library's folder is not the user's, else orvik.ini
// beside the library; windows-1252 where neither names one.
QString settingsCodePage();

// The library's own text table behind the shared lookup ("itext.txt" of the running
// program's folder first, then the built-in texts). Empty when the key has no text.
QString formText(int section, int form, int item);
QByteArray formTextBytes(int section, int form, int item);

// Creates "~zelm" N ".tmp" beside the library: N is the first number for which neither
// that file nor its companion "~zelm" N "d.tmp" exists. Returns its full path.
QString makeTempFile();
// The same in folder (the converter's work folder): guarded as those beside the
// library are where an orvik clears that folder at its start.
QString makeTempFileIn(const QString &folder);
// Data received for target that could not be written there (fault: the file
// and why): kept in a new file "NAME (received).EXT" beside it, else in the
// user's data folder (the program's "Default Directory"), else in the home
// folder; said through the application property the caller's error box shows
// (kReceiveWriteFaultProperty). Returns the file made, empty when none was.
QString keepReceivedData(const QString &target, std::string_view data, const QString &fault);
// The companion "d" name of a temporary file: "~zelm3.tmp" -> "~zelm3d.tmp".
QString companionName(const QString &tempFile);
// Full paths of the converter's two fixed work files beside the library; nothing is created.
QString workFilePath(const char *name);  // "lnkplu.tmp" or "lookplu.tmp"

// The PC-server settings of register network `network` of site `site` in a site
// file ([PosNetwork<site>-<network>] PCServe, HOST, UserName, Password), as a new
// private temporary settings file beside the library: [Ports] PCServer, Host,
// UserName, Password when PCServe is not 0, else empty. Returns its path.
QString makePcServerSettings(const QString &siteFile, int site, int network);

// Numbered parameter "%number,text" of a parameter file; empty when missing.
QByteArray getParaTextFrom(const QString &paraFile, int number);

// 0 when the file exists and holds a line, 32 when it is missing, 39 when it is empty.
int checkDataFile(const QString &path);

char nibbleToHexChar(int value);
int hexCharToNibble(char c);
// Keeps "0"-"9" (and in mode 2 also "A"-"F", "a"-"f"); the caret moves left by the
// number of characters removed. True when nothing was removed.
bool filterHexText(QString &text, int &caret, int mode);

// The string argument of an export as a path (null gives empty).
QString argPath(const char *s);

} // namespace varrow

namespace varrow {

// The filter of the IP address edits: keeps "." and digits (the caret moves left by
// the number of characters removed), at most 15 characters, at most 3 digits per
// group and at most 4 groups. pointAfterFourth keeps the point typed after a fourth
// group (the site editor's address edits); without it that point is dropped too.
// Full-width digits and points (an input method's full-width mode) read as
// the ASCII ones.
QString filterIpText(const QString &text, int &caret, bool pointAfterFourth = false);

// The IP address boxes of the settings dialogs and the site editor: full-width
// digits and points read as ASCII, and a text the filter above would change
// (a character other than a digit or a point, a fourth digit in a group, a
// fifth group) is refused whole with the word why, as the editors' boxes do.
void MakeAddressEdit(controls::TEcrNameEdit *edit, bool pointAfterFourth = false);
// An IP address whole: four numbers from 0 to 255 parted by points, none
// with a leading zero ("0.0.0.019" is none: read as octal by some, as 19 by
// others). The box takes the part typed so far; what it holds is checked so
// once the dialog is to keep it.
bool WholeIpAddress(const QString &text);
// The word that an address box's text is no address, for its dialog's box.
QString NotAnIpAddressText(const QString &text);
// The port number and telephone boxes: full-width forms read as ASCII; a
// port takes digits only, a telephone number (and a modem's command) any
// ASCII text; anything else is refused whole with the word.
void MakePortEdit(controls::TEcrNameEdit *edit, int maxLength);
void MakeAsciiEdit(controls::TEcrNameEdit *edit, int maxLength);
// A terminal address box: capitals (a lower-case letter is raised), with
// digits too where digits is set, at most maxLength of them; no input method.
void MakeTerminalIdEdit(controls::TEcrNameEdit *edit, int maxLength, bool digits);

} // namespace varrow

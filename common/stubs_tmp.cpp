// Temporary bodies until the real ones land.
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/services.h"
#include "common/texttable.h"
#include "common/version.h"
#include "common/wait.h"

namespace common {

std::vector<std::string> SplitLines(std::string_view, LineEnd) { return {}; }
// The string is left as it was, so the result must be looked at before the bytes are used.
bool ReadFileBytes(const QString&, std::string&) { return false; }
// Unlike ReadFileBytes this empties its output first, so lines left from an earlier read cannot
// pass for this file's.
bool ReadTextLines(const QString&, std::vector<std::string>& lines, LineEnd) { lines.clear(); return false; }
struct LineReader::Impl {};
LineReader::LineReader(const QString&, LineEnd) {}
LineReader::~LineReader() = default;
bool LineReader::isOpen() const { return false; }
// A loop on readLine ends before its first pass. As failed() is false too, the caller takes that
// for the end of the file and not for an error.
bool LineReader::readLine(std::string&) { return false; }
bool LineReader::failed() const { return false; }
// The line end is added whatever the line holds: "ab" puts four bytes into the buffer, and a line
// that brings its own "\r\n" ends up with two.
void LineWriter::writeLine(std::string_view line) { buffer_.append(line); buffer_.append("\r\n"); }
// Adds no line end. It shares buffer_ with writeLine, so mixed calls keep the order in which they
// were made.
void LineWriter::write(std::string_view bytes) { buffer_.append(bytes); }
// The QString pointer is not written to on this failure, so a caller that shows its text must have
// set it beforehand.
bool ReplaceFileAtomic(const QString&, std::string_view, unsigned, QString*) { return false; }
bool AppendFileBytes(const QString&, std::string_view, unsigned) { return false; }
// Joins the two without looking at the disk or at a slash base already ends in: "a/" and "b" give
// "a//b".
QString ResolvePathNoCase(const QString& base, const QString& name) { return base + "/" + name; }
// The last argument keeps its old value when the result is false.
bool FindPathNoCase(const QString&, const QString&, QString&) { return false; }
QString ProgramFolder() { return {}; }
void SetProgramFolder(const QString&) {}
// The name comes back without a folder, so a relative one is resolved against the working
// directory, whatever SetProgramFolder was given.
QString ProgramFilePath(const QString& name) { return name; }
QString MakeTempFile(const QString&, bool) { return {}; }
int DeleteTempFiles(const QString&) { return 0; }
int CountFileLines(const QString&) { return 0; }
bool FileHasData(const QString&) { return false; }
bool AppendTextFile(const QString&, const QString&) { return false; }
bool CopyFileIfExists(const QString&, const QString&) { return false; }

IniDocument::IniDocument(std::string bytes) : bytes_(std::move(bytes)) {}
bool IniDocument::load(const QString&) { return false; }
bool IniDocument::save(const QString&) const { return false; }
// The empty braces make a nullopt, which means no such key, and not a key with an empty value.
std::optional<std::string> IniDocument::value(std::string_view, std::string_view) const { return {}; }
// The default is copied into a string of its own, so the result may outlive the buffer def points
// into.
std::string IniDocument::readString(std::string_view, std::string_view, std::string_view def, int) const { return std::string(def); }
bool IniDocument::setValue(std::string_view, std::string_view, std::string_view) { return false; }
bool IniDocument::removeKey(std::string_view, std::string_view) { return false; }
bool IniDocument::eraseSection(std::string_view) { return false; }
bool IniDocument::hasSection(std::string_view) const { return false; }
std::vector<std::string> IniDocument::sectionNames() const { return {}; }
IniPairs IniDocument::section(std::string_view) const { return {}; }
std::vector<std::string> IniDocument::keys(std::string_view) const { return {}; }
// The result tells whether value ended up non-empty, not whether a key was found: a default of "x"
// gives true, an empty one false. value is overwritten either way.
bool IniReadString(std::string_view, std::string_view, std::string_view def, int, const QString&, std::string& value) { value = def; return !value.empty(); }
std::string IniRead(std::string_view, std::string_view, std::string_view def, const QString&) { return std::string(def); }
int IniReadInt(std::string_view, std::string_view, int def, const QString&) { return def; }
bool IniWriteString(std::string_view, std::string_view, std::string_view, const QString&) { return false; }
bool IniDeleteKey(std::string_view, std::string_view, const QString&) { return false; }
bool IniEraseSection(std::string_view, const QString&) { return false; }
IniPairs IniReadSection(std::string_view, const QString&) { return {}; }
std::vector<std::string> IniReadSectionNames(const QString&) { return {}; }

std::string ParseFormTextLine(std::string_view, std::uint16_t, std::int32_t, std::int32_t) { return {}; }
// TextTable owns its Impl through a unique_ptr, so the type must be complete before the
// constructors and the destructor below, which need to be able to delete it.
struct TextTable::Impl {};
TextTable::TextTable() = default;
TextTable::TextTable(BuiltInTable, QString) {}
TextTable::~TextTable() = default;
void TextTable::setBuiltIn(BuiltInTable) {}
void TextTable::setOverridePath(const QString&) {}
QString TextTable::overridePath() const { return {}; }
std::string TextTable::GetFormText(std::uint16_t, std::int32_t, std::int32_t) const { return {}; }
std::string TextTable::GetBuiltInText(std::uint16_t, std::int32_t, std::int32_t) const { return {}; }
std::string TextTable::ReadFormTextFile(const QString&, std::uint16_t, std::int32_t, std::int32_t) const { return {}; }
void RegisterBuiltInTexts(BuiltInTable) {}
// The local static is built at the first call, and later calls get a reference to the same table.
TextTable& FormTextTable() { static TextTable t; return t; }
std::string GetFormText(std::uint16_t, std::int32_t, std::int32_t) { return {}; }
QString FormText(std::uint16_t, std::int32_t, std::int32_t) { return {}; }

bool SetCodePage(const QString&) { return true; }
QString CodePage() { return QStringLiteral("windows-1252"); }
// Each byte becomes the character of the same number, 0xE9 giving U+00E9. The size is passed along
// because a string_view need not end in a zero byte.
QString DecodeText(std::string_view bytes) { return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())); }
// Gives back the bytes DecodeText was given; a character above U+00FF has no Latin-1 byte and does
// not survive the way there and back.
std::string EncodeText(const QString& text) { return text.toLatin1().toStdString(); }

void WaitMilliseconds(unsigned) {}
// Asks done once and returns its answer without waiting; an empty function would throw here.
bool WaitUntil(const std::function<bool()>& done, unsigned, unsigned) { return done(); }

std::string OwnVersionString(const std::string&) { return {}; }
std::string GetVersionString(const QString&, const std::string&) { return {}; }

// Both ends belong to the range: 904 is quiet, 905 is not.
bool IsQuietErrorCode(int code) { return code >= 901 && code <= 904; }
std::string ErrorCodeText(int) { return {}; }
std::string StripComment(std::string_view line) { return std::string(line); }
std::vector<std::string> SplitTabText(std::string_view) { return {}; }
std::string GetFieldByLetter(char, std::string_view) { return {}; }
// This and the next two differ only in the letter they pass on, so a change to GetFieldByLetter
// reaches all three.
std::string GetNameField(std::string_view d) { return GetFieldByLetter('N', d); }
std::string GetCodeField(std::string_view d) { return GetFieldByLetter('R', d); }
std::string GetFlagField(std::string_view d) { return GetFieldByLetter('F', d); }
std::string StripMarkChar(std::string_view text, char) { return std::string(text); }
std::string ByteToHexText(std::uint8_t) { return "00"; }
std::uint8_t HexTextToByte(std::string_view) { return 0; }
int BinStrToIntDef(std::string_view, int def) { return def; }
int MaskFlagBits(std::string_view, std::string_view) { return 0; }
char SystemDecimalSeparator() { return '.'; }
// The text is edited in place through the reference; with these bodies it keeps its value through
// formatting and unformatting alike.
void FormatPriceText(std::string&, int, int, char) {}
void UnformatPriceText(std::string&, int, char) {}
void FormatDecimalText(std::string&, int, char) {}
void RightAlignDigits(std::string&, int) {}
void StripNumberText(std::string&, char) {}
bool IncDigitText(std::string&) { return false; }
bool IsAllZeroText(std::string_view) { return true; }
std::string SubtractDigitText(std::string_view, std::string_view) { return {}; }
EcrColorDepth EcrColorDepthFromParam(std::string_view) { return EcrColorDepth::Bits8; }
RgbColor EcrColorToRgb(int, EcrColorDepth) { return {}; }
int RgbToEcrColor(RgbColor, EcrColorDepth) { return 0; }
TReportData ParseReportDataLine(std::string_view) { return {}; }

}  // namespace common

/*
 * Checks the ini reader and writer at three levels: a document held in memory, one-call functions
 * that take a file path, and the choice between the program folder's settings file and a user's
 * own copy. Most tests compare exact bytes, so a change to spacing, line ends or untouched lines
 * shows up as a failure. The file tests also compare permission bits and, in the last one, the
 * inode and owner. Several tests change state of the whole process (umask, environment, effective
 * user) and depend on it being put back before the next test runs.
 */
#include "common/inifile.h"
#include "tests/common/readonlyinstall.h"
#include "tests/common/testfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace common;
using testing_support::TempProgramFolder;

namespace {

// Each line feeds a row of the read table below. Port and port, like [Comm] and [comm], differ
// only in case, so they show that the first match wins. Changing a line here also changes the
// section and key lists expected in SectionsAndKeys.
const char* const kSample =
    "; settings of one job\r\n"
    "[Comm]\r\n"
    "Port = 3\r\n"
    "  BaudRate=9600  \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Mismatched=\"abc'\r\n"
    "Empty=\r\n"
    "this line is bad\r\n"
    "port=4\r\n"
    "Path=a=b\r\n"
    "\r\n"
    "[ Fonts ]\r\n"
    "Name=Arial\r\n"
    "[comm]\r\n"
    "Other=never seen\r\n";

// The mask drops the file type and keeps the permission bits, so the result compares directly with
// 0600. If stat fails, the zeroed struct gives 0, which matches none of the expected modes.
unsigned modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(IniRead, PrivateProfileRules)
{
    TempProgramFolder folder;
    const QString file = folder.write(QStringLiteral("job.pnt"), kSample);
    // The expected result tells whether the returned text is non-empty, not whether the key was
    // found: a missing key with default "dflt" gives true, while the present but empty key gives
    // false. A size of 0 sets no limit; any other size counts a terminating byte, so 3 leaves room
    // for two characters.
    struct Case {
        const char *section, *key, *def;
        int size;
        std::string expected;
        bool result;
    };
    // The size limit cuts defaults as well as stored values: "default" with size 4 comes back as
    // "def".
    const std::vector<Case> cases = {
        {"Comm", "Port", "", 0, "3", true},
        {"COMM", "PORT", "", 0, "3", true},           // case ignored, the first key wins
        {"comm", "baudrate", "", 0, "9600", true},    // blanks around the line dropped
        {"Comm", "Quoted", "", 0, "  spaced  ", true},  // outer quotes dropped, inside kept
        {"Comm", "Single", "", 0, "x", true},
        {"Comm", "Mismatched", "", 0, "\"abc'", true},
        {"Comm", "Empty", "dflt", 0, "", false},      // an empty value is a value
        {"Comm", "Path", "", 0, "a=b", true},
        {"Comm", "Other", "dflt", 0, "dflt", true},   // only the first section counts
        {"Comm", "Missing", "dflt", 0, "dflt", true},
        {"Comm", "Missing", "", 0, "", false},
        {"Fonts", "Name", "", 0, "Arial", true},      // "[ Fonts ]"
        {"None", "Name", "dflt", 0, "dflt", true},
        {"Comm", "BaudRate", "", 3, "96", true},      // buffer of 3: two bytes
        {"Comm", "BaudRate", "", 1, "", false},
        {"Comm", "Missing", "default", 4, "def", true},
        {"Comm", "this line is bad", "dflt", 0, "dflt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // Starts with text no row expects, so a call that returns false without setting the output
        // is caught too.
        std::string value = "stale";
        EXPECT_EQ(IniReadString(c.section, c.key, c.def, c.size, file, value), c.result);
        EXPECT_EQ(value, c.expected);
    }
    std::string value;
    // A file that does not exist reads like a missing key: the default comes back and counts as a
    // result.
    EXPECT_TRUE(IniReadString("Comm", "Port", "7", 0, folder.file(QStringLiteral("none.ini")), value));
    EXPECT_EQ(value, "7");
    EXPECT_EQ(IniReadInt("Comm", "Port", -1, file), 3);
    // "Arial" is not a number, so the caller's default is returned.
    EXPECT_EQ(IniReadInt("Fonts", "Name", -1, file), -1);
}

TEST(IniRead, SectionsAndKeys)
{
    const IniDocument doc(kSample);
    // Names come in file order with their own spelling, and the second comm is listed although
    // lookups by name stop at the first.
    EXPECT_EQ(doc.sectionNames(), (std::vector<std::string>{"Comm", "Fonts", "comm"}));
    const IniPairs fonts = doc.section("fonts");
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0], (std::pair<std::string, std::string>{"Name", "Arial"}));
    // Both spellings of Port are listed, while the line without an equals sign is no key.
    EXPECT_EQ(doc.keys("Comm"), (std::vector<std::string>{"Port", "BaudRate", "Quoted", "Single", "Mismatched",
                                                          "Empty", "port", "Path"}));
    EXPECT_TRUE(doc.section("none").empty());
    EXPECT_TRUE(doc.hasSection("FONTS"));
}

TEST(IniWrite, ChangesOnlyTheLineItMust)
{
    // Mixes both kinds of line end and has none after X=1, so each case shows which line ends an
    // edit keeps and which it adds.
    const std::string original =
        "; keep me\n"
        "[A]\n"
        "  Key = old ; not a comment\n"
        "junk without equals\n"
        "Second=2\n"
        "\n"
        "[B]\r\n"
        "X=1";
    struct Case {
        const char *name, *section, *key, *value;
        std::string expected;
    };
    // A replaced line keeps its indent but loses the blanks around the equals sign, and "; not a
    // comment" goes with the old value it was part of. Added lines end in CR LF even among LF
    // lines. Third goes before the blank line that closes section A, and X=1 first gets a line end
    // so that Y=2 or [C] does not run into it.
    const std::vector<Case> cases = {
        {"existing key keeps its spelling and line end", "a", "KEY", "new",
         "; keep me\n[A]\n  Key=new\njunk without equals\nSecond=2\n\n[B]\r\nX=1"},
        {"new key after the section's last key", "A", "Third", "3",
         "; keep me\n[A]\n  Key = old ; not a comment\njunk without equals\nSecond=2\nThird=3\r\n\n[B]\r\nX=1"},
        {"new key in a last section without a final line end", "B", "Y", "2",
         "; keep me\n[A]\n  Key = old ; not a comment\njunk without equals\nSecond=2\n\n[B]\r\nX=1\r\nY=2\r\n"},
        {"new section at the end", "C", "Z", "", original + "\r\n[C]\r\nZ=\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case, since the expected bytes assume only one edit.
        IniDocument doc(original);
        ASSERT_TRUE(doc.setValue(c.section, c.key, c.value));
        EXPECT_EQ(doc.bytes(), c.expected);
        EXPECT_EQ(doc.readString(c.section, c.key), c.value);
    }
}

TEST(IniWrite, EraseSectionAndKey)
{
    // Sections B and b match the same name, so one erase must take only the first. The comment and
    // blank line above [B] stay because they belong to section A's lines.
    IniDocument doc("[A]\r\nk=1\r\n; about B\r\n\r\n[B]\r\nk=2\r\n[C]\r\nk=3\r\n[b]\r\nk=4\r\n");
    EXPECT_TRUE(doc.eraseSection("b"));
    EXPECT_EQ(doc.bytes(), "[A]\r\nk=1\r\n; about B\r\n\r\n[C]\r\nk=3\r\n[b]\r\nk=4\r\n");
    // Removing a section's last key leaves its header in place.
    EXPECT_TRUE(doc.removeKey("C", "K"));
    EXPECT_EQ(doc.bytes(), "[A]\r\nk=1\r\n; about B\r\n\r\n[C]\r\n[b]\r\nk=4\r\n");
    EXPECT_FALSE(doc.eraseSection("none"));
    EXPECT_FALSE(doc.removeKey("A", "none"));
}

TEST(IniWrite, RefusesLineBreaksAndEmptyNames)
{
    IniDocument doc("[A]\r\nk=1\r\n");
    EXPECT_FALSE(doc.setValue("A", "k", "two\r\nlines"));
    EXPECT_FALSE(doc.setValue("A", "", "v"));
    EXPECT_FALSE(doc.setValue("", "k", "v"));
    // The first equals sign ends a key, so this line would read back as key k with value "x=v".
    EXPECT_FALSE(doc.setValue("A", "k=x", "v"));
    // A key line that would read as a section or a comment could never be read back.
    EXPECT_FALSE(doc.setValue("A", "[k]", "v"));
    EXPECT_FALSE(doc.setValue("A", " ;k", "v"));
    // After all the refusals the bytes are unchanged, so a refused edit leaves nothing half done.
    EXPECT_EQ(doc.bytes(), "[A]\r\nk=1\r\n");
}

TEST(IniFile, WriteThroughTheFile)
{
    TempProgramFolder folder;
    const QString fresh = folder.file(QStringLiteral("orvik.ini"));
    EXPECT_TRUE(IniWriteString("Comm", "Password", "secret", fresh));
    EXPECT_EQ(folder.read(QStringLiteral("orvik.ini")), "[Comm]\r\nPassword=secret\r\n");
    EXPECT_EQ(modeOf(fresh), 0600u);  // a new file may hold a password

    const QString shared = folder.write(QStringLiteral("job.ini"), "[Win]\nTop=1\n");
    ::chmod(QFile::encodeName(shared).constData(), 0644);
    EXPECT_TRUE(IniWriteString("win", "Left", "5", shared));
    EXPECT_EQ(folder.read(QStringLiteral("job.ini")), "[Win]\nTop=1\nLeft=5\r\n");
    EXPECT_EQ(modeOf(shared), 0644u);  // an existing file keeps its mode

    EXPECT_TRUE(IniDeleteKey("Win", "Top", shared));
    // Erasing a section that is not there succeeds here, unlike eraseSection on a document, which
    // returns false.
    EXPECT_TRUE(IniEraseSection("Nothing", shared));
    EXPECT_EQ(folder.read(QStringLiteral("job.ini")), "[Win]\nLeft=5\r\n");
    EXPECT_EQ(IniReadSection("WIN", shared), (IniPairs{{"Left", "5"}}));
    EXPECT_EQ(IniReadSectionNames(shared), (std::vector<std::string>{"Win"}));
    EXPECT_TRUE(IniEraseSection("win", shared));
    EXPECT_EQ(folder.read(QStringLiteral("job.ini")), "");

    // Failures return false and never throw.
    EXPECT_FALSE(IniWriteString("A", "k", "v", folder.file(QStringLiteral("no/folder/x.ini"))));
    EXPECT_FALSE(IniWriteString("A", "k", "v", folder.path()));  // a folder, not a file
    EXPECT_FALSE(IniWriteString("A", "k", "bad\nvalue", fresh));
}

namespace {

// Gives 0 for a file that cannot be examined, so a file that was never made fails the mode checks.
unsigned iniModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0;
}

}  // namespace

TEST(IniFile, AJobsIniAndPntTakeTheUmaskAndAPasswordKeepsAPntToItsOwner)
{
    TempProgramFolder folder;
    // With umask 002 a file created as 0666 ends up 0664, which sets the expected group-writable
    // mode apart from 0600. The umask belongs to the whole process and is restored at the end; the
    // checks in between are EXPECTs, so a failed one does not skip that.
    const mode_t old = ::umask(002);
    for (const char* name : {"store.ini", "store.pnt", "orvik.ini", "store.sgp"})
        EXPECT_TRUE(IniWriteString("Win", "Top", "1", folder.file(QLatin1String(name))));
    // The program's settings are every user's of a shared program folder.
    for (const char* name : {"store.ini", "store.pnt", "orvik.ini"})
        EXPECT_EQ(iniModeOf(folder.file(QLatin1String(name))), 0664u) << name << ", group-writable";
    for (const char* name : {"store.sgp"})
        EXPECT_EQ(iniModeOf(folder.file(QLatin1String(name))), 0600u) << name << " may hold a password";
    // The .pnt is its owner's while it holds the FTP or PC-server password, and
    // the group's again once it does not.
    const QString pnt = folder.file(QStringLiteral("store.pnt"));
    struct Step {
        const char* password;
        unsigned mode;
    };
    // The order matters: the file starts at 0664, tightens with the first password, stays tight
    // when it changes and opens again when it is emptied.
    for (const Step& step : {Step{"secret", 0600u}, Step{"other", 0600u}, Step{"", 0664u}}) {
        EXPECT_TRUE(IniWriteString("Ports", "Password", step.password, pnt));
        // A second write that leaves the password alone, so the mode must follow what the file
        // holds and not just the key being written.
        EXPECT_TRUE(IniWriteString("Win", "Top", step.password, pnt));
        EXPECT_EQ(iniModeOf(pnt), step.mode) << "password \"" << step.password << '"';
    }
    ::umask(old);
}

TEST(ProgramSettings, AProgramFolderTheUserMayNotWriteGetsTheUsersOwnCopyOfItsIni)
{
    const std::string defaults = "[Option]\r\nCodePage=windows-1250\r\n[SerialDevices]\r\nCom2=/dev/ttyUSB0\r\n";
    // The ASSERT inside the lambda returns from the lambda only, not from the test.
    testing_support::ReadOnlyInstall install({}, [&](const QString& program) {
        QFile f(program + QStringLiteral("/orvik.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(defaults.data(), qint64(defaults.size()));
    });
    if (!install.ok())
        GTEST_SKIP() << install.reason();
    const QString programIni = install.program() + QStringLiteral("/orvik.ini");
    // Asked before the copy is made; the same call after MakeProgramSettingsFile must give the
    // user's file, so these steps cannot be reordered.
    EXPECT_EQ(ProgramSettingsFile(programIni), programIni) << "read-only defaults until the user has a copy";
    QString error;
    EXPECT_EQ(MakeProgramSettingsFile(programIni, &error), install.userIni()) << error.toStdString();
    EXPECT_EQ(ProgramSettingsFile(programIni), install.userIni());
    std::string copy;
    ASSERT_TRUE(ReadFileBytes(install.userIni(), copy));
    EXPECT_EQ(copy, defaults);
    EXPECT_EQ(iniModeOf(install.userIni()), 0600u);
    // The copy is the user's: a write changes it, never the program folder's.
    EXPECT_TRUE(IniWriteString("Default Directory", "Path", "/home/x/", ProgramSettingsFile(programIni)));
    // The write went to another section, and the setting copied from the defaults is still there.
    EXPECT_EQ(IniRead("Option", "CodePage", "", install.userIni()), "windows-1250");

    // No settings folder can be made: the program folder's file, and why.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(install.program() + QStringLiteral("/config")));
    // When no copy can be made the call still returns a usable path, so the reason is found only
    // in the error text.
    EXPECT_EQ(MakeProgramSettingsFile(programIni, &error), programIni);
    EXPECT_TRUE(error.contains(QStringLiteral("Permission denied"))) << error.toStdString();
}

TEST(ProgramSettings, AWritableProgramFolderKeepsThemInItsOwnIni)
{
    TempProgramFolder folder;
    // An empty folder stands in for the user's configuration, so settings of whoever runs the test
    // play no part.
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString programIni = folder.file(QStringLiteral("orvik.ini"));
    // The ini has not been written yet: a writable folder is enough for its path to be chosen.
    EXPECT_EQ(MakeProgramSettingsFile(programIni), programIni);
    EXPECT_EQ(ProgramSettingsFile(programIni), programIni);
    EXPECT_EQ(UserConfigFolder(), config.path() + QStringLiteral("/orvik"));
    // Asking for the paths must not create the user's folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(UserConfigFolder()));
    qputenv("XDG_CONFIG_HOME", saved);
}


// A settings file another user keeps to himself, in a folder both may write:
// a document that could not read it writes nothing over it, while a file
// that is not there yet is made.
TEST(IniFile, ADocumentWhoseFileCouldNotBeReadRefusesToSave)
{
    TempProgramFolder folder;
    // Write permission on the folder is enough to replace a file in it, even one the user cannot
    // read. Without this the save could fail for lack of access and the refusal would prove
    // nothing.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    const std::string theirs = "[Modem]\r\nUseModem=1\r\nTelNo=5550000\r\n[TerminalAddress]\r\nID1=B\r\n";
    const QString pnt = folder.write(QStringLiteral("store.pnt"), theirs);
    ASSERT_EQ(::chmod(QFile::encodeName(pnt).constData(), 0600), 0);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(pnt).constData(), &before), 0);
    {
        // The block bounds the change of user: its end restores the ids, so the reads and stats
        // below run as the file's owner again.
        testing_support::AsOtherUser user;
        // AT_EACCESS tests the effective ids, the only ones switched. When the test is not run as
        // root no switch takes place, the file stays readable to its owner, and the test is
        // skipped.
        if (!user.ok() || ::faccessat(AT_FDCWD, QFile::encodeName(pnt).constData(), R_OK, AT_EACCESS) == 0)
            GTEST_SKIP() << "no user who may not read the file";
        IniDocument doc;
        EXPECT_FALSE(doc.load(pnt));
        EXPECT_EQ(doc.loadFailure(), pnt + QStringLiteral(": Permission denied"));
        doc.setValue("Modem", "UseModem", "0");
        QString error;
        EXPECT_FALSE(doc.save(pnt, &error));
        EXPECT_EQ(error, doc.loadFailure());

        // No file yet: nothing to lose, the document makes it.
        const QString fresh = folder.file(QStringLiteral("fresh.pnt"));
        // load returns false for a missing file too; the empty loadFailure is what tells it from
        // an unreadable one and lets save go ahead.
        EXPECT_FALSE(doc.load(fresh));
        EXPECT_TRUE(doc.loadFailure().isEmpty());
        doc.setValue("Modem", "UseModem", "0");
        EXPECT_TRUE(doc.save(fresh));
    }
    EXPECT_EQ(folder.read(QStringLiteral("store.pnt")), theirs);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(pnt).constData(), &after), 0);
    // The same inode shows that the file was not swapped for a new one, which equal contents alone
    // would not reveal.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(folder.read(QStringLiteral("fresh.pnt")), "[Modem]\r\nUseModem=0\r\n");
}

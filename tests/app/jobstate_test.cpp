// Program settings kept by the main window's state: recent files, default
// directory, fonts, dialog folders, the what's-new switch and the copy of the
// communication settings into a new job's settings file.
#include "app/core/jobstate.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "tests/common/readonlyinstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using orvik::JobState;

// Every test gets a new folder of its own that plays the program folder, and a JobState started on
// it, so orvik.ini in that folder is the program's settings file and nothing carries over from
// another test's files.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // folder to work in.
        ASSERT_TRUE(dir_.isValid());
        state_.PFormCreate(QFile::encodeName(dir_.path()).toStdString());
    }
    // The current directory belongs to the whole process. It is moved away here because dir_ is
    // removed only after TearDown, and a later test must not start in a deleted folder.
    void TearDown() override { QDir::setCurrent(QDir::tempPath()); }
    QString path(const QString &name) const { return dir_.path() + QLatin1Char('/') + name; }
    std::string spath(const QString &name) const { return QFile::encodeName(path(name)).toStdString(); }
    std::string ini(const char *section, const char *key) const
    {
        return common::IniRead(section, key, "<none>", path(QStringLiteral("orvik.ini")));
    }
    // Changes the file behind state_'s back, as an earlier run or a user's editor would.
    void writeIni(const char *section, const char *key, const char *value)
    {
        common::IniWriteString(section, key, value, path(QStringLiteral("orvik.ini")));
    }

    // Declared before state_, so it is destroyed after it: the folder is still there for as long
    // as the JobState lives.
    QTemporaryDir dir_;
    JobState state_;
};

TEST_F(SettingsTest, RecentFilesKeepNineNewestFirstWithoutDuplicates)
{
    struct Case {
        std::vector<std::string> opened;
        std::vector<std::string> expected;
    };
    // Opening a, b, a moves a back to the front and leaves two entries. Opening 1 to 10 pushes out
    // the oldest, 1, and leaves 10 down to 2. When a relative and an absolute spelling meet, the
    // one opened last stays, while Data/s.edf and Data/S.EDF remain two jobs.
    const std::vector<Case> cases = {
        {{"a.edf", "b.edf", "a.edf"}, {"a.edf", "b.edf"}},
        {{"x/A.edf", "x/a.edf"}, {"x/a.edf", "x/A.edf"}},   // letter case counts
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, {"10", "9", "8", "7", "6", "5", "4", "3", "2"}},
        {{"a&b.edf"}, {"a&b.edf"}},
        // An entry an earlier version kept relative is the same job as its absolute spelling.
        {{"Data/S.EDF", "b.edf", spath(QStringLiteral("Data/S.EDF"))}, {spath(QStringLiteral("Data/S.EDF")), "b.edf"}},
        {{"./Data/../Data/S.EDF", spath(QStringLiteral("Data/S.EDF"))}, {spath(QStringLiteral("Data/S.EDF"))}},
        {{"Data/s.edf", spath(QStringLiteral("Data/S.EDF"))}, {spath(QStringLiteral("Data/S.EDF")), "Data/s.edf"}},
    };
    for (const Case &c : cases) {
        // The same state_ serves all cases, so the stored list has to go or the entries of the
        // case before would show up in this one.
        QFile::remove(path(QStringLiteral("orvik.ini")));
        for (const std::string &p : c.opened)
            state_.SaveEdfName(p);
        EXPECT_EQ(state_.RecentFiles(), c.expected);
        // The count is that of the entries kept, not of the files opened: ten opened give "9".
        // Items are numbered from 1, the newest first.
        EXPECT_EQ(ini("EdfFiles", "Count"), std::to_string(c.expected.size()));
        EXPECT_EQ(ini("EdfFiles", "Item1"), c.expected.front());
    }
}

TEST_F(SettingsTest, RecentFileCountOutOfRangeOrUnreadable)
{
    // Twelve entries are really there, so the nine read below come from the limit on the count and
    // not from missing items.
    for (int i = 1; i <= 12; ++i)
        writeIni("EdfFiles", ("Item" + std::to_string(i)).c_str(), ("f" + std::to_string(i)).c_str());
    writeIni("EdfFiles", "Count", "12");
    EXPECT_EQ(state_.RecentFiles().size(), 9u);
    // A count that is no number reads as an empty list, although Item1 to Item12 are still in the
    // file.
    writeIni("EdfFiles", "Count", "x");
    EXPECT_TRUE(state_.RecentFiles().empty());
    writeIni("EdfFiles", "Count", "-3");
    EXPECT_TRUE(state_.RecentFiles().empty());
    // Saving on top of a count of -3 starts a new list of one; the old items left in the file do
    // not come back.
    state_.SaveEdfName("new");
    EXPECT_EQ(state_.RecentFiles(), std::vector<std::string>{"new"});
}

// The program's settings are every user's of the program folder, as the umask
// gives; only while they hold the FTP or PC-server password (kept there while
// no job is open) are they their owner's alone.
TEST_F(SettingsTest, ProgramIniIsReadableAsTheUmaskGivesUnlessItHoldsAPassword)
{
    // With this umask a new file gets 0666 less 022, which is 0644. The umask is the process's
    // own, so the old value is kept to be put back.
    const mode_t saved = ::umask(022);
    // Looks at the permission bits alone. A failed stat is noted with EXPECT because ASSERT cannot
    // be used in a function that returns a value; the zeroed struct then gives mode 0.
    auto mode = [&] {
        struct stat st {};
        EXPECT_EQ(stat(spath(QStringLiteral("orvik.ini")).c_str(), &st), 0);
        return st.st_mode & 0777;
    };
    // SetUp has already had the file written, so it is removed to see the mode given at creation.
    QFile::remove(path(QStringLiteral("orvik.ini")));
    state_.SaveEdfName("a.edf");
    EXPECT_EQ(mode(), 0644u) << "created";
    // This write goes straight to the ini functions, so the change of mode comes with the write
    // itself and needs no JobState.
    writeIni("Ports", "Password", "secret");
    EXPECT_EQ(mode(), 0600u) << "holding a password";
    // An empty value counts as no password: the key is still written, yet the file is opened up
    // again.
    writeIni("Ports", "Password", "");
    EXPECT_EQ(mode(), 0644u) << "the password gone";
    // One an earlier version made private is opened up at its next write.
    ::chmod(spath(QStringLiteral("orvik.ini")).c_str(), 0600);
    state_.SaveEdfName("b.edf");
    EXPECT_EQ(mode(), 0644u) << "made private before";
    ::umask(saved);
}

// A program folder two users may write: the second one's copy starts on the
// same settings without a word; where the first one's hold his password, the
// second keeps a copy of his own that starts without them.
TEST(SharedProgramFolder, ASecondUserKeepsTheSettingsWithoutAFault)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ::chmod(QFile::encodeName(folder.path()).constData(), 0777);
    // Stands for the user's settings folder. It is writable for everybody because the second user
    // must be able to put his own copy there.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("config")));
    ::chmod(QFile::encodeName(folder.path() + QStringLiteral("/config")).constData(), 0777);
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path() + QStringLiteral("/config")));
    const QString programIni = folder.path() + QStringLiteral("/orvik.ini");
    const std::string program = QFile::encodeName(folder.path()).toStdString();
    const mode_t saved = ::umask(022);
    // Without a password the first user's file is left readable for others; with one it is 0600,
    // and the second user cannot read it.
    for (const bool password : {false, true}) {
        // Both files go, or the second pass would start on the list the first pass left.
        QFile::remove(programIni);
        QFile::remove(folder.path() + QStringLiteral("/config/orvik.ini"));
        {
            // The block ends the first user's JobState before the second user begins.
            JobState first;
            first.PFormCreate(program);
            first.SaveEdfName("first.EDF");
            if (password)
                common::IniWriteString("Ports", "Password", "secret", programIni);
        }
        // Lives until the end of the pass, so the next pass starts as the first user again.
        testing_support::AsOtherUser other;
        if (!other.ok())
            GTEST_SKIP() << "cannot act as another user";
        std::vector<std::string> faults;
        JobState second;
        // Set before PFormCreate, so that a fault met while starting is caught as well.
        second.ReportSettingsFault = [&](const std::string &text) { faults.push_back(text); };
        second.PFormCreate(program);
        second.SaveEdfName("second.EDF");
        EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults[0]);
        if (!password) {
            EXPECT_EQ(second.ProgramIni, QFile::encodeName(programIni).toStdString());
            // The second user's entry goes in front of the one he found, so the list was read and
            // carried on, not begun anew.
            EXPECT_EQ(second.RecentFiles(), (std::vector<std::string>{"second.EDF", "first.EDF"}));
        } else {
            // The settings went to another file, which holds his own entry alone and no trace of
            // the password.
            EXPECT_NE(second.ProgramIni, QFile::encodeName(programIni).toStdString());
            EXPECT_EQ(second.RecentFiles(), std::vector<std::string>{"second.EDF"});
            EXPECT_EQ(common::IniRead("Ports", "Password", "<none>", QFile::decodeName(second.ProgramIni.c_str())),
                      "<none>");
        }
    }
    ::umask(saved);
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST_F(SettingsTest, DefaultDirectoryFallsBackToDataFolderAndIsWrittenBack)
{
    const std::string fallback = spath(QStringLiteral("Data/"));
    // The start in SetUp found no stored path, so the fallback is already both in use and in the
    // file.
    EXPECT_EQ(state_.DefaultDir, fallback);
    EXPECT_EQ(ini("Default Directory", "Path"), fallback);

    QDir(dir_.path()).mkpath(QStringLiteral("jobs"));
    writeIni("Default Directory", "Path", spath(QStringLiteral("jobs")).c_str());
    // A second JobState on the same folder stands for a restart of the program.
    JobState again;
    again.PFormCreate(QFile::encodeName(dir_.path()).toStdString());
    // A stored folder that exists is taken as it is written, without the trailing slash the
    // fallback has.
    EXPECT_EQ(again.DefaultDir, spath(QStringLiteral("jobs")));

    writeIni("Default Directory", "Path", "/no/such/folder");
    // PFormCreate may be called again on the same object; it reads the settings anew and replaces
    // the folder that no longer holds.
    again.PFormCreate(QFile::encodeName(dir_.path()).toStdString());
    EXPECT_EQ(again.DefaultDir, fallback);
    EXPECT_EQ(ini("Default Directory", "Path"), fallback);
}

TEST_F(SettingsTest, CodePageComesFromTheProgramIni)
{
    EXPECT_EQ(common::CodePage(), QStringLiteral("windows-1252"));
    EXPECT_EQ(common::DecodeText("\xe9"), QStringLiteral("\u00e9"));

    // The byte E9 is an e with acute accent in windows-1252 and a Greek iota in ISO-8859-7, so one
    // byte shows which table is in use.
    writeIni("Option", "CodePage", "ISO-8859-7");
    JobState greek;
    greek.PFormCreate(QFile::encodeName(dir_.path()).toStdString());
    EXPECT_EQ(common::DecodeText("\xe9"), QStringLiteral("\u03b9"));

    // The code page is shared by the whole process and set by PFormCreate, so going back takes a
    // new start and not only the changed key.
    writeIni("Option", "CodePage", "windows-1252");
    greek.PFormCreate(QFile::encodeName(dir_.path()).toStdString());
    EXPECT_EQ(common::DecodeText("\xe9"), QStringLiteral("\u00e9"));
}

TEST_F(SettingsTest, FontsFollowTheCurrentSettingsFile)
{
    state_.RestoreFont();
    EXPECT_EQ(state_.Font, (orvik::FontSpec{"MS Sans Serif", 8, false}));
    EXPECT_EQ(state_.FixedFont, (orvik::FontSpec{"Courier New", 10, true}));
    EXPECT_EQ(state_.PrintFont, (orvik::FontSpec{"Arial", 9, false}));

    writeIni("Font", "Name", "Noto Sans");
    // Each key falls back by itself: the name is taken from the file although the size beside it
    // cannot be read.
    writeIni("Font", "Size", "big");
    state_.RestoreFont();
    EXPECT_EQ(state_.Font, (orvik::FontSpec{"Noto Sans", 8, false}));   // unreadable size: default

    // A job open: its .pnt carries the fonts; the program ini keeps its own.
    state_.DeriveJobPaths(spath(QStringLiteral("job.edf")));
    state_.JobOpen = true;
    state_.Font = {"DejaVu Sans", 12, false};
    state_.SaveFont();
    EXPECT_EQ(common::IniRead("Font", "Name", "", path(QStringLiteral("job.pnt"))), "DejaVu Sans");
    EXPECT_EQ(common::IniRead("Font", "Size", "", path(QStringLiteral("job.pnt"))), "12");
    EXPECT_EQ(ini("Font", "Name"), "Noto Sans");

    // Closing the job takes both steps here. ClearJobFields points PntPath back at the program
    // ini, so RestoreFont finds Noto Sans there and drops the DejaVu Sans still in memory.
    state_.JobOpen = false;
    state_.ClearJobFields();
    state_.RestoreFont();
    EXPECT_EQ(state_.Font.name, "Noto Sans");
}

TEST_F(SettingsTest, DialogFoldersUseTheCurrentSettingsFile)
{
    // The folder must exist, because a stored folder that does not is passed over for DefaultDir,
    // as the check on File_New below shows. The file a.edf itself is never made.
    QDir(dir_.path()).mkpath(QStringLiteral("edf"));
    EXPECT_EQ(state_.DialogFolder("OpenDialog", "File_Open"), state_.DefaultDir);
    state_.StoreDialogFolder("OpenDialog", "File_Open", spath(QStringLiteral("edf/a.edf")));
    EXPECT_EQ(state_.DialogFolder("OpenDialog", "File_Open"), spath(QStringLiteral("edf/")));

    writeIni("SaveDialog", "File_New", "/no/such/folder/");
    EXPECT_EQ(state_.DialogFolder("SaveDialog", "File_New"), state_.DefaultDir);

    // While a job is open the folder goes into its .pnt.
    state_.DeriveJobPaths(spath(QStringLiteral("job.edf")));
    // JobOpen is not set here: deriving the job's paths is enough to send the folder to the .pnt.
    state_.StoreDialogFolder("SaveDialog", "File_SaveAs", spath(QStringLiteral("edf/b.edf")));
    EXPECT_EQ(common::IniRead("SaveDialog", "File_SaveAs", "", path(QStringLiteral("job.pnt"))),
              spath(QStringLiteral("edf/")));
    EXPECT_EQ(ini("SaveDialog", "File_SaveAs"), "<none>");
}

TEST_F(SettingsTest, WhatsNewSwitch)
{
    EXPECT_FALSE(state_.WhatsNewSuppressed());   // missing key: shown
    state_.SetWhatsNewSuppressed(true);
    // The key reads the other way round from its name: Visible=1 means the list is not shown.
    EXPECT_EQ(ini("NewSetupList", "Visible"), "1");
    EXPECT_TRUE(state_.WhatsNewSuppressed());
    state_.SetWhatsNewSuppressed(false);
    EXPECT_EQ(ini("NewSetupList", "Visible"), "0");
    EXPECT_FALSE(state_.WhatsNewSuppressed());
}

TEST_F(SettingsTest, DerivedJobPaths)
{
    // Only the extension of the file name is replaced; the dot in the folder x.y must be left
    // alone.
    state_.DeriveJobPaths("/d/x.y/job.edf");
    EXPECT_EQ(state_.EdfIniPath, "/d/x.y/job.ini");
    EXPECT_EQ(state_.PntPath, "/d/x.y/job.pnt");
    EXPECT_EQ(state_.SedPath, "/d/x.y/job.sed");
    EXPECT_EQ(state_.EcmPath, "/d/x.y/job.ecm");
    EXPECT_EQ(state_.KcmPath, "/d/x.y/job.kcm");
    // Without an extension the new one is appended. Cutting at the last dot of the whole path
    // would give /d/x.ini instead.
    state_.DeriveJobPaths("/d/x.y/job");
    EXPECT_EQ(state_.EdfIniPath, "/d/x.y/job.ini");
    state_.ClearJobFields();
    EXPECT_EQ(state_.PntPath, state_.ProgramIni);
    EXPECT_TRUE(state_.EdfPath.empty());
}

TEST_F(SettingsTest, CopyCommPortSettingCopiesTheTwoBlocks)
{
    struct Case {
        const char *source;
        const char *expected;
    };
    // Ports is written first whatever the order in the source, as the second case shows. Its bare
    // line feeds become CR LF, and the last line, which has no ending, gets one.
    const Case cases[] = {
        {"[EdfFiles]\r\nCount=1\r\n[Ports]\r\nPort=2\r\nFTP=1\r\n[Font]\r\nName=A\r\n[TerminalAddress]\r\nId=7\r\n",
         "[Ports]\r\nPort=2\r\nFTP=1\r\n[TerminalAddress]\r\nId=7\r\n"},
        {"[TerminalAddress]\nId=7\n[Ports]\nPort=1", "[Ports]\r\nPort=1\r\n[TerminalAddress]\r\nId=7\r\n"},
        {"[ports]\r\nPort=2\r\n", ""},   // the header must match exactly
        {"", ""},
    };
    for (const Case &c : cases) {
        const QString source = path(QStringLiteral("src.ini"));
        QFile::remove(source);
        ASSERT_TRUE(common::ReplaceFileAtomic(source, c.source));
        const std::string dest = spath(QStringLiteral("job.pnt"));
        ASSERT_TRUE(JobState::CopyCommPortSetting(QFile::encodeName(source).toStdString(), dest));
        std::string bytes;
        // Compared byte by byte, since reading by key would hide the line endings and the order of
        // the blocks.
        common::ReadFileBytes(path(QStringLiteral("job.pnt")), bytes);
        EXPECT_EQ(bytes, c.expected) << c.source;
        QFile::remove(path(QStringLiteral("job.pnt")));
    }
    // A new settings file takes the umask's modes, as the job's other files
    // do, unless it holds the password of the program settings it copies.
    const mode_t old = ::umask(002);
    // A source that does not exist is no failure: the new file is made all the same, with 0666
    // less 002, which is 0664.
    ASSERT_TRUE(JobState::CopyCommPortSetting(spath(QStringLiteral("missing.ini")), spath(QStringLiteral("n.pnt"))));
    ASSERT_TRUE(common::ReplaceFileAtomic(path(QStringLiteral("pw.ini")), "[Ports]\r\nFTP=1\r\nPassword=secret\r\n"));
    ASSERT_TRUE(JobState::CopyCommPortSetting(spath(QStringLiteral("pw.ini")), spath(QStringLiteral("p.pnt"))));
    ::umask(old);
    for (const auto &[name, mode] : {std::pair{"n.pnt", 0664u}, std::pair{"p.pnt", 0600u}}) {
        struct stat st {};
        ASSERT_EQ(stat(spath(QLatin1String(name)).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode) << name;
    }
}

// Installed for all users: the program folder is read-only for the user, who
// keeps the settings in a file of his own; they survive a restart.
TEST(InstalledSettings, RecentFilesDefaultDirectoryAndFontsSurviveARestart)
{
    // The program folder's ini holds only a font name, so whatever else turns up later was stored
    // by the program.
    testing_support::ReadOnlyInstall install({}, [](const QString &program) {
        common::IniWriteString("Font", "Name", "Sans", program + QStringLiteral("/orvik.ini"));
    });
    if (!install.ok())
        GTEST_SKIP() << install.reason();
    const std::string program = QFile::encodeName(install.program()).toStdString();
    const std::string home = QFile::encodeName(install.home()).toStdString();
    std::vector<std::string> faults;
    {
        JobState st;
        st.ReportSettingsFault = [&](const std::string &text) { faults.push_back(text); };
        st.PFormCreate(program);
        EXPECT_EQ(st.ProgramIni, QFile::encodeName(install.userIni()).toStdString());
        EXPECT_EQ(st.DefaultDir, home + "/orvik/") << "the user's own data folder";
        EXPECT_TRUE(QFileInfo(QString::fromStdString(st.DefaultDir)).isDir());
        st.SaveEdfName(home + "/orvik/shop.EDF");
        st.RestoreFont();
        EXPECT_EQ(st.Font.name, "Sans") << "the program folder's ini gives the defaults";
        // Only the size changes, so after the restart the name Sans and the size 12 must both be
        // found.
        st.Font.size = 12;
        st.SaveFont();
    }
    JobState again;
    again.ReportSettingsFault = [&](const std::string &text) { faults.push_back(text); };
    again.PFormCreate(program);
    EXPECT_EQ(again.RecentFiles(), std::vector<std::string>{home + "/orvik/shop.EDF"});
    EXPECT_EQ(again.DefaultDir, home + "/orvik/");
    again.RestoreFont();
    EXPECT_EQ(again.Font, (orvik::FontSpec{"Sans", 12, false}));
    EXPECT_TRUE(faults.empty());
    // The list went to the user's own file alone; the program folder's ini still has no count.
    EXPECT_EQ(common::IniRead("EdfFiles", "Count", "<none>", install.program() + QStringLiteral("/orvik.ini")), "<none>");
}

// A job's own settings file that cannot be written (a folder stands in its
// place) is said as the job's: its communication settings, fonts and dialog
// folders, not the program's settings; once a job.
TEST_F(SettingsTest, AJobsSettingsThatCannotBeKeptAreSaidAsTheJobs)
{
    std::vector<std::string> faults;
    state_.ReportSettingsFault = [&](const std::string &text) { faults.push_back(text); };
    // A folder of that name cannot be opened as a file for writing, whatever rights the user has,
    // so the test needs no change of permissions.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("S.pnt")));
    state_.DeriveJobPaths(spath(QStringLiteral("S.EDF")));
    state_.JobOpen = true;
    // This write and the one by SaveFont both fail on the same file, yet only one report may come
    // of them.
    state_.StoreDialogFolder("SaveDialog", "File_Save", spath(QStringLiteral("S.EDF")));
    state_.SaveFont();
    state_.SaveEdfName("S.EDF");   // the program's own settings are kept
    ASSERT_EQ(faults.size(), 1u);
    // The first line is compared whole; the path is looked for anywhere in the text.
    EXPECT_EQ(faults[0].substr(0, faults[0].find('\n')),
              "The job's settings cannot be kept: its communication settings, fonts and the folders its dialogs start "
              "in are not saved.");
    EXPECT_NE(faults[0].find(spath(QStringLiteral("S.pnt"))), std::string::npos) << faults[0];
    // The next job says it again.
    state_.DeriveJobPaths(spath(QStringLiteral("S.EDF")));
    state_.StoreDialogFolder("SaveDialog", "File_Save", spath(QStringLiteral("S.EDF")));
    EXPECT_EQ(faults.size(), 2u);
}

TEST(InstalledSettings, SettingsThatCannotBeKeptAreSaidOnce)
{
    testing_support::ReadOnlyInstall install{QStringList()};
    if (!install.ok())
        GTEST_SKIP() << install.reason();
    // No settings folder can be made for the user either.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(install.program() + QStringLiteral("/config")));
    std::vector<std::string> faults;
    JobState st;
    st.ReportSettingsFault = [&](const std::string &text) { faults.push_back(text); };
    st.PFormCreate(QFile::encodeName(install.program()).toStdString());
    // Three writes by three different ways share one report for the whole run.
    st.SaveEdfName("a.EDF");
    st.SetWhatsNewSuppressed(true);
    st.WriteDefaultDir();
    // Fatal, because the checks below read faults[0].
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("cannot be kept"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("Permission denied"), std::string::npos) << faults[0];
}

} // namespace

#include "comm/services.h"
#include "comm/convert/convutil.h"
#include "dialogdriver.h"

#include "common/filelayer.h"
#include "tests/common/otheruser.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ServicesTest : public vt::LibraryTest {};

TEST_F(ServicesTest, TempFilesSkipNumbersWhoseCompanionExists)
{
    vt::writeBytes(path("~zelm1d.tmp"), "");
    const QString first = varrow::makeTempFile();
    EXPECT_EQ(first, path("~zelm2.tmp"));
    EXPECT_TRUE(QFileInfo(first).isFile());
    EXPECT_EQ(QFileInfo(first).size(), 0);
    EXPECT_EQ(varrow::makeTempFile(), path("~zelm3.tmp"));
    EXPECT_EQ(varrow::companionName(first), path("~zelm2d.tmp"));
    EXPECT_EQ(varrow::workFilePath("lnkplu.tmp"), path("lnkplu.tmp"));
    EXPECT_FALSE(QFileInfo::exists(path("lnkplu.tmp")));
}

// Where the library's folder (or a conversion's work folder) takes no file,
// the work files go to the user's own private folder, never straight into
// the temporary folder every user shares.
TEST_F(ServicesTest, WorkFilesTheLibrarysFolderCannotTakeGoToTheUsersPrivateFolder)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString own = common::UserRuntimeFolder();
    ASSERT_FALSE(own.isEmpty());
    varrow::setLibraryFolder(path("gone"));
    const QString library = varrow::makeTempFile();
    const QString converter = QString::fromStdString(varrow::convert::makeTempFile(path("gone").toStdString()));
    if (!runtime.isNull())
        qputenv("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(library, own + QStringLiteral("/~zelm1.tmp"));
    EXPECT_EQ(converter, own + QStringLiteral("/~zelm2.tmp"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({QStringLiteral("~zelm*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// An orvik starting on the library's folder holds the folder's lock alone while
// it clears the work files there. Where it keeps it longer than the library
// waits (a busy machine), no work file is made in the folder meanwhile: that
// orvik, or the next to start, could clear it while the run still uses it and
// another program's run take its name. It goes to the user's own folder.
TEST_F(ServicesTest, NoWorkFileIsMadeInTheFolderWhileAnOrvikHoldsItsLockAlone)
{
    const int held = ::open(QFile::encodeName(path("orvik-instance.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const QString made = varrow::makeTempFile();
    ::close(held);
    EXPECT_FALSE(made.isEmpty());
    EXPECT_EQ(QFileInfo(made).absolutePath(), common::UserRuntimeFolder()) << made.toStdString();
    EXPECT_TRUE(QDir(QFileInfo(path("orvik-instance.lock")).absolutePath())
                    .entryList({QStringLiteral("~zelm*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    QFile::remove(made);
    // With the lock free again the file goes beside the library, under its lock.
    EXPECT_EQ(varrow::makeTempFile(), path("~zelm1.tmp"));
}

TEST_F(ServicesTest, NumberedParameterText)
{
    const QString para = path("para/p150.par");
    EXPECT_EQ(varrow::getParaTextFrom(para, 2100), QByteArray("A:B:C"));
    EXPECT_EQ(varrow::getParaTextFrom(para, 1220), QByteArray("1"));
    EXPECT_TRUE(varrow::getParaTextFrom(para, 9999).isEmpty());
    EXPECT_TRUE(varrow::getParaTextFrom(para, -1).isEmpty());
    EXPECT_TRUE(varrow::getParaTextFrom(path("para/none.par"), 1220).isEmpty());
}

TEST_F(ServicesTest, DataFileCheck)
{
    vt::writeBytes(path("zero.txt"), "");
    vt::writeBytes(path("oneempty.txt"), "\r\n");
    vt::writeBytes(path("data.txt"), "abc");
    EXPECT_EQ(varrow::checkDataFile(path("zero.txt")), 39);
    EXPECT_EQ(varrow::checkDataFile(path("oneempty.txt")), 0);
    EXPECT_EQ(varrow::checkDataFile(path("data.txt")), 0);
    EXPECT_EQ(varrow::checkDataFile(path("none.txt")), 32);
}

TEST_F(ServicesTest, BuiltInTextsAndTheOverrideFile)
{
    EXPECT_EQ(varrow::formText(1, 1, 1), QStringLiteral("Communication Port Setting"));
    EXPECT_EQ(varrow::formText(0, 1, 19), QStringLiteral("Pickup"));
    EXPECT_EQ(varrow::formText(1, 7, 7), QStringLiteral("AT&F&K0X3E0H1"));
    EXPECT_TRUE(varrow::formText(1, 1, 18).isEmpty());
    EXPECT_TRUE(varrow::formText(20, 1, 17).isEmpty());

    common::SetProgramFolder(dir.path());
    vt::writeBytes(path("itext.txt"), "#1:1:001:Port settings\r\n#1:2:1:\r\n");
    EXPECT_EQ(varrow::formText(1, 1, 1), QStringLiteral("Port settings"));
    EXPECT_EQ(varrow::formText(1, 2, 1), QStringLiteral("Terminal Address Setting"));
    common::SetProgramFolder(QString());
}

TEST(HexDigits, NibblesAndTheInputFilter)
{
    EXPECT_EQ(varrow::nibbleToHexChar(0), '0');
    EXPECT_EQ(varrow::nibbleToHexChar(10), 'A');
    EXPECT_EQ(varrow::nibbleToHexChar(15), 'F');
    EXPECT_EQ(varrow::hexCharToNibble('9'), 9);
    EXPECT_EQ(varrow::hexCharToNibble('C'), 12);

    struct Case {
        const char *in;
        int mode;
        int caret;
        const char *out;
        int caretAfter;
        bool clean;
    } cases[] = {
        {"12G-a", 2, 5, "12a", 3, false},
        {"12aF", 2, 4, "12aF", 4, true},
        {"12aF", 1, 4, "12", 2, false},
        {"-", 1, 0, "", 0, false},
    };
    for (const Case &c : cases) {
        QString text = QString::fromLatin1(c.in);
        int caret = c.caret;
        EXPECT_EQ(varrow::filterHexText(text, caret, c.mode), c.clean) << c.in;
        EXPECT_EQ(text, QLatin1String(c.out)) << c.in;
        EXPECT_EQ(caret, c.caretAfter) << c.in;
    }
}

TEST(AddressFilter, KeepsAnAddressShape)
{
    struct Case {
        const char *in;
        int caret;
        const char *out;
        int caretAfter;
    } cases[] = {
        {"192.168.0.1234", 14, "192.168.0.123", 14},
        {"1a2b3", 5, "123", 3},
        {"1234.5", 6, "123.5", 6},
        {"12345678901234567890", 20, "123456789012345", 20},
        {"1234", 4, "123", 4},
        {"10.", 3, "10.", 3},
        {"1.2.3.4.5", 9, "1.2.3.4", 9},
        {"", 0, "", 0},
    };
    for (const Case &c : cases) {
        int caret = c.caret;
        EXPECT_EQ(varrow::filterIpText(QString::fromLatin1(c.in), caret), QLatin1String(c.out)) << c.in;
        EXPECT_EQ(caret, c.caretAfter) << c.in;
    }
}

TEST_F(ServicesTest, PcServerSettingsOfOneRegisterNetwork)
{
    vt::writeBytes(path("site.sgp"), "[posnetwork2-3]\r\nPCServe=1\r\nHOST=10.0.0.7\r\nUserName=u\r\nPassword=p\r\n"
                                     "[PosNetwork2-4]\r\nPCServe=0\r\nHOST=10.0.0.8\r\n");
    const QString server = varrow::makePcServerSettings(path("site.sgp"), 2, 3);
    EXPECT_EQ(vt::sectionOf(server, "Ports"), (vt::Keys{{"PCServer", "1"}, {"Host", "10.0.0.7"}, {"UserName", "u"}, {"Password", "p"}}));
    EXPECT_EQ(QFile::permissions(server) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0) << "it holds a password";

    const QString none = varrow::makePcServerSettings(path("site.sgp"), 2, 4);
    EXPECT_NE(none, server);
    EXPECT_TRUE(QFileInfo(none).isFile());
    EXPECT_EQ(QFileInfo(none).size(), 0);
    EXPECT_EQ(QFileInfo(varrow::makePcServerSettings(path("missing.sgp"), 1, 1)).size(), 0);
}

// The code page the library's windows show text in is the program's setting
// as the library finds its settings: orvik.ini beside the library, or the
// user's own copy where that folder is not the user's.
TEST_F(ServicesTest, TheCodePageIsTheProgramSettingTheUserHas)
{
    EXPECT_EQ(varrow::settingsCodePage(), QStringLiteral("windows-1252")) << "none named";
    vt::writeBytes(path("orvik.ini"), "[Option]\r\nCodePage=SHIFT_JIS\r\n");
    EXPECT_EQ(varrow::settingsCodePage(), QStringLiteral("SHIFT_JIS")) << "a portable folder";
    vt::writeBytes(path("orvik.ini"), "[Option]\r\nCodePage=windows-1252\r\n");

    // Installed for all users: the folder is not the user's, whose own copy names Shift-JIS.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("orvik")));
    vt::writeBytes(config.filePath(QStringLiteral("orvik/orvik.ini")), "[Option]\r\nCodePage=SHIFT_JIS\r\n");
    for (const QString &folder : {dir.path(), config.path(), config.filePath(QStringLiteral("orvik"))})
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    ::chmod(QFile::encodeName(config.filePath(QStringLiteral("orvik/orvik.ini"))).constData(), 0644);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QString read;
    bool other = false;
    {
        testing_support::AsOtherUser user;
        other = user.ok() && ::faccessat(AT_FDCWD, QFile::encodeName(dir.path()).constData(), W_OK, AT_EACCESS) != 0;
        read = varrow::settingsCodePage();
    }
    qputenv("XDG_CONFIG_HOME", saved);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    if (!other)
        GTEST_SKIP() << "the library's folder stays writable for this user";
    EXPECT_EQ(read, QStringLiteral("SHIFT_JIS"));
}

} // namespace

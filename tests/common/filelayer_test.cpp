#include "common/filelayer.h"
#include "common/filereplace.h"
#include "tests/common/readonlyinstall.h"
#include "tests/common/testfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace common;
using testing_support::TempProgramFolder;
using Lines = std::vector<std::string>;

namespace {

struct SplitCase {
    const char* name;
    std::string data;
    LineEnd stop;
    Lines expected;
};

const std::vector<SplitCase>& splitCases()
{
    static const std::vector<SplitCase> cases = {
        {"crlf", "a\r\nb\r\n", LineEnd::StopAtEof, {"a", "b"}},
        {"lf", "a\nb\n", LineEnd::StopAtEof, {"a", "b"}},
        {"cr", "a\rb\r", LineEnd::StopAtEof, {"a", "b"}},
        {"mixed", "a\r\nb\nc\rd", LineEnd::StopAtEof, {"a", "b", "c", "d"}},
        {"empty lines kept", "a\r\n\r\n\nb", LineEnd::StopAtEof, {"a", "", "", "b"}},
        {"lf cr is two ends", "a\n\rb", LineEnd::StopAtEof, {"a", "", "b"}},
        {"no text", "", LineEnd::StopAtEof, {}},
        {"one end only", "\r\n", LineEnd::StopAtEof, {""}},
        {"bytes kept", std::string("\xE9t\xE9\t;x\0y\r\n", 10), LineEnd::StopAtEof,
         {std::string("\xE9t\xE9\t;x\0y", 8)}},
        {"ctrl-z stops", "a\r\nb\r\n\x1A" "0123", LineEnd::StopAtCtrlZ, {"a", "b"}},
        {"ctrl-z inside a line", "a\r\nbc\x1A" "d\r\n", LineEnd::StopAtCtrlZ, {"a", "bc"}},
        {"ctrl-z kept unless asked", "a\x1A" "b", LineEnd::StopAtEof, {"a\x1A" "b"}},
    };
    return cases;
}

}  // namespace

// The splitter scans many bytes at a time: on text with line ends at every
// place of a 16-byte block (CR, LF, CR LF, LF CR, runs of them, bytes with the
// high bit set) it gives the lines of the plain byte loop.
TEST(LineReading, BlockScanGivesTheLinesOfTheByteLoop)
{
    auto reference = [](std::string_view data) {
        Lines lines;
        size_t start = 0;
        for (size_t i = 0; i < data.size(); ++i) {
            const char c = data[i];
            if (c != '\r' && c != '\n')
                continue;
            lines.emplace_back(data.substr(start, i - start));
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        if (start < data.size())
            lines.emplace_back(data.substr(start));
        return lines;
    };
    const char alphabet[] = {'a', 'b', '\r', '\n', '\t', char(0x8D), char(0x8A), '\0', char(0xFF), '/'};
    std::uint32_t seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 400; ++round) {
        std::string data;
        const size_t length = next() % 90;
        const unsigned spread = 2 + next() % 40;   // rare to frequent line ends
        for (size_t i = 0; i < length; ++i)
            data += next() % spread < 2 ? alphabet[2 + next() % 2] : alphabet[next() % sizeof alphabet];
        EXPECT_EQ(SplitLines(data, LineEnd::StopAtEof), reference(data)) << round;
    }
}

TEST(LineReading, SplitAndStreamAgree)
{
    TempProgramFolder folder;
    for (const SplitCase& c : splitCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitLines(c.data, c.stop), c.expected);

        const QString path = folder.write(QStringLiteral("lines.txt"), c.data);
        LineReader reader(path, c.stop);
        ASSERT_TRUE(reader.isOpen());
        Lines streamed;
        std::string line;
        while (reader.readLine(line))
            streamed.push_back(line);
        EXPECT_EQ(streamed, c.expected);
        EXPECT_FALSE(reader.failed());

        Lines whole;
        EXPECT_TRUE(ReadTextLines(path, whole, c.stop));
        EXPECT_EQ(whole, c.expected);
    }
}

TEST(LineReading, LineEndAcrossTheReadBuffer)
{
    // The reader fills 64 KiB at a time; put a CR LF and a lone CR on the edges.
    TempProgramFolder folder;
    for (const std::size_t at : {65535u, 65536u, 131071u}) {
        SCOPED_TRACE(at);
        std::string data(at, 'x');
        data += "\r\nabc\rdef\r";
        const QString path = folder.write(QStringLiteral("big.txt"), data);
        LineReader reader(path);
        std::string line;
        ASSERT_TRUE(reader.readLine(line));
        EXPECT_EQ(line.size(), at);
        ASSERT_TRUE(reader.readLine(line));
        EXPECT_EQ(line, "abc");
        ASSERT_TRUE(reader.readLine(line));
        EXPECT_EQ(line, "def");
        EXPECT_FALSE(reader.readLine(line));
        EXPECT_EQ(CountFileLines(path), 3);
    }
}

TEST(LineReading, MissingFileOrFolder)
{
    TempProgramFolder folder;
    Lines lines{"stale"};
    EXPECT_FALSE(ReadTextLines(folder.file(QStringLiteral("none.txt")), lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(LineReader(folder.file(QStringLiteral("none.txt"))).isOpen());
    EXPECT_FALSE(LineReader(folder.path()).isOpen());
    std::string data;
    EXPECT_FALSE(ReadFileBytes(folder.path(), data));
}

TEST(LineWriting, EndsEveryLineWithCrLf)
{
    LineWriter out;
    out.writeLine("a");
    out.writeLine("");
    out.write("raw");
    out.writeLine("b");
    EXPECT_EQ(out.data(), "a\r\n\r\nrawb\r\n");
}

TEST(AtomicReplace, ReplacesAndKeepsTheMode)
{
    TempProgramFolder folder;
    const QString path = folder.write(QStringLiteral("job.edf"), "old");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    ASSERT_TRUE(ReplaceFileAtomic(path, "new contents"));
    EXPECT_EQ(folder.read(QStringLiteral("job.edf")), "new contents");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    const QString fresh = folder.file(QStringLiteral("secret.pnt"));
    ASSERT_TRUE(ReplaceFileAtomic(fresh, "x", kModePrivate));
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Nothing but the two files is left behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

namespace {

// The descriptors of this process that still hold a file once named path.
int heldOpenAfterRemoval(const QString& path)
{
    int held = 0;
    const std::string gone = QFile::encodeName(path).toStdString() + " (deleted)";
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files)) {
        char target[4096];
        const ssize_t n = ::readlink(("/proc/self/fd/" + fd.toStdString()).c_str(), target, sizeof target);
        if (n > 0 && std::string(target, std::size_t(n)) == gone)
            ++held;
    }
    return held;
}

}  // namespace

TEST(AtomicReplace, ALargeFileReplacedIsLetGoAndItsNameHoldsTheNewBytes)
{
    // Whether its bytes are replaced or a second name of another file takes
    // its place, a large file replaced is let go soon after (its bytes freed
    // off the replacing thread), and its name holds what replaced it.
    TempProgramFolder folder;
    const std::string large(std::size_t(6) << 20, 'o');
    const QString replaced = folder.write(QStringLiteral("job.sed"), large);
    ASSERT_TRUE(ReplaceFileAtomic(replaced, "new"));
    EXPECT_EQ(folder.read(QStringLiteral("job.sed")), "new");

    const QString backup = folder.write(QStringLiteral("job.bak"), large);
    const QString job = folder.write(QStringLiteral("job.edf"), "the job");
    ASSERT_TRUE(LinkFileAtomic(job, backup, kRebuilt));
    EXPECT_EQ(folder.read(QStringLiteral("job.bak")), "the job");

    const QString small = folder.write(QStringLiteral("job.ini"), "a");
    ASSERT_TRUE(ReplaceFileAtomic(small, "b"));
    EXPECT_EQ(heldOpenAfterRemoval(small), 0);
    for (int waited = 0; waited < 500 && heldOpenAfterRemoval(replaced) + heldOpenAfterRemoval(backup) > 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(heldOpenAfterRemoval(replaced), 0);
    EXPECT_EQ(heldOpenAfterRemoval(backup), 0);
}

TEST(AtomicReplace, ReplacesTheFileBehindALink)
{
    TempProgramFolder folder;
    const QString real = folder.write(QStringLiteral("real.ini"), "old");
    const QString link = folder.file(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(ReplaceFileAtomic(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(folder.read(QStringLiteral("real.ini")), "new");
}

TEST(AtomicReplace, FailedWriteLeavesTheOldFileWhole)
{
    TempProgramFolder folder;
    const std::string original(3000, 'o');
    const QString path = folder.write(QStringLiteral("job.edf"), original);

    // Make the write fail part-way: a file size limit below the new size.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool ok = ReplaceFileAtomic(path, std::string(100000, 'n'), kModeShared, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("job.edf")), original);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("job.edf")});

    // A folder that does not exist fails without throwing.
    EXPECT_FALSE(ReplaceFileAtomic(folder.file(QStringLiteral("no/such/file")), "x"));
}

TEST(AtomicReplace, BytesMadeWhileWrittenReplaceTheFileAndAWriterThatGivesUpLeavesItWhole)
{
    TempProgramFolder folder;
    const QString path = folder.write(QStringLiteral("site.sgp"), "old");
    QString error;
    // The pieces in order, an empty one among them; a new file's mode as asked.
    ASSERT_TRUE(ReplaceFileAtomicWith(
        path, [](const FilePieceWriter& put) { return put("[Site1]\r\n") && put("") && put("ID=1\r\n"); }, kModePrivate, &error));
    EXPECT_EQ(folder.read(QStringLiteral("site.sgp")), "[Site1]\r\nID=1\r\n");
    const QString fresh = folder.file(QStringLiteral("fresh.sgp"));
    ASSERT_TRUE(ReplaceFileAtomicWith(fresh, [](const FilePieceWriter& put) { return put("x"); }, kModePrivate));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A writer that gives up part-way: the file stays as it was, with no temporary beside it.
    EXPECT_FALSE(ReplaceFileAtomicWith(path, [](const FilePieceWriter& put) { return put("[Half") && false; }, kModeShared, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("site.sgp")), "[Site1]\r\nID=1\r\n");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

namespace {

struct FileStamp {
    std::string bytes;
    ino_t inode = 0;
    struct timespec mtime {};
    bool operator==(const FileStamp& o) const
    {
        return bytes == o.bytes && inode == o.inode && mtime.tv_sec == o.mtime.tv_sec
               && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

FileStamp stampOf(const QString& path)
{
    FileStamp s;
    ReadFileBytes(path, s.bytes);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        s.inode = st.st_ino;
        s.mtime = st.st_mtim;
    }
    return s;
}

}  // namespace

TEST(AtomicReplace, TheOwnersWriteBitDecides)
{
    // Without the owner's write bit a file is read-only, also for root.
    struct Case {
        unsigned mode;
        bool replaced;
    };
    for (const Case& c : {Case{0444, false}, Case{0400, false}, Case{0555, false}, Case{0044, false},
                          Case{0644, true}, Case{0200, true}, Case{0600, true}}) {
        TempProgramFolder folder;
        const QString path = folder.write(QStringLiteral("job.edf"), "old");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        const FileStamp before = stampOf(path);
        QString error;
        EXPECT_EQ(ReplaceFileAtomic(path, "new", kModeShared, &error), c.replaced) << std::oct << c.mode;
        if (!c.replaced) {
            EXPECT_TRUE(stampOf(path) == before) << std::oct << c.mode;
            EXPECT_TRUE(error.contains(QStringLiteral("read-only"))) << error.toStdString();
        } else {
            EXPECT_EQ(folder.read(QStringLiteral("job.edf")), "new");
        }
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("job.edf")});
    }
}

TEST(AtomicReplace, AFileOfAnotherUserIsReplacedWhereItsFolderLetsThisUserRenameIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    // A file of root that another user may not write (0644) is replaced whole
    // by that user in a folder the user may write (a folder a group shares),
    // as a rename may; in a folder with the sticky bit (as /tmp) the file
    // stays, and CanReplaceFile says so before anything is written, even of
    // a file the user may write in place (0666): only appends go to it.
    struct Case {
        unsigned folderMode, fileMode;
        bool replaced, appended;
    };
    for (const Case& c : {Case{0777, 0644, true, true}, Case{01777, 0644, false, false},
                          Case{01777, 0666, false, true}}) {
        SCOPED_TRACE(std::to_string(c.folderMode) + " " + std::to_string(c.fileMode));
        TempProgramFolder folder;
        ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), c.folderMode), 0);
        const QString path = folder.write(QStringLiteral("job.sed"), "root's\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.fileMode), 0);
        const FileStamp before = stampOf(path);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            QString why;
            const bool replaceable = CanReplaceFile(path, &why);
            const bool named = why.startsWith(path + QStringLiteral(": "));
            const bool replaced = ReplaceFileAtomic(path, "nobody's\r\n");
            const bool appended = AppendFileBytes(path, "more\r\n");
            ::_exit((replaced ? 1 : 0) | (appended ? 4 : 0) | (replaceable ? 8 : 0) | (named ? 16 : 0));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 3) << "no such user";
        EXPECT_EQ(WEXITSTATUS(status), (c.replaced ? 9 : 16) | (c.appended ? 4 : 0))
            << "1: replaced, 4: appended, 8: replaceable, 16: refusal names the file";
        if (c.replaced) {
            EXPECT_EQ(folder.read(QStringLiteral("job.sed")), "nobody's\r\nmore\r\n");
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.fileMode) << "the file keeps its mode";
            EXPECT_EQ(st.st_uid, 65534u);
        } else if (c.appended) {
            EXPECT_EQ(folder.read(QStringLiteral("job.sed")), "root's\r\nmore\r\n");
        } else {
            EXPECT_TRUE(stampOf(path) == before);
        }
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("job.sed")});
    }
}

TEST(FileModes, NewJobAndSideFilesTakeTheUmaskAndPrivateOnesStayTheOwners)
{
    struct Case {
        mode_t umask;
        unsigned shared, priv;
    };
    for (const Case& c : {Case{002, 0664, 0600}, Case{022, 0644, 0600}, Case{077, 0600, 0600}}) {
        TempProgramFolder folder;
        const mode_t old = ::umask(c.umask);
        EXPECT_EQ(CurrentUmask(), unsigned(c.umask));
        ASSERT_TRUE(ReplaceFileAtomic(folder.file(QStringLiteral("job.EDF")), "x"));
        ASSERT_TRUE(AppendFileBytes(folder.file(QStringLiteral("job.mod")), "x", kModeShared));
        ASSERT_TRUE(AppendFilePieces(folder.file(QStringLiteral("job.sed")), {"x"}, kModeShared));
        ASSERT_TRUE(ReplaceFileAtomic(folder.file(QStringLiteral("job.pnt")), "x", kModePrivate));
        ASSERT_TRUE(CopyFileIfExists(folder.file(QStringLiteral("job.EDF")), folder.file(QStringLiteral("job.~ed"))));
        ::umask(old);
        for (const char* name : {"job.EDF", "job.mod", "job.sed", "job.~ed"}) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(folder.file(QLatin1String(name))).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.shared) << name << " umask " << std::oct << c.umask;
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folder.file(QStringLiteral("job.pnt"))).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.priv);
    }
}

TEST(FileModes, AnExistingFileThatCannotBeReadIsNamedWithTheReason)
{
    TempProgramFolder folder;
    const QString pnt = folder.write(QStringLiteral("job.pnt"), "[Ports]\r\n");
    EXPECT_EQ(UnreadableFileReason(pnt), QString());
    EXPECT_EQ(UnreadableFileReason(folder.file(QStringLiteral("missing.pnt"))), QString());
    ASSERT_EQ(::chmod(QFile::encodeName(pnt).constData(), 0), 0);
    testing_support::AsOtherUser other;
    if (!other.ok())
        GTEST_SKIP() << "cannot act as another user";
    // Root's own folder is closed to the other user as well: either reason names the file.
    const QString reason = UnreadableFileReason(pnt);
    EXPECT_TRUE(reason.startsWith(pnt + QStringLiteral(": "))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("Permission denied"))) << reason.toStdString();
}

TEST(AtomicReplace, StaleTemporariesGoUnlessTheirWriterStillHoldsThem)
{
    TempProgramFolder folder;
    const QString path = folder.write(QStringLiteral("job.edf"), "old");
    const QStringList stale = {QStringLiteral(".job.edf.Ab3xYz"), QStringLiteral(".job.edf.000000")};
    const QStringList kept = {QStringLiteral(".job.edf.abc"), QStringLiteral(".job.edf.ab-cde"),
                              QStringLiteral("job.edf.Ab3xYz"), QStringLiteral(".other.edf.Ab3xYz"),
                              QStringLiteral(".job.edf.Held12")};
    for (const QString& name : stale + kept)
        folder.write(name, std::string(100, 'x'));
    // A live writer holds its temporary locked.
    const int held = ::open(QFile::encodeName(folder.file(QStringLiteral(".job.edf.Held12"))).constData(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(ReplaceFileAtomic(path, "new"));
    QStringList expected = kept;
    expected << QStringLiteral("job.edf");
    expected.sort();
    QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    left.sort();
    EXPECT_EQ(left, expected);

    // Once its writer is gone, the next clean-up takes it too.
    ::close(held);
    EXPECT_EQ(RemoveStaleTempFiles(path), 1);
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral(".job.edf.Held12"))));
}

TEST(PathResolver, FindsNamesIgnoringCase)
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("Para/PARA.IDX"), "x");
    folder.write(QStringLiteral("Para/m1/Model.PAD"), "x");
    const QString base = folder.path();
    struct Case {
        QString name, expected;
        bool found;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("para\\para.idx"), base + QStringLiteral("/Para/PARA.IDX"), true},
        {QStringLiteral("PARA/M1/model.pad"), base + QStringLiteral("/Para/m1/Model.PAD"), true},
        {QStringLiteral("Para/PARA.IDX"), base + QStringLiteral("/Para/PARA.IDX"), true},
        {QStringLiteral("para\\none.idx"), base + QStringLiteral("/Para/none.idx"), false},
        {QStringLiteral("nodir\\para.idx"), base + QStringLiteral("/nodir/para.idx"), false},
        {base + QStringLiteral("/para/PARA.idx"), base + QStringLiteral("/Para/PARA.IDX"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QString found;
        EXPECT_EQ(FindPathNoCase(base, c.name, found), c.found);
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(ResolvePathNoCase(base, c.name), c.expected);
    }
}

TEST(ProgramFolder, DefaultIsTheExecutablesFolder)
{
    SetProgramFolder({});
    EXPECT_EQ(ProgramFolder(), QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section('/', 0, -2));
    {
        TempProgramFolder folder;
        EXPECT_EQ(ProgramFolder(), folder.path());
        EXPECT_EQ(ProgramFilePath(QStringLiteral("itext.txt")), folder.path() + QStringLiteral("/itext.txt"));
    }
    EXPECT_NE(ProgramFolder(), QString());
    // Linked into this program, the module is the program itself.
    EXPECT_EQ(ModuleFolder(), QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section('/', 0, -2));
}

TEST(TempFiles, FirstFreeNumbersInTheProgramFolder)
{
    TempProgramFolder folder;
    EXPECT_EQ(MakeTempFile(), folder.file(QStringLiteral("~zelm1.tmp")));
    EXPECT_EQ(MakeTempFile(), folder.file(QStringLiteral("~zelm2.tmp")));
    EXPECT_EQ(MakeTempFile(), folder.file(QStringLiteral("~zelm3.tmp")));
    EXPECT_EQ(QFileInfo(folder.file(QStringLiteral("~zelm3.tmp"))).size(), 0);

    // A freed number is used again; a number whose companion "d" file is still there (a
    // conversion's second file, of a run that has removed its first one already) is
    // nobody's to take until that goes too.
    QFile::remove(folder.file(QStringLiteral("~zelm2.tmp")));
    folder.write(QStringLiteral("~zelm4d.tmp"), "");
    EXPECT_EQ(MakeTempFile(), folder.file(QStringLiteral("~zelm2.tmp")));
    EXPECT_EQ(MakeTempFile(), folder.file(QStringLiteral("~zelm5.tmp")));
    QFile::remove(folder.file(QStringLiteral("~zelm4d.tmp")));
    EXPECT_EQ(MakeTempFile(), folder.file(QStringLiteral("~zelm4.tmp")));

    // A killed site run leaves its copy of the site file and that copy's backup; a
    // user's own site backup beside them stays.
    folder.write(QStringLiteral("~zelm9.~sg"), "[SiteGroup]\r\n");
    folder.write(QStringLiteral("shop.~sg"), "[SiteGroup]\r\n");
    EXPECT_EQ(DeleteTempFiles(), 6);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("shop.~sg")});
    EXPECT_EQ(MakeTempFile(folder.file(QStringLiteral("missing-folder"))), QString());
}

// A temporary file is removed while it is this program's; removed once, its name
// may be another program's file a moment later, and a second removal leaves that
// alone. Any other file goes as named.
TEST(TempFiles, AFreedNameIsNotRemovedAgain)
{
    TempProgramFolder folder;
    const QString mine = MakeTempFile();
    ASSERT_EQ(mine, folder.file(QStringLiteral("~zelm1.tmp")));
    EXPECT_TRUE(RemoveWorkFile(mine));
    EXPECT_FALSE(QFile::exists(mine));
    folder.write(QStringLiteral("~zelm1.tmp"), "another program's");
    EXPECT_FALSE(RemoveWorkFile(mine));
    EXPECT_TRUE(QFile::exists(mine)) << "the other program's file of the freed name";

    // Its own file of that name, made anew, is this program's again.
    QFile::remove(mine);
    EXPECT_EQ(MakeTempFile(), mine);
    EXPECT_TRUE(RemoveWorkFile(mine));
    EXPECT_FALSE(QFile::exists(mine));

    // A name this program never made of that form is not its to remove; a file of
    // any other name is.
    folder.write(QStringLiteral("~zelm7.tmp"), "");
    folder.write(QStringLiteral("job.mod"), "");
    EXPECT_FALSE(RemoveWorkFile(folder.file(QStringLiteral("~zelm7.tmp"))));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("~zelm7.tmp"))));
    EXPECT_TRUE(RemoveWorkFile(folder.file(QStringLiteral("job.mod"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("job.mod"))));
}

TEST(TempFiles, AProgramFolderTheUserMayNotWriteLeavesThemToTheUsersRuntimeFolder)
{
    testing_support::ReadOnlyInstall install{QStringList()};
    if (!install.ok())
        GTEST_SKIP() << install.reason();
    SetProgramFolder(install.program());
    QString error;
    const QString own = install.runtime() + QStringLiteral("/orvik");
    EXPECT_EQ(MakeTempFile({}, &error), own + QStringLiteral("/~zelm1.tmp")) << error.toStdString();
    EXPECT_EQ(MakeTempFile({}, &error), own + QStringLiteral("/~zelm2.tmp"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the user's own folder";
    EXPECT_EQ(DeleteTempFiles(own), 2);

    // A folder the caller names gets no stand-in: the reason names it.
    EXPECT_EQ(MakeTempFile(install.program(), &error), QString());
    EXPECT_EQ(error, QStringLiteral("No temporary file can be made in %1: Permission denied").arg(install.program()));

    // Neither a runtime folder nor a temporary folder the user may write: the
    // program folder, the user's folder refused and the reasons are said.
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(install.program()));
    qputenv("TMPDIR", QFile::encodeName(install.program()));
    error.clear();
    EXPECT_EQ(MakeTempFile({}, &error), QString());
    EXPECT_EQ(error, QStringLiteral("No temporary file can be made in %1: Permission denied; nor in the user's own "
                                    "folder: %1/orvik-%2: Permission denied")
                         .arg(install.program())
                         .arg(::geteuid()));
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    SetProgramFolder({});
}

// The user's folder "orvik-" UID in the temporary folder made by another user
// (before this user's first start): it is named as refused and left alone, and
// the temporary files go to a private folder of a random name, the same one
// for the life of the process.
TEST(TempFiles, AnotherUsersFolderOfTheUsersNameIsRefusedForAPrivateOneOfARandomName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString temp = QDir::cleanPath(QDir::tempPath());
    const QString taken = temp + QStringLiteral("/orvik-65534");
    ASSERT_TRUE(QDir().mkpath(taken));
    ASSERT_EQ(::chmod(QFile::encodeName(taken).constData(), 0777), 0);
    // The program folder the user may not write.
    TempProgramFolder program;
    ::chmod(QFile::encodeName(program.path()).constData(), 0755);
    QString refused, first, second, error;
    {
        testing_support::AsOtherUser user;
        ASSERT_TRUE(user.ok());
        first = UserRuntimeFolder(&refused);
        second = MakeTempFile({}, &error);
    }
    if (!runtime.isNull())
        qputenv("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(refused, taken + QStringLiteral(" belongs to another user"));
    EXPECT_TRUE(first.startsWith(taken + QLatin1Char('-'))) << first.toStdString();
    EXPECT_EQ(first.size(), taken.size() + 7);
    EXPECT_EQ(second, first + QStringLiteral("/~zelm1.tmp")) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(first).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QDir(taken).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << "nothing goes into the other user's folder";
}

// A start after that one takes the private folder an earlier start made
// (the instance lock left in it keeps it from going at the end), so that the
// starts do not leave a folder each.
TEST(TempFiles, ALaterStartTakesThePrivateFolderAnEarlierOneMade)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString temp = QDir::cleanPath(QDir::tempPath());
    const QString taken = temp + QStringLiteral("/orvik-65534");
    ASSERT_TRUE(QDir().mkpath(taken));
    ASSERT_EQ(::chmod(QFile::encodeName(taken).constData(), 0777), 0);
    // Another user's folder of the pattern is none of this user's.
    const QString foreign = taken + QStringLiteral("-AAAAAA");
    ASSERT_TRUE(QDir().mkpath(foreign));
    ASSERT_EQ(::chmod(QFile::encodeName(foreign).constData(), 0700), 0);
    const QString earlier = taken + QStringLiteral("-Ab3xYz");
    ASSERT_TRUE(QDir().mkpath(earlier));
    ASSERT_EQ(::chown(QFile::encodeName(earlier).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(earlier).constData(), 0700), 0);
    QString refused, folder;
    {
        testing_support::AsOtherUser user;
        ASSERT_TRUE(user.ok());
        folder = UserRuntimeFolder(&refused);
    }
    if (!runtime.isNull())
        qputenv("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(refused, taken + QStringLiteral(" belongs to another user"));
    EXPECT_EQ(folder, earlier);
    const QStringList made = QDir(temp).entryList({QStringLiteral("orvik-65534-*")}, QDir::Dirs);
    EXPECT_EQ(made, (QStringList{QStringLiteral("orvik-65534-AAAAAA"), QStringLiteral("orvik-65534-Ab3xYz")}));
}

TEST(TempFiles, ConcurrentCallersGetDistinctFiles)
{
    TempProgramFolder folder;
    constexpr int kThreads = 8, kEach = 25;
    std::vector<std::vector<QString>> made(kThreads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kEach; ++i)
                made[t].push_back(MakeTempFile());
        });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();
    std::set<QString> all;
    for (const auto& list : made) {
        for (const QString& name : list) {
            EXPECT_FALSE(name.isEmpty());
            all.insert(name);
        }
    }
    EXPECT_EQ(all.size(), std::size_t(kThreads * kEach));
    for (int n = 1; n <= kThreads * kEach; ++n)
        EXPECT_TRUE(all.count(folder.file(QStringLiteral("~zelm%1.tmp").arg(n)))) << n;
}

TEST(FileServices, CountHasDataAppendCopy)
{
    TempProgramFolder folder;
    const QString missing = folder.file(QStringLiteral("missing.txt"));
    EXPECT_EQ(CountFileLines(missing), 0);
    EXPECT_EQ(CountFileLines(folder.write(QStringLiteral("c.txt"), "a\rb\r\nc")), 3);
    EXPECT_EQ(CountFileLines(folder.write(QStringLiteral("e.txt"), "")), 0);

    EXPECT_FALSE(FileHasData(missing));
    EXPECT_FALSE(FileHasData(folder.file(QStringLiteral("e.txt"))));
    EXPECT_FALSE(FileHasData(folder.path()));
    EXPECT_TRUE(FileHasData(folder.file(QStringLiteral("c.txt"))));

    // Append: the target is created, every line ends with CR LF.
    const QString target = folder.file(QStringLiteral("t.sed"));
    EXPECT_TRUE(AppendTextFile(target, folder.write(QStringLiteral("s1.mod"), "1\n2")));
    EXPECT_TRUE(AppendTextFile(target, folder.write(QStringLiteral("s2.mod"), "3\r\n")));
    EXPECT_EQ(folder.read(QStringLiteral("t.sed")), "1\r\n2\r\n3\r\n");
    EXPECT_FALSE(AppendTextFile(target, missing));
    EXPECT_EQ(folder.read(QStringLiteral("t.sed")), "1\r\n2\r\n3\r\n");

    // Copy: nothing for a missing source, a copy onto itself leaves the file.
    const QString dest = folder.file(QStringLiteral("copy.txt"));
    EXPECT_TRUE(CopyFileIfExists(missing, dest));
    EXPECT_FALSE(QFileInfo::exists(dest));
    EXPECT_TRUE(CopyFileIfExists(folder.file(QStringLiteral("c.txt")), dest));
    EXPECT_EQ(folder.read(QStringLiteral("copy.txt")), "a\rb\r\nc");
    EXPECT_TRUE(CopyFileIfExists(dest, folder.path() + QStringLiteral("/./copy.txt")));
    EXPECT_EQ(folder.read(QStringLiteral("copy.txt")), "a\rb\r\nc");
    EXPECT_FALSE(CopyFileIfExists(dest, folder.file(QStringLiteral("no/such/folder/x"))));
}

// Data that could not be written to a file go into a new file named after it:
// beside it, never over a file that is there, else in the next folder given
// that takes it; where none does, each place tried is named with its reason.
TEST(FileServices, KeptDataGoIntoANewFileBesideTheTargetOrTheNextFolderThatTakesIt)
{
    TempProgramFolder folder;
    const QString data = folder.file(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    QString why;
    const QString first = KeepAsNewFile(folder.file(QStringLiteral("GOT.EDF")), "one", QStringLiteral("received"),
                                        {data}, &why);
    EXPECT_EQ(first, folder.file(QStringLiteral("GOT (received).EDF")));
    const QString second = KeepAsNewFile(folder.file(QStringLiteral("GOT.EDF")), "two", QStringLiteral("received"));
    EXPECT_EQ(second, folder.file(QStringLiteral("GOT (received 2).EDF")));
    EXPECT_EQ(folder.read(QStringLiteral("GOT (received).EDF")), "one");
    EXPECT_EQ(folder.read(QStringLiteral("GOT (received 2).EDF")), "two");

    const QString gone = folder.file(QStringLiteral("gone/GOT.hex"));
    EXPECT_EQ(KeepAsNewFile(gone, "three", QStringLiteral("received"), {QString(), data}, &why),
              data + QStringLiteral("/GOT (received).hex"));
    EXPECT_EQ(folder.read(QStringLiteral("data/GOT (received).hex")), "three");

    why.clear();
    EXPECT_EQ(KeepAsNewFile(gone, "four", QStringLiteral("received"), {folder.file(QStringLiteral("gone too"))}, &why),
              QString());
    EXPECT_EQ(why, folder.file(QStringLiteral("gone/GOT (received).hex: No such file or directory\n"))
                       + folder.file(QStringLiteral("gone too/GOT (received).hex: No such file or directory")));
}

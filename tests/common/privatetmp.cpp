// Linked into every test program: before anything else runs, the process gets
// a temporary folder of its own (TMPDIR), made in the system temporary folder
// and removed with everything in it when the process ends. Whatever another
// program leaves in the shared temporary folder (a conversion's "~zelm1.tmp",
// another user's "orvik-<uid>") is then never seen by a test, and nothing a
// test makes stays behind in it. CTest runs every case as a process of its
// own, so every case has its own folder.
//
// Plain POSIX: some test programs load the library without Qt.
#include <cstdlib>
#include <cstring>
#include <string>

#include <ftw.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::string& folder()
{
    static std::string* f = new std::string;  // never destroyed: used at exit
    return *f;
}
pid_t owner = 0;

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    ::remove(path);
    return 0;
}

void removeFolder()
{
    // A forked child (a death test, a process modifier) leaves it to its parent.
    if (folder().empty() || ::getpid() != owner)
        return;
    ::nftw(folder().c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// The folder the private one is made in. Without a TMPDIR of the user's own,
// the machine's shared memory file system where it is roomy and may run the
// programs a test copies there: the program's saves sync each file they
// write, which on a busy disk is most of a short case's time, while nothing
// of the folder outlives the process. Else the shared temporary folder.
std::string privateBase(const char* shared)
{
    if (shared && *shared == '/')
        return shared;
    const char* memory = "/dev/shm";
    struct statfs fs;
    struct statvfs vfs;
    if (::statfs(memory, &fs) == 0 && fs.f_type == TMPFS_MAGIC && ::statvfs(memory, &vfs) == 0
        && !(vfs.f_flag & (ST_RDONLY | ST_NOEXEC)) && vfs.f_bavail * vfs.f_frsize >= (1ull << 30)
        && ::access(memory, W_OK | X_OK) == 0)
        return memory;
    return "/tmp";
}

__attribute__((constructor(101))) void makePrivateTemporaryFolder()
{
    const char* shared = std::getenv("TMPDIR");
    // The folder the machine's test programs share on purpose (a lock on a
    // system-wide resource) stays reachable.
    ::setenv("ORVIK_TEST_SHARED_TMPDIR", shared && *shared == '/' ? shared : "/tmp", 0);
    const std::string base = privateBase(shared);
    std::string pattern = base + "/orvik-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return;  // the tests then use the shared folder as before
    // Root's tests act as an ordinary user for a while, as users share the
    // system temporary folder: the folder is open to them, sticky like /tmp.
    if (::geteuid() == 0)
        ::chmod(pattern.c_str(), 01777);
    folder() = pattern;
    owner = ::getpid();
    ::setenv("TMPDIR", pattern.c_str(), 1);
    // A user's runtime folder is shared by all of the user's programs: the
    // tests get one of their own inside the private folder.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string own = pattern + "/run";
        if (::mkdir(own.c_str(), 0700) == 0)
            ::setenv("XDG_RUNTIME_DIR", own.c_str(), 1);
    }
    // So is the user's settings folder (a file dialog's history, the
    // program's own settings where the program folder is not writable): what
    // one case leaves there never steers another.
    const std::string config = pattern + "/config";
    if (::mkdir(config.c_str(), 0700) == 0)
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::atexit(removeFolder);
}

}  // namespace

// For a test program that ends with _exit (no exit handlers run).
extern "C" void orvik_test_remove_private_tmp() { removeFolder(); }

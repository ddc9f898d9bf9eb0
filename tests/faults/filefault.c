/* filefault: makes one chosen file call fail, or kills the process there.
 *
 * Loaded before the C library (LD_PRELOAD, or linked into a test program),
 * it stands in front of the calls a rewrite makes: the create of a file
 * (open with O_CREAT, the mkstemp family, fopen for writing), write (write,
 * pwrite, writev, fwrite), fsync (fsync, fdatasync), close (close, fclose of
 * a file opened for writing), link (linkat, link: naming a temporary) and
 * rename (rename, renameat, renameat2). Every copy of the file layer in the
 * process goes through them: the program's, and the shared library's own.
 *
 * A fault is armed by the FILEFAULT environment variable when the process
 * starts, or by filefault_arm() in the process, with a spec such as
 *     step=write,path=*job.edf*,nth=2,do=enospc
 *   step   create | write | fsync | close | link | rename | any (default any)
 *   path   fnmatch pattern ('*' also matches '/') the call's file must match;
 *          a rename matches on either name (default '*')
 *   nth    the matching call that fails, counted from 1 (default 1)
 *   do     enospc | eio | short (half the bytes are written, every later
 *          write to that file fails with ENOSPC, as on a full disk) |
 *          full (ENOSPC, and from then on every write to a file on that
 *          disk fails with ENOSPC: a disk that has filled; renames and
 *          links still pass, as they take no data room) |
 *          kill (SIGKILL before the call) | none (only counts)
 *   disk   with do=full: fnmatch pattern of the files on the disk that
 *          fills (default '*': every file)
 *   unnamed=keep  leaves open(O_TMPFILE) alone; by default an armed fault
 *          makes it fail (EOPNOTSUPP, a file system without unnamed files)
 *          so that every temporary carries its name from its create on.
 * A failed close or fclose closes the file all the same, as the system does.
 * Without a spec every call passes straight through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

enum Step { StepCreate, StepWrite, StepFsync, StepClose, StepLink, StepRename, StepAny };
enum Action { ActNone, ActEnospc, ActEio, ActShort, ActKill, ActFull };

static struct {
    int armed;
    enum Step step;
    char pattern[1024];
    long nth;
    enum Action action;
    int keepUnnamed;
    long hits;
    int fired;
    enum Step firedStep;
    int diskFull;  /* a "full" fault has struck: every write to the disk fails */
    char disk[1024];
} g;

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

#define MAX_FDS 65536
static char *fdPath[MAX_FDS];  /* files opened for writing, by descriptor */
static unsigned char fdFull[MAX_FDS];

#define MAX_STREAMS 256
static struct {
    FILE *f;
    char *path;
    int full;
} streams[MAX_STREAMS];

#define REAL(name) static __typeof__(name) *real_##name; if (!real_##name) real_##name = (__typeof__(name) *)dlsym(RTLD_NEXT, #name)

static int parseSpec(const char *spec)
{
    g.armed = 0;
    g.step = StepAny;
    strcpy(g.pattern, "*");
    g.nth = 1;
    g.action = ActEnospc;
    g.keepUnnamed = 0;
    g.hits = 0;
    g.fired = 0;
    g.diskFull = 0;
    strcpy(g.disk, "*");
    if (!spec || !*spec)
        return 0;
    char buf[2048];
    snprintf(buf, sizeof buf, "%s", spec);
    char *save = NULL;
    for (char *item = strtok_r(buf, ",", &save); item; item = strtok_r(NULL, ",", &save)) {
        char *eq = strchr(item, '=');
        if (!eq)
            return -1;
        *eq = 0;
        const char *key = item, *value = eq + 1;
        if (!strcmp(key, "step")) {
            static const char *names[] = {"create", "write", "fsync", "close", "link", "rename", "any"};
            int found = -1;
            for (int i = 0; i < 7; ++i)
                if (!strcmp(value, names[i]))
                    found = i;
            if (found < 0)
                return -1;
            g.step = (enum Step)found;
        } else if (!strcmp(key, "path")) {
            snprintf(g.pattern, sizeof g.pattern, "%s", value);
        } else if (!strcmp(key, "disk")) {
            snprintf(g.disk, sizeof g.disk, "%s", value);
        } else if (!strcmp(key, "nth")) {
            g.nth = atol(value);
            if (g.nth < 1)
                return -1;
        } else if (!strcmp(key, "do")) {
            if (!strcmp(value, "enospc")) g.action = ActEnospc;
            else if (!strcmp(value, "eio")) g.action = ActEio;
            else if (!strcmp(value, "short")) g.action = ActShort;
            else if (!strcmp(value, "kill")) g.action = ActKill;
            else if (!strcmp(value, "full")) g.action = ActFull;
            else if (!strcmp(value, "none")) g.action = ActNone;
            else return -1;
        } else if (!strcmp(key, "unnamed")) {
            g.keepUnnamed = !strcmp(value, "keep");
        } else {
            return -1;
        }
    }
    g.armed = 1;
    return 0;
}

EXPORT int filefault_arm(const char *spec)
{
    pthread_mutex_lock(&lock);
    int r = parseSpec(spec);
    if (r != 0)
        g.armed = 0;
    pthread_mutex_unlock(&lock);
    return r;
}

EXPORT void filefault_disarm(void) { filefault_arm(NULL); }

/* The calls that matched step and path since the fault was armed. */
EXPORT long filefault_hits(void)
{
    pthread_mutex_lock(&lock);
    long n = g.hits;
    pthread_mutex_unlock(&lock);
    return n;
}

/* 1 once the armed fault has struck. */
EXPORT int filefault_fired(void)
{
    pthread_mutex_lock(&lock);
    int n = g.fired;
    pthread_mutex_unlock(&lock);
    return n;
}

/* The step of the call the fault struck ("" before it has). */
EXPORT const char *filefault_fired_step(void)
{
    static const char *names[] = {"create", "write", "fsync", "close", "link", "rename", "any"};
    pthread_mutex_lock(&lock);
    const char *name = g.fired ? names[g.firedStep] : "";
    pthread_mutex_unlock(&lock);
    return name;
}

__attribute__((constructor)) static void armFromEnvironment(void)
{
    const char *spec = getenv("FILEFAULT");
    if (spec && parseSpec(spec) != 0) {
        fprintf(stderr, "filefault: bad spec '%s'\n", spec);
        _exit(125);
    }
}

static int matches(const char *path)
{
    return path && fnmatch(g.pattern, path, 0) == 0;
}

/* A file on the disk a "full" fault has filled. */
static int onFullDisk(const char *path)
{
    return g.diskFull && path && fnmatch(g.disk, path, 0) == 0;
}

/* The action for this call: ActNone lets it through. path2 is the other name of
 * a rename or link. Kills right here. */
static enum Action decide(enum Step step, const char *path, const char *path2)
{
    if (!g.armed)
        return ActNone;
    pthread_mutex_lock(&lock);
    enum Action act = ActNone;
    if ((g.step == StepAny || g.step == step) && (matches(path) || matches(path2))) {
        ++g.hits;
        if (!g.fired && g.hits == g.nth && g.action != ActNone) {
            g.fired = 1;
            g.firedStep = step;
            act = g.action;
            if (act == ActFull)
                g.diskFull = 1;
        }
    }
    pthread_mutex_unlock(&lock);
    if (act == ActKill)
        kill(getpid(), SIGKILL);
    return act;
}

static int errnoOf(enum Action act) { return act == ActEio ? EIO : ENOSPC; }

static void remember(int fd, const char *path)
{
    if (fd < 0 || fd >= MAX_FDS)
        return;
    pthread_mutex_lock(&lock);
    free(fdPath[fd]);
    fdPath[fd] = path ? strdup(path) : NULL;
    fdFull[fd] = 0;
    pthread_mutex_unlock(&lock);
}

/* A copy of the descriptor's path (free it), or NULL for a file not opened for writing. */
static char *pathOf(int fd)
{
    if (fd < 0 || fd >= MAX_FDS)
        return NULL;
    pthread_mutex_lock(&lock);
    char *p = fdPath[fd] ? strdup(fdPath[fd]) : NULL;
    pthread_mutex_unlock(&lock);
    return p;
}

static int isFull(int fd) { return fd >= 0 && fd < MAX_FDS && fdFull[fd]; }

static int writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

static int isUnnamed(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

/* Shared by the open family: a create may fail; a file opened for writing is remembered. */
static int opened(int (*call)(int, const char *, int, mode_t), int dirfd, const char *path, int flags, mode_t mode)
{
    if (isUnnamed(flags) && g.armed && !g.keepUnnamed) {
        errno = EOPNOTSUPP;
        return -1;
    }
    /* An unnamed file goes by "FOLDER/(unnamed)" until it is linked in. */
    char unnamed[4096];
    const char *name = path;
    if (isUnnamed(flags)) {
        snprintf(unnamed, sizeof unnamed, "%s/(unnamed)", path);
        name = unnamed;
    }
    if ((flags & O_CREAT) || isUnnamed(flags)) {
        enum Action act = decide(StepCreate, name, NULL);
        if (act != ActNone) {
            errno = errnoOf(act);
            return -1;
        }
    }
    int fd = call(dirfd, path, flags, mode);
    if (fd >= 0 && writes(flags))
        remember(fd, name);
    return fd;
}

static int callOpenat(int dirfd, const char *path, int flags, mode_t mode)
{
    REAL(openat);
    return real_openat(dirfd, path, flags, mode);
}

static mode_t modeArg(int flags, va_list ap)
{
    return (flags & O_CREAT) || isUnnamed(flags) ? (mode_t)va_arg(ap, int) : 0;
}

EXPORT int open(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeArg(flags, ap);
    va_end(ap);
    return opened(callOpenat, AT_FDCWD, path, flags, mode);
}

EXPORT int open64(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeArg(flags, ap);
    va_end(ap);
    return opened(callOpenat, AT_FDCWD, path, flags, mode);
}

EXPORT int openat(int dirfd, const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeArg(flags, ap);
    va_end(ap);
    return opened(callOpenat, dirfd, path, flags, mode);
}

EXPORT int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeArg(flags, ap);
    va_end(ap);
    return opened(callOpenat, dirfd, path, flags, mode);
}

EXPORT int __open_2(const char *path, int flags) { return opened(callOpenat, AT_FDCWD, path, flags, 0); }
EXPORT int __open64_2(const char *path, int flags) { return opened(callOpenat, AT_FDCWD, path, flags, 0); }

EXPORT int creat(const char *path, mode_t mode)
{
    return opened(callOpenat, AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

EXPORT int creat64(const char *path, mode_t mode)
{
    return opened(callOpenat, AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

/* The mkstemp family: the template holds the name once the file exists. */
static int madeTemp(char *tmpl, int fd)
{
    if (fd >= 0)
        remember(fd, tmpl);
    return fd;
}

static int failedCreate(const char *tmpl)
{
    enum Action act = decide(StepCreate, tmpl, NULL);
    if (act == ActNone)
        return 0;
    errno = errnoOf(act);
    return 1;
}

EXPORT int mkstemp(char *tmpl)
{
    REAL(mkstemp);
    if (failedCreate(tmpl))
        return -1;
    return madeTemp(tmpl, real_mkstemp(tmpl));
}

EXPORT int mkostemp(char *tmpl, int flags)
{
    REAL(mkostemp);
    if (failedCreate(tmpl))
        return -1;
    return madeTemp(tmpl, real_mkostemp(tmpl, flags));
}

EXPORT int mkstemps(char *tmpl, int suffixlen)
{
    REAL(mkstemps);
    if (failedCreate(tmpl))
        return -1;
    return madeTemp(tmpl, real_mkstemps(tmpl, suffixlen));
}

EXPORT int mkostemps(char *tmpl, int suffixlen, int flags)
{
    REAL(mkostemps);
    if (failedCreate(tmpl))
        return -1;
    return madeTemp(tmpl, real_mkostemps(tmpl, suffixlen, flags));
}

EXPORT int mkstemp64(char *tmpl) { return mkstemp(tmpl); }
EXPORT int mkostemp64(char *tmpl, int flags) { return mkostemp(tmpl, flags); }

/* The write family. A short write writes half and fills the file. */
static ssize_t faultyWrite(int fd, size_t count, ssize_t (*doWrite)(int, size_t, void *), void *ctx)
{
    char *path = pathOf(fd);
    if (path) {
        if (isFull(fd) || onFullDisk(path)) {
            free(path);
            errno = ENOSPC;
            return -1;
        }
        enum Action act = decide(StepWrite, path, NULL);
        free(path);
        if (act == ActShort && count > 1) {
            fdFull[fd] = 1;
            return doWrite(fd, count / 2, ctx);
        }
        if (act != ActNone) {
            if (act == ActShort)
                fdFull[fd] = 1;
            errno = errnoOf(act);
            return -1;
        }
    }
    return doWrite(fd, count, ctx);
}

static ssize_t plainWrite(int fd, size_t count, void *buf)
{
    REAL(write);
    return real_write(fd, buf, count);
}

EXPORT ssize_t write(int fd, const void *buf, size_t count)
{
    return faultyWrite(fd, count, plainWrite, (void *)buf);
}

struct PwriteArgs {
    const void *buf;
    off_t offset;
};

static ssize_t positionedWrite(int fd, size_t count, void *ctx)
{
    REAL(pwrite);
    struct PwriteArgs *a = ctx;
    return real_pwrite(fd, a->buf, count, a->offset);
}

EXPORT ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset)
{
    struct PwriteArgs a = {buf, offset};
    return faultyWrite(fd, count, positionedWrite, &a);
}

EXPORT ssize_t pwrite64(int fd, const void *buf, size_t count, off_t offset) { return pwrite(fd, buf, count, offset); }

struct WritevArgs {
    const struct iovec *iov;
    int iovcnt;
};

static ssize_t vectorWrite(int fd, size_t count, void *ctx)
{
    REAL(writev);
    struct WritevArgs *a = ctx;
    size_t total = 0;
    for (int i = 0; i < a->iovcnt; ++i)
        total += a->iov[i].iov_len;
    if (count >= total)
        return real_writev(fd, a->iov, a->iovcnt);
    /* A short write: the first count bytes of the pieces. */
    struct iovec cut[64];
    int n = 0;
    for (int i = 0; i < a->iovcnt && n < 64 && count > 0; ++i) {
        cut[n] = a->iov[i];
        if (cut[n].iov_len > count)
            cut[n].iov_len = count;
        count -= cut[n].iov_len;
        ++n;
    }
    return real_writev(fd, cut, n);
}

EXPORT ssize_t writev(int fd, const struct iovec *iov, int iovcnt)
{
    size_t total = 0;
    for (int i = 0; i < iovcnt; ++i)
        total += iov[i].iov_len;
    struct WritevArgs a = {iov, iovcnt};
    return faultyWrite(fd, total, vectorWrite, &a);
}

static int synced(int fd, int (*call)(int))
{
    char *path = pathOf(fd);
    if (path) {
        enum Action act = decide(StepFsync, path, NULL);
        free(path);
        if (act != ActNone) {
            errno = errnoOf(act);
            return -1;
        }
    }
    return call(fd);
}

static int realFsync(int fd)
{
    REAL(fsync);
    return real_fsync(fd);
}

static int realFdatasync(int fd)
{
    REAL(fdatasync);
    return real_fdatasync(fd);
}

EXPORT int fsync(int fd) { return synced(fd, realFsync); }
EXPORT int fdatasync(int fd) { return synced(fd, realFdatasync); }

EXPORT int close(int fd)
{
    REAL(close);
    char *path = pathOf(fd);
    if (!path)
        return real_close(fd);
    enum Action act = decide(StepClose, path, NULL);
    free(path);
    remember(fd, NULL);
    int r = real_close(fd);
    if (act != ActNone) {
        errno = errnoOf(act);
        return -1;
    }
    return r;
}

/* Naming a file: linkat from /proc/self/fd/N gives descriptor N its name. */
static int linked(const char *from, const char *to, int (*call)(void *), void *ctx)
{
    enum Action act = decide(StepLink, to, from);
    if (act != ActNone) {
        errno = errnoOf(act);
        return -1;
    }
    int r = call(ctx);
    int fd = -1;
    if (r == 0 && from && sscanf(from, "/proc/self/fd/%d", &fd) == 1) {
        char *old = pathOf(fd);
        if (old)
            remember(fd, to);
        free(old);
    }
    return r;
}

struct LinkatArgs {
    int olddirfd;
    const char *oldpath;
    int newdirfd;
    const char *newpath;
    int flags;
};

static int callLinkat(void *ctx)
{
    REAL(linkat);
    struct LinkatArgs *a = ctx;
    return real_linkat(a->olddirfd, a->oldpath, a->newdirfd, a->newpath, a->flags);
}

EXPORT int linkat(int olddirfd, const char *oldpath, int newdirfd, const char *newpath, int flags)
{
    struct LinkatArgs a = {olddirfd, oldpath, newdirfd, newpath, flags};
    return linked(oldpath, newpath, callLinkat, &a);
}

EXPORT int link(const char *oldpath, const char *newpath)
{
    struct LinkatArgs a = {AT_FDCWD, oldpath, AT_FDCWD, newpath, 0};
    return linked(oldpath, newpath, callLinkat, &a);
}

EXPORT int renameat2(int olddirfd, const char *oldpath, int newdirfd, const char *newpath, unsigned int flags)
{
    REAL(renameat2);
    enum Action act = decide(StepRename, newpath, oldpath);
    if (act != ActNone) {
        errno = errnoOf(act);
        return -1;
    }
    return real_renameat2(olddirfd, oldpath, newdirfd, newpath, flags);
}

EXPORT int renameat(int olddirfd, const char *oldpath, int newdirfd, const char *newpath)
{
    return renameat2(olddirfd, oldpath, newdirfd, newpath, 0);
}

EXPORT int rename(const char *oldpath, const char *newpath)
{
    return renameat2(AT_FDCWD, oldpath, AT_FDCWD, newpath, 0);
}

/* Streams: fopen for writing is a create, fwrite a write, fclose a close. */
static int streamSlot(FILE *f)
{
    for (int i = 0; i < MAX_STREAMS; ++i)
        if (streams[i].f == f)
            return i;
    return -1;
}

static FILE *openedStream(FILE *(*call)(const char *, const char *), const char *path, const char *mode)
{
    int writing = strpbrk(mode, "wa+") != NULL;
    if (writing) {
        enum Action act = decide(StepCreate, path, NULL);
        if (act != ActNone) {
            errno = errnoOf(act);
            return NULL;
        }
    }
    FILE *f = call(path, mode);
    if (f && writing) {
        pthread_mutex_lock(&lock);
        int slot = streamSlot(NULL);
        if (slot >= 0) {
            streams[slot].f = f;
            streams[slot].path = strdup(path);
            streams[slot].full = 0;
        }
        pthread_mutex_unlock(&lock);
    }
    return f;
}

static FILE *realFopen(const char *path, const char *mode)
{
    REAL(fopen);
    return real_fopen(path, mode);
}

static FILE *realFopen64(const char *path, const char *mode)
{
    REAL(fopen64);
    return real_fopen64(path, mode);
}

EXPORT FILE *fopen(const char *path, const char *mode) { return openedStream(realFopen, path, mode); }
EXPORT FILE *fopen64(const char *path, const char *mode) { return openedStream(realFopen64, path, mode); }

/* The stream's path (free it) and whether it is full; NULL when not tracked. */
static char *streamPath(FILE *f, int *full)
{
    pthread_mutex_lock(&lock);
    int slot = streamSlot(f);
    char *p = slot >= 0 && f ? strdup(streams[slot].path) : NULL;
    if (full)
        *full = slot >= 0 && f ? streams[slot].full : 0;
    pthread_mutex_unlock(&lock);
    return p;
}

static void fillStream(FILE *f)
{
    pthread_mutex_lock(&lock);
    int slot = streamSlot(f);
    if (slot >= 0)
        streams[slot].full = 1;
    pthread_mutex_unlock(&lock);
}

EXPORT size_t fwrite(const void *ptr, size_t size, size_t nmemb, FILE *f)
{
    REAL(fwrite);
    int full = 0;
    char *path = streamPath(f, &full);
    if (path) {
        enum Action act = full || onFullDisk(path) ? ActEnospc : decide(StepWrite, path, NULL);
        free(path);
        if (act == ActShort) {
            fillStream(f);
            return real_fwrite(ptr, size, nmemb / 2, f);
        }
        if (act != ActNone) {
            errno = errnoOf(act);
            return 0;
        }
    }
    return real_fwrite(ptr, size, nmemb, f);
}

EXPORT int fclose(FILE *f)
{
    REAL(fclose);
    char *path = streamPath(f, NULL);
    if (!path)
        return real_fclose(f);
    enum Action act = decide(StepClose, path, NULL);
    free(path);
    pthread_mutex_lock(&lock);
    int slot = streamSlot(f);
    if (slot >= 0) {
        free(streams[slot].path);
        streams[slot].path = NULL;
        streams[slot].f = NULL;
    }
    pthread_mutex_unlock(&lock);
    int r = real_fclose(f);
    if (act != ActNone) {
        errno = errnoOf(act);
        return EOF;
    }
    return r;
}

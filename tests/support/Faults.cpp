/*
 * Implements the failure guards. One lowers the process's file size limit; the other swaps the
 * write, pwrite, pwrite64 and close calls of SQLite's default VFS for wrappers that consult the
 * single Active fault. The wrappers pass a call on unchanged unless the descriptor's path ends
 * with the fault's suffix, so other files keep working. Active is set by the SqliteWriteFault
 * constructor and freed by its destructor only after the original calls are back, so the wrappers
 * run only while a guard lives.
 */
#include "support/Faults.h"

#include <sqlcipher/sqlite3.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &Old);
    // SIGXFSZ is ignored so that a write past the limit returns EFBIG instead of ending the
    // process; only the soft limit is lowered, and the hard limit stays as it was.
    OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = Old;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
}

FileSizeLimit::~FileSizeLimit()
{
    // Restores the saved limit first, then the saved handler.
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldHandler);
}

namespace {

using TWrite = ssize_t (*)(int, const void *, size_t);
using TPwrite = ssize_t (*)(int, const void *, size_t, off_t);
using TPwrite64 = ssize_t (*)(int, const void *, size_t, off64_t);
using TClose = int (*)(int);

constexpr qint64 PageSize = 4096;

struct TFault {
    QByteArray PathSuffix;
    qint64 Offset = 0;
    SqliteWriteFault::TKind Kind = SqliteWriteFault::Fail;
    TWrite Write = nullptr;
    TPwrite Pwrite = nullptr;
    TPwrite64 Pwrite64 = nullptr;
    TClose Close = nullptr;
};
// Shared by every wrapper; it points at the fault of the SqliteWriteFault that currently lives.
TFault *Active = nullptr;

const char *const Calls[] = {"write", "pwrite", "pwrite64", "close"};

sqlite3_vfs *UnixVfs()
{
    sqlite3_initialize();
    return sqlite3_vfs_find(nullptr);
}

// Resolves the descriptor to its path through /proc/self/fd; a failed readlink counts as not
// targeted.
bool Targeted(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    return length > 0 && QByteArray(path, int(length)).endsWith(Active->PathSuffix);
}

// A write of count bytes at offset (-1: the file's own position) that fails.
bool Fails(int fd, size_t count, qint64 offset)
{
    if (Active->Kind != SqliteWriteFault::Fail || !Targeted(fd))
        return false;
    // write has no offset argument, so the descriptor's current position stands in for it.
    if (offset < 0)
        offset = lseek(fd, 0, SEEK_CUR);
    // Only a write that ends past Offset fails, and it fails whole: with Offset 8192, 4096 bytes
    // at 4096 end at 8192 and pass, while the same count at 6144 fails.
    if (offset + qint64(count) <= Active->Offset)
        return false;
    errno = EIO;
    return true;
}

ssize_t FaultyWrite(int fd, const void *data, size_t count)
{
    return Fails(fd, count, -1) ? -1 : Active->Write(fd, data, count);
}

ssize_t FaultyPwrite(int fd, const void *data, size_t count, off_t offset)
{
    return Fails(fd, count, offset) ? -1 : Active->Pwrite(fd, data, count, offset);
}

ssize_t FaultyPwrite64(int fd, const void *data, size_t count, off64_t offset)
{
    return Fails(fd, count, offset) ? -1 : Active->Pwrite64(fd, data, count, offset);
}

int FaultyClose(int fd)
{
    struct stat status {};
    // The zeros go in just before the real close, so reads made before the close still see the
    // written data.
    if (Active->Kind == SqliteWriteFault::ZeroedOnClose && Targeted(fd) && fstat(fd, &status) == 0 &&
        status.st_size > Active->Offset) {
        // At most one page is zeroed: a 10000-byte file with Offset 8192 gets 1808 zeros, and a
        // larger file gets 4096.
        const QByteArray zeros(int(std::min<qint64>(PageSize, status.st_size - Active->Offset)), '\0');
        Active->Pwrite64(fd, zeros.constData(), size_t(zeros.size()), Active->Offset);
    }
    return Active->Close(fd);
}

}  // namespace

SqliteWriteFault::SqliteWriteFault(const QByteArray &pathSuffix, qint64 offset, TKind kind)
{
    // sqlite3_initialize runs first so that the default VFS is registered before it is looked up.
    sqlite3_vfs *vfs = UnixVfs();
    Active = new TFault{pathSuffix, offset, kind};
    // The original calls are fetched before any replacement, so the wrappers forward to the real
    // functions.
    Active->Write = reinterpret_cast<TWrite>(vfs->xGetSystemCall(vfs, "write"));
    Active->Pwrite = reinterpret_cast<TPwrite>(vfs->xGetSystemCall(vfs, "pwrite"));
    Active->Pwrite64 = reinterpret_cast<TPwrite64>(vfs->xGetSystemCall(vfs, "pwrite64"));
    Active->Close = reinterpret_cast<TClose>(vfs->xGetSystemCall(vfs, "close"));
    const sqlite3_syscall_ptr replacements[] = {
        reinterpret_cast<sqlite3_syscall_ptr>(FaultyWrite), reinterpret_cast<sqlite3_syscall_ptr>(FaultyPwrite),
        reinterpret_cast<sqlite3_syscall_ptr>(FaultyPwrite64), reinterpret_cast<sqlite3_syscall_ptr>(FaultyClose)};
    for (size_t i = 0; i < std::size(Calls); ++i)
        EXPECT_EQ(vfs->xSetSystemCall(vfs, Calls[i], replacements[i]), SQLITE_OK) << Calls[i];
}

SqliteWriteFault::~SqliteWriteFault()
{
    sqlite3_vfs *vfs = UnixVfs();
    // Passing nullptr restores each call to SQLite's default before Active is freed.
    for (const char *call : Calls)
        vfs->xSetSystemCall(vfs, call, nullptr);
    delete Active;
    Active = nullptr;
}

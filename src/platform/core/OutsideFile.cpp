/*
 * Reads a whole file only once it is shown, by name and again through the open descriptor, to be a
 * regular file within the limit; every refusal comes back as a status, not an error. The QString
 * overloads turn the path into the file system's bytes and forward. ReadOutsideFile, for any
 * status but Read, throws Exception with the sentence OutsideFileProblem builds. Descriptor closes
 * the file on every return.
 */
#include "platform/core/OutsideFile.h"

#include "platform/core/ByteSizes.h"
#include "platform/core/Exception.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

class Descriptor {
public:
    // A failed open leaves a negative value, which is not closed.
    explicit Descriptor(int fd) : Fd(fd) {}
    ~Descriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return Fd; }

private:
    int Fd;
};

// Error is filled only for a non-zero errno; NotRegular and TooLarge leave it empty.
OutsideFileRead Failed(OutsideFileStatus status, int error = 0)
{
    OutsideFileRead read;
    read.Status = status;
    if (error != 0)
        read.Error = QString::fromLocal8Bit(std::strerror(error));
    return read;
}

// Reads up to limit bytes; false with errno set when a read fails.
bool ReadUpTo(int fd, qint64 limit, QByteArray &bytes)
{
    constexpr qint64 Chunk = 64 * Kilobyte;
    // A limit of 150 KB reads 64, 64 and then 22 KB; a short read loops for more.
    while (bytes.size() < limit) {
        const qsizetype start = bytes.size();
        const qint64 wanted = std::min<qint64>(Chunk, limit - start);
        bytes.resize(start + wanted);
        const ssize_t got = ::read(fd, bytes.data() + start, size_t(wanted));
        // A read cut short by a signal is retried.
        if (got < 0 && errno == EINTR) {
            bytes.resize(start);
            continue;
        }
        // End of file returns true with the bytes so far; an error returns false.
        if (got <= 0) {
            bytes.resize(start);
            return got == 0;
        }
        bytes.resize(start + got);
    }
    return true;
}

}  // namespace

OutsideFileRead ReadOutsideFileIfSafe(const QString &path, qint64 maxBytes)
{
    return ReadOutsideFileIfSafe(QFile::encodeName(path), maxBytes);
}

OutsideFileRead ReadOutsideFileIfSafe(const QByteArray &name, qint64 maxBytes)
{
    // Looked at before opening, so that a device is not even opened; looked
    // at again through the descriptor, as the name may have been swapped.
    struct stat info = {};
    // stat follows links; ENOENT or ENOTDIR mean Missing, any other failure Unreadable.
    if (::stat(name.constData(), &info) != 0)
        return Failed(errno == ENOENT || errno == ENOTDIR ? OutsideFileStatus::Missing : OutsideFileStatus::Unreadable,
                      errno);
    if (!S_ISREG(info.st_mode))
        return Failed(OutsideFileStatus::NotRegular);
    // O_NONBLOCK keeps open from waiting on a pipe with no writer, and O_CLOEXEC keeps the
    // descriptor from child programs.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return Failed(errno == ENOENT ? OutsideFileStatus::Missing : OutsideFileStatus::Unreadable, errno);
    if (::fstat(file.Get(), &info) != 0)
        return Failed(OutsideFileStatus::Unreadable, errno);
    if (!S_ISREG(info.st_mode))
        return Failed(OutsideFileStatus::NotRegular);
    // st_size is only a snapshot, so the read below checks the limit again.
    if (info.st_size > maxBytes)
        return Failed(OutsideFileStatus::TooLarge);
    OutsideFileRead read;
    read.Status = OutsideFileStatus::Read;
    // One byte more than allowed tells a file that grew past the limit.
    if (!ReadUpTo(file.Get(), maxBytes + 1, read.Bytes))
        return Failed(OutsideFileStatus::Unreadable, errno);
    if (read.Bytes.size() > maxBytes)
        return Failed(OutsideFileStatus::TooLarge);
    return read;
}

QString OutsideFileProblem(const QString &path, const OutsideFileRead &read, qint64 maxBytes)
{
    switch (read.Status) {
    case OutsideFileStatus::Read:
        return {};
    case OutsideFileStatus::Missing:
    case OutsideFileStatus::Unreadable:
        return QStringLiteral("Cannot open file \"%1\". %2").arg(path, read.Error);
    case OutsideFileStatus::NotRegular:
        return QStringLiteral("\"%1\" is not a regular file and cannot be read.").arg(path);
    case OutsideFileStatus::TooLarge:
        // Shown in whole megabytes by integer division: a limit of 1.5 MB shows as 1.
        return QStringLiteral("The file \"%1\" is larger than %2 MB and cannot be read.")
            .arg(path)
            .arg(maxBytes / Megabyte);
    }
    return {};
}

QByteArray ReadOutsideFile(const QString &path, qint64 maxBytes)
{
    return ReadOutsideFile(QFile::encodeName(path), path, maxBytes);
}

QByteArray ReadOutsideFile(const QByteArray &localPath, const QString &shownPath, qint64 maxBytes)
{
    OutsideFileRead read = ReadOutsideFileIfSafe(localPath, maxBytes);
    if (read.Status != OutsideFileStatus::Read)
        throw Exception(OutsideFileProblem(shownPath, read, maxBytes));
    // Moved out, so the bytes are not copied.
    return std::move(read.Bytes);
}

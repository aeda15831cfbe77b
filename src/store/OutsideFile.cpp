/*
 * Reads a whole file handed in from outside into memory, only when it is a regular file within
 * maxBytes. The QString overload encodes the name for the file system and calls the QByteArray
 * one, which checks the opened handle before reading and again while reading.
 */
#include "store/OutsideFile.h"

#include "platform/core/ByteSizes.h"
#include "platform/core/Exception.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void ThrowTooLarge(const QString &path, qint64 maxBytes)
{
    throw Exception(
        QStringLiteral("The file \"%1\" is larger than %2 MB and cannot be read.").arg(path).arg(maxBytes / Megabyte));
}
}  // namespace

QByteArray ReadOutsideFile(const QString &path, qint64 maxBytes)
{
    return ReadOutsideFile(QFile::encodeName(path), path, maxBytes);
}

QByteArray ReadOutsideFile(const QByteArray &localPath, const QString &shownPath, qint64 maxBytes)
{
    // O_NONBLOCK lets a pipe or device be opened without waiting for its other end.
    const int handle = ::open(localPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(shownPath, qt_error_string(errno)));
    QFile file;
    struct stat status {};
    // fstat on the open handle checks the very file that will be read, not the path a second time.
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(handle);
        throw Exception(QStringLiteral("\"%1\" is not a regular file and cannot be read.").arg(shownPath));
    }
    const qint64 size = status.st_size;
    if (size > maxBytes) {
        ::close(handle);
        ThrowTooLarge(shownPath, maxBytes);
    }
    // From here QFile owns the handle and closes it, so the later throws need no ::close.
    file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    // One byte more than allowed tells a file that grew since it was measured.
    QByteArray bytes = file.read(size + 1);
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(shownPath, file.errorString()));
    if (bytes.size() > size) {
        // Reads at most one byte past the limit: with maxBytes 10 and size 8, 9 bytes came, so 2
        // more are asked; a file grown to 12 bytes gives 11, which throws.
        bytes += file.read(maxBytes + 1 - bytes.size());
        if (bytes.size() > maxBytes)
            ThrowTooLarge(shownPath, maxBytes);
    }
    return bytes;
}

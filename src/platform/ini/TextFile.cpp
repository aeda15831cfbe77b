#include "platform/ini/TextFile.h"

#include "platform/core/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {
QString DecodeCodePage(const QByteArray &bytes, TextFallback fallback)
{
    QStringDecoder decoder(fallback == TextFallback::Cp1251 ? "windows-1251" : "windows-1252");
    // Qt built without ICU knows no Windows code pages; Latin-1 is the nearest.
    return decoder.isValid() ? QString(decoder(bytes)) : QString::fromLatin1(bytes);
}

QString DecodeUtf8Or(const QByteArray &bytes, TextFallback fallback)
{
    // Stateless: a sequence cut off at the end is an error, not held back.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? DecodeCodePage(bytes, fallback) : text;
}

bool WriteWhole(int handle, const QByteArray &bytes)
{
    return WriteToHandle(handle, bytes) && ::fsync(handle) == 0;
}

// Gives the unnamed file open as handle the name target; fails when the name
// is taken.
bool LinkUnnamed(int handle, const QByteArray &target)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", handle);
    return ::linkat(AT_FDCWD, self, AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// Writes through a file with no name until it is complete, so that even a
// killed program leaves nothing. Whether it was written; unset when the file
// system (or a missing /proc) offers no such file.
std::optional<bool> WriteThroughUnnamedFile(const QByteArray &folder, const QByteArray &target, const QByteArray &bytes)
{
    constexpr mode_t everyoneMayRead = 0666;  // as a file made by open(), less the umask
    const int handle = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, everyoneMayRead);
    if (handle < 0)
        return std::nullopt;
    const bool written = WriteWhole(handle, bytes);
    const bool linked = written && LinkUnnamed(handle, target);
    const int error = errno;
    ::close(handle);
    if (written && !linked && error != EEXIST)
        return std::nullopt;
    return linked;
}
}  // namespace

QString DecodeText(const QByteArray &bytes, TextFallback fallback)
{
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked);
        return decoder(bytes);
    }
    return DecodeUtf8Or(bytes, fallback);
}

QString DecodeName(const QByteArray &bytes)
{
    return DecodeUtf8Or(bytes, TextFallback::Cp1252);
}

bool FlushAndCommit(QSaveFile &file)
{
    // The explicit flush matters: a short write while flushing (disk full,
    // size limit) is not reported by commit(), which would then put a
    // truncated file in place. On failure the temporary file goes with the
    // save file, keeping its error.
    return file.flush() && file.commit();
}

bool WriteAndCommit(QSaveFile &file, const QByteArray &bytes)
{
    return file.write(bytes) == bytes.size() && file.flush() && file.size() == bytes.size() && file.commit();
}

void WriteFileSafely(const QString &path, const QByteArray &bytes)
{
    const QFileInfo existing(path);
    QSaveFile file(path);
    // Settings hold the database key: readable by the user alone, whatever the
    // umask or the permissions of the file replaced.
    const bool written = !(existing.exists() && !existing.isWritable()) && file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) && WriteAndCommit(file, bytes);
    if (!written)
        ThrowUnableToWrite(path);
}

bool WriteToHandle(int handle, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(handle, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

void WriteNewFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (const std::optional<bool> written = WriteThroughUnnamedFile(folder, target, bytes)) {
        if (!*written)
            ThrowUnableToWrite(path);
        return;
    }
    QByteArray temporary = target + ".XXXXXX";
    const int handle = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (handle < 0)
        ThrowUnableToWrite(path);
    const bool written = WriteWhole(handle, bytes) && ::link(temporary.constData(), target.constData()) == 0;
    ::close(handle);
    ::unlink(temporary.constData());
    if (!written)
        ThrowUnableToWrite(path);
}

void ThrowUnableToWrite(const QString &path)
{
    throw Exception(QString("Unable to write to %1").arg(path));
}

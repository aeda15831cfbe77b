#include "store/OutsideFile.h"

#include "platform/core/ByteSizes.h"
#include "platform/core/Exception.h"

#include <QFile>
#include <QFileInfo>

namespace {
[[noreturn]] void ThrowTooLarge(const QString &path, qint64 maxBytes)
{
    throw Exception(
        QStringLiteral("The file \"%1\" is larger than %2 MB and cannot be read.").arg(path).arg(maxBytes / Megabyte));
}
}  // namespace

QByteArray ReadOutsideFile(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw Exception(QStringLiteral("\"%1\" is not a regular file and cannot be read.").arg(path));
    if (info.size() > maxBytes)
        ThrowTooLarge(path, maxBytes);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // One byte more than allowed tells a file that grew since it was measured.
    QByteArray bytes = file.read(info.size() + 1);
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    if (bytes.size() > info.size()) {
        bytes += file.read(maxBytes + 1 - bytes.size());
        if (bytes.size() > maxBytes)
            ThrowTooLarge(path, maxBytes);
    }
    return bytes;
}

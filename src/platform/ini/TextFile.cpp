#include "platform/ini/TextFile.h"

#include "platform/core/Exception.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
QString DecodeCodePage(const QByteArray &bytes, TextFallback fallback)
{
    QStringDecoder decoder(fallback == TextFallback::Cp1251 ? "windows-1251" : "windows-1252");
    // Qt built without ICU knows no Windows code pages; Latin-1 is the nearest.
    return decoder.isValid() ? QString(decoder(bytes)) : QString::fromLatin1(bytes);
}
}  // namespace

QString DecodeText(const QByteArray &bytes, TextFallback fallback)
{
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked);
        return decoder(bytes);
    }
    // Stateless: a sequence cut off at the end is an error, not held back.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? DecodeCodePage(bytes, fallback) : text;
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

void ThrowUnableToWrite(const QString &path)
{
    throw Exception(QString("Unable to write to %1").arg(path));
}

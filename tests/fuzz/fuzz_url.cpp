#include "platform/core/Exception.h"
#include "store/Favorites.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

// The ".url" reader on any file, and the writer's safe names and bytes on
// any title and address.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = dir.filePath(QStringLiteral("input.url"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    try {
        // One line's value: never a line break.
        const QString address = ReadUrlFile(path);
        if (address.contains(u'\n') || address.contains(u'\r'))
            __builtin_trap();
    } catch (const Exception &) {
    }

    const QString text = QString::fromUtf8(bytes);
    const QByteArray written = UrlFileBytes(text);
    if (written.count('\n') != 1 || written.contains('\r'))
        __builtin_trap();
    const QString name = SafeFileName(text);
    if (name.isEmpty() || name.contains(u'/') || name.contains(QChar(0)) || name == QLatin1String(".") ||
        name == QLatin1String("..") || (name + QStringLiteral(".url")).toUtf8().size() > 255)
        __builtin_trap();
    return 0;
}

#include "store/Favorites.h"

#include "platform/core/Exception.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString UrlSuffix = QStringLiteral(".url");
// The longest file name most Linux file systems take, in bytes.
constexpr qsizetype MaxFileNameBytes = 255;

bool IsForbiddenInName(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c);
}

QString CutToBytes(QString name, qsizetype maxBytes)
{
    while (name.toUtf8().size() > maxBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}
}  // namespace

QList<TFavoriteEntry> ReadFavoritesFolder(const QString &folder)
{
    QList<TFavoriteEntry> entries;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return entries;
    const QFileInfoList infos =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : infos) {
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            entries.append({true, info.fileName(), info.filePath(), QString()});
        } else if (info.isFile() && info.fileName().endsWith(UrlSuffix, Qt::CaseSensitive)) {
            const QString name = info.fileName().chopped(UrlSuffix.size());
            entries.append({false, name, info.filePath(), ReadUrlFile(info.filePath())});
        }
    }
    return entries;
}

QString ReadUrlFile(const QString &path)
{
    return TIniFile(path).ReadString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), QString());
}

QByteArray UrlFileBytes(const QString &address)
{
    QString oneLine = address;
    oneLine.remove(u'\r').remove(u'\n');
    return "[InternetShortcut]\nURL=" + oneLine.toUtf8();
}

QString SafeFileName(const QString &title)
{
    QString name = title;
    for (QChar &c : name) {
        if (IsForbiddenInName(c))
            c = u'_';
    }
    if (name.isEmpty() || name.count(u'.') == name.size())
        name.prepend(u'_');
    return CutToBytes(name, MaxFileNameBytes - UrlSuffix.size());
}

TUrlFileWriter::TUrlFileWriter(const QString &folder) : Folder(folder)
{
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
        TakenNames.insert(name.toLower());
}

bool TUrlFileWriter::Write(const QString &title, const QString &address)
{
    const QString name = SafeFileName(title) + UrlSuffix;
    if (TakenNames.contains(name.toLower()))
        return false;
    const QString path = QDir(Folder).filePath(name);
    QFile file(path);
    // NewOnly: never through a link or over a file made since the folder was read.
    const QByteArray bytes = UrlFileBytes(address);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Exception(QStringLiteral("Unable to write to %1").arg(path));
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        throw Exception(QStringLiteral("Unable to write to %1").arg(path));
    }
    TakenNames.insert(name.toLower());
    return true;
}

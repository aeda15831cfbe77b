#include "platform/ini/IniSnapshot.h"

#include "platform/core/Exception.h"
#include "platform/core/OutsideFile.h"
#include "platform/ini/TextFile.h"

namespace {

constexpr qsizetype MaxValueLength = 2047;

QString Cut(QStringView value)
{
    QString text = value.left(MaxValueLength).toString();
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

}  // namespace

TIniSnapshot::TIniSnapshot(const QString &fileName, TextFallback fallback)
{
    const OutsideFileRead read = ReadOutsideFileIfSafe(fileName, MaxFileBytes);
    if (read.Status == OutsideFileStatus::NotRegular || read.Status == OutsideFileStatus::TooLarge)
        throw Exception(OutsideFileProblem(fileName, read, MaxFileBytes));
    const QString text = DecodeText(read.Bytes, fallback);
    QHash<QString, QString> *current = nullptr;
    // Only the first section of a name is read, as a lookup finds it first.
    bool firstOfName = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.lastIndexOf(u']');
            if (close >= 0) {
                const QString name = trimmed.mid(1, close - 1).trimmed().toString().toLower();
                firstOfName = !Sections.contains(name);
                current = &Sections[name];
                continue;
            }
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!current || !firstOfName || equals < 0 || trimmed.startsWith(u';') || trimmed.startsWith(u'['))
            continue;
        const QString key = line.left(equals).trimmed().toString().toLower();
        if (!current->contains(key))
            current->insert(key, Cut(line.mid(equals + 1).trimmed()));
    }
}

QString TIniSnapshot::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const auto found = Sections.constFind(section.trimmed().toLower());
    if (found == Sections.constEnd())
        return def;
    const auto value = found->constFind(key.trimmed().toLower());
    return value == found->constEnd() ? def : *value;
}

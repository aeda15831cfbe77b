#pragma once

#include "platform/ini/IniFile.h"

#include "platform/core/ByteSizes.h"

#include <QHash>
#include <QString>

// An ini file read and parsed once, for files looked up many times (a
// language file holds a text for every component of every window). Lookups
// answer as TIniFile::ReadString does: sections and keys without case, the
// first section and the first key of a name, values cut to 2047 characters.
class TIniSnapshot {
public:
    // A language file holds a few hundred texts in some tens of kilobytes.
    static constexpr qint64 MaxFileBytes = 4 * Megabyte;

    // A missing or unreadable file reads as empty; one that is not a regular
    // file or is larger than MaxFileBytes throws Exception naming it.
    explicit TIniSnapshot(const QString &fileName, TextFallback fallback = TextFallback::Cp1252);

    QString ReadString(const QString &section, const QString &key, const QString &def) const;

private:
    // Section and key names in lower case.
    QHash<QString, QHash<QString, QString>> Sections;
};

#pragma once

#include "platform/ini/IniFile.h"

#include "platform/core/ByteSizes.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>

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
    // The first section of a name: its lines, and its keys (names in lower
    // case) once a lookup has asked for one. A file holds many sections
    // that no lookup asks for (windows of older versions): they are never
    // taken apart.
    struct Section {
        QStringView Lines;  // in Text, which never changes
        std::optional<QHash<QString, QStringView>> Keys;
    };
    const QHash<QString, QStringView> &KeysOf(Section &section) const;

    QString Text;
    // By name in lower case.
    mutable QHash<QString, Section> Sections;
};

#pragma once

#include "platform/ini/TextFile.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

struct TIniDocument;

// A Windows-style ini file. It is read once and again only when the file on
// disk has been replaced or changed since; every write goes straight to the
// file. A file or a line too long for any settings (a damaged file) reads as
// empty, and a write to it fails, keeping it as it is. Section and key names
// are matched without regard to case and the first match wins. A read never
// creates anything; a write keeps every other line where it was and creates
// the file and the section when needed. A failed write throws
// Exception("Unable to write to <path>"). Values are stored as they are,
// without quoting or escapes; a value, key or section that could not be read
// back as written (a line break, a key holding "=") is refused the same way.
// Files are written in UTF-8 with their own line endings; a file from
// elsewhere that is not valid UTF-8 is read in the fallback code page.
class TIniFile {
public:
    using Fallback = TextFallback;

    explicit TIniFile(const QString &fileName, Fallback fallback = Fallback::Cp1252);

    // Windows-1251 for a file whose name says Russian or Ukrainian.
    static Fallback FallbackFor(const QString &fileName);

    const QString &FileName() const { return Path; }

    // Text up to 2047 characters; a key present with an empty value reads as
    // empty, only a missing key gives the default.
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Decimal, or hexadecimal after "0x"/"0X"; anything else gives the default.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // Read as an integer: non-zero is true.
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);  // "1" / "0"
    // Several keys of one section in one save: all of them are written, or,
    // when one cannot be, none.
    void WriteStrings(const QString &section, const QList<std::pair<QString, QString>> &values);

    // From HoldWrites until WriteHeld, writes change only what reads see, and
    // WriteHeld puts them in the file in one save: each write alone rewrites
    // the whole file, which many writes in a row (the end of the program)
    // would pay for a large file once each. WriteHeld throws as a write does
    // and holds nothing afterwards.
    void HoldWrites();
    void WriteHeld();

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const;        // the keys, in file order
    QStringList ReadSectionValues(const QString &section) const;  // "key=value" lines
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);
    // Writes an empty section header when the section is missing.
    void EnsureSection(const QString &section);

private:
    struct Cache;
    const TIniDocument &Current() const;
    void Store(const TIniDocument &doc);
    std::optional<QString> Lookup(const QString &section, const QString &key) const;

    QString Path;
    Fallback CodePage;
    std::shared_ptr<Cache> Cached;
};

#pragma once

#include <QString>
#include <QStringList>

// A Windows-style ini file. It holds only the path: every read and every
// write goes straight to the file, nothing is cached. Section and key names
// are matched without regard to case and the first match wins. A read never
// creates anything; a write keeps every other line where it was and creates
// the file and the section when needed. A failed write throws
// Exception("Unable to write to <path>").
class TIniFile {
public:
    explicit TIniFile(const QString &fileName);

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

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const;        // the keys, in file order
    QStringList ReadSectionValues(const QString &section) const;  // "key=value" lines
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);

private:
    QString Path;
};

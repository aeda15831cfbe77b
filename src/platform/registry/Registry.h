#pragma once

#include <QString>

// The current user's registry, kept as an ini file in the settings folder.
// Keys are paths like "\Software\Corvessa Software\Tandrel". The Run key
// "\Software\Microsoft\Windows\CurrentVersion\Run" is special: its values are
// XDG autostart entries in ~/.config/autostart/, one desktop file per value.
class TRegistry {
public:
    // The backing file: <settingsDir>/Registry.ini.
    explicit TRegistry(const QString &settingsDir);

    bool OpenKey(const QString &key, bool canCreate);  // false when missing and not created
    void CloseKey();
    QString CurrentPath() const { return Current; }

    bool ValueExists(const QString &name) const;
    QString ReadString(const QString &name) const;  // empty when missing
    // Throw Exception with a clear message when the value cannot be stored.
    void WriteString(const QString &name, const QString &value);
    bool DeleteValue(const QString &name);

private:
    QString File;
    QString Current;
};

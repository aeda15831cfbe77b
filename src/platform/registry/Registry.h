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

    // An absolute key ("\A\B") or one below the key open now. False when the
    // key is missing and may not, or cannot, be created.
    bool OpenKey(const QString &key, bool canCreate);
    void CloseKey();
    QString CurrentPath() const { return Current; }

    bool ValueExists(const QString &name) const;
    QString ReadString(const QString &name) const;  // empty when missing
    // Throw Exception with a clear message when the value cannot be stored.
    void WriteString(const QString &name, const QString &value);
    bool DeleteValue(const QString &name);  // false when it was not there or stays

private:
    QString File;
    QString Current;
};

/*
 * Stores registry-style string values as sections of an ini file in the settings folder, and
 * diverts the Run key to one XDG autostart desktop file per value. OpenKey resolves a path against
 * Current and keeps it, and later reads, writes and deletes act on the section Current names, or
 * on the autostart folder when Current is the Run key. Each call builds its own TIniFile on the
 * file. Program paths are quoted and escaped into an Exec line when written, and recovered from
 * that line when read.
 */
#include "platform/registry/Registry.h"

#include "VersionBlock.h"

#include "platform/core/Exception.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
const QString RunKey = QStringLiteral(R"(\Software\Microsoft\Windows\CurrentVersion\Run)");
const QString EntrySection = QStringLiteral("Desktop Entry");

// "\A\B", from an absolute key or one relative to the key open now.
QString KeyPath(const QString &current, const QString &key)
{
    // Empty segments are dropped: with current "\A", key "B\\C\" gives "\A\B\C"; with nothing
    // open, "B" gives "\B".
    const QString path = key.startsWith(u'\\') ? key : current + u'\\' + key;
    return u'\\' + path.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

// The ini section of the key open now; the root key when none is open.
QString SectionOf(const QString &current)
{
    return current.isEmpty() ? QStringLiteral("\\") : current;
}

bool IsRunKey(const QString &path)
{
    // Case-insensitive, so "\software\microsoft\windows\currentversion\run" is the Run key too.
    return path.compare(RunKey, Qt::CaseInsensitive) == 0;
}

QString AutostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/autostart");
}

// A Run value name becomes a file name; it must not reach outside the folder.
bool NamesAnEntry(const QString &name)
{
    // The null character and '/' are refused, and so are "." and "..", so the file always lands
    // directly in the autostart folder.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar());
}

QString EntryFile(const QString &name)
{
    return AutostartFolder() + u'/' + name + QStringLiteral(".desktop");
}

// The string escapes of the desktop-entry format.
QString EscapeString(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString UnescapeString(const QString &text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone trailing backslash is kept as it is.
        if (text[i] != u'\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const QChar next = text[++i];
        switch (next.unicode()) {
        case u's':
            plain += u' ';
            break;
        case u'n':
            plain += u'\n';
            break;
        case u't':
            plain += u'\t';
            break;
        case u'r':
            plain += u'\r';
            break;
        case u'\\':
            plain += u'\\';
            break;
        default:
            // Unknown escapes keep their backslash: "\x" stays "\x".
            plain += u'\\' + QString(next);
        }
    }
    return plain;
}

// The program as one quoted argument: inside the quotes `"`, `` ` ``, `$`
// and `\` take a backslash, and `%` is doubled so it is no field code.
QString ExecLine(const QString &program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // The order matters: backslashes are quoted first, then '%' is doubled, then the string
    // escapes apply. For example, C:\a%b becomes "C:\\a%%b", and after escaping the line holds
    // "C:\\\\a%%b".
    return EscapeString(u'"' + quoted.replace(u'%', QStringLiteral("%%")) + u'"');
}

QString ProgramOfExec(const QString &exec)
{
    const QString line = UnescapeString(exec);
    QString program;
    // An unquoted Exec line is split at the first space, and its first word is the program.
    if (!line.startsWith(u'"')) {
        program = line.section(u' ', 0, 0);
    } else {
        // This reads up to the closing quote, and a backslash takes the next character literally,
        // undoing ExecLine's quoting.
        for (qsizetype i = 1; i < line.size() && line[i] != u'"'; ++i)
            program += line[i] == u'\\' && i + 1 < line.size() ? line[++i] : line[i];
    }
    return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

QByteArray DesktopEntry(const QString &name, const QString &program)
{
    return (u'[' + EntrySection + QStringLiteral("]\n") + QStringLiteral("Type=Application\n") +
            QStringLiteral("Name=") + EscapeString(name) + u'\n' + QStringLiteral("Exec=") + ExecLine(program) + u'\n' +
            QStringLiteral("Icon=" TANDREL_ICON_NAME "\n") + QStringLiteral("Terminal=false\n") +
            QStringLiteral("X-GNOME-Autostart-enabled=true\n"))
        .toUtf8();
}
}  // namespace

TRegistry::TRegistry(const QString &settingsDir) : File(QDir(settingsDir).filePath(QStringLiteral("Registry.ini"))) {}

bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    const QString path = KeyPath(Current, key);
    TIniFile ini(File);
    // The Run key is never an ini section, so opening it always succeeds and creates nothing.
    if (!IsRunKey(path) && !ini.SectionExists(path)) {
        if (!canCreate)
            return false;
        try {
            ini.EnsureSection(path);
        } catch (const Exception &) {
            return false;
        }
    }
    // Current changes only when the open succeeds, so a failed OpenKey leaves the previous key
    // open.
    Current = path;
    return true;
}

void TRegistry::CloseKey()
{
    Current.clear();
}

bool TRegistry::ValueExists(const QString &name) const
{
    if (IsRunKey(Current))
        return NamesAnEntry(name) && QFile::exists(EntryFile(name));
    return TIniFile(File).ValueExists(SectionOf(Current), name);
}

QString TRegistry::ReadString(const QString &name) const
{
    if (!IsRunKey(Current))
        return TIniFile(File).ReadString(SectionOf(Current), name, {});
    if (!ValueExists(name))
        return {};
    // For the Run key, the value is the program recovered from the entry file's Exec line.
    return ProgramOfExec(TIniFile(EntryFile(name)).ReadString(EntrySection, QStringLiteral("Exec"), {}));
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    if (!IsRunKey(Current)) {
        TIniFile(File).WriteString(SectionOf(Current), name, value);
        return;
    }
    if (!NamesAnEntry(name))
        throw Exception(QString("\"%1\" cannot name an autostart entry").arg(name));
    // The autostart folder is created before the first entry is written into it.
    QDir().mkpath(AutostartFolder());
    WriteFileSafely(EntryFile(name), DesktopEntry(name, value));
}

bool TRegistry::DeleteValue(const QString &name)
{
    if (IsRunKey(Current))
        return NamesAnEntry(name) && QFile::remove(EntryFile(name));
    TIniFile ini(File);
    const QString section = SectionOf(Current);
    // A missing value returns false without writing the file.
    if (!ini.ValueExists(section, name))
        return false;
    try {
        ini.DeleteKey(section, name);
    } catch (const Exception &) {
        return false;
    }
    return true;
}

#include "store/Leftovers.h"

#include "platform/core/Exception.h"
#include "platform/core/OutsideFile.h"
#include "platform/ini/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The record of work files in progress: their paths, each ended by a NUL (the
// one byte no path holds). It is replaced whole through NewRecordName.
const QString RecordName = QStringLiteral("WorkFiles.lst");
const QString NewRecordName = QStringLiteral("WorkFiles.lst.new");
// What an earlier version recorded: folders it scanned by name alone.
const QString OldRecordName = QStringLiteral("WorkFolders.lst");
// A record is small; a damaged one is read no further than a sane length.
constexpr qint64 MaxRecordSize = 1 << 20;
constexpr int RandomPartLength = 6;
constexpr int NameAttempts = 100;

// A work file, SQLite's files beside it, or the file the zip library writes
// a work archive through ("<work file>.XXXXXX") before it renames it.
const QRegularExpression &WorkFilePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(.+)\\.[A-Za-z0-9]{6}\\.(?:compact|backup|restore)(?:-journal|-wal|-shm|\\.[A-Za-z0-9]{6})?$"));
    return pattern;
}

const QRegularExpression &ExactWorkFilePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^.+\\.[A-Za-z0-9]{6}\\.(?:compact|backup|restore)$"));
    return pattern;
}

QString RandomPart()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    for (int i = 0; i < RandomPartLength; ++i)
        part += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return part;
}

void SyncFolder(const QString &folder)
{
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

// The record's entries; none when it is missing, is no regular file or is
// larger than any record the program writes.
QList<QByteArray> RecordEntries(const QString &settingsDir)
{
    QList<QByteArray> entries;
    const OutsideFileRead record = ReadOutsideFileIfSafe(QDir(settingsDir).filePath(RecordName), MaxRecordSize);
    if (record.Status != OutsideFileStatus::Read)
        return entries;
    for (const QByteArray &entry : record.Bytes.split('\0')) {
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries;
}

// Replaces the record by entries, synced, or removes it when there are none.
bool WriteRecord(const QString &settingsDir, const QList<QByteArray> &entries)
{
    const QDir folder(settingsDir);
    const QByteArray path = QFile::encodeName(folder.filePath(RecordName));
    if (entries.isEmpty()) {
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            return false;
        SyncFolder(settingsDir);
        return true;
    }
    QByteArray bytes;
    for (const QByteArray &entry : entries)
        bytes += entry + '\0';
    const QByteArray newPath = QFile::encodeName(folder.filePath(NewRecordName));
    const int handle =
        ::open(newPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (handle < 0)
        return false;
    const bool written = WriteToHandle(handle, bytes) && ::fsync(handle) == 0;
    ::close(handle);
    if (!written || std::rename(newPath.constData(), path.constData()) != 0) {
        ::unlink(newPath.constData());
        return false;
    }
    SyncFolder(settingsDir);
    return true;
}

// Removes name in the open folder when it is a regular file of this user,
// never what a link points to.
void RemoveRegularFileAt(int folder, const QByteArray &folderPath, const QByteArray &name, QStringList &removed)
{
    struct stat status {};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == ::getuid() && ::unlinkat(folder, name.constData(), 0) == 0)
        removed.append(QFile::decodeName(folderPath + '/' + name));
}

// The names in the open folder of the files the zip library writes name
// through: name + "." + six letters or digits.
QList<QByteArray> ZipWorkNames(int folder, const QByteArray &name)
{
    QList<QByteArray> names;
    const int listed = ::dup(folder);
    DIR *entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    const QByteArray prefix = name + '.';
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray entryName(entry->d_name);
        if (entryName.size() != prefix.size() + RandomPartLength || !entryName.startsWith(prefix))
            continue;
        const QByteArray part = entryName.mid(prefix.size());
        if (std::all_of(part.begin(), part.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            names.append(entryName);
    }
    ::closedir(entries);
    return names;
}

void RemoveRecordedWorkFile(const QByteArray &path, QStringList &removed)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (!path.startsWith('/') || slash < 0)
        return;
    const QByteArray folderPath = slash == 0 ? QByteArray("/") : path.left(slash);
    const QByteArray name = path.mid(slash + 1);
    if (!IsWorkFileName(QFile::decodeName(name)))
        return;
    const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    const QByteArray shownFolder = slash == 0 ? QByteArray() : folderPath;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        RemoveRegularFileAt(folder, shownFolder, name + suffix, removed);
    for (const QByteArray &zipName : ZipWorkNames(folder, name))
        RemoveRegularFileAt(folder, shownFolder, zipName, removed);
    ::close(folder);
}

}  // namespace

QString WorkFileTarget(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QRegularExpressionMatch match = WorkFilePattern().match(path.mid(slash + 1));
    return match.hasMatch() ? path.left(slash + 1) + match.captured(1) : path;
}

bool IsWorkFileName(const QString &fileName)
{
    return ExactWorkFilePattern().match(fileName).hasMatch();
}

void RemoveWorkFile(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1StringView(suffix));
}

void RecordWorkFile(const QString &settingsDir, const QString &path)
{
    QList<QByteArray> entries = RecordEntries(settingsDir);
    entries.append(QFile::encodeName(path));
    if (!WriteRecord(settingsDir, entries))
        throw Exception(QStringLiteral("Cannot write \"%1\"").arg(QDir(settingsDir).filePath(RecordName)));
}

void DropWorkFileRecord(const QString &settingsDir, const QString &path)
{
    QList<QByteArray> entries = RecordEntries(settingsDir);
    if (entries.removeOne(QFile::encodeName(path)))
        WriteRecord(settingsDir, entries);
}

WorkFile::WorkFile(const QString &settingsDir, const QString &target, const char *kind) : SettingsDir(settingsDir)
{
    const QString absoluteTarget = QFileInfo(target).absoluteFilePath();
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const QString path = absoluteTarget + u'.' + RandomPart() + u'.' + QLatin1StringView(kind);
        const QByteArray encoded = QFile::encodeName(path);
        struct stat status {};
        if (::lstat(encoded.constData(), &status) == 0)
            continue;
        // Recorded before it exists: a run killed at any moment leaves
        // nothing the next start does not know of.
        RecordWorkFile(settingsDir, path);
        const int handle =
            ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        const int error = errno;
        if (handle >= 0) {
            ::close(handle);
            FilePath = path;
            return;
        }
        DropWorkFileRecord(settingsDir, path);
        if (error != EEXIST)
            throw Exception(QStringLiteral("Cannot write beside \"%1\": %2").arg(target, qt_error_string(error)));
    }
    throw Exception(QStringLiteral("Cannot write beside \"%1\": no free name").arg(target));
}

WorkFile::~WorkFile()
{
    if (!Kept)
        RemoveWorkFile(FilePath);
    DropWorkFileRecord(SettingsDir, FilePath);
}

QStringList RemoveLeftovers(const QString &settingsDir)
{
    QStringList removed;
    for (const QByteArray &path : RecordEntries(settingsDir))
        RemoveRecordedWorkFile(path, removed);
    // The records are the program's own files; anything else under their
    // names (a pipe, a folder, a link) is left alone.
    const QDir settings(settingsDir);
    for (const QString &name : {RecordName, NewRecordName, OldRecordName}) {
        const QByteArray path = QFile::encodeName(settings.filePath(name));
        struct stat info {};
        if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(path.constData());
    }
    return removed;
}

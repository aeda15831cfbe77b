#include "store/Leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <unistd.h>

namespace {

const QString RecordName = QStringLiteral("WorkFolders.lst");

// A work file, SQLite's files beside it, or the file the zip library writes
// a work archive through ("<work file>.XXXXXX") before it renames it.
const QRegularExpression &WorkFilePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(.+)\\.[A-Za-z0-9]{6}\\.(?:compact|backup|restore)(?:-journal|-wal|-shm|\\.[A-Za-z0-9]{6})?$"));
    return pattern;
}

// The private folders the backup and restore of an earlier version made
// under the temporary folder: "Tandrel-XXXXXX" holding nothing but the
// database copies they were working on.
bool IsOldWorkFolder(const QFileInfo &folder)
{
    static const QRegularExpression name(QStringLiteral("^Tandrel-[A-Za-z0-9]{6}$"));
    if (!folder.isDir() || folder.isSymLink() || !name.match(folder.fileName()).hasMatch() ||
        folder.ownerId() != uint(::getuid()))
        return false;
    const QFileInfoList entries =
        QDir(folder.filePath()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile() || entry.isSymLink() || !entry.fileName().endsWith(QLatin1StringView(".mdb")))
            return false;
    }
    return true;
}

void RemoveWorkFilesIn(const QString &folder, QStringList &removed)
{
    const QDir dir(folder);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!entry.isSymLink() && IsWorkFileName(entry.fileName()) && QFile::remove(entry.filePath()))
            removed.append(entry.filePath());
    }
}

}  // namespace

QString WorkFileTemplate(const QString &target, const char *kind)
{
    return target + QStringLiteral(".XXXXXX.") + QLatin1StringView(kind);
}

QString WorkFileTarget(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QRegularExpressionMatch match = WorkFilePattern().match(path.mid(slash + 1));
    return match.hasMatch() ? path.left(slash + 1) + match.captured(1) : path;
}

bool IsWorkFileName(const QString &fileName)
{
    return WorkFilePattern().match(fileName).hasMatch();
}

void RemoveWorkFile(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1StringView(suffix));
}

WorkFolderRecord::WorkFolderRecord(const QString &settingsDir, const QString &folder)
    : RecordPath(QDir(settingsDir).filePath(RecordName))
{
    // Appended, so that a record a killed run left is kept until the start
    // that reads it.
    QFile record(RecordPath);
    if (record.open(QIODevice::Append)) {
        record.write(QFile::encodeName(QDir::cleanPath(folder)) + '\n');
        record.flush();
    }
}

WorkFolderRecord::~WorkFolderRecord()
{
    QFile::remove(RecordPath);
}

QStringList RemoveLeftovers(const QString &settingsDir, const QStringList &folders)
{
    QStringList removed;
    QSet<QString> seen;
    QStringList all{settingsDir};
    all += folders;
    QFile record(QDir(settingsDir).filePath(RecordName));
    if (record.open(QIODevice::ReadOnly)) {
        // A record is small; a damaged one is read no further than a sane length.
        for (const QByteArray &line : record.read(1 << 20).split('\n')) {
            if (!line.isEmpty())
                all.append(QFile::decodeName(line));
        }
        record.close();
    }
    for (const QString &folder : std::as_const(all)) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical))
            continue;
        seen.insert(canonical);
        RemoveWorkFilesIn(canonical, removed);
    }
    record.remove();

    const QDir temporary(QDir::tempPath());
    for (const QFileInfo &folder : temporary.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (IsOldWorkFolder(folder) && QDir(folder.filePath()).removeRecursively())
            removed.append(folder.filePath());
    }
    return removed;
}

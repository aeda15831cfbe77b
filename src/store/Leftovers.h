#pragma once

#include <QString>
#include <QStringList>

// Compaction, backup and restore write their work files beside the file they
// make, under the target's name + "." + six letters or digits + "." + a kind
// ("compact", "backup", "restore"). Each work file's exact path is recorded in
// the settings folder before the file is made and dropped once the work has
// ended, so that a start removes what a killed run left and never a file of
// the user's that merely looks like one.

// The target a work file stands for ("a.zip.Ab12Cd.backup" gives "a.zip"),
// or path itself when it is no work file; what messages name.
QString WorkFileTarget(const QString &path);
// Whether fileName has the form of a work file's name (journals excluded).
bool IsWorkFileName(const QString &fileName);
// Removes a work file and any journal SQLite left beside it.
void RemoveWorkFile(const QString &path);

// The settings folder's record of the work files in progress. Adding writes
// and syncs the record before it returns; Exception when it cannot.
void RecordWorkFile(const QString &settingsDir, const QString &path);
// Drops one entry of path from the record, quietly: an entry left behind
// names a file that is gone or is removed at the next start.
void DropWorkFileRecord(const QString &settingsDir, const QString &path);

// A work file beside target, made empty (owner only) under a free name that
// was recorded in settingsDir first; Exception when either fails. The file
// and any SQLite journal beside it go when the object does, unless kept, and
// the record goes with them.
class WorkFile {
public:
    WorkFile(const QString &settingsDir, const QString &target, const char *kind);
    ~WorkFile();
    WorkFile(const WorkFile &) = delete;
    WorkFile &operator=(const WorkFile &) = delete;

    const QString &Path() const { return FilePath; }
    // The file has been renamed into place: it is no longer ours to remove.
    void Keep() { Kept = true; }

private:
    QString SettingsDir;
    QString FilePath;
    bool Kept = false;
};

// At start: removes the recorded work files that are still regular files of
// the user's (a link or any other kind of file is left), with SQLite's
// journals beside them and the file the zip library writes an archive through
// ("<work file>.XXXXXX"), then the record. A recorded path whose name is no
// work file's is never touched, and nothing is removed for its name alone.
// Returns the paths it removed.
QStringList RemoveLeftovers(const QString &settingsDir);

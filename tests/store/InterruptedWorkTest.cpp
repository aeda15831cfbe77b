#include "store/Backup.h"
#include "store/Compaction.h"
#include "store/DatabaseFileFixture.h"
#include "store/Leftovers.h"

#include <QThread>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Password = QStringLiteral("KOPRELTUX");

// Compaction, backup and restore killed at moments spread over their run:
// the database is whole and opens every time, and after the next start's
// clean-up nothing of theirs is left in any folder they worked in.
class InterruptedWorkTest : public DatabaseFileFixture {
protected:
    QTemporaryDir Archives;
    QString Archive = Archives.filePath(QStringLiteral("out.zip"));

    // Runs work in a child process and kills it after delay milliseconds.
    static void KilledAfter(int delay, const std::function<void()> &work)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                work();
            } catch (...) {
            }
            _exit(0);
        }
        QThread::msleep(delay);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }

    void ExpectNothingLeft(const QStringList &databaseFolder, const QStringList &settings, const QStringList &archives)
    {
        RemoveLeftovers(Settings.path());
        EXPECT_EQ(FilesIn(Dir.path()), databaseFolder);
        EXPECT_EQ(FilesIn(Settings.path()), settings);
        EXPECT_EQ(FilesIn(Archives.path()), archives);
    }
};

const int Delays[] = {30, 150, 300, 500, 800, 1200};

}  // namespace

TEST_F(InterruptedWorkTest, KilledCompactionLeavesTheDatabaseWhole)
{
    const QStringList titles = Titles(Path);
    for (const int delay : Delays) {
        SCOPED_TRACE(delay);
        KilledAfter(delay, [&] { CompactDatabaseFile(Path, Settings.path(), Key); });
        EXPECT_EQ(Titles(Path), titles);
        ExpectNothingLeft({"sample.mdb"}, {}, {});
    }
}

TEST_F(InterruptedWorkTest, KilledBackupAndRestoreLeaveNothingBehind)
{
    const QStringList titles = Titles(Path);
    for (const int delay : Delays) {
        SCOPED_TRACE(delay);
        KilledAfter(delay, [&] { BackupDatabase(Path, Archive, Settings.path(), Key, Password); });
        EXPECT_EQ(Titles(Path), titles);
        const bool made = QFile::exists(Archive);
        ExpectNothingLeft({"sample.mdb"}, {}, made ? QStringList{"out.zip"} : QStringList{});
    }
    BackupDatabase(Path, Archive, Settings.path(), Key, Password);
    for (const int delay : Delays) {
        SCOPED_TRACE(delay);
        KilledAfter(delay, [&] { RestoreBackup(Archive, Settings.path(), Key, Password); });
        // A restore either finished or added nothing.
        const QStringList added = FilesIn(Settings.path()).filter(QStringLiteral("out.mdb"));
        RemoveLeftovers(Settings.path());
        EXPECT_EQ(FilesIn(Settings.path()), added.contains("out.mdb") ? QStringList{"out.mdb"} : QStringList{});
        if (QFile::exists(Settings.filePath("out.mdb"))) {
            EXPECT_EQ(Titles(Settings.filePath("out.mdb")), titles);
            QFile::remove(Settings.filePath("out.mdb"));
        }
    }
}

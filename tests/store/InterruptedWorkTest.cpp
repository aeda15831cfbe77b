#include "platform/core/StopRequest.h"
#include "store/Backup.h"
#include "store/Compaction.h"
#include "store/Leftovers.h"
#include "store/LongWorkFixture.h"

#include <csignal>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Password = QStringLiteral("KOPRELTUX");

// Compaction, backup and restore killed at their first, middle and last look
// at the stop request: the database is whole and unchanged and opens every
// time, and after the next start's clean-up nothing of theirs is left in any
// folder they worked in.
class InterruptedWorkTest : public LongWorkFixture {
protected:
    void SetUp() override
    {
        LongWorkFixture::SetUp();
        WorkFolders.append(Archives.path());
    }

    // Runs work in a child process that says through a pipe when it makes its
    // look number killAt at the stop request and waits there; the child is
    // then killed. False when the work ended before that look (or the child
    // was not heard from within a minute).
    static bool KilledAtLook(int killAt, const std::function<void()> &work)
    {
        int reached[2];
        if (::pipe(reached) != 0)
            return false;
        const pid_t child = fork();
        if (child == 0) {
            ::close(reached[0]);
            int looks = 0;
            StopRequest::SetCheckObserver([&looks, killAt, writeEnd = reached[1]] {
                if (++looks != killAt)
                    return;
                const char byte = 1;
                if (::write(writeEnd, &byte, 1) == 1)
                    for (;;)
                        ::pause();
            });
            try {
                work();
            } catch (...) {
            }
            _exit(0);
        }
        ::close(reached[1]);
        bool atLook = false;
        if (child > 0) {
            pollfd heard{reached[0], POLLIN, 0};
            char byte = 0;
            atLook = ::poll(&heard, 1, 60 * 1000) == 1 && ::read(reached[0], &byte, 1) == 1;
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
        }
        ::close(reached[0]);
        return atLook;
    }

    // The first, middle and last look of the work run whole.
    std::vector<int> KillPoints(const std::function<void()> &work)
    {
        const int looks = LooksOf(work);
        EXPECT_GT(looks, 2);
        return {1, looks / 2, looks};
    }

    void ExpectNothingLeft(const QStringList &databaseFolder, const QStringList &settings, const QStringList &archives)
    {
        RemoveLeftovers(Settings.path());
        EXPECT_EQ(FilesIn(Dir.path()), databaseFolder);
        EXPECT_EQ(FilesIn(Settings.path()), settings);
        EXPECT_EQ(FilesIn(Archives.path()), archives);
    }

    QTemporaryDir Archives;
    QString Archive = Archives.filePath(QStringLiteral("out.zip"));
};

std::string KilledAt(int look)
{
    return "killed at look " + std::to_string(look);
}

}  // namespace

TEST_F(InterruptedWorkTest, KilledCompactionLeavesTheDatabaseWhole)
{
    const QStringList titles = Titles(Path);
    const QByteArray bytes = FileBytes(Path);
    const auto compact = [&] { CompactDatabaseFile(Path, Settings.path(), Key); };
    for (const int look : KillPoints(compact)) {
        SCOPED_TRACE(KilledAt(look));
        ASSERT_TRUE(KilledAtLook(look, compact));
        EXPECT_TRUE(FileBytes(Path) == bytes);
        EXPECT_EQ(Titles(Path), titles);
        ExpectNothingLeft({"sample.mdb"}, {}, {});
    }
}

TEST_F(InterruptedWorkTest, KilledBackupAndRestoreLeaveNothingBehind)
{
    const QStringList titles = Titles(Path);
    const QByteArray bytes = FileBytes(Path);
    const auto backup = [&] { BackupDatabase(Path, Archive, Settings.path(), Key, Password); };
    for (const int look : KillPoints(backup)) {
        SCOPED_TRACE(KilledAt(look));
        ASSERT_TRUE(KilledAtLook(look, backup));
        EXPECT_TRUE(FileBytes(Path) == bytes);
        EXPECT_EQ(Titles(Path), titles);
        // The archive is renamed into place only after its last look.
        ExpectNothingLeft({"sample.mdb"}, {}, {});
    }
    backup();
    const auto restore = [&] { RestoreBackup(Archive, Settings.path(), Key, Password); };
    for (const int look : KillPoints(restore)) {
        SCOPED_TRACE(KilledAt(look));
        ASSERT_TRUE(KilledAtLook(look, restore));
        // Killed before its end, a restore adds nothing.
        ExpectNothingLeft({"sample.mdb"}, {}, {"out.zip"});
    }
    // The archive the kills left is whole.
    EXPECT_EQ(Titles(RestoreBackup(Archive, Settings.path(), Key, Password)), titles);
}

// Compaction, backup and restore asked to stop (the user's Cancel, the end
// of the session) at every step they look at the request: each stops, and
// leaves every file as it was with nothing beside it.
#include "platform/core/Exception.h"
#include "platform/core/StopRequest.h"
#include "store/Backup.h"
#include "store/Compaction.h"
#include "store/LongWorkFixture.h"

#include <QFile>
#include <functional>
#include <map>

namespace {

const QString Password = QStringLiteral("KOPRELTUX");

class StoppedWorkTest : public LongWorkFixture {
protected:
    // Runs work with a stop asked for at the look numbered stopAt (none: 0);
    // answers how many looks it made.
    int RunStoppingAt(const std::function<void()> &work, int stopAt)
    {
        int looks = 0;
        StopRequest::Clear();
        StopRequest::SetCheckObserver([&looks, stopAt] {
            if (++looks == stopAt)
                StopRequest::Request();
        });
        work();
        StopRequest::SetCheckObserver({});
        return looks;
    }

    QString Archive = Dir.filePath(QStringLiteral("backup.zip"));
};

TEST_F(StoppedWorkTest, AStopAtAnyStepLeavesEveryFileAsItWas)
{
    // The backup replaces an archive there already; the restore reads it.
    BackupDatabase(Path, Archive, Settings.path(), Key, Password);
    const std::pair<const char *, std::function<void()>> works[] = {
        {"compaction", [&] { CompactDatabaseFile(Path, Settings.path(), Key); }},
        {"backup", [&] { BackupDatabase(Path, Archive, Settings.path(), Key, Password); }},
        {"restore", [&] { RestoreBackup(Archive, Settings.path(), Key, Password); }},
    };
    for (const auto &[name, work] : works) {
        const std::map<QString, QByteArray> before = Files();
        const int looks = LooksOf(work);
        ASSERT_GT(looks, 2) << name;
        ASSERT_TRUE(Files() == before) << name;

        for (const int stopAt : {1, looks / 2, looks}) {
            SCOPED_TRACE(std::string(name) + " stopped at look " + std::to_string(stopAt) + " of " +
                         std::to_string(looks));
            EXPECT_THROW(RunStoppingAt(work, stopAt), Exception);
            const std::map<QString, QByteArray> after = Files();
            EXPECT_TRUE(after == before) << Names(after).join(u' ').toStdString();
        }
    }
}

}  // namespace

// Compaction, backup and restore asked to stop (the user's Cancel, the end
// of the session) at every step they look at the request: each stops, and
// leaves every file as it was with nothing beside it.
#include "platform/core/Exception.h"
#include "platform/core/StopRequest.h"
#include "store/Backup.h"
#include "store/Compaction.h"
#include "store/DatabaseFileFixture.h"

#include <QFile>
#include <functional>
#include <map>

namespace {

const QString Password = QStringLiteral("KOPRELTUX");

class StoppedWorkTest : public DatabaseFileFixture {
protected:
    // Enough rows that the copy, and the archive's megabytes, look at the
    // request many times.
    void SetUp() override
    {
        DatabaseFileFixture::SetUp();
        db::Connection connection;
        Connect(connection, Path);
        db::Transaction transaction(connection);
        for (int i = 0; i < 10000; ++i)
            connection.Execute(QStringLiteral("INSERT INTO Items(Title, Mode, OwnerID, Comment) VALUES (?, 2, 0, ?)"),
                               {QStringLiteral("Row%1").arg(i), QByteArray(500, char('a' + i % 26))});
        transaction.Commit();
    }

    void TearDown() override
    {
        StopRequest::SetCheckObserver({});
        StopRequest::Clear();
    }

    // Every file of the folders the work touches, with its bytes.
    std::map<QString, QByteArray> Files() const
    {
        std::map<QString, QByteArray> files;
        for (const QString &folder : {Dir.path(), Settings.path()})
            for (const QString &name : FilesIn(folder))
                files[folder + u'/' + name] = FileBytes(folder + u'/' + name);
        return files;
    }

    static QStringList Names(const std::map<QString, QByteArray> &files)
    {
        QStringList names;
        for (const auto &[path, bytes] : files)
            names.append(path.section(u'/', -1));
        return names;
    }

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
        // The work run whole counts its looks; its files are then put back.
        const std::map<QString, QByteArray> before = Files();
        const int looks = RunStoppingAt(work, 0);
        ASSERT_GT(looks, 2) << name;
        for (const auto &[path, bytes] : Files())
            if (!before.count(path))
                QFile::remove(path);
        for (const auto &[path, bytes] : before)
            ASSERT_TRUE(WriteFileBytes(path, bytes));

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

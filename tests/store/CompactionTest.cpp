#include "store/Compaction.h"
#include "platform/core/Exception.h"
#include "store/DatabaseFileFixture.h"
#include "support/Faults.h"

#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace {
ino_t Inode(const QString &path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_ino;
}
}  // namespace

using CompactionTest = DatabaseFileFixture;

TEST_F(CompactionTest, ShrinksTheFileKeepingRowsKeyAndCounters)
{
    const QStringList titles = Titles(Path);
    const qint64 before = QFileInfo(Path).size();

    CompactDatabaseFile(Path, Settings.path(), Key);

    EXPECT_LT(QFileInfo(Path).size(), before / 2);
    EXPECT_EQ(Titles(Path), titles);
    EXPECT_EQ(FilesIn(Dir.path()), QStringList{"sample.mdb"});
    EXPECT_EQ(QFileInfo(Path).permissions() & 0x0077, 0);  // nobody else's

    db::Connection wrongKey;
    EXPECT_THROW(Connect(wrongKey, Path, QStringLiteral("another key")), Exception);
    // Counters go on where they were: deleted IDs are never handed out again.
    db::Connection connection;
    Connect(connection, Path);
    connection.Execute(QStringLiteral("INSERT INTO Items(Title) VALUES ('New')"));
    db::Statement id(connection.Handle(), QStringLiteral("SELECT ID FROM Items WHERE Title = 'New'"));
    ASSERT_TRUE(id.Step());
    EXPECT_EQ(id.ColumnInt64(0), 41);
}

// A file that cannot be compacted stays where and as it was, with nothing
// left beside it.
TEST_F(CompactionTest, FailureLeavesTheFileAsItWas)
{
    const QByteArray original = FileBytes(Path);
    EXPECT_THROW(CompactDatabaseFile(Path, Settings.path(), QStringLiteral("wrong key")), Exception);
    EXPECT_EQ(FileBytes(Path), original);

    const QString foreign = Dir.filePath(QStringLiteral("foreign.mdb"));
    {
        db::Connection connection;
        connection.SetConnectionString(DatabaseConnectionString(foreign));
        connection.SetKey(Key);
        connection.CreateDatabase();
        connection.Execute(QStringLiteral("CREATE TABLE Other(x)"));
    }
    const QByteArray foreignBytes = FileBytes(foreign);
    EXPECT_THROW(CompactDatabaseFile(foreign, Settings.path(), Key), Exception);
    EXPECT_EQ(FileBytes(foreign), foreignBytes);

    EXPECT_THROW(CompactDatabaseFile(Dir.filePath(QStringLiteral("missing.mdb")), Settings.path(), Key), Exception);
    EXPECT_EQ(FilesIn(Dir.path()), (QStringList{"foreign.mdb", "sample.mdb"}));
}

// A device that drops a write: every write of the copy "succeeds", and only
// the check of the copy keeps it from replacing the database. A device that
// fails outright leaves the database as it was too.
TEST_F(CompactionTest, CopyDamagedOnTheWayNeverReplacesTheDatabase)
{
    const QByteArray original = FileBytes(Path);
    for (const auto kind : {SqliteWriteFault::ZeroedOnClose, SqliteWriteFault::Fail}) {
        SCOPED_TRACE(kind == SqliteWriteFault::Fail ? "failed write" : "dropped page");
        {
            SqliteWriteFault fault(".compact", 8192, kind);
            EXPECT_ANY_THROW(CompactDatabaseFile(Path, Settings.path(), Key));
        }
        EXPECT_EQ(FileBytes(Path), original);
        EXPECT_EQ(FilesIn(Dir.path()), QStringList{"sample.mdb"});
    }
}

// A file on a full disk (here: a file-size limit) stays as it was, and
// neither the half-made copy nor its journal is left beside it.
TEST_F(CompactionTest, FailureOnAFullDiskLeavesNoCopyOrJournal)
{
    const QByteArray original = FileBytes(Path);
    {
        const FileSizeLimit full(64 * 1024);
        EXPECT_THROW(CompactDatabaseFile(Path, Settings.path(), Key), Exception);
    }
    EXPECT_EQ(FileBytes(Path), original);
    EXPECT_EQ(FilesIn(Dir.path()), QStringList{"sample.mdb"});
}

// Reached through a symbolic link, the real file is compacted in its own
// folder and the link stays a link; a file with another hard link stays one
// file under both names.
TEST_F(CompactionTest, LinksKeepPointingAtTheCompactedFile)
{
    const QStringList titles = Titles(Path);
    const qint64 before = QFileInfo(Path).size();
    QTemporaryDir elsewhere;
    const QString link = elsewhere.filePath(QStringLiteral("link.mdb"));
    ASSERT_TRUE(QFile::link(Path, link));

    CompactDatabaseFile(link, Settings.path(), Key);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), Path);
    EXPECT_LT(QFileInfo(Path).size(), before / 2);
    EXPECT_EQ(Titles(link), titles);
    EXPECT_EQ(FilesIn(Dir.path()), QStringList{"sample.mdb"});

    // Space to compact again, then a second name for the same file.
    {
        db::Connection connection;
        Connect(connection, Path);
        connection.Execute(QStringLiteral("UPDATE Items SET Comment = zeroblob(200000) WHERE ID = 1"));
        connection.Execute(QStringLiteral("UPDATE Items SET Comment = NULL WHERE ID = 1"));
    }
    const qint64 grown = QFileInfo(Path).size();
    const QString second = Dir.filePath(QStringLiteral("second.mdb"));
    ASSERT_EQ(::link(QFile::encodeName(Path).constData(), QFile::encodeName(second).constData()), 0);
    CompactDatabaseFile(Path, Settings.path(), Key);
    EXPECT_EQ(Inode(Path), Inode(second));
    EXPECT_LT(QFileInfo(second).size(), grown);
    EXPECT_EQ(Titles(second), titles);
    EXPECT_EQ(FilesIn(Dir.path()), (QStringList{"sample.mdb", "second.mdb"}));
}

#include "store/Compaction.h"
#include "platform/core/Exception.h"
#include "store/DatabaseFileFixture.h"
#include "support/Faults.h"

#include <QFileInfo>

using CompactionTest = DatabaseFileFixture;

TEST_F(CompactionTest, ShrinksTheFileKeepingRowsKeyAndCounters)
{
    const QStringList titles = Titles(Path);
    const qint64 before = QFileInfo(Path).size();

    CompactDatabaseFile(Path, Key);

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
    EXPECT_THROW(CompactDatabaseFile(Path, QStringLiteral("wrong key")), Exception);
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
    EXPECT_THROW(CompactDatabaseFile(foreign, Key), Exception);
    EXPECT_EQ(FileBytes(foreign), foreignBytes);

    EXPECT_THROW(CompactDatabaseFile(Dir.filePath(QStringLiteral("missing.mdb")), Key), Exception);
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
            EXPECT_ANY_THROW(CompactDatabaseFile(Path, Key));
        }
        EXPECT_EQ(FileBytes(Path), original);
        EXPECT_EQ(FilesIn(Dir.path()), QStringList{"sample.mdb"});
    }
}

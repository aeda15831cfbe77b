/*
 * Checks db::Connection on encrypted database files. The tests cover how the file path is taken
 * from and put into a connection string, and that failed opens and creates leave the folder
 * untouched. They also cover the new file's permissions and encryption, table definitions, nested
 * transactions, and the smaller cache used during PassOver. The tests share DbFixture, which
 * provides Conn, the folder Dir, the sample file's Path and helpers such as Connect, Run and
 * CreateSampleFile.
 */
#include "support/PeopleTable.h"

#include "platform/core/Exception.h"
#include "platform/db/Statement.h"

#include <QDirIterator>
#include <sys/stat.h>

namespace {

// Lists every entry below path, hidden ones included, as sorted full paths. Two listings are
// therefore equal only when no entry was added or removed, whatever order the directory returns
// them in.
QStringList FolderListing(const QString &path)
{
    QStringList entries;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next());
    entries.sort();
    return entries;
}

class ConnectionTest : public DbFixture {};

TEST_F(ConnectionTest, ConnectionStringNamesTheFile)
{
    db::Connection c;
    // A semicolon inside the path stays part of it when the data source ends the string; in the
    // second string, "; " followed by another property ends the path.
    c.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=/tmp/a b/x;y.mdb"));
    EXPECT_EQ(c.DataSource(), QStringLiteral("/tmp/a b/x;y.mdb"));
    c.SetConnectionString(QStringLiteral("Provider=P; Data Source=/tmp/z.mdb; Jet OLEDB:Encrypt Database=True"));
    EXPECT_EQ(c.DataSource(), QStringLiteral("/tmp/z.mdb"));
}

// Parsed back out of a connection string, these would name "a" and the decoy.
TEST_F(ConnectionTest, PathsThatLookLikePropertiesNameThemselves)
{
    // Creates empty databases at the two paths that a careless parse of the strings below would
    // point to.
    db::Connection decoys;
    decoys.SetKey(TestKey);
    for (const QString &decoy : {PathOf(QStringLiteral("a")), PathOf(QStringLiteral("evil.mdb"))}) {
        decoys.SetDataSource(decoy);
        decoys.CreateDatabase();
        decoys.Close();
    }
    for (const QString &path :
         {PathOf(QStringLiteral("a;b=c.mdb")), PathOf(QStringLiteral("x;Data Source=")) + PathOf("evil.mdb")}) {
        // The second path runs through a folder named "x;Data Source=", so its parent folders must
        // exist before the file can be made.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        db::Connection c;
        c.SetDataSource(path);
        c.SetKey(TestKey);
        c.CreateDatabase();
        c.Execute(QStringLiteral("CREATE TABLE Mine(x)"));
        c.Close();
        c.Open();
        EXPECT_EQ(c.GetTableNames(), QStringList{QStringLiteral("Mine")}) << path.toStdString();
        EXPECT_EQ(c.DataSource(), path);
        // The data source is put last, after "; Data Source=", so the path takes the rest of the
        // string however many semicolons it holds.
        EXPECT_TRUE(c.ConnectionString().endsWith(QStringLiteral("; Data Source=") + path));
    }
    // Had either path been misparsed, the Mine table would have gone into one of these decoys.
    for (const QString &decoy : {PathOf(QStringLiteral("a")), PathOf(QStringLiteral("evil.mdb"))}) {
        Connect(decoys, decoy);
        EXPECT_TRUE(decoys.GetTableNames().isEmpty()) << decoy.toStdString();
        decoys.Close();
    }
}

// Each of these must fail to connect and leave the folder exactly as it was.
TEST_F(ConnectionTest, UnusableFilesFailToConnectAndChangeNothing)
{
    CreateSampleFile();
    Conn.Close();
    QFile text(PathOf(QStringLiteral("notes.mdb")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("This is a plain text file, not a database.\n");
    text.close();
    QFile empty(PathOf(QStringLiteral("empty.mdb")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    struct Case {
        const char *Name;
        QString File;
        QString Key;
    };
    const Case cases[] = {
        {"missing file", PathOf(QStringLiteral("missing.mdb")), TestKey},
        {"text file", PathOf(QStringLiteral("notes.mdb")), TestKey},
        {"empty file", PathOf(QStringLiteral("empty.mdb")), TestKey},
        {"wrong key", Path, QStringLiteral("another key")},
        {"no key", Path, QString()},
        {"no path", QString(), TestKey},
    };
    // Taken after every file is in place, so any file that a failed connect adds or removes shows
    // up as a difference.
    const QStringList before = FolderListing(Dir.path());
    const QByteArray sampleBytes = FileBytes(Path);
    const QByteArray textBytes = FileBytes(PathOf(QStringLiteral("notes.mdb")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        db::Connection connection;
        // A missing path, a missing key and a wrong key must fail in the same way as files that
        // are not databases.
        EXPECT_THROW(Connect(connection, c.File, c.Key), Exception);
        EXPECT_FALSE(connection.Connected());
    }
    EXPECT_EQ(FolderListing(Dir.path()), before);
    EXPECT_EQ(FileBytes(Path), sampleBytes);
    EXPECT_EQ(FileBytes(PathOf(QStringLiteral("notes.mdb"))), textBytes);
}

TEST_F(ConnectionTest, CreatingOverAnExistingFileFailsAndKeepsItsBytes)
{
    CreateSampleFile();
    Conn.Close();
    QFile other(PathOf(QStringLiteral("other.mdb")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("keep me");
    other.close();
    // Covers both a real database and a file of other bytes: creating a database never writes over
    // what is already there.
    for (const QString &path : {Path, PathOf(QStringLiteral("other.mdb"))}) {
        const QByteArray before = FileBytes(path);
        db::Connection c;
        c.SetConnectionString(ConnectionStringFor(path));
        c.SetKey(TestKey);
        EXPECT_THROW(c.CreateDatabase(), Exception);
        EXPECT_FALSE(c.Connected());
        EXPECT_EQ(FileBytes(path), before);
    }
}

TEST_F(ConnectionTest, NewFilesAreTheOwnersAloneWhateverTheUmask)
{
    // With the umask cleared, only the code's own choice can narrow the mode to 0600. The old mask
    // is put back straight afterwards.
    const mode_t previous = umask(0);
    CreateSampleFile();
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(Path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ConnectionTest, FileIsEncryptedAndReopensWithItsKey)
{
    CreateSampleFile();
    db::Table people(&Conn);
    people.SetTableName(QStringLiteral("People"));
    people.Open();
    AddPeople(people, {QStringLiteral("Zebulon")});
    Conn.Close();

    const QByteArray bytes = FileBytes(Path);
    // An unencrypted SQLite file starts with this header and holds table names and text in the
    // clear.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("Zebulon"));
    EXPECT_FALSE(bytes.contains("People"));

    db::Connection again;
    Connect(again, Path);
    EXPECT_EQ(again.GetTableNames(), QStringList{QStringLiteral("People")});
    db::Table reread(&again);
    reread.SetTableName(QStringLiteral("People"));
    reread.Open();
    EXPECT_EQ(NamesInOrder(reread), QStringList{QStringLiteral("Zebulon")});
}

TEST_F(ConnectionTest, DefinitionsKeepKindsLimitsAndIndexNames)
{
    CreateSampleFile();
    // Extra spaces between a column name and its type, and between columns, do not change how the
    // types are read.
    Run(QStringLiteral("alter table People add Nick  text(32),   Flag yesno, Seen date"));
    Run(QStringLiteral("create index ByName on People (Name)"));
    const db::FieldDefs defs = Conn.GetFieldDefs(QStringLiteral("People"));
    QStringList described;
    for (const db::FieldDef &def : defs)
        described.append(def.Name + u' ' + db::TypeName(def));
    // The ten columns of the sample table come first, in their order, followed by the three added
    // ones.
    EXPECT_EQ(described, (QStringList{"ID counter", "Name text(10)", "Age integer", "Born datetime", "Day date",
                                      "At time", "Active yesno", "Photo longbinary", "Score double", "Remarks memo",
                                      "Nick text(32)", "Flag yesno", "Seen date"}));
    EXPECT_EQ(Conn.GetIndexNames(QStringLiteral("People")),
              (QStringList{QStringLiteral("PrimaryIndex"), QStringLiteral("ByName")}));
    EXPECT_TRUE(Conn.IsPrimaryIndex(QStringLiteral("People"), QStringLiteral("PrimaryIndex")));
    EXPECT_FALSE(Conn.IsPrimaryIndex(QStringLiteral("People"), QStringLiteral("ByName")));
    // People already has PrimaryIndex, so a second primary index is refused.
    EXPECT_THROW(Run(QStringLiteral("create index Other on People (ID) with primary")), Exception);
    EXPECT_EQ(Conn.GetTableNames(), QStringList{QStringLiteral("People")});
}

// A statement that fails half-way leaves no part of it behind.
TEST_F(ConnectionTest, FailedDefinitionChangesNothing)
{
    CreateSampleFile();
    // Extra is valid but Name already exists, so the statement fails. The count staying at ten
    // shows that Extra was not added either.
    EXPECT_THROW(Run(QStringLiteral("alter table People add Extra integer, Name text(5)")), Exception);
    EXPECT_EQ(Conn.GetFieldDefs(QStringLiteral("People")).size(), 10);
    EXPECT_THROW(Run(QStringLiteral("create table Bad(ID counter, Kind strange)")), Exception);
    EXPECT_THROW(Run(QStringLiteral("create table People(ID counter)")), Exception);
    // Two statements in one call are refused, so the drop never runs.
    EXPECT_THROW(Run(QStringLiteral("select 1; drop table People")), Exception);
    EXPECT_EQ(Conn.GetTableNames(), QStringList{QStringLiteral("People")});
}

TEST_F(ConnectionTest, RollbackUndoesNestedWork)
{
    CreateSampleFile();
    db::Table people(&Conn);
    people.SetTableName(QStringLiteral("People"));
    people.Open();
    Conn.BeginTrans();
    AddPeople(people, {QStringLiteral("Kept")});
    Conn.BeginTrans();
    Run(QStringLiteral("create table Plans(ID counter)"));
    AddPeople(people, {QStringLiteral("Dropped")});
    // Undoes only the inner level, which held the Plans table and the Dropped row; the outer
    // commit then keeps Kept.
    Conn.RollbackTrans();
    Conn.CommitTrans();
    EXPECT_EQ(Conn.TransactionLevel(), 0);
    EXPECT_EQ(Conn.GetTableNames(), QStringList{QStringLiteral("People")});
    people.Requery();
    EXPECT_EQ(NamesInOrder(people), QStringList{QStringLiteral("Kept")});
}

// A pass over a large table runs through a small cache; the full one comes
// back afterwards, when the work fails too.
TEST_F(ConnectionTest, PassOverGivesTheFullCacheBackWhateverTheWorkDoes)
{
    CreateSampleFile();
    const auto cacheSize = [this] {
        // Reads the size straight from SQLite through the connection's handle, so the check does
        // not rely on Connection's own bookkeeping.
        db::Statement pragma(Conn.Handle(), QStringLiteral("PRAGMA cache_size"));
        pragma.Step();
        return pragma.ColumnInt64(0);
    };
    const qint64 full = cacheSize();
    qint64 during = 0;
    Conn.PassOver([&] { during = cacheSize(); });
    EXPECT_GT(during, full);  // negative sizes are kilobytes: greater is smaller
    EXPECT_EQ(cacheSize(), full);
    // The work's exception reaches the caller, and the full cache is still restored.
    EXPECT_THROW(Conn.PassOver([] { throw Exception(QStringLiteral("failed")); }), Exception);
    EXPECT_EQ(cacheSize(), full);
}

}  // namespace

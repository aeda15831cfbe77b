/*
 * Each test gets a new keyed database in a temporary folder holding one contact item, Id, to which
 * files are attached. Pattern makes the bytes, AttachFile stores them, and Saved writes them back
 * out for a byte-for-byte compare. Number reads single values by SQL, and FileSize measures the
 * database on disk. The tests check three things: writing an item's other columns leaves its
 * attachment alone; an attachment costs its size once and can be replaced or deleted; and bytes
 * held in the Items row move out on PrepareAttachmentStore.
 */
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"
#include "store/Datamodule.h"
#include "store/ItemKinds.h"
#include "store/ItemProperties.h"
#include "store/Items.h"
#include "support/NewDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

namespace {

constexpr qint64 MB = qint64(1) << 20;
// A prime near the page size, so that no two pages hold the same bytes.
constexpr qsizetype PatternPeriod = 4093;

// Bytes that differ from page to page and within each, not a whole number
// of the pieces they travel in.
QByteArray Pattern(qint64 size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Byte i is (7i + i/4093 + seed) & 0xFF. For example, i = 4093 with seed 1 gives 28653 & 0xFF
    // = 237. Seeds 1 and 2 differ at every position.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + i / PatternPeriod + seed) & 0xFF);
    return bytes;
}

class AttachmentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenNewDatabase(Module, Path, QStringLiteral("attachments key"));
        for (db::Table *table : Module.Tables())
            table->Open();
        // Every test attaches to this one contact under the root.
        Id = InsertItem(Module, ikContact, RootItemID, 0).ID;
    }

    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        QString path = Dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile closes as it leaves scope, so the bytes are on disk before the caller reads
        // the path.
        return path;
    }
    QByteArray Saved()
    {
        const QString path = Dir.filePath(QStringLiteral("saved.bin"));
        // Every call writes the same saved.bin, so each read shows the latest save.
        SaveAttachment(Module.ItemsTable, Id, path);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    qint64 Number(const QString &sql)
    {
        db::Statement statement(Module.Connection.Handle(), sql);
        // This returns the first column of the first row, or -1 when no row comes.
        return statement.Step() ? statement.ColumnInt64(0) : -1;
    }
    qint64 FileSize() const { return QFileInfo(Path).size(); }

    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("attachments.mdb"));
    TDM Module;
    int32_t Id = 0;
};

// The engine writes a row whole: bytes kept in the item's own row would be
// read into memory and written again, their old pages left free, by every
// write of the item's other columns.
TEST_F(AttachmentsTest, WritingAnItemsOtherColumnsNeitherReadsNorRewritesItsAttachment)
{
    // That is 12,583,689 bytes, which is not a whole number of megabytes.
    const qint64 size = 12 * MB + 777;
    AttachFile(Module.ItemsTable, Id, WriteFile(QStringLiteral("report.bin"), Pattern(size, 1)));
    const qint64 attachedSize = FileSize();
    db::Table &items = Module.ItemsTable;
    const struct {
        const char *Step;
        std::function<void()> Write;
    } writes[] = {
        {"title and comment", [&] { WriteItemTitleAndComment(items, Id, QStringLiteral("A longer title"), "Noted"); }},
        {"tree state",
         [&] {
             WriteTreeState(Module, {TItemTreeState{Id, ItemStateSelected, 7}});
         }},
        {"password", [&] { WriteItemPassword(items, Id, QStringLiteral("secret")); }},
        {"a field posted by the table",
         [&] {
             ASSERT_TRUE(items.Locate(QStringLiteral("ID"), Id));
             items.Edit();
             items.FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("T"));
             items.Post();
         }},
    };
    for (const auto &write : writes) {
        SCOPED_TRACE(write.Step);
        sqlite3_int64 before = 0;
        sqlite3_int64 peak = 0;
        // Passing 1 resets the high-water mark to the current use, so the peak read after the
        // write covers only that write.
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &before, &peak, 1);
        write.Write();
        sqlite3_int64 after = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &after, &peak, 0);
        // Growth during the write must stay under half the attachment, about 6 MB here.
        EXPECT_LT(peak - before, size / 2) << "the attachment was read into memory";
        // A rewritten attachment would leave its old pages on the free list, so none may be free.
        EXPECT_EQ(Number(QStringLiteral("PRAGMA freelist_count")), 0) << "the attachment was written again";
        EXPECT_EQ(FileSize(), attachedSize);
    }
    EXPECT_EQ(ReadItemProperties(items, Id).FileName, "report.bin");
    EXPECT_EQ(AttachmentSize(items, Id), size);
    EXPECT_TRUE(Saved() == Pattern(size, 1));
}

TEST_F(AttachmentsTest, AnAttachmentTakesItsSizeOnceAndComesBackWhole)
{
    const qint64 size = 16 * MB + 12345;
    const qint64 empty = FileSize();
    for (int seed : {1, 2}) {  // the second replaces the first
        SCOPED_TRACE(seed);
        AttachFile(Module.ItemsTable, Id, WriteFile(QStringLiteral("file%1.bin").arg(seed), Pattern(size, seed)));
        // Even after the second file replaces the first, the growth must stay under 1.2 times one
        // attachment, about 19.2 MB. The replaced bytes must therefore not stay on as extra pages.
        EXPECT_LT(FileSize() - empty, size * 12 / 10);
        EXPECT_EQ(AttachmentSize(Module.ItemsTable, Id), size);
        EXPECT_TRUE(Saved() == Pattern(size, seed));
    }
    EXPECT_EQ(ReadItemProperties(Module.ItemsTable, Id).FileName, "file2.bin");

    DeleteAttachment(Module.ItemsTable, Id);
    EXPECT_EQ(ReadItemProperties(Module.ItemsTable, Id).FileName, "");
    EXPECT_EQ(AttachmentSize(Module.ItemsTable, Id), 0);
    // After the delete, the name is empty, the size is 0 and the save gives no bytes.
    EXPECT_EQ(Saved(), QByteArray());
}

// Files of earlier versions keep the bytes in the Items row.
TEST_F(AttachmentsTest, BytesKeptInTheItemsRowMoveOutOnceAndGoWithTheirItem)
{
    const qint64 size = 3 * MB + 5;
    const int32_t other = InsertItem(Module, ikContact, RootItemID, 1).ID;
    // This writes straight into the old File column, as earlier files kept the bytes there.
    Module.Connection.Execute(QStringLiteral("UPDATE Items SET FileName = 'old.bin', File = ? WHERE ID = ?"),
                              {Pattern(size, 3), Id});
    // An empty blob is not NULL, so this item counts as having an attachment to move.
    Module.Connection.Execute(QStringLiteral("UPDATE Items SET FileName = 'empty.txt', File = x'' WHERE ID = ?"),
                              {other});

    PrepareAttachmentStore(Module.Connection);
    EXPECT_EQ(Number(QStringLiteral("SELECT count(*) FROM Items WHERE File IS NOT NULL")), 0);
    EXPECT_EQ(AttachmentSize(Module.ItemsTable, Id), size);
    EXPECT_TRUE(Saved() == Pattern(size, 3));
    // The empty file moves as a zero-length row; a missing row would give -1.
    EXPECT_EQ(Number(QStringLiteral("SELECT length(File) FROM ItemFiles WHERE ID = %1").arg(other)), 0);
    EXPECT_EQ(ReadItemProperties(Module.ItemsTable, Id).FileName, "old.bin");

    // Prepared once: a second time finds nothing to do.
    const qint64 changes = sqlite3_total_changes(Module.Connection.Handle());
    PrepareAttachmentStore(Module.Connection);
    // The count of changed rows since the connection opened stays the same, so the second call
    // changed nothing.
    EXPECT_EQ(sqlite3_total_changes(Module.Connection.Handle()), changes);

    DeleteItemWithDescendants(Module, Id);
    // Deleting Id takes its ItemFiles row with it, so only the other item's row is left.
    EXPECT_EQ(Number(QStringLiteral("SELECT group_concat(ID) FROM ItemFiles")), other);
}

}  // namespace

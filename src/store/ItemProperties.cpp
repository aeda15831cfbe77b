#include "store/ItemProperties.h"

#include "platform/core/ByteSizes.h"
#include "platform/core/Exception.h"
#include "platform/core/PasswordHash.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"
#include "platform/ini/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

db::Field &FieldOf(db::Table &items, const char *name)
{
    return *items.FieldByName(QString::fromLatin1(name));
}

// Room left in a row for everything but its attachment.
constexpr qint64 RowMargin = qint64(1) << 20;

// Opens an outside file only when it is a regular file: a named pipe would
// wait for a writer for ever, and a device such as /dev/zero never ends.
// Opening does not block, whatever the path names.
void OpenRegularFile(QFile &file, const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw Exception(
            QStringLiteral("Cannot open file \"%1\": %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw Exception(
            QStringLiteral("\"%1\" is not a regular file: only files can be attached, not folders, pipes or devices")
                .arg(path));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Exception(QStringLiteral("Cannot open file \"%1\": %2").arg(path, file.errorString()));
    }
}

void LocateItem(db::Table &items, int32_t id)
{
    if (!items.Locate(QStringLiteral("ID"), id, 0))
        throw Exception(QStringLiteral("The item %1 is not in the database").arg(id));
}

// Edits the row of id and posts what set wrote; a failed post leaves the row
// as it was.
template <typename Set> void EditItem(db::Table &items, int32_t id, Set set)
{
    LocateItem(items, id);
    items.Edit();
    try {
        set();
        items.Post();
    } catch (...) {
        items.Cancel();
        throw;
    }
}

}  // namespace

TItemProperties ReadItemProperties(db::Table &items, int32_t id)
{
    LocateItem(items, id);
    return TItemProperties{FieldOf(items, "Title").AsString(), FieldOf(items, "Comment").AsString(),
                           FieldOf(items, "CreationDate").AsDateTime(),
                           !FieldOf(items, "Password").AsString().isEmpty(), FieldOf(items, "FileName").AsString()};
}

void WriteItemTitleAndComment(db::Table &items, int32_t id, const QString &title, const QString &comment)
{
    EditItem(items, id, [&] {
        FieldOf(items, "Title").SetAsString(title);
        FieldOf(items, "Comment").SetAsString(comment);
    });
}

void WriteItemPassword(db::Table &items, int32_t id, const QString &password)
{
    const QString stored = HashPassword(password);
    EditItem(items, id, [&] { FieldOf(items, "Password").SetAsString(stored); });
}

namespace {

// Files move between disk and the database in pieces of this size, so that
// attaching or saving a large file holds one piece in memory, not the file.
constexpr qint64 ChunkBytes = qint64(1) << 20;

// The bytes of attachments live in a table of their own, one row per item
// keyed by the item's ID: the engine writes a row whole, so bytes kept in
// the Items row would be read and written again by every change of the
// item's title, comment, state or place, and leave their old copy behind
// as free pages each time.
const char *const FilesTable = "ItemFiles";

// The bytes of one attachment opened for reading or writing in place.
class TAttachmentBlob {
public:
    TAttachmentBlob(sqlite3 *handle, const char *table, int64_t id, bool write) : Handle(handle)
    {
        if (sqlite3_blob_open(handle, "main", table, "File", id, write ? 1 : 0, &Blob) != SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_blob_close(Blob);
            Blob = nullptr;
            throw Exception(QStringLiteral("Cannot open the attachment: %1").arg(error));
        }
    }
    ~TAttachmentBlob() { sqlite3_blob_close(Blob); }
    TAttachmentBlob(const TAttachmentBlob &) = delete;
    TAttachmentBlob &operator=(const TAttachmentBlob &) = delete;

    qint64 Size() const { return sqlite3_blob_bytes(Blob); }
    void Write(const QByteArray &piece, qint64 offset)
    {
        Check(sqlite3_blob_write(Blob, piece.constData(), int(piece.size()), int(offset)));
    }
    void Read(QByteArray &piece, qint64 offset)
    {
        Check(sqlite3_blob_read(Blob, piece.data(), int(piece.size()), int(offset)));
    }

private:
    void Check(int result) const
    {
        if (result != SQLITE_OK)
            throw Exception(
                QStringLiteral("Cannot transfer the attachment: %1").arg(QString::fromUtf8(sqlite3_errmsg(Handle))));
    }
    sqlite3 *Handle;
    sqlite3_blob *Blob = nullptr;
};

// The row of id with no edit pending: a write behind the table's back must
// not be overwritten by one.
sqlite3 *SettledItem(db::Table &items, int32_t id)
{
    LocateItem(items, id);
    if (items.State() != db::DataSetState::Browse)
        items.Post();
    return items.GetConnection()->Handle();
}

bool HasFilesTable(sqlite3 *handle)
{
    db::Statement table(handle, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    table.Bind(1, QString::fromLatin1(FilesTable));
    return table.Step();
}

// Places an empty attachment of size bytes for id, to be written in place.
void PlaceAttachment(db::Connection &connection, int64_t id, qint64 size)
{
    connection.Execute(QStringLiteral("DELETE FROM ItemFiles WHERE ID = ?"), {qint64(id)});
    connection.Execute(QStringLiteral("INSERT INTO ItemFiles (ID, File) VALUES (?, zeroblob(?))"), {qint64(id), size});
}

// Moves bytes that files of earlier versions keep in the Items row to the
// attachments table, a piece at a time. Setting the column to NULL frees its
// pages without reading them.
void MoveRowAttachments(db::Connection &connection)
{
    sqlite3 *handle = connection.Handle();
    std::vector<std::pair<qint64, qint64>> attached;  // ID, size
    {
        db::Statement rows(handle, QStringLiteral("SELECT ID, length(File) FROM Items WHERE length(File) IS NOT NULL"));
        while (rows.Step())
            attached.emplace_back(rows.ColumnInt64(0), rows.ColumnInt64(1));
    }
    for (const auto &[id, size] : attached) {
        PlaceAttachment(connection, id, size);
        {
            TAttachmentBlob from(handle, "Items", id, false);
            TAttachmentBlob to(handle, FilesTable, id, true);
            QByteArray piece;
            for (qint64 offset = 0; offset < size; offset += piece.size()) {
                piece.resize(std::min(ChunkBytes, size - offset));
                from.Read(piece, offset);
                to.Write(piece, offset);
            }
        }
        connection.Execute(QStringLiteral("UPDATE Items SET File = NULL WHERE ID = ?"), {id});
    }
}

}  // namespace

void PrepareAttachmentStore(db::Connection &connection)
{
    {
        db::Statement present(connection.Handle(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                                                                  "(type = 'table' AND name = 'ItemFiles') OR "
                                                                  "(type = 'trigger' AND name = 'DeleteItemFile')"));
        if (present.Step() && present.ColumnInt64(0) == 2)
            return;
    }
    db::Transaction transaction(connection);
    connection.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ItemFiles (ID INTEGER PRIMARY KEY, File BLOB)"));
    // An item's attachment goes with the item, however its row is deleted.
    connection.Execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS DeleteItemFile AFTER DELETE ON Items "
                                      "BEGIN DELETE FROM ItemFiles WHERE ID = old.ID; END"));
    MoveRowAttachments(connection);
    transaction.Commit();
    connection.NoteWrite(QStringLiteral("Items"));
}

qint64 LargestAttachment(db::Table &items)
{
    return qint64(sqlite3_limit(items.GetConnection()->Handle(), SQLITE_LIMIT_LENGTH, -1)) - RowMargin;
}

void AttachFile(db::Table &items, int32_t id, const QString &path)
{
    QFile file;
    OpenRegularFile(file, path);
    const qint64 size = file.size();
    const qint64 largest = LargestAttachment(items);
    if (size > largest)
        throw Exception(QStringLiteral("The file \"%1\" is too large to attach: it holds %2 MB, an attachment "
                                       "at most %3 MB")
                            .arg(path)
                            .arg(double(size) / Megabyte, 0, 'f', 1)
                            .arg(largest / Megabyte));
    db::Connection &connection = *items.GetConnection();
    sqlite3 *handle = SettledItem(items, id);
    PrepareAttachmentStore(connection);
    // The name and the bytes are written in one transaction: a file that
    // cannot be read to its end changes nothing.
    {
        db::Transaction transaction(connection);
        connection.Execute(QStringLiteral("UPDATE Items SET FileName = ? WHERE ID = ?"),
                           {QFileInfo(path).fileName(), id});
        PlaceAttachment(connection, id, size);
        {
            TAttachmentBlob blob(handle, FilesTable, id, true);
            QByteArray piece;
            for (qint64 offset = 0; offset < size; offset += piece.size()) {
                piece = file.read(std::min(ChunkBytes, size - offset));
                if (piece.isEmpty())
                    throw Exception(QStringLiteral("Cannot read file \"%1\": %2")
                                        .arg(path, file.error() != QFileDevice::NoError
                                                       ? file.errorString()
                                                       : QStringLiteral("it got shorter")));
                blob.Write(piece, offset);
            }
        }  // the blob closes before the commit
        transaction.Commit();
    }
    // Every reader of the row, this table included, reads it anew.
    connection.NoteWrite(QStringLiteral("Items"));
    items.Refresh();
}

qint64 AttachmentSize(db::Table &items, int32_t id)
{
    sqlite3 *handle = items.GetConnection()->Handle();
    if (!HasFilesTable(handle))
        return 0;
    db::Statement size(handle, QStringLiteral("SELECT length(File) FROM ItemFiles WHERE ID = ?"));
    size.Bind(1, id);
    return size.Step() ? size.ColumnInt64(0) : 0;
}

void DeleteAttachment(db::Table &items, int32_t id)
{
    db::Connection &connection = *items.GetConnection();
    db::Transaction transaction(connection);
    EditItem(items, id, [&] { FieldOf(items, "FileName").SetAsString(QString()); });
    if (HasFilesTable(connection.Handle()))
        connection.Execute(QStringLiteral("DELETE FROM ItemFiles WHERE ID = ?"), {id});
    transaction.Commit();
}

void SaveAttachment(db::Table &items, int32_t id, const QString &path)
{
    sqlite3 *handle = SettledItem(items, id);
    QSaveFile file(path);
    const auto fail = [&] {
        throw Exception(QStringLiteral("Cannot write file \"%1\": %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    if (AttachmentSize(items, id) > 0) {
        TAttachmentBlob blob(handle, FilesTable, id, false);
        QByteArray piece;
        for (qint64 offset = 0, size = blob.Size(); offset < size; offset += piece.size()) {
            piece.resize(std::min(ChunkBytes, size - offset));
            blob.Read(piece, offset);
            if (file.write(piece) != piece.size())
                fail();
        }
    }
    if (!FlushAndCommit(file))
        fail();
}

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

// The attachment of one Items row opened for reading or writing in place.
class TAttachmentBlob {
public:
    TAttachmentBlob(sqlite3 *handle, int32_t id, bool write) : Handle(handle)
    {
        if (sqlite3_blob_open(handle, "main", "Items", "File", id, write ? 1 : 0, &Blob) != SQLITE_OK) {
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

}  // namespace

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
    // The name and the bytes are written in one transaction: a file that
    // cannot be read to its end changes nothing.
    db::Connection &connection = *items.GetConnection();
    sqlite3 *handle = SettledItem(items, id);
    {
        db::Transaction transaction(connection);
        db::Statement place(handle, QStringLiteral("UPDATE Items SET FileName = ?, File = zeroblob(?) WHERE ID = ?"));
        place.Execute({QFileInfo(path).fileName(), size, id});
        {
            TAttachmentBlob blob(handle, id, true);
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
    db::Statement size(items.GetConnection()->Handle(), QStringLiteral("SELECT length(File) FROM Items WHERE ID = ?"));
    size.Bind(1, id);
    return size.Step() ? size.ColumnInt64(0) : 0;
}

void DeleteAttachment(db::Table &items, int32_t id)
{
    EditItem(items, id, [&] {
        FieldOf(items, "FileName").SetAsString(QString());
        FieldOf(items, "File").Clear();
    });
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
        TAttachmentBlob blob(handle, id, false);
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

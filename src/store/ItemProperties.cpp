#include "store/ItemProperties.h"

#include "platform/core/Exception.h"
#include "platform/core/PasswordHash.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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

qint64 LargestAttachment(db::Table &items)
{
    return qint64(sqlite3_limit(items.GetConnection()->Handle(), SQLITE_LIMIT_LENGTH, -1)) - RowMargin;
}

void AttachFile(db::Table &items, int32_t id, const QString &path)
{
    QFile file;
    OpenRegularFile(file, path);
    const qint64 largest = LargestAttachment(items);
    if (file.size() > largest)
        throw Exception(QStringLiteral("The file \"%1\" is too large to attach: it holds %2 MB, an attachment "
                                       "at most %3 MB")
                            .arg(path)
                            .arg(double(file.size()) / (1 << 20), 0, 'f', 1)
                            .arg(largest >> 20));
    // The file is read whole before the name is set; a read that fails
    // cancels the edit. Read once into a buffer of its size.
    QByteArray bytes(file.size(), Qt::Uninitialized);
    if (file.read(bytes.data(), bytes.size()) != bytes.size())
        throw Exception(QStringLiteral("Cannot read file \"%1\": %2").arg(path, file.errorString()));
    file.close();
    EditItem(items, id, [&] {
        FieldOf(items, "File").SetAsBytes(bytes);
        FieldOf(items, "FileName").SetAsString(QFileInfo(path).fileName());
    });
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
    LocateItem(items, id);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(FieldOf(items, "File").AsBytes()) < 0 || !file.commit())
        throw Exception(QStringLiteral("Cannot write file \"%1\": %2").arg(path, file.errorString()));
}

#include "store/ItemProperties.h"

#include "platform/core/Exception.h"
#include "platform/core/PasswordHash.h"
#include "platform/db/Table.h"
#include "platform/ini/TextFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

db::Field &FieldOf(db::Table &items, const char *name)
{
    return *items.FieldByName(QString::fromLatin1(name));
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

void AttachFile(db::Table &items, int32_t id, const QString &path)
{
    // The file is read whole before the name is set; a read that fails
    // cancels the edit.
    EditItem(items, id, [&] {
        FieldOf(items, "File").LoadFromFile(path);
        FieldOf(items, "FileName").SetAsString(QFileInfo(path).fileName());
    });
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
    if (!file.open(QIODevice::WriteOnly) || !WriteAndCommit(file, FieldOf(items, "File").AsBytes()))
        throw Exception(QStringLiteral("Cannot write file \"%1\": %2").arg(path, file.errorString()));
}

#include "store/Favorites.h"

#include "platform/core/Exception.h"
#include "platform/db/Statement.h"
#include "platform/ini/IniFile.h"
#include "store/CsvImport.h"
#include "store/Datamodule.h"
#include "store/ImportRows.h"
#include "store/ItemKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <optional>

namespace {
const QString UrlSuffix = QStringLiteral(".url");
// The longest file name most Linux file systems take, in bytes.
constexpr qsizetype MaxFileNameBytes = 255;

bool IsForbiddenInName(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c);
}

QString CutToBytes(QString name, qsizetype maxBytes)
{
    while (name.toUtf8().size() > maxBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}
}  // namespace

QList<TFavoriteEntry> ReadFavoritesFolder(const QString &folder)
{
    QList<TFavoriteEntry> entries;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return entries;
    const QFileInfoList infos =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : infos) {
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            entries.append({true, info.fileName(), info.filePath(), QString()});
        } else if (info.isFile() && info.fileName().endsWith(UrlSuffix, Qt::CaseSensitive)) {
            const QString name = info.fileName().chopped(UrlSuffix.size());
            entries.append({false, name, info.filePath(), ReadUrlFile(info.filePath())});
        }
    }
    return entries;
}

QString ReadUrlFile(const QString &path)
{
    return TIniFile(path).ReadString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), QString());
}

QByteArray UrlFileBytes(const QString &address)
{
    QString oneLine = address;
    oneLine.remove(u'\r').remove(u'\n');
    return "[InternetShortcut]\nURL=" + oneLine.toUtf8();
}

QString SafeFileName(const QString &title)
{
    QString name = title;
    for (QChar &c : name) {
        if (IsForbiddenInName(c))
            c = u'_';
    }
    if (name.isEmpty() || name.count(u'.') == name.size())
        name.prepend(u'_');
    return CutToBytes(name, MaxFileNameBytes - UrlSuffix.size());
}

TUrlFileWriter::TUrlFileWriter(const QString &folder) : Folder(folder)
{
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
        TakenNames.insert(name.toLower());
}

bool TUrlFileWriter::Write(const QString &title, const QString &address)
{
    const QString name = SafeFileName(title) + UrlSuffix;
    if (TakenNames.contains(name.toLower()))
        return false;
    const QString path = QDir(Folder).filePath(name);
    QFile file(path);
    // NewOnly: never through a link or over a file made since the folder was read.
    const QByteArray bytes = UrlFileBytes(address);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Exception(QStringLiteral("Unable to write to %1").arg(path));
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        throw Exception(QStringLiteral("Unable to write to %1").arg(path));
    }
    TakenNames.insert(name.toLower());
    return true;
}

namespace {
constexpr int FolderFlag = 0x8000;
constexpr int LinkKind = 4;

bool IsFolder(int mode)
{
    return (mode & ItemClassMask) == FolderFlag;
}

bool IsBookmark(int mode)
{
    return !IsFolder(mode) && (mode & ItemKindMask) == LinkKind;
}

struct ItemRow {
    int ID;
    int Mode;
    int LinkID;
    QString Title;
};

// The items directly under one parent, in their order.
class ChildReader {
public:
    explicit ChildReader(db::Connection &connection)
        : Children(connection.Handle(),
                   QStringLiteral("SELECT ID, Mode, LinkID, Title FROM Items WHERE OwnerID = ? ORDER BY Flags, ID"))
    {
    }

    QList<ItemRow> Read(int parentID)
    {
        QList<ItemRow> rows;
        Children.Bind(1, parentID);
        while (Children.Step())
            rows.append({int(Children.ColumnInt64(0)), int(Children.ColumnInt64(1)), int(Children.ColumnInt64(2)),
                         Children.ColumnText(3)});
        Children.Reset();
        return rows;
    }

private:
    db::Statement Children;
};

class FavoritesImporter {
public:
    explicit FavoritesImporter(db::Connection &connection)
        : Children(connection)
        , Items(connection, "Items",
                {"Mode", "Title", "LinkID", "OwnerID", "Flags", "CreationDate", "ModificationDate"})
        , Links(connection, "Links", {"OwnerID", "Link"})
        , LinkBookmark(connection.Handle(), QStringLiteral("UPDATE Links SET OwnerID = ? WHERE ID = ?"))
    {
    }

    void ImportFolder(const QString &folder, int parentID)
    {
        const QList<ItemRow> existing = Children.Read(parentID);
        int flags = int(existing.size());
        QHash<QString, int> folders;
        QSet<QString> bookmarks;
        for (const ItemRow &row : existing) {
            if (IsFolder(row.Mode) && !folders.contains(row.Title))
                folders.insert(row.Title, row.ID);
            else if (IsBookmark(row.Mode))
                bookmarks.insert(row.Title);
        }
        for (const TFavoriteEntry &entry : ReadFavoritesFolder(folder)) {
            const QString title = CutToLimit(entry.Name, Items.Columns()[1].Size);
            if (entry.IsFolder) {
                int id = folders.value(title, 0);
                if (id == 0) {
                    id = Add(FolderFlag, title, 0, parentID, flags++);
                    folders.insert(title, id);
                }
                ImportFolder(entry.Path, id);
            } else if (!bookmarks.contains(title)) {
                const int linkID = Links.Insert({0, CutToLimit(entry.Address, Links.Columns()[1].Size)});
                const int itemID = Add(LinkKind, title, linkID, parentID, flags++);
                LinkBookmark.Execute({itemID, linkID});
                bookmarks.insert(title);
            }
        }
    }

    QList<TFavoriteItem> Made;

private:
    int Add(int mode, const QString &title, int linkID, int ownerID, int flags)
    {
        const TDateTime now = DateTime::Now();
        const int id = Items.Insert({mode, title, linkID, ownerID, flags, now, now});
        Made.append({id, ownerID, linkID, mode, flags, title});
        return id;
    }

    ChildReader Children;
    RowInserter Items;
    RowInserter Links;
    db::Statement LinkBookmark;
};

class FavoritesExporter {
public:
    explicit FavoritesExporter(db::Connection &connection)
        : Children(connection), LinkOf(connection.Handle(), QStringLiteral("SELECT Link FROM Links WHERE ID = ?"))
    {
    }

    void ExportFolder(const QString &folder, int parentID)
    {
        if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
            throw Exception(QStringLiteral("Unable to create the folder %1").arg(folder));
        TUrlFileWriter writer(folder);
        for (const ItemRow &row : Children.Read(parentID)) {
            if (IsFolder(row.Mode)) {
                const QString sub = QDir(folder).filePath(SafeFileName(row.Title));
                if (HasBookmarks(row.ID) && !QFileInfo(sub).isSymLink())
                    ExportFolder(sub, row.ID);
            } else if (IsBookmark(row.Mode)) {
                // A bookmark whose address is gone gets no file.
                const auto address = Address(row.LinkID);
                if (address && writer.Write(row.Title, *address))
                    ++Written;
            }
        }
    }

    int Written = 0;

private:
    std::optional<QString> Address(int linkID)
    {
        LinkOf.Bind(1, linkID);
        std::optional<QString> address;
        if (LinkOf.Step())
            address = LinkOf.ColumnText(0);
        LinkOf.Reset();
        return address;
    }

    // Whether a bookmark lies below the folder at any depth; each folder is
    // looked at once, and a loop of owners ends the walk.
    bool HasBookmarks(int folderID)
    {
        if (const auto known = Known.constFind(folderID); known != Known.constEnd())
            return *known;
        Known.insert(folderID, false);
        bool found = false;
        for (const ItemRow &row : Children.Read(folderID)) {
            if ((row.Mode & ItemKindMask) == LinkKind || (IsFolder(row.Mode) && HasBookmarks(row.ID))) {
                found = true;
                break;
            }
        }
        Known.insert(folderID, found);
        return found;
    }

    ChildReader Children;
    db::Statement LinkOf;
    QHash<int, bool> Known;
};
}  // namespace

QList<TFavoriteItem> ImportFavorites(TDM &dm, const QString &folder, int parentID)
{
    if (folder.isEmpty())
        return {};
    return WriteInOneTransaction(dm.Connection, {&dm.ItemsTable, &dm.LinksTable}, [&] {
        FavoritesImporter importer(dm.Connection);
        importer.ImportFolder(folder, parentID);
        return importer.Made;
    });
}

int ExportFavorites(TDM &dm, const QString &folder, int parentID)
{
    if (folder.isEmpty())
        return 0;
    FavoritesExporter exporter(dm.Connection);
    exporter.ExportFolder(folder, parentID);
    return exporter.Written;
}

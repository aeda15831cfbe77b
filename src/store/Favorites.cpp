/*
 * Moves bookmarks between a folder tree of ".url" files and the Items and Links tables. Reading
 * lists a folder by its raw bytes, skips symbolic links, and gives each subfolder and ".url" file
 * an entry whose address comes from an ini-style parse. Import walks that tree, reuses folders of
 * the same name, skips bookmarks whose names already sit under the same parent or anywhere in the
 * recycle bin, and writes all new rows in one transaction. Export walks the items below a parent,
 * makes a folder only where a bookmark lies beneath, and writes each bookmark to a new file named
 * by SafeFileName and TBookmarkNames, the same naming import replays to recognise exported files.
 */
#include "store/Favorites.h"

#include "platform/core/ByteSizes.h"
#include "platform/core/Exception.h"
#include "platform/core/OutsideFile.h"
#include "platform/db/Statement.h"
#include "platform/ini/TextFile.h"
#include "store/CsvImport.h"
#include "store/Datamodule.h"
#include "store/ImportRows.h"
#include "store/ItemKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString UrlSuffix = QStringLiteral(".url");
// The longest file name most Linux file systems take, in bytes.
constexpr qsizetype MaxFileNameBytes = 255;
// Far more than any ".url" file holds: more is not one.
constexpr qint64 MaxUrlFileBytes = Megabyte;

// Chops one UTF-16 unit at a time until the UTF-8 form fits; a high surrogate left at the end goes
// too, so no character is split. Example: 300 ASCII letters with a limit of 251 lose 49 units.
QString CutToBytes(QString name, qsizetype maxBytes)
{
    while (name.toUtf8().size() > maxBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}

// The address a ".url" file of these bytes gives.
QString UrlFileAddress(const QByteArray &bytes);

// Listing a folder needs both read and execute permission.
bool IsListable(const QFileInfo &folder)
{
    return folder.isReadable() && folder.isExecutable();
}
}  // namespace

// The local 8-bit encoding of the path is used for listing; the given string is kept for the paths
// shown to the user.
QList<TFavoriteEntry> ReadFavoritesFolder(const QString &folder)
{
    return ReadFavoritesFolder(QFile::encodeName(folder), folder);
}

QList<TFavoriteEntry> ReadFavoritesFolder(const QByteArray &localFolder, const QString &shownFolder)
{
    QList<TFavoriteEntry> entries;
    // Listed by their bytes: a name that is not UTF-8 would be lost in a QString.
    DIR *folder = localFolder.isEmpty() ? nullptr : ::opendir(localFolder.constData());
    if (!folder)
        return entries;
    // Each entry is tested relative to the open directory handle, so every stat and access test
    // refers to this folder.
    const int handle = ::dirfd(folder);
    // Exactly one slash joins folder and name; "/a/" is not doubled.
    const QByteArray localPrefix = localFolder.endsWith('/') ? localFolder : localFolder + '/';
    const QDir shown(shownFolder);
    while (const dirent *item = ::readdir(folder)) {
        const QByteArray name(item->d_name);
        struct stat status {};
        // AT_SYMLINK_NOFOLLOW reports a link itself, so links to files or folders are skipped
        // rather than followed; entries that cannot be stat'ed are skipped too.
        if (name == "." || name == ".." || ::fstatat(handle, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISLNK(status.st_mode))
            continue;
        const QString shownName = DecodeName(name);
        TFavoriteEntry entry{false, shownName, shown.filePath(shownName), QString(), true, localPrefix + name};
        if (S_ISDIR(status.st_mode)) {
            entry.IsFolder = true;
            // A folder counts as readable only if it can be both listed and entered; unreadable
            // folders are still returned so that import can report them.
            entry.Readable = ::faccessat(handle, name.constData(), R_OK | X_OK, 0) == 0;
            entries.append(entry);
        } else if (name.endsWith(UrlSuffix.toLatin1())) {
            entry.Name.chop(UrlSuffix.size());
            try {
                // Any Exception from the read marks this entry unreadable instead of ending the
                // whole listing.
                entry.Address = UrlFileAddress(ReadOutsideFile(entry.LocalPath, entry.Path, MaxUrlFileBytes));
            } catch (const Exception &) {
                entry.Readable = false;
            }
            entries.append(entry);
        }
    }
    ::closedir(folder);
    // All paths share the folder: their order is the names' order.
    std::sort(entries.begin(), entries.end(),
              [](const TFavoriteEntry &a, const TFavoriteEntry &b) { return a.Path < b.Path; });
    return entries;
}

QString ReadUrlFile(const QString &path)
{
    return UrlFileAddress(ReadOutsideFile(path, MaxUrlFileBytes));
}

namespace {
// Read as an ini file is: the first section of the name, the first key of
// the name in it, comment lines passed over.
QString UrlFileAddress(const QByteArray &bytes)
{
    // CR becomes LF, so CRLF, CR and LF endings all split into lines; the extra empty lines hold
    // no '=' and are passed over.
    QString text = DecodeText(bytes, TextFallback::Cp1252);
    text.replace(u'\r', u'\n');
    bool inSection = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            // Leaving the matching section stops the scan: keys of later sections, even a repeated
            // InternetShortcut, are never read.
            if (inSection)
                break;
            const qsizetype close = line.lastIndexOf(u']');
            // The name runs from after '[' to the last ']', is trimmed and is compared without
            // case: "[ internetshortcut ]" matches, and a header with no ']' does not.
            inSection =
                close > 0 && line.sliced(1, close - 1).trimmed().compare(u"InternetShortcut", Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inSection || line.startsWith(u';') || equals < 0)
            continue;
        // Key and value are trimmed, so "URL = x" gives "x"; only the first URL key counts.
        if (line.left(equals).trimmed().compare(u"URL", Qt::CaseInsensitive) == 0)
            return line.sliced(equals + 1).trimmed().toString();
    }
    // An empty string when no URL key is found.
    return QString();
}
}  // namespace

QByteArray UrlFileBytes(const QString &address)
{
    // Line breaks are removed so that the address cannot start a second line, which would change
    // what UrlFileAddress reads back.
    QString oneLine = address;
    oneLine.remove(u'\r').remove(u'\n');
    return "[InternetShortcut]\nURL=" + oneLine.toUtf8();
}

// '/' and NUL, which a Linux file name cannot hold, become '_'; an empty name, "." or ".." gets a
// leading '_' so it names a file of its own; the result is cut to leave room for ".url". Example:
// "a/b" gives "a_b" and ".." gives "_..".
QString SafeFileName(const QString &title)
{
    QString name = title;
    for (QChar &c : name) {
        if (c == u'/' || c.isNull())
            c = u'_';
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name.prepend(u'_');
    return CutToBytes(name, MaxFileNameBytes - UrlSuffix.size());
}

// Names are compared lowercased, so titles that differ only in case are numbered too. The second
// "News" becomes "News (2)", the third "News (3)"; the base is cut so that the ASCII number still
// fits in the byte limit.
QString TBookmarkNames::Next(const QString &title)
{
    const QString safe = SafeFileName(title);
    QString name = safe;
    for (int n = 2; Given.contains(name.toLower()); ++n) {
        const QString number = QStringLiteral(" (%1)").arg(n);
        name = CutToBytes(safe, MaxFileNameBytes - UrlSuffix.size() - number.size()) + number;
    }
    // The chosen name is remembered, so a later title that is literally "News (2)" gets numbered
    // as well.
    Given.insert(name.toLower());
    return name;
}

// Entries of every kind, hidden ones included, count as taken, lowercased to match Next's
// comparisons.
TUrlFileWriter::TUrlFileWriter(const QString &folder) : Folder(folder)
{
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
        TakenNames.insert(name.toLower());
}

bool TUrlFileWriter::Write(const QString &title, const QString &address)
{
    const QString name = Names.Next(title) + UrlSuffix;
    // A clash with a file already in the folder skips the bookmark and answers false; the name
    // still counts as given in Names.
    if (TakenNames.contains(name.toLower()))
        return false;
    // A new file only: never through a link or over a file made since the
    // folder was read, and never an empty or partial one on a full disk.
    WriteNewFile(QDir(Folder).filePath(name), UrlFileBytes(address));
    return true;
}

namespace {
constexpr int FolderFlag = 0x8000;
constexpr int LinkKind = 4;
constexpr int RecycleBinID = -1;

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
    // One prepared statement serves every Read; ordering by Flags, then ID, gives the items' order
    // under their parent.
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
        // Resetting lets the same statement be bound and run again for the next parent.
        Children.Reset();
        return rows;
    }

private:
    db::Statement Children;
};

// Each name an existing item answers to: its title, and the name export gives
// its file or folder.
template <class Add> void ForEachName(const QString &title, Add add)
{
    add(title);
    if (const QString fileName = SafeFileName(title); fileName != title)
        add(fileName);
}

class FavoritesImporter {
public:
    explicit FavoritesImporter(db::Connection &connection)
        : Children(connection)
        , Items(connection, "Items",
                {"Mode", "Title", "LinkID", "OwnerID", "Flags", "CreationDate", "ModificationDate"})
        , Links(connection, "Links", {"OwnerID", "Link"})
        , LinkBookmark(connection.Handle(), QStringLiteral("UPDATE Links SET OwnerID = ? WHERE ID = ?"))
    {
        // The declared width of the Link column bounds addresses; a width of 0 or less means none
        // is declared, so MaxUrlLength alone applies.
        const int linkSize = Links.Columns()[1].Size;
        AddressLimit = linkSize > 0 ? std::min(linkSize, MaxUrlLength) : MaxUrlLength;
        ReadRecycleBin();
    }

    void ImportFolder(const QByteArray &localFolder, const QString &folder, int parentID)
    {
        // New items continue Flags from the count of existing children, so they sort after them.
        const QList<ItemRow> existing = Children.Read(parentID);
        int flags = int(existing.size());
        QHash<QString, int> folders;
        QSet<QString> bookmarks;
        // The numbered names export gave bookmarks whose names met.
        TBookmarkNames exportNames;
        for (const ItemRow &row : existing) {
            if (IsFolder(row.Mode)) {
                // value(name, row.ID) keeps the first ID for a name, so when two folders answer to
                // one name, the earlier one in order is reused.
                ForEachName(row.Title, [&](const QString &name) { folders.insert(name, folders.value(name, row.ID)); });
            } else if (IsBookmark(row.Mode)) {
                ForEachName(row.Title, [&](const QString &name) { bookmarks.insert(name); });
                // Export's numbering is replayed over the same titles in the same order, so a file
                // that an earlier export named "News (2).url" is seen as present.
                bookmarks.insert(exportNames.Next(row.Title));
            }
        }
        for (const TFavoriteEntry &entry : ReadFavoritesFolder(localFolder, folder)) {
            if (!entry.Readable) {
                Result.Unreadable.append(entry.Path);
                continue;
            }
            // Names are cut to the Title column width before lookups, so a long file name matches
            // a title cut the same way by an earlier import.
            const QString title = CutToLimit(entry.Name, Items.Columns()[1].Size);
            if (entry.IsFolder) {
                // An existing folder under this parent comes first, then one of that name in the
                // recycle bin; a new folder is made only when neither exists, and the contents are
                // merged recursively.
                int id = folders.value(title, RecycledFolders.value(title, 0));
                if (id == 0) {
                    id = Add(FolderFlag, title, 0, parentID, flags++);
                    folders.insert(title, id);
                }
                ImportFolder(entry.LocalPath, entry.Path, id);
            } else if (!bookmarks.contains(title) && !RecycledBookmarks.contains(title)) {
                // Addresses over the limit are reported, not cut.
                if (entry.Address.size() > AddressLimit) {
                    Result.TooLong.append(entry.Path);
                    continue;
                }
                // The link row goes in with owner 0 first because the item needs the link's ID;
                // the update then points the link at its item.
                const int linkID = Links.Insert({0, entry.Address});
                const int itemID = Add(LinkKind, title, linkID, parentID, flags++);
                LinkBookmark.Execute({itemID, linkID});
                // Added so that a second entry with the same title in this folder is skipped.
                bookmarks.insert(title);
            }
        }
    }

    TFavoritesImport Result;

private:
    // The folders and bookmarks at any depth of the recycle bin; a loop of
    // owners ends the walk.
    void ReadRecycleBin()
    {
        // Depth-first with a stack; seen keeps a folder from being queued twice when owners loop.
        QList<int> pending = {RecycleBinID};
        QSet<int> seen = {RecycleBinID};
        while (!pending.isEmpty()) {
            for (const ItemRow &row : Children.Read(pending.takeLast())) {
                if (IsFolder(row.Mode)) {
                    ForEachName(row.Title, [&](const QString &name) {
                        RecycledFolders.insert(name, RecycledFolders.value(name, row.ID));
                    });
                    if (!seen.contains(row.ID)) {
                        seen.insert(row.ID);
                        pending.append(row.ID);
                    }
                } else if (IsBookmark(row.Mode)) {
                    ForEachName(row.Title, [&](const QString &name) { RecycledBookmarks.insert(name); });
                }
            }
        }
    }

    int Add(int mode, const QString &title, int linkID, int ownerID, int flags)
    {
        const TDateTime now = DateTime::Now();
        // Creation and modification dates get the same time, and each new row is recorded in
        // Result.Made for the caller.
        const int id = Items.Insert({mode, title, linkID, ownerID, flags, now, now});
        Result.Made.append({id, ownerID, linkID, mode, flags, title});
        return id;
    }

    ChildReader Children;
    RowInserter Items;
    RowInserter Links;
    db::Statement LinkBookmark;
    int AddressLimit = MaxUrlLength;
    QHash<QString, int> RecycledFolders;
    QSet<QString> RecycledBookmarks;
};

class FavoritesExporter {
public:
    FavoritesExporter(db::Connection &connection, const std::function<bool(int id)> &exported)
        : Children(connection)
        , LinkOf(connection.Handle(), QStringLiteral("SELECT Link FROM Links WHERE ID = ?"))
        , Exported(exported)
    {
    }

    void ExportFolder(const QString &folder, int parentID)
    {
        // An existing folder is reused; mkdir makes only the last level, so the parent must
        // already exist.
        if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
            throw Exception(QStringLiteral("Unable to create the folder %1").arg(folder));
        // A fresh writer for each folder, so names clash only within one folder.
        TUrlFileWriter writer(folder);
        for (const ItemRow &row : Children.Read(parentID)) {
            if (IsFolder(row.Mode)) {
                const QString sub = QDir(folder).filePath(SafeFileName(row.Title));
                // A subfolder is exported only if a bookmark lies below it, the filter lets it
                // through, and its path is not a symbolic link, so nothing is written through a
                // link.
                if (HasBookmarks(row.ID) && Passes(row.ID) && !QFileInfo(sub).isSymLink())
                    ExportFolder(sub, row.ID);
            } else if (IsBookmark(row.Mode) && Passes(row.ID)) {
                // A bookmark whose address is gone gets no file.
                const auto address = Address(row.LinkID);
                // Written counts only files actually made; a name clash adds nothing.
                if (address && writer.Write(row.Title, *address))
                    ++Written;
            }
        }
    }

    int Written = 0;

private:
    // An empty filter lets every item through.
    bool Passes(int id) const { return !Exported || Exported(id); }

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
        // Results are stored for each folder; the folder is marked false before its walk, so a
        // loop back to it answers false instead of recursing forever.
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
    std::function<bool(int id)> Exported;
};
}  // namespace

TFavoritesImport ImportFavorites(TDM &dm, const QString &folder, int parentID)
{
    // An empty folder path imports nothing.
    if (folder.isEmpty())
        return {};
    return WriteInOneTransaction(dm.Connection, {&dm.ItemsTable, &dm.LinksTable}, [&] {
        FavoritesImporter importer(dm.Connection);
        const QFileInfo top(folder);
        // A top folder that exists but cannot be listed is reported as unreadable; a path that is
        // not a folder reaches ImportFolder, where opendir fails and nothing is added.
        if (top.isDir() && !IsListable(top))
            importer.Result.Unreadable.append(folder);
        else
            importer.ImportFolder(QFile::encodeName(folder), folder, parentID);
        return importer.Result;
    });
}

int ExportFavorites(TDM &dm, const QString &folder, int parentID, const std::function<bool(int id)> &exported)
{
    // An empty folder path writes nothing and answers 0.
    if (folder.isEmpty())
        return 0;
    FavoritesExporter exporter(dm.Connection, exported);
    exporter.ExportFolder(folder, parentID);
    // The number of ".url" files written across all subfolders.
    return exporter.Written;
}

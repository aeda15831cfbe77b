#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

class TDM;

// A favourites folder: a tree of folders holding ".url" files, one bookmark
// each.

// The longest address a ".url" file gives a bookmark.
constexpr int MaxUrlLength = 2047;

// One entry of a favourites folder.
struct TFavoriteEntry {
    bool IsFolder = false;
    QString Name;          // a folder's name, or a bookmark's title: its file name without ".url"
    QString Path;          // the entry's full path, as shown
    QString Address;       // a bookmark's address, whole
    bool Readable = true;  // false: a folder that cannot be listed, a file that cannot be read
    QByteArray LocalPath;  // the entry's full path as the file system spells it
};

// The subfolders and ".url" files directly in folder, in name order.
// Symbolic links are not followed, and only files ending exactly in ".url"
// (lower case) are read; one that cannot be read, or is no regular file, is
// listed as not readable, as is a subfolder that cannot be listed. A missing
// folder has no entries. Names are read as UTF-8 when valid, else as
// Windows-1252 (files named on Windows in its code page).
QList<TFavoriteEntry> ReadFavoritesFolder(const QString &folder);
// The same for the folder the file system names localFolder, shown as
// shownFolder.
QList<TFavoriteEntry> ReadFavoritesFolder(const QByteArray &localFolder, const QString &shownFolder);

// The address of a ".url" file: the key "URL" of its first section
// "InternetShortcut" (both compared without regard to case), whole; empty
// when there is none. Throws Exception when the file cannot be read, is not a
// regular file or is far larger than a ".url" file.
QString ReadUrlFile(const QString &path);

// The bytes of a ".url" file: "[InternetShortcut]", LF, "URL=" and the
// address in UTF-8, with no line end after it. Line breaks in the address are
// left out, so that it cannot add lines of its own.
QByteArray UrlFileBytes(const QString &address);

// A title as one file-name component: only what a name cannot hold is
// replaced, so that most titles come back from their file names unchanged.
// "/" and NUL become "_", the names "." and ".." and the empty name get a
// "_" before them, and the name is cut so that it still fits with ".url"
// after it.
QString SafeFileName(const QString &title);

// The file names (without ".url") export gives the bookmarks of one folder,
// in their order: the title made safe, or, when an earlier bookmark of the
// folder was given that name (compared without regard to case), the first of
// "name (2)", "name (3)", ... not given yet, cut so that it still fits.
class TBookmarkNames {
public:
    QString Next(const QString &title);

private:
    QSet<QString> Given;  // folded to lower case
};

// Writes bookmarks as new files into one folder, each named by
// TBookmarkNames plus ".url". The folder's names are read once, so that a
// large folder costs no more per bookmark than a small one.
class TUrlFileWriter {
public:
    explicit TUrlFileWriter(const QString &folder);

    // Returns false and writes nothing when a file of the bookmark's name
    // existed when the folder was read, compared without regard to case: an
    // earlier export wrote it, or it is someone else's. Throws Exception when
    // the file cannot be written.
    bool Write(const QString &title, const QString &address);

private:
    QString Folder;
    QSet<QString> TakenNames;  // folded to lower case
    TBookmarkNames Names;
};

// An item the favourites import made, for the caller's tree.
struct TFavoriteItem {
    int ID;
    int OwnerID;
    int LinkID;  // the Links row of a bookmark, 0 for a folder
    int Mode;    // 0x8000 for a folder, 4 for a bookmark
    int Flags;   // its index among its parent's items
    QString Title;
};

// What an import made, and what it left out.
struct TFavoritesImport {
    QList<TFavoriteItem> Made;  // parents before their children
    QStringList Unreadable;     // folders and files that could not be read
    QStringList TooLong;        // ".url" files whose address is longer than MaxUrlLength
};

// Mirrors the favourites folder into the items under parentID: a subfolder
// joins the folder item of the same title among the parent's items, or
// becomes a new one; a ".url" file becomes a bookmark unless the parent holds
// a bookmark of that title already, so a second import adds nothing. A file
// or folder that export named after an item's title made safe counts as that
// item. Folders and bookmarks in the recycle bin count as existing too, so
// what the user deleted does not come back: a subfolder joins a folder of its
// title there. What cannot be read, and addresses longer than MaxUrlLength,
// are skipped and listed. Titles are cut to their column's limit. All rows go
// in one transaction: an error stores nothing and is thrown on. An empty path
// imports nothing. The Items and Links tables, when open, are read again
// afterwards.
TFavoritesImport ImportFavorites(TDM &dm, const QString &folder, int parentID);

// Writes every bookmark under parentID as a ".url" file into a matching
// folder tree below folder, creating the folders it needs; a folder item
// with no bookmark at any depth gets no folder, files that exist already are
// left alone, and links on disk are not followed. An empty path writes
// nothing. Returns how many files were written; throws Exception when a
// folder or file cannot be made. An item that exported(ID) refuses is left
// out with everything below it; a folder is asked only when it holds a
// bookmark. No filter exports everything.
int ExportFavorites(TDM &dm, const QString &folder, int parentID,
                    const std::function<bool(int id)> &exported = nullptr);

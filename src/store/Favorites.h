#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

// A favourites folder: a tree of folders holding ".url" files, one bookmark
// each.

// One entry of a favourites folder.
struct TFavoriteEntry {
    bool IsFolder = false;
    QString Name;     // a folder's name, or a bookmark's title: its file name without ".url"
    QString Path;     // the entry's full path
    QString Address;  // a bookmark's address
};

// The subfolders and ".url" files directly in folder, in name order.
// Symbolic links are not followed, and only files ending exactly in ".url"
// (lower case) are read. A missing folder has no entries.
QList<TFavoriteEntry> ReadFavoritesFolder(const QString &folder);

// The address of a ".url" file: the key "URL" of its section
// "InternetShortcut", at most 2047 characters; empty when there is none.
QString ReadUrlFile(const QString &path);

// The bytes of a ".url" file: "[InternetShortcut]", LF, "URL=" and the
// address in UTF-8, with no line end after it. Line breaks in the address are
// left out, so that it cannot add lines of its own.
QByteArray UrlFileBytes(const QString &address);

// A title as one file-name component: path separators, characters other
// desktops forbid in names and control characters become "_", a name of
// only dots gets a "_" before it, an empty one is "_", and the name is cut
// so that it still fits with ".url" after it.
QString SafeFileName(const QString &title);

// Writes bookmarks as new files into one folder, each named after its title
// made safe plus ".url". The folder's names are read once, so that a large
// folder costs no more per bookmark than a small one.
class TUrlFileWriter {
public:
    explicit TUrlFileWriter(const QString &folder);

    // Returns false and writes nothing when a file of that name exists
    // already, compared without regard to case. Throws Exception when the
    // file cannot be written.
    bool Write(const QString &title, const QString &address);

private:
    QString Folder;
    QSet<QString> TakenNames;  // folded to lower case
};

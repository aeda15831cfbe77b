#pragma once

#include <QIcon>
#include <QString>
#include <map>

// Indexes into the shared image lists. The low numbers are the ones stored
// with actions and tree nodes since the first versions; keep them stable.
namespace Img {
// Navigation and file commands.
constexpr int Back = 1, Forward = 2, Stop = 3, Refresh = 4, Save = 6, Print = 7;
// Databases and general commands.
constexpr int Database = 100, Add = 105, Delete = 110, Search = 120, About = 122;
constexpr int Home = 144, ExternalView = 145;
// A row made by the generic Add command; no picture is stored at it.
constexpr int AddedItem = 132;
// Quick contact commands.
constexpr int Phone = 152, Mobile = 153, Email = 154, Web = 155;
constexpr int OpenPhoto = 168, ClearPhoto = 169;
// Database maintenance and tools.
constexpr int Restore = 180, Backup = 181, Compress = 182, Calculator = 183;
constexpr int RecycleBin = 184, RecycleBinFull = 185, EmptyRecycleBin = 186;
// Tree items by kind, then folder states.
constexpr int Note = 201, Contact = 202, CalendarEntry = 203, Bookmark = 204, Folder = 205;
constexpr int FolderOpen = 206, Locked = 207;
// Main-window commands.
constexpr int Exit = 210, Help = 211, Homepage = 212;
constexpr int AddFolder = 213, AddNote = 214, AddContact = 215, AddBookmark = 216;
constexpr int Rename = 217, MoveUp = 218, MoveDown = 219, CollapseAll = 220, ExpandAll = 221;
constexpr int Autosort = 222, Import = 223, Export = 224, Options = 225, TipOfTheDay = 226;
constexpr int Calendar = 227, Properties = 228, SetPassword = 229, Language = 230;
constexpr int Date = 231, Time = 232, Thesaurus = 233, Explorer = 234, Dialer = 235;
constexpr int Notes = 236, Contacts = 237, Favorites = 238, Today = 239;
constexpr int Program = 240;
// Contact card commands.
constexpr int PrintPreview = 241, Photo = 242;
// The tray list holds the program icon alone.
constexpr int TrayProgram = 0;
}  // namespace Img

// A sparse list of icons by index, standing in for the image lists that
// actions, menus, toolbars and tree nodes share. The pictures are PNG files
// below the program's icon folder (ExeDir + "icons/"), one sub-folder per
// pixel size; a file that is missing or unreadable leaves its index empty.
class TImageList {
public:
    TImageList() = default;
    // Every image of the shared table at one size (16 for menus and trees,
    // 24 for the tree toolbar).
    TImageList(const QString &iconDir, int size);

    // The notification-area icons: the program icon at index 0, in every
    // size there is, so the tray host picks the one it needs.
    static TImageList Tray(const QString &iconDir);
    // The program icon in every size, for windows and the tray.
    static QIcon ProgramIcon(const QString &iconDir);

    void Add(int index, const QIcon &icon);
    QIcon Icon(int index) const;  // a null icon for an empty index
    bool Has(int index) const;
    int Count() const;

private:
    std::map<int, QIcon> Icons;
};

/*
 * Builds sparse icon lists from PNG files named in a fixed table that pairs each Img index with a
 * file name. The constructor loads every table entry at one size from iconDir/size/name.png and
 * stores only the pictures that load, so a missing file leaves its index empty rather than holding
 * a null icon. ProgramIcon gathers the "program" image at each size in ProgramIconSizes into one
 * multi-size QIcon, which Tray stores at index 0. Lookups go through a std::map, so Icon, Has and
 * Count see only indexes that were added.
 */
#include "platform/theme/ImageList.h"

#include <QPixmap>

namespace {

struct TImageFile {
    int Index;
    const char *Name;
};

// Img::AddedItem and Img::TrayProgram have no row here, so the sized constructor never fills them.
const TImageFile ImageFiles[] = {
    {Img::Back, "back"},
    {Img::Forward, "forward"},
    {Img::Stop, "stop"},
    {Img::Refresh, "refresh"},
    {Img::Save, "save"},
    {Img::Print, "print"},
    {Img::Database, "database"},
    {Img::Add, "add"},
    {Img::Delete, "delete"},
    {Img::Search, "search"},
    {Img::About, "about"},
    {Img::Home, "home"},
    {Img::ExternalView, "external-view"},
    {Img::Phone, "phone"},
    {Img::Mobile, "mobile"},
    {Img::Email, "email"},
    {Img::Web, "web"},
    {Img::OpenPhoto, "open-photo"},
    {Img::ClearPhoto, "clear-photo"},
    {Img::Restore, "restore"},
    {Img::Backup, "backup"},
    {Img::Compress, "compress"},
    {Img::Calculator, "calculator"},
    {Img::RecycleBin, "recycle-bin"},
    {Img::RecycleBinFull, "recycle-bin-full"},
    {Img::EmptyRecycleBin, "empty-recycle-bin"},
    {Img::Note, "note"},
    {Img::Contact, "contact"},
    {Img::CalendarEntry, "calendar-entry"},
    {Img::Bookmark, "bookmark"},
    {Img::Folder, "folder"},
    {Img::FolderOpen, "folder-open"},
    {Img::Locked, "locked"},
    {Img::Exit, "exit"},
    {Img::Help, "help"},
    {Img::Homepage, "homepage"},
    {Img::AddFolder, "add-folder"},
    {Img::AddNote, "add-note"},
    {Img::AddContact, "add-contact"},
    {Img::AddBookmark, "add-bookmark"},
    {Img::Rename, "rename"},
    {Img::MoveUp, "move-up"},
    {Img::MoveDown, "move-down"},
    {Img::CollapseAll, "collapse-all"},
    {Img::ExpandAll, "expand-all"},
    {Img::Autosort, "autosort"},
    {Img::Import, "import"},
    {Img::Export, "export"},
    {Img::Options, "options"},
    {Img::TipOfTheDay, "tip-of-the-day"},
    {Img::Calendar, "calendar"},
    {Img::Properties, "properties"},
    {Img::SetPassword, "set-password"},
    {Img::Language, "language"},
    {Img::Date, "date"},
    {Img::Time, "time"},
    {Img::Thesaurus, "thesaurus"},
    {Img::Explorer, "explorer"},
    {Img::Dialer, "dialer"},
    {Img::Notes, "notes"},
    {Img::Contacts, "contacts"},
    {Img::Favorites, "favorites"},
    {Img::Today, "today"},
    {Img::Program, "program"},
    {Img::PrintPreview, "print-preview"},
    {Img::Photo, "photo"},
};

// Sizes tried for the program icon; a size whose file is missing is skipped and the icon holds the
// rest.
const int ProgramIconSizes[] = {16, 24, 32, 48};

QString ImagePath(const QString &iconDir, int size, const char *name)
{
    // For example iconDir "/opt/x/icons", size 16 and name "back" give "/opt/x/icons/16/back.png".
    return iconDir + "/" + QString::number(size) + "/" + QString::fromLatin1(name) + ".png";
}

}  // namespace

TImageList::TImageList(const QString &iconDir, int size)
{
    for (const TImageFile &file : ImageFiles) {
        const QPixmap pixmap(ImagePath(iconDir, size, file.Name));
        if (!pixmap.isNull())
            Add(file.Index, QIcon(pixmap));
    }
}

TImageList TImageList::Tray(const QString &iconDir)
{
    TImageList list;
    const QIcon icon = ProgramIcon(iconDir);
    // With no program image at any size the tray list stays empty, and its Count is 0.
    if (!icon.isNull())
        list.Add(Img::TrayProgram, icon);
    return list;
}

QIcon TImageList::ProgramIcon(const QString &iconDir)
{
    QIcon icon;
    for (int size : ProgramIconSizes) {
        const QPixmap pixmap(ImagePath(iconDir, size, "program"));
        if (!pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    return icon;
}

void TImageList::Add(int index, const QIcon &icon)
{
    // A later Add at the same index replaces the earlier icon.
    Icons[index] = icon;
}

QIcon TImageList::Icon(int index) const
{
    const auto found = Icons.find(index);
    return found == Icons.end() ? QIcon() : found->second;
}

bool TImageList::Has(int index) const
{
    return Icons.count(index) != 0;
}

int TImageList::Count() const
{
    return int(Icons.size());
}

/*
 * Keeps one table that pairs each TMessageTexts member with an optional [Strings] key and an
 * English default, and every operation here walks that table. SetEnglish fills every listed member
 * from the defaults. Translate then overwrites only the keyed ones and keeps the current value
 * where the file lacks a key, so SetEnglish must run first for a missing key to fall back to
 * English. TranslatedKeys lists those keys. MessageString reads a text from the main window's
 * session, or takes the English default from the table when there is no main window.
 */
#include "app/MessageTexts.h"

#include "app/Main.h"
#include "platform/ini/IniSnapshot.h"

namespace {
// The window's message texts: the key a language file gives each one under
// [Strings] (none for texts no language file translates) and its English
// default.
struct MessageText {
    // A null key keeps the text out of Translate and TranslatedKeys, so it stays English in every
    // language.
    const char *Key;  // nullptr: not translated
    // A pointer to member, so one table can set and read a field of any TMessageTexts object
    // through this->*Member.
    QString TMessageTexts::*Member;
    const char *English;
};

// A translated text's key is its member's name.
#define KEYED(name) #name, &TMessageTexts::name
// A member missing from this table is never filled by SetEnglish and never found by
// MessageString's fallback. When two rows share a member, that fallback returns the first row.
const MessageText MessageTexts[] = {
    {KEYED(NotesString), "Notes"},
    {KEYED(ContactsString), "Contacts"},
    {KEYED(AlarmsString), "Calendar"},
    {KEYED(LinksString), "Bookmarks"},
    {KEYED(ErrorString), "Error"},
    {KEYED(WarningString), "Warning"},
    {KEYED(InformationString), "Information"},
    {KEYED(QuestionString), "Question"},
    {KEYED(VersionString), "Version"},
    {KEYED(BuildString), "Build"},
    {KEYED(CopyrightString), "Copyright"},
    {KEYED(ItemAbsentString), "Bad item!"},
    {KEYED(RecordAbsentString), "Bad record!"},
    {KEYED(DeleteQueryString), "Delete selected node?"},
    {KEYED(NoAlarmsString), "There are no alarms."},
    {KEYED(TrashString), "Recycle Bin"},
    {KEYED(SearchingString), "Searching..."},
    {KEYED(FoundString), " items."},
    {KEYED(CloseString), "Close"},
    {KEYED(StringNotFoundString), "Cannot find string."},
    {KEYED(ActualAlarmsString), "Alarms"},
    {KEYED(FromString), "from"},
    {KEYED(FileExistsString), "File already exists. Overwrite?"},
    {KEYED(DateOfCreationString), "Date of creation"},
    {KEYED(NumberOfDocumentsString), "Number of documents"},
    {KEYED(AccessDeniedString), "Access denied"},
    {KEYED(SuccessBackupString), "The backup is complete."},
    {KEYED(SuccessRestoreString), "The restore is complete."},
    {KEYED(SuccessCompressString), "Database was compressed."},
    {KEYED(TodayString), "Today"},
    {KEYED(RecycleBinString), "Recycle Bin"},
    {KEYED(CompressFailedString), "Cannot compress database!"},
    {nullptr, &TMessageTexts::BackupFailedString, "Cannot backup database!"},
    {nullptr, &TMessageTexts::RestoreFailedString, "Cannot restore database!"},
    {nullptr, &TMessageTexts::SaveFailedString, "Cannot save file!"},
    {nullptr, &TMessageTexts::FindFailedString, "Cannot find string!"},
    {nullptr, &TMessageTexts::BadFormatString, "Bad format!"},
    {nullptr, &TMessageTexts::TreePadImportString, "Import of TreePad file..."},
    {nullptr, &TMessageTexts::KeyNoteImportString, "Import of KeyNote file..."},
    {nullptr, &TMessageTexts::ContactsImportString, "Import of contacts..."},
    {KEYED(BadAddressString), "\"%1\" is not a valid web address."},
    {KEYED(NothingOpenedString), "Nothing was opened: \"%1\" is not a valid web address."},
    {KEYED(NoAddressString), "Nothing was opened: this bookmark has no address."},
    {KEYED(NoPrinterString), "No printer is set up. Install a printer, or use Preview Report to look at the report."},
    {KEYED(PrintFailedString), "The printer did not accept the report."},
    {KEYED(PrintingString), "Printing..."},
    {KEYED(PrintRunningString), "A page is still printing. Wait until it is done."},
    {nullptr, &TMessageTexts::SettingsNotSavedString, "Some changes could not be saved when the program last ended:"},
};
#undef KEYED
}  // namespace

void TMessageTexts::SetEnglish()
{
    for (const MessageText &text : MessageTexts)
        this->*text.Member = QString::fromUtf8(text.English);
}

void TMessageTexts::Translate(const TIniSnapshot &file)
{
    for (const MessageText &text : MessageTexts)
        if (text.Key)
            this->*text.Member =
                file.ReadString(QStringLiteral("Strings"), QString::fromLatin1(text.Key), this->*text.Member);
}

QStringList TMessageTexts::TranslatedKeys()
{
    QStringList keys;
    for (const MessageText &text : MessageTexts)
        if (text.Key)
            keys.append(QString::fromLatin1(text.Key));
    return keys;
}

QString MessageString(QString TMessageTexts::*member)
{
    // With a main window, the session's text is returned, translated or not. Without one, the
    // table is searched row by row, and a member not in it yields an empty string.
    if (MainForm)
        return MainForm->Session.Texts.*member;
    for (const MessageText &text : MessageTexts)
        if (text.Member == member)
            return QString::fromUtf8(text.English);
    return QString();
}

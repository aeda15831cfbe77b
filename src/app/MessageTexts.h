#pragma once

#include <QString>
#include <QStringList>

class TIniSnapshot;

// The message texts the session holds, English until a language file replaces
// them. A window that only shows them reads one through MessageString.
struct TMessageTexts {
    QString NotesString, ContactsString, AlarmsString, LinksString, ErrorString, WarningString;
    QString InformationString, QuestionString, VersionString, BuildString, CopyrightString;
    QString ItemAbsentString, RecordAbsentString, DeleteQueryString, NoAlarmsString, TrashString;
    QString SearchingString, FoundString, CloseString, StringNotFoundString, ActualAlarmsString;
    QString FromString, FileExistsString, DateOfCreationString, NumberOfDocumentsString;
    QString AccessDeniedString, SuccessBackupString, SuccessRestoreString, SuccessCompressString;
    QString TodayString, RecycleBinString;
    QString CompressFailedString;
    QString BackupFailedString, RestoreFailedString, SaveFailedString, FindFailedString;
    QString BadFormatString, TreePadImportString, KeyNoteImportString, ContactsImportString, SettingsNotSavedString;
    QString BadAddressString, NothingOpenedString, NoAddressString;
    QString NoPrinterString, PrintFailedString, PrintingString, PrintRunningString;

    // Every text in English.
    void SetEnglish();
    // The texts the file has under [Strings]; the others stay as they are.
    void Translate(const TIniSnapshot &file);
    // The [Strings] keys of the texts a language file translates.
    static QStringList TranslatedKeys();
};

// A message text of the main window, in its language; the English text while
// there is no main window.
QString MessageString(QString TMessageTexts::*member);

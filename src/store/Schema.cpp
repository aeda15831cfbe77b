/*
 * Builds the schema statements of a new database and makes its file. CreateTableStatements gives
 * the six create-table statements, the Plans one taken from CreatePlansStatement, and
 * PrimaryIndexStatements gives a primary index on ID for each of the same six tables; each list is
 * built on its first call and kept. CreateDatabaseFile runs them all in one transaction on a file
 * beside the target and renames it into place only after commit and close, so a failure partway
 * leaves no half-made file at the target path.
 */
#include "store/Schema.h"

#include "platform/core/Exception.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The six tables CreateTableStatements makes, in the same order; each gets an index on ID from
// PrimaryIndexStatements, so a table added there needs its name here too.
const QStringList TableNames{QStringLiteral("Items"),  QStringLiteral("Notes"), QStringLiteral("Contacts"),
                             QStringLiteral("Alarms"), QStringLiteral("Links"), QStringLiteral("Plans")};

}  // namespace

const QString &CreatePlansStatement()
{
    // Built on the first call and kept; CreateTableStatements puts this same text last in its
    // list, so the Plans columns are written in one place.
    static const QString statement = QStringLiteral(
        "create table Plans([ID] counter, [OwnerID] integer, [Key] text(40), [StartTime] date, [EndTime] date, "
        "[Notes] longbinary, [Subject] text(255), [Color] integer, [Image] longbinary, [Caption] yesno, "
        "[Recurrency] text(255), [Resource] longbinary, [MinTime] date, [MaxTime] date)");
    return statement;
}

// Password holds a salted password hash, not the password, so it is wider
// than the 32 characters a password had. Link holds the longest address a
// ".url" file gives, wider than the 255 characters of earlier files.
const QStringList &CreateTableStatements()
{
    static const QStringList statements{
        QStringLiteral("create table Items(ID counter, [Password] text(255), Title text(255), CreationDate datetime, "
                       "ModificationDate datetime, Comment longbinary, Mode integer, State integer, Flags integer, "
                       "FileName text(255), File longbinary, OwnerID integer, LinkID integer)"),
        QStringLiteral("create table Notes(ID counter, [Memo] longbinary, OwnerID integer)"),
        QStringLiteral(
            "create table Contacts(ID counter, FirstName text(255), MiddleName text(255), LastName text(255), "
            "Nickname text(255), Gender integer, Birthday date, Family text(255), Saluation integer, "
            "Suffix integer, PhotoType integer, Photo longbinary, [Memo] longbinary, "
            "PersonalAddress text(255), PersonalPhone text(255), PersonalMobile text(255), "
            "PersonalWeb text(255), PersonalEmail text(255), PersonalICQ text(255), PersonalMemo longbinary, "
            "Company text(255), Department text(255), [Position] text(255), "
            "BusinessAddress text(255), BusinessPhone text(255), BusinessMobile text(255), "
            "BusinessWeb text(255), BusinessEmail text(255), BusinessFax text(255), BusinessMemo longbinary, "
            "Personal01 text(255), Personal02 text(255), Personal01Type integer, Personal02Type integer, "
            "Business01 text(255), Business02 text(255), Business01Type integer, Business02Type integer, "
            "NamePrefix text(32), NameSuffix text(32), BirthdayFlag yesno, "
            "PersonalCity text(64), PersonalState text(64), PersonalZIP text(32), PersonalCountry text(64), "
            "BusinessCity text(64), BusinessState text(64), BusinessZIP text(32), BusinessCountry text(64), "
            "Personal03 text(255), Personal04 text(255), Personal03Type integer, Personal04Type integer, "
            "Business03 text(255), Business04 text(255), Business03Type integer, Business04Type integer, "
            "ContactType integer, Spouse text(128), Children text(128), Anniversary date, OwnerID integer)"),
        QStringLiteral("create table Alarms([ID] counter, [On] yesno, [StartDate] date, [FinishDate] date, "
                       "[StartTime] time, [FinishTime] time, [Interval] integer, [Before] integer, [Days] integer, "
                       "[ActionType] integer, [ActionTarget] text(255), [Memo] longbinary, [OwnerID] integer)"),
        QStringLiteral("create table Links(ID counter, Link text(2047), [Memo] longbinary, OwnerID integer)"),
        CreatePlansStatement(),
    };
    return statements;
}

const QStringList &PrimaryIndexStatements()
{
    // Filled once: one statement per name, so the first reads "create index PrimaryIndex on Items
    // (ID) with primary".
    static const QStringList statements = [] {
        QStringList list;
        for (const QString &table : TableNames)
            list.append(QStringLiteral("create index PrimaryIndex on %1 (ID) with primary").arg(table));
        return list;
    }();
    return statements;
}

QString DatabaseConnectionString(const QString &path)
{
    // The path follows the prefix as it is, without quotes.
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=") + path;
}

QString PartialDatabaseName(const QString &path)
{
    // "notes.db" becomes "notes.db.partial"; the database is built under this name until it is
    // complete.
    return path + QStringLiteral(".partial");
}

void CreateDatabaseFile(db::Connection &tempConnection, db::Command &tempCommand, const QString &path,
                        const QString &key)
{
    // Closed first because this same connection is pointed at the new file below; whatever it had
    // open before is closed after this call.
    tempConnection.Close();
    // An existing file is refused, never replaced.
    if (QFileInfo::exists(path))
        throw Exception(QStringLiteral("Cannot create \"%1\": the file already exists").arg(path));
    const QString partial = PartialDatabaseName(path);
    // A journal left beside a half-made file would be played into the new one.
    for (const QString &leftOver : {partial, partial + QStringLiteral("-journal")})
        QFile::remove(leftOver);
    tempConnection.SetDataSource(partial);
    tempConnection.SetKey(key);
    // Makes the empty database at the partial name, with the given key.
    tempConnection.CreateDatabase();
    tempCommand.SetConnection(&tempConnection);
    try {
        // Tables and then indexes go in one transaction; the indexes come last because each names
        // a table made before it.
        tempConnection.BeginTrans();
        for (const QString &statement : CreateTableStatements() + PrimaryIndexStatements()) {
            tempCommand.SetCommandText(statement);
            tempCommand.Execute();
        }
        tempConnection.CommitTrans();
        // Closed before the rename, so the connection no longer holds the file when it takes its
        // final name.
        tempConnection.Close();
        // Never over a file that appeared meanwhile.
        if (!QFile::rename(partial, path))
            throw Exception(QStringLiteral("Cannot create \"%1\"").arg(path));
    } catch (...) {
        // Any failure from the transaction on, the rename included, closes the connection, deletes
        // the partial file and rethrows the same exception.
        tempConnection.Close();
        QFile::remove(partial);  // the half-made file is ours
        throw;
    }
}

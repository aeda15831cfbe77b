#include "store/Upgrade.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/PasswordHash.h"
#include "platform/db/JetSql.h"
#include "platform/db/Statement.h"
#include "store/Datamodule.h"
#include "store/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cmath>
#include <vector>

namespace {
const TDateTime EightOClock = 8.0 / 24;
const TDateTime TenOClock = 10.0 / 24;
const TDateTime EightPm = 20.0 / 24;
// A leap year, so that every stored day and month, the 29th of February too, is a date in it.
constexpr int AnyLeapYear = 2000;

double dayNumber(TDateTime value)
{
    return std::trunc(value);
}

// One Alarms row becomes one appointment: start, end, recurrence and text.
struct Appointment {
    TDateTime Start = 0;
    TDateTime End = 0;
    QString Recurrency;
    QByteArray Notes;  // the memo's own bytes, whatever their encoding
};

Appointment migrate(TDateTime sd, TDateTime st, TDateTime fd, TDateTime ft, const QByteArray &memo)
{
    Appointment result;
    if (dayNumber(sd) != 0 && dayNumber(fd) == 0) {
        // A birthday-like date: yearly, in the morning.
        const QDate stored = DateTime::ToDate(sd);
        result.Notes = (stored.toString(FormatSettings().ShortDateFormat) + QStringLiteral(": ")).toUtf8() + memo;
        if (dayNumber(sd) < 0)
            sd = DateTime::FromDate(QDate(AnyLeapYear, stored.month(), stored.day()));
        result.Start = sd + EightOClock;
        result.End = sd + TenOClock;
        result.Recurrency = QStringLiteral("RRULE:FREQ=YEARLY");
        return result;
    }
    if (dayNumber(sd) == 0)
        sd = fd = dayNumber(DateTime::Now());
    // Rows with both dates keep their own day, times and text.
    if (st == 0) {
        st = EightOClock;
        ft = TenOClock;
    }
    if (ft == 0)
        ft = EightPm;
    result.Start = sd + st;
    result.End = fd + ft;
    result.Notes = memo;
    return result;
}

void migrateCalendar(TDM &dm)
{
    db::Table &alarms = dm.AlarmsTable;
    db::Table &plans = dm.PlansTable;
    for (db::Table *table : {&alarms, &plans}) {
        table->SetFiltered(false);
        table->Open();
        table->First();
    }
    auto alarm = [&alarms](const char *name) { return alarms.FieldByName(QString::fromLatin1(name)); };
    auto plan = [&plans](const char *name) { return plans.FieldByName(QString::fromLatin1(name)); };
    for (; !alarms.Eof(); alarms.Next()) {
        plans.Append();
        plan("ID")->SetAsInteger(alarm("ID")->AsInteger());
        plan("OwnerID")->SetAsInteger(alarm("OwnerID")->AsInteger());
        plan("Key")->SetAsString(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
        const Appointment appointment =
            migrate(alarm("StartDate")->AsDateTime(), alarm("StartTime")->AsDateTime(),
                    alarm("FinishDate")->AsDateTime(), alarm("FinishTime")->AsDateTime(), alarm("Memo")->AsBytes());
        plan("StartTime")->SetAsDateTime(appointment.Start);
        plan("MinTime")->SetAsDateTime(appointment.Start);
        plan("EndTime")->SetAsDateTime(appointment.End);
        plan("MaxTime")->SetAsDateTime(appointment.End);
        if (!appointment.Recurrency.isEmpty())
            plan("Recurrency")->SetAsString(appointment.Recurrency);
        plan("Notes")->SetAsBytes(appointment.Notes);
        plans.Post();
    }
}
}  // namespace

const QString &AddContactsColumnsStatement()
{
    static const QString statement =
        QStringLiteral("alter table Contacts add NamePrefix text(32), NameSuffix text(32), BirthdayFlag yesno, "
                       "PersonalCity text(64), PersonalState text(64), PersonalZIP text(32), PersonalCountry text(64), "
                       "BusinessCity text(64), BusinessState text(64), BusinessZIP text(32), BusinessCountry text(64), "
                       "Personal03 text(255), Personal04 text(255), Personal03Type integer, Personal04Type integer, "
                       "Business03 text(255), Business04 text(255), Business03Type integer, Business04Type integer, "
                       "ContactType integer, Spouse text(128), Children text(128), Anniversary date");
    return statement;
}

namespace {
// True when the file attached as "copy" holds what the open file holds:
// every table with the same definition and the same rows.
bool sameContent(db::Connection &connection)
{
    const QString differentSchema =
        QStringLiteral("SELECT count(*) FROM (SELECT type, name, sql FROM main.sqlite_master EXCEPT "
                       "SELECT type, name, sql FROM copy.sqlite_master)");
    db::Statement schema(connection.Handle(), differentSchema);
    if (!schema.Step() || schema.ColumnInt64(0) != 0)
        return false;
    QStringList tables;
    db::Statement names(connection.Handle(),
                        QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table'"));
    while (names.Step())
        tables.append(db::jet::QuoteName(names.ColumnText(0)));
    for (const QString &table : tables) {
        db::Statement rows(connection.Handle(),
                           QStringLiteral("SELECT (SELECT count(*) FROM main.%1) = (SELECT count(*) FROM copy.%1) AND "
                                          "NOT EXISTS (SELECT * FROM main.%1 EXCEPT SELECT * FROM copy.%1)")
                               .arg(table));
        if (!rows.Step() || rows.ColumnInt64(0) != 1)
            return false;
    }
    return true;
}

qint64 pragmaValue(db::Connection &connection, const char *pragma)
{
    db::Statement value(connection.Handle(), QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
    return value.Step() ? value.ColumnInt64(0) : 0;
}

// Attaches the file at path as "copy", encrypted as the open file is. The
// page size of an attached file is the engine's default, which is set for
// the attach alone.
void attachCopy(db::Connection &connection, const QString &path, const QString &key)
{
    const qint64 defaultSize = pragmaValue(connection, "cipher_default_page_size");
    const QString setDefault = QStringLiteral("PRAGMA cipher_default_page_size = %1");
    connection.Execute(setDefault.arg(pragmaValue(connection, "cipher_page_size")));
    std::exception_ptr failure;
    try {
        connection.Execute(QStringLiteral("ATTACH DATABASE ? AS copy KEY ?"), {path, key});
    } catch (...) {
        failure = std::current_exception();
    }
    connection.Execute(setDefault.arg(defaultSize));
    if (failure)
        std::rethrow_exception(failure);
}

// A copy that cannot be read is not the one.
bool holdsSameContent(db::Connection &connection, const QString &copy, const QString &key)
{
    try {
        attachCopy(connection, copy, key);
    } catch (...) {
        return false;
    }
    bool same = false;
    try {
        same = sameContent(connection);
    } catch (...) {
    }
    connection.Execute(QStringLiteral("DETACH DATABASE copy"));
    return same;
}

// A safety copy that an earlier, failed attempt made of this very file. The
// failed attempt was rolled back, which leaves the content as it was but
// writes its pages again under new encryption, so the copy is compared by
// content, not by bytes.
QString existingCopyOf(db::Connection &connection, const QString &path, const QString &key)
{
    const qint64 size = QFileInfo(path).size();
    QString name = path + QStringLiteral(".bak");
    for (int n = 2; QFile::exists(name); ++n) {
        if (QFileInfo(name).size() == size && holdsSameContent(connection, name, key))
            return name;
        name = path + QStringLiteral(".bak") + QString::number(n);
    }
    return {};
}

// Today's width of a text column, from the statement that creates its table.
int TodaysWidth(const QString &table, const QString &column)
{
    for (const QString &statement : CreateTableStatements()) {
        const db::jet::Definition definition = db::jet::ParseDefinition(statement);
        if (definition.Table.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const db::FieldDef &def : definition.Columns)
            if (def.Name.compare(column, Qt::CaseInsensitive) == 0)
                return def.Size;
    }
    return 0;
}
}  // namespace

// The engine cannot widen a column in place, so the table is made again with
// the wider columns and the rows copied.
bool WidenTextColumns(db::Connection &connection, const QString &table, const QStringList &columns)
{
    db::FieldDefs defs = connection.GetFieldDefs(table);
    QStringList definitions;
    bool narrow = false;
    for (db::FieldDef &def : defs) {
        const int width = columns.contains(def.Name, Qt::CaseInsensitive) ? TodaysWidth(table, def.Name) : 0;
        if (def.Type == db::FieldType::Text && def.Size < width) {
            def.Size = width;
            narrow = true;
        }
        definitions.append(db::jet::ColumnSql(def));
    }
    if (!narrow)
        return false;
    const QString widened = db::jet::QuoteName(table + QStringLiteral("_widened"));
    const QString quoted = db::jet::QuoteName(table);
    connection.Execute(QStringLiteral("CREATE TABLE %1(%2)").arg(widened, definitions.join(QStringLiteral(", "))));
    connection.Execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(widened, quoted));
    // The counter goes on past the highest number it ever gave, rows deleted
    // since included, so no old number is given again.
    const QString counter = QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?");
    qint64 lastGiven = -1;
    {
        db::Statement last(connection.Handle(), counter);
        last.Bind(1, table);
        if (last.Step())
            lastGiven = last.ColumnInt64(0);
    }
    connection.Execute(QStringLiteral("DROP TABLE %1").arg(quoted));
    connection.Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(widened, quoted));
    if (lastGiven >= 0)
        connection.Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
                           {lastGiven, table});
    return true;
}

namespace {
// Replaces every password kept in clear by its hash; answers how many.
int hashClearPasswords(db::Connection &connection)
{
    std::vector<std::pair<qint64, QString>> clear;
    {
        db::Statement rows(
            connection.Handle(),
            QStringLiteral("SELECT ID, Password FROM Items WHERE Password IS NOT NULL AND Password <> ''"));
        while (rows.Step())
            if (!IsPasswordHash(rows.ColumnText(1)))
                clear.emplace_back(rows.ColumnInt64(0), rows.ColumnText(1));
    }
    for (const auto &[id, password] : clear)
        connection.Execute(QStringLiteral("UPDATE Items SET Password = ? WHERE ID = ?"), {HashPassword(password), id});
    return int(clear.size());
}
}  // namespace

QString SafetyCopyName(const QString &path)
{
    QString name = path + QStringLiteral(".bak");
    for (int n = 2; QFile::exists(name); ++n)
        name = path + QStringLiteral(".bak") + QString::number(n);
    return name;
}

TUpgradeResult UpgradeDatabase(TDM &dm, const QString &path)
{
    if (!dm.Connection.GetTableNames().contains(QStringLiteral("Items")))
        throw Exception(QStringLiteral("\"%1\" is not a database of this program; it was not changed").arg(path));
    TUpgradeResult result;
    result.SafetyCopy = existingCopyOf(dm.Connection, path, dm.Connection.Key());
    if (result.SafetyCopy.isEmpty()) {
        result.SafetyCopy = SafetyCopyName(path);
        // The copy is the user's data, whoever else may read the file it copies.
        if (!QFile::copy(path, result.SafetyCopy) ||
            !QFile::setPermissions(result.SafetyCopy, QFile::ReadOwner | QFile::WriteOwner))
            throw Exception(QStringLiteral("Cannot make the safety copy \"%1\" before upgrading the database; "
                                           "the database was not changed")
                                .arg(result.SafetyCopy));
    }
    try {
        db::Transaction transaction(dm.Connection);
        for (const QString &statement : {AddContactsColumnsStatement(), CreatePlansStatement(),
                                         QStringLiteral("create index PrimaryIndex on Plans (ID) with primary")}) {
            dm.ADOCommand.SetCommandText(statement);
            dm.ADOCommand.Execute();
        }
        migrateCalendar(dm);
        // The earlier format kept passwords of up to 32 characters in clear,
        // and addresses of up to 255.
        WidenTextColumns(dm.Connection, QStringLiteral("Items"), {QStringLiteral("Password")});
        WidenTextColumns(dm.Connection, QStringLiteral("Links"), {QStringLiteral("Link")});
        result.PasswordsHashed = hashClearPasswords(dm.Connection);
        transaction.Commit();
    } catch (...) {
        // Tables opened on the half-made schema must not outlive it.
        dm.AlarmsTable.Close();
        dm.PlansTable.Close();
        throw;
    }
    return result;
}

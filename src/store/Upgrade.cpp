#include "store/Upgrade.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "store/Datamodule.h"
#include "store/Schema.h"

#include <QFile>
#include <QUuid>
#include <cmath>

namespace {
const TDateTime EightOClock = 8.0 / 24;
const TDateTime TenOClock = 10.0 / 24;
const TDateTime EightPm = 20.0 / 24;

double dayNumber(TDateTime value)
{
    return std::trunc(value);
}

// One Alarms row becomes one appointment: start, end, recurrence and text.
struct Appointment {
    TDateTime Start = 0;
    TDateTime End = 0;
    QString Recurrency;
    QString Notes;
};

Appointment migrate(TDateTime sd, TDateTime st, TDateTime fd, TDateTime ft, const QString &memo)
{
    Appointment result;
    if (dayNumber(sd) != 0 && dayNumber(fd) == 0) {
        // A birthday-like date: yearly, in the morning.
        const QDate stored = DateTime::ToDate(sd);
        result.Notes = stored.toString(FormatSettings().ShortDateFormat) + QStringLiteral(": ") + memo;
        if (dayNumber(sd) < 0)
            sd = DateTime::FromDate(QDate(2000, stored.month(), stored.day()));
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
                    alarm("FinishDate")->AsDateTime(), alarm("FinishTime")->AsDateTime(), alarm("Memo")->AsString());
        plan("StartTime")->SetAsDateTime(appointment.Start);
        plan("MinTime")->SetAsDateTime(appointment.Start);
        plan("EndTime")->SetAsDateTime(appointment.End);
        plan("MaxTime")->SetAsDateTime(appointment.End);
        if (!appointment.Recurrency.isEmpty())
            plan("Recurrency")->SetAsString(appointment.Recurrency);
        plan("Notes")->SetAsString(appointment.Notes);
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

QString SafetyCopyName(const QString &path)
{
    QString name = path + QStringLiteral(".bak");
    for (int n = 2; QFile::exists(name); ++n)
        name = path + QStringLiteral(".bak") + QString::number(n);
    return name;
}

void UpgradeDatabase(TDM &dm, const QString &path)
{
    const QString copy = SafetyCopyName(path);
    // The copy is the user's data, whoever else may read the file it copies.
    if (!QFile::copy(path, copy) || !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner))
        throw Exception(QStringLiteral("Cannot make the safety copy \"%1\" before upgrading the database; "
                                       "the database was not changed")
                            .arg(copy));
    try {
        db::Transaction transaction(dm.Connection);
        for (const QString &statement : {AddContactsColumnsStatement(), CreatePlansStatement(),
                                         QStringLiteral("create index PrimaryIndex on Plans (ID) with primary")}) {
            dm.ADOCommand.SetCommandText(statement);
            dm.ADOCommand.Execute();
        }
        migrateCalendar(dm);
        transaction.Commit();
    } catch (...) {
        // Tables opened on the half-made schema must not outlive it.
        dm.AlarmsTable.Close();
        dm.PlansTable.Close();
        throw;
    }
}

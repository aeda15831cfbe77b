#include "store/CsvImport.h"

#include "platform/core/Exception.h"
#include "platform/ini/TextFile.h"
#include "store/Datamodule.h"
#include "store/ImportRows.h"

#include <QFile>
#include <algorithm>

namespace {
constexpr QChar Quote = u'"';
constexpr int ContactKind = 2;

// Reads records one after the other. In a quoted file a double quote opens a
// quoted section anywhere in a field; inside it a doubled double quote stands
// for one, and a double quote before a separator, a line break or the end of
// the text closes it. Any other double quote inside stays in the text.
class CsvReader {
public:
    CsvReader(QStringView text, QChar separator, bool quoted) : Text(text), Separator(separator), Quoted(quoted) {}

    // False at the end of the text.
    bool Next(QStringList &fields)
    {
        fields.clear();
        if (Pos >= Text.size())
            return false;
        QString field;
        bool inQuotes = false;
        while (Pos < Text.size()) {
            const QChar c = Text[Pos++];
            if (c == u'\r')
                continue;
            if (inQuotes) {
                if (c == Quote)
                    inQuotes = QuoteInside(field);
                else if (c == u'\n')
                    field += QLatin1String("\r\n");
                else
                    field += c;
            } else if (c == u'\n') {
                break;
            } else if (c == Separator) {
                fields.append(field);
                field.clear();
            } else if (c == Quote && Quoted) {
                inQuotes = true;
            } else {
                field += c;
            }
        }
        fields.append(field);
        return true;
    }

private:
    // Handles a double quote met inside quotes; returns whether the section stays open.
    bool QuoteInside(QString &field)
    {
        if (Pos >= Text.size())
            return false;
        const QChar next = Text[Pos];
        if (next == Quote) {
            field += Quote;
            ++Pos;
            return true;
        }
        if (next == Separator || next == u'\r' || next == u'\n')
            return false;
        field += Quote;
        return true;
    }

    QStringView Text;
    QChar Separator;
    bool Quoted;
    qsizetype Pos = 0;
};

bool IsBlank(const QStringList &fields)
{
    return fields.size() == 1 && fields.first().trimmed().isEmpty();
}

// Counts the separators of the first line, outside quotes when the line
// begins with one.
QChar SeparatorOfHeader(QStringView text, bool quoted)
{
    int commas = 0, tabs = 0, semicolons = 0;
    bool inQuotes = false;
    for (const QChar c : text) {
        if (quoted && c == Quote)
            inQuotes = !inQuotes;
        else if (inQuotes)
            continue;
        else if (c == u'\n' || c == u'\r')
            break;
        else if (c == u',')
            ++commas;
        else if (c == u'\t')
            ++tabs;
        else if (c == u';')
            ++semicolons;
    }
    return ChooseCsvSeparator(commas, tabs, semicolons);
}

QStringList HeaderColumns(QStringList names, bool quoted)
{
    if (IsBlank(names))
        return {};
    // A separator closing the header opens no further column.
    if (names.size() > 1 && names.last().isEmpty())
        names.removeLast();
    if (!quoted) {
        for (QString &name : names)
            name.remove(Quote);
    }
    if (names.size() > MaxCsvColumns)
        throw Exception(QStringLiteral("The file has %1 columns; at most %2 columns can be imported.")
                            .arg(names.size())
                            .arg(MaxCsvColumns));
    return names;
}

// The order of day, month and year in a date format, as 'd', 'M', 'y'.
QString FieldOrder(const QString &format)
{
    QList<std::pair<qsizetype, QChar>> found;
    for (const QChar letter : {QChar(u'd'), QChar(u'M'), QChar(u'y')}) {
        const qsizetype at = format.indexOf(letter);
        found.append({at < 0 ? format.size() + found.size() : at, letter});
    }
    std::sort(found.begin(), found.end());
    QString order;
    for (const auto &entry : found)
        order += entry.second;
    return order;
}

// A two-digit year in the latest century that does not put it after this
// year: the dates read are birthdays, which lie in the past.
int FullYear(const QString &digits, int thisYear)
{
    const int year = digits.toInt();
    if (digits.size() > 2)
        return year;
    const int full = thisYear - thisYear % 100 + year;
    return full > thisYear ? full - 100 : full;
}

std::optional<QDate> ParseDatePart(QStringView text, const QString &format)
{
    QStringList numbers;
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            continue;
        }
        if (c.isLetter())
            return std::nullopt;
        if (!digits.isEmpty())
            numbers.append(digits);
        digits.clear();
    }
    if (!digits.isEmpty())
        numbers.append(digits);
    if (numbers.size() < 2 || numbers.size() > 3 ||
        std::any_of(numbers.begin(), numbers.end(), [](const QString &n) { return n.size() > 4; }))
        return std::nullopt;
    QString order = FieldOrder(format);
    const int thisYear = DateTime::ToDate(DateTime::Now()).year();
    int day = 0, month = 0, year = thisYear;
    if (numbers.size() == 2)
        order.remove(u'y');
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (order[i] == u'd')
            day = numbers[i].toInt();
        else if (order[i] == u'M')
            month = numbers[i].toInt();
        else
            year = FullYear(numbers[i], thisYear);
    }
    const QDate date(year, month, day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// "h:mm", "h:mm:ss", each with an optional AM or PM.
std::optional<QTime> ParseTimePart(QString text)
{
    text = text.trimmed().toUpper();
    int addHours = -1;  // -1: a 24-hour clock
    for (const auto &[suffix, add] : {std::pair{"AM", 0}, std::pair{"PM", 12}, std::pair{"A", 0}, std::pair{"P", 12}}) {
        if (text.endsWith(QLatin1String(suffix))) {
            text.chop(qsizetype(qstrlen(suffix)));
            addHours = add;
            break;
        }
    }
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int values[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok || parts[i].size() > 2)
            return std::nullopt;
    }
    if (addHours >= 0) {
        if (values[0] < 1 || values[0] > 12)
            return std::nullopt;
        values[0] = values[0] % 12 + addHours;
    }
    const QTime time(values[0], values[1], values[2]);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}
}  // namespace

QString DecodeCsvText(const QByteArray &bytes)
{
    return DecodeText(bytes, TextFallback::Cp1252);
}

QChar ChooseCsvSeparator(int commaCount, int tabCount, int semicolonCount)
{
    if (tabCount > commaCount)
        return semicolonCount > tabCount ? u';' : u'\t';
    return semicolonCount > commaCount ? u';' : u',';
}

TCsvFile ParseCsvText(const QString &text)
{
    TCsvFile file;
    file.QuotedFile = text.startsWith(Quote);
    file.Separator = SeparatorOfHeader(text, file.QuotedFile);
    CsvReader reader(text, file.Separator, file.QuotedFile);
    QStringList fields;
    if (!reader.Next(fields))
        return file;
    file.Columns = HeaderColumns(fields, file.QuotedFile);
    while (reader.Next(fields)) {
        if (!IsBlank(fields))
            file.Records.append(fields);
    }
    return file;
}

TCsvFile ParseCsvBytes(const QByteArray &bytes)
{
    return ParseCsvText(DecodeCsvText(bytes));
}

TCsvFile ReadCsvFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return ParseCsvBytes(file.readAll());
}

std::optional<TDateTime> ParseShortDate(const QString &text, const QString &shortDateFormat)
{
    const QString trimmed = text.trimmed();
    // The time, when there is one, begins with the number before the first colon.
    qsizetype timeStart = trimmed.size();
    if (const qsizetype colon = trimmed.indexOf(u':'); colon >= 0) {
        timeStart = colon;
        while (timeStart > 0 && trimmed[timeStart - 1].isDigit())
            --timeStart;
        if (timeStart == 0 || !trimmed[timeStart - 1].isSpace())
            return std::nullopt;
    }
    const auto date = ParseDatePart(QStringView(trimmed).left(timeStart), shortDateFormat);
    if (!date)
        return std::nullopt;
    TDateTime value = DateTime::FromDate(*date);
    if (timeStart < trimmed.size()) {
        const auto time = ParseTimePart(trimmed.mid(timeStart));
        if (!time)
            return std::nullopt;
        value += DateTime::FromTime(*time);
    }
    return value;
}

const std::array<TCsvTarget, CsvTargetCount> &CsvTargets()
{
    static const std::array<TCsvTarget, CsvTargetCount> targets = {{
        {"First Name", "FirstName", false},
        {"Middle Name", "MiddleName", false},
        {"Last Name", "LastName", false},
        {"Birthday", "Birthday", true},
        {"Notes", "Memo", false},
        {"Home Street", "PersonalAddress", false},
        {"Home City", "PersonalCity", false},
        {"Home State", "PersonalState", false},
        {"Home Postal Code", "PersonalZIP", false},
        {"Home Country", "PersonalCountry", false},
        {"Home Phone", "PersonalPhone", false},
        {"Mobile Phone", "PersonalMobile", false},
        {"Web Page", "PersonalWeb", false},
        {"E-mail Address", "PersonalEmail", false},
        {"ICQ", "PersonalICQ", false},
        {"Personal Notes", "PersonalMemo", false},
        {"Company", "Company", false},
        {"Department", "Department", false},
        {"Job Title", "Position", false},
        {"Business Street", "BusinessAddress", false},
        {"Business City", "BusinessCity", false},
        {"Business State", "BusinessState", false},
        {"Business Postal Code", "BusinessZIP", false},
        {"Business Country", "BusinessCountry", false},
        {"Business Phone", "BusinessPhone", false},
        {"Business Mobile", "BusinessMobile", false},
        {"Business Web", "BusinessWeb", false},
        {"Business E-mail", "BusinessEmail", false},
        {"Business Fax", "BusinessFax", false},
        {"Business Notes", "BusinessMemo", false},
        {"Spouse", "Spouse", false},
        {"Children", "Children", false},
    }};
    return targets;
}

QList<TCsvPair> AutoPairs(const QStringList &columns, const QList<TCsvPair> &paired)
{
    QList<bool> columnTaken(columns.size(), false);
    std::array<bool, CsvTargetCount> targetTaken{};
    for (const TCsvPair &pair : paired) {
        if (pair.Column >= 0 && pair.Column < columns.size())
            columnTaken[pair.Column] = true;
        if (pair.Target >= 0 && pair.Target < CsvTargetCount)
            targetTaken[size_t(pair.Target)] = true;
    }
    QList<TCsvPair> made;
    for (int column = 0; column < columns.size(); ++column) {
        for (int target = 0; target < CsvTargetCount && !columnTaken[column]; ++target) {
            if (!targetTaken[size_t(target)] &&
                columns[column] == QLatin1String(CsvTargets()[size_t(target)].Caption)) {
                made.append({column, target});
                columnTaken[column] = targetTaken[size_t(target)] = true;
            }
        }
    }
    return made;
}

QString CutToLimit(const QString &text, int limit)
{
    if (limit <= 0 || text.size() <= limit)
        return text;
    qsizetype size = limit;
    if (text[size - 1].isHighSurrogate())
        --size;
    return text.left(size);
}

namespace {
QStringList ContactColumns(const QList<TCsvPair> &pairs)
{
    QStringList columns = {QStringLiteral("OwnerID"), QStringLiteral("BirthdayFlag"), QStringLiteral("Birthday")};
    for (const TCsvPair &pair : pairs) {
        const QString name = QLatin1String(CsvTargets()[pair.Target].FieldName);
        if (!columns.contains(name))
            columns.append(name);
    }
    return columns;
}

// Writes each record as a Contacts row with a new row's defaults and the
// paired values, the contact's Items row, and the contact's link back to its
// item.
class ContactWriter {
public:
    ContactWriter(db::Connection &connection, const QList<TCsvPair> &pairs, const QString &shortDateFormat)
        : Pairs(pairs)
        , ShortDateFormat(shortDateFormat)
        , Contacts(connection, "Contacts", ContactColumns(pairs))
        , Items(connection, "Items",
                {"Mode", "Title", "LinkID", "OwnerID", "Flags", "CreationDate", "ModificationDate"})
        , LinkContact(connection.Handle(), QStringLiteral("UPDATE Contacts SET OwnerID = ? WHERE ID = ?"))
    {
        const QStringList columns = ContactColumns(pairs);
        for (const TCsvPair &pair : pairs)
            TargetColumns.append(int(columns.indexOf(QLatin1String(CsvTargets()[pair.Target].FieldName))));
        FirstName = int(columns.indexOf(QStringLiteral("FirstName")));
        LastName = int(columns.indexOf(QStringLiteral("LastName")));
    }

    TImportedContact Write(const QStringList &record, int ownerID, int flags)
    {
        const TDateTime now = DateTime::Now();
        QVariantList values(Contacts.Columns().size());
        values[0] = 0;
        values[1] = false;
        values[2] = now;
        // Column by column, so that of two columns paired with one target the later one wins.
        for (qsizetype column = 0; column < record.size(); ++column) {
            for (qsizetype i = 0; i < Pairs.size(); ++i) {
                if (Pairs[i].Column == column)
                    SetValue(values, TargetColumns[i], CsvTargets()[Pairs[i].Target], record[column]);
            }
        }
        const QString title = CutToLimit(TitleOf(values), Items.Columns()[1].Size);
        const int contactID = Contacts.Insert(values);
        const int itemID = Items.Insert({ContactKind, title, contactID, ownerID, flags, now, now});
        LinkContact.Execute({itemID, contactID});
        return {itemID, contactID, flags, title};
    }

private:
    void SetValue(QVariantList &values, int column, const TCsvTarget &target, const QString &text) const
    {
        const db::FieldDef &def = Contacts.Columns()[column];
        if (!target.IsDate) {
            values[column] = CutToLimit(text, def.Size);
            return;
        }
        // A value that is not a date leaves the column, and the birthday flag, as they were.
        const auto date = ParseShortDate(text, ShortDateFormat);
        if (!date)
            return;
        values[column] = *date;
        if (def.Name == QLatin1String("Birthday"))
            values[1] = true;
    }

    QString TitleOf(const QVariantList &values) const
    {
        const QString first = FirstName < 0 ? QString() : values[FirstName].toString();
        const QString last = LastName < 0 ? QString() : values[LastName].toString();
        return first.isEmpty() && last.isEmpty() ? QStringLiteral("Imported") : first + u' ' + last;
    }

    const QList<TCsvPair> &Pairs;
    QString ShortDateFormat;
    RowInserter Contacts;  // OwnerID, BirthdayFlag, Birthday, then the paired columns
    RowInserter Items;
    db::Statement LinkContact;
    QList<int> TargetColumns;  // for each pair, its target's place among the Contacts columns
    int FirstName = -1;
    int LastName = -1;
};

QList<TImportedContact> StoreAll(db::Connection &connection, const TCsvFile &file, const QList<TCsvPair> &pairs,
                                 int ownerID, int firstFlags, const QString &shortDateFormat)
{
    for (const TCsvPair &pair : pairs) {
        if (pair.Target < 0 || pair.Target >= CsvTargetCount || pair.Column < 0)
            throw Exception(QStringLiteral("Invalid column pairing."));
    }
    ContactWriter writer(connection, pairs, shortDateFormat);
    QList<TImportedContact> stored;
    stored.reserve(file.Records.size());
    for (const QStringList &record : file.Records)
        stored.append(writer.Write(record, ownerID, firstFlags + int(stored.size())));
    return stored;
}
}  // namespace

QList<TImportedContact> StoreCsvContacts(TDM &dm, const TCsvFile &file, const QList<TCsvPair> &pairs, int ownerID,
                                         int firstFlags, const QString &shortDateFormat)
{
    return WriteInOneTransaction(dm.Connection, {&dm.ContactsTable, &dm.ItemsTable}, [&] {
        return StoreAll(dm.Connection, file, pairs, ownerID, firstFlags, shortDateFormat);
    });
}

#include "store/CsvImport.h"

#include "platform/core/Exception.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/StopRequest.h"
#include "store/Datamodule.h"
#include "store/ImportRows.h"

#include <QStringDecoder>
#include <algorithm>

namespace {
constexpr QChar Quote = u'"';
constexpr int ContactKind = 2;

bool IsLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Reads records one after the other by the usual rules: a field that begins
// with a double quote is quoted; inside it a doubled double quote stands for
// one, line breaks belong to the field, and a double quote before a
// separator, a line break or the end of the text closes it. Any other double
// quote inside stays in the text on the field's first line, as does a double
// quote in the middle of a field that does not begin with one. LF, CR LF and
// CR end a line.
class CsvReader {
public:
    CsvReader(QStringView text, QChar separator) : Text(text), Separator(separator) {}

    // False at the end of the text. Throws Exception for a quoted field that
    // is never closed.
    bool Next(QStringList &fields)
    {
        fields.clear();
        if (Pos >= Text.size())
            return false;
        for (;;) {
            fields.append(Pos < Text.size() && Text[Pos] == Quote ? QuotedField() : PlainField());
            if (Pos >= Text.size())
                return true;
            if (Text[Pos] != Separator) {
                SkipLineEnd();
                return true;
            }
            ++Pos;
        }
    }

private:
    QString PlainField()
    {
        const qsizetype start = Pos;
        while (Pos < Text.size() && Text[Pos] != Separator && !IsLineEnd(Text[Pos]))
            ++Pos;
        return Text.sliced(start, Pos - start).toString();
    }

    QString QuotedField()
    {
        const int firstLine = Line;
        QString field;
        qsizetype spanStart = ++Pos;
        while (Pos < Text.size()) {
            const QChar c = Text[Pos];
            if (IsLineEnd(c)) {
                field += Text.sliced(spanStart, Pos - spanStart);
                field += QLatin1String("\r\n");
                SkipLineEnd();
                spanStart = Pos;
                continue;
            }
            if (c != Quote) {
                ++Pos;
                continue;
            }
            field += Text.sliced(spanStart, Pos - spanStart);
            ++Pos;
            if (Pos >= Text.size() || Text[Pos] == Separator || IsLineEnd(Text[Pos]))
                return field;
            field += Quote;
            // A doubled double quote stands for one. A single one stays in the
            // text on the field's first line; on a later line it is the opening
            // quote of another field, read as text because this one never closed.
            if (Text[Pos] == Quote)
                ++Pos;
            else if (Line != firstLine)
                ThrowNotClosed(firstLine);
            spanStart = Pos;
        }
        ThrowNotClosed(firstLine);
    }

    [[noreturn]] static void ThrowNotClosed(int line)
    {
        throw Exception(
            QStringLiteral("The quoted field that begins on line %1 is not closed; nothing was imported.").arg(line));
    }

    // At a line end: past it, CR LF counting as one.
    void SkipLineEnd()
    {
        if (Text[Pos] == u'\r' && Pos + 1 < Text.size() && Text[Pos + 1] == u'\n')
            ++Pos;
        ++Pos;
        ++Line;
    }

    QStringView Text;
    QChar Separator;
    qsizetype Pos = 0;
    int Line = 1;  // of the text at Pos
};

bool IsBlank(const QStringList &fields)
{
    return fields.size() == 1 && fields.first().trimmed().isEmpty();
}

bool IsCandidateSeparator(QChar c)
{
    return c == u',' || c == u'\t' || c == u';';
}

// Counts the separators of the first line outside quoted fields: a field is
// quoted when it begins with a double quote after the line's start or after
// any of the three separators.
QChar SeparatorOfHeader(QStringView text)
{
    int commas = 0, tabs = 0, semicolons = 0;
    bool fieldStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == Quote && fieldStart) {
            // Past the quoted field; a doubled double quote stays inside it.
            for (++i; i < text.size(); ++i) {
                if (text[i] == Quote && (i + 1 >= text.size() || text[i + 1] != Quote))
                    break;
                if (text[i] == Quote)
                    ++i;
            }
            fieldStart = false;
            continue;
        }
        if (IsLineEnd(c))
            break;
        fieldStart = IsCandidateSeparator(c);
        commas += c == u',';
        tabs += c == u'\t';
        semicolons += c == u';';
    }
    return ChooseCsvSeparator(commas, tabs, semicolons);
}

QStringList HeaderColumns(QStringList names)
{
    if (IsBlank(names))
        return {};
    // A separator closing the header opens no further column.
    if (names.size() > 1 && names.last().isEmpty())
        names.removeLast();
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

constexpr int YearsPerCentury = 100;

// A two-digit year in the latest century that does not put it after this
// year: the dates read are birthdays, which lie in the past.
int FullYear(const QString &digits, int thisYear)
{
    const int year = digits.toInt();
    if (digits.size() > 2)
        return year;
    const int full = thisYear - thisYear % YearsPerCentury + year;
    return full > thisYear ? full - YearsPerCentury : full;
}

std::optional<QDate> ParseDatePart(QStringView text, const QString &format, int thisYear)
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

namespace {
// UTF-16 without a byte-order mark: text never holds a zero byte, but in
// UTF-16 every character below U+0100 (digits, punctuation, separators, line
// ends, and in Latin script most letters) has one, always on the same side of
// the pair. A zero here and there (a damaged or binary file) is not that: the
// zeros must stand on one side in a good share of the pairs, and the sample
// must decode as UTF-16.
std::optional<QStringConverter::Encoding> Utf16WithoutMark(QByteArrayView bytes)
{
    constexpr qsizetype SampleBytes = 4096;
    constexpr qsizetype PairsPerZero = 4;  // text with at least a quarter of its characters below U+0100
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    const QByteArrayView sample = bytes.first(std::min(bytes.size(), SampleBytes));
    const qsizetype pairs = sample.size() / 2;
    qsizetype evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        evenZeros += sample[2 * i] == '\0';
        oddZeros += sample[2 * i + 1] == '\0';
    }
    std::optional<QStringConverter::Encoding> encoding;
    if (evenZeros == 0 && oddZeros * PairsPerZero >= pairs)
        encoding = QStringConverter::Utf16LE;
    else if (oddZeros == 0 && evenZeros * PairsPerZero >= pairs)
        encoding = QStringConverter::Utf16BE;
    if (!encoding || pairs == 0)
        return std::nullopt;
    // A sample cut inside a surrogate pair is no fault of the file.
    QByteArrayView whole = sample;
    const char lastHighByte = *encoding == QStringConverter::Utf16LE ? sample.back() : sample[sample.size() - 2];
    constexpr uchar FirstHighSurrogate = 0xD8, LastHighSurrogate = 0xDB;
    if (sample.size() < bytes.size() && uchar(lastHighByte) >= FirstHighSurrogate &&
        uchar(lastHighByte) <= LastHighSurrogate)
        whole = sample.chopped(2);
    QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
    const QString decoded = decoder(whole);
    return decoded.isEmpty() || decoder.hasError() ? std::nullopt : encoding;
}

// Controls that text files hold: tab, line ends, vertical tab (a line break
// inside a cell for some writers), form feed and the old end-of-file mark.
bool IsTextControl(char16_t c)
{
    constexpr char16_t EndOfFileMark = 0x1A;
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == EndOfFileMark;
}

QString CheckedText(QString text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && !IsTextControl(c.unicode()))
            throw Exception(QStringLiteral("The file is not a text file; nothing was imported."));
    }
    return text;
}

QString DecodeCp1252(QByteArrayView bytes)
{
    QStringDecoder decoder("windows-1252");
    // Qt built without ICU knows no Windows code pages; Latin-1 is the nearest.
    return decoder.isValid() ? QString(decoder(bytes)) : QString::fromLatin1(bytes);
}

// Line by line, so that one line in a code page leaves the UTF-8 lines as
// they are. CR and LF never occur inside a UTF-8 sequence.
QString DecodeByLine(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text;
    text.reserve(bytes.size());
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        end = std::min(end + 1, bytes.size());
        const QByteArrayView line = bytes.sliced(start, end - start);
        utf8.resetState();
        const QString decoded = utf8(line);
        text += utf8.hasError() ? DecodeCp1252(line) : decoded;
        start = end;
    }
    return text;
}
}  // namespace

QString DecodeCsvText(const QByteArray &bytes)
{
    auto encoding = QStringConverter::encodingForData(bytes);
    if (!encoding)
        encoding = Utf16WithoutMark(bytes);
    if (encoding && *encoding != QStringConverter::Utf8) {
        QStringDecoder decoder(*encoding);
        return CheckedText(decoder(bytes));
    }
    QByteArrayView body(bytes);
    if (encoding)
        body = body.sliced(3);
    if (body.contains('\0'))
        throw Exception(QStringLiteral("The file is not a text file; nothing was imported."));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(body);
    return CheckedText(utf8.hasError() ? DecodeByLine(body) : std::move(text));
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
    file.Separator = SeparatorOfHeader(text);
    CsvReader reader(text, file.Separator);
    QStringList fields;
    if (!reader.Next(fields))
        return file;
    file.Columns = HeaderColumns(fields);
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
    const QByteArray bytes = ReadOutsideFile(path, MaxCsvFileBytes);
    try {
        return ParseCsvBytes(bytes);
    } catch (const Exception &error) {
        throw Exception(QStringLiteral("\"%1\": %2").arg(path, error.message()));
    }
}

std::optional<TDateTime> ParseShortDate(const QString &text, const QString &shortDateFormat)
{
    return ParseShortDateOf(text, shortDateFormat, DateTime::ToDate(DateTime::Now()).year());
}

std::optional<TDateTime> ParseShortDateOf(const QString &text, const QString &shortDateFormat, int thisYear)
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
    const auto date = ParseDatePart(QStringView(trimmed).left(timeStart), shortDateFormat, thisYear);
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
        // Column by column, so that of two columns paired with one target the later one wins.
        for (qsizetype i = 0; i < pairs.size(); ++i)
            WriteOrder.append(int(i));
        std::stable_sort(WriteOrder.begin(), WriteOrder.end(),
                         [&pairs](int a, int b) { return pairs[a].Column < pairs[b].Column; });
    }

    // Every row of one import gets the same moment: the clock is read once.
    TImportedContact Write(const QStringList &record, int ownerID, int flags)
    {
        QVariantList values(Contacts.Columns().size());
        values[0] = 0;
        values[1] = false;
        values[2] = Now;
        for (const int i : WriteOrder) {
            if (Pairs[i].Column < record.size())
                SetValue(values, TargetColumns[i], CsvTargets()[Pairs[i].Target], record[Pairs[i].Column]);
        }
        const QString title = CutToLimit(TitleOf(values), Items.Columns()[1].Size);
        const int contactID = Contacts.Insert(values);
        const int itemID = Items.Insert({ContactKind, title, contactID, ownerID, flags, Now, Now});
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
        const auto date = ParseShortDateOf(text, ShortDateFormat, ThisYear);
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
    QList<int> WriteOrder;     // the pairs by their columns, in the order of the line
    TDateTime Now = DateTime::Now();
    int ThisYear = DateTime::ToDate(Now).year();
    int FirstName = -1;
    int LastName = -1;
};

QList<TImportedContact> StoreAll(db::Connection &connection, const TCsvFile &file, const QList<TCsvPair> &pairs,
                                 int ownerID, int firstFlags, const QString &shortDateFormat,
                                 const std::function<void(qsizetype)> &progress)
{
    for (const TCsvPair &pair : pairs) {
        if (pair.Target < 0 || pair.Target >= CsvTargetCount || pair.Column < 0)
            throw Exception(QStringLiteral("Invalid column pairing."));
    }
    ContactWriter writer(connection, pairs, shortDateFormat);
    QList<TImportedContact> stored;
    stored.reserve(file.Records.size());
    for (const QStringList &record : file.Records) {
        if (progress)
            progress(stored.size());
        StopRequest::ThrowIfRequested();
        stored.append(writer.Write(record, ownerID, firstFlags + int(stored.size())));
    }
    return stored;
}
}  // namespace

QList<TImportedContact> StoreCsvContacts(TDM &dm, const TCsvFile &file, const QList<TCsvPair> &pairs, int ownerID,
                                         int firstFlags, const QString &shortDateFormat,
                                         const std::function<void(qsizetype written)> &progress)
{
    return WriteInOneTransaction(dm.Connection, {&dm.ContactsTable, &dm.ItemsTable}, [&] {
        return StoreAll(dm.Connection, file, pairs, ownerID, firstFlags, shortDateFormat, progress);
    });
}

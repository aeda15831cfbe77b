#pragma once

#include "platform/core/DateTime.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class TDM;

// A contact list as separated values: a header line naming the columns, then
// one record per line.
struct TCsvFile {
    QStringList Columns;  // the header's column names, in order
    QChar Separator = u',';
    // The header begins with a double quote, as in exports that quote every
    // field. Reading does not depend on it: any field may be quoted.
    bool QuotedFile = false;
    QList<QStringList> Records;  // the data lines; blank lines are left out
};

// The most columns a header may have.
constexpr int MaxCsvColumns = 200;

// The largest file the contact import reads.
constexpr qint64 MaxCsvFileBytes = 128LL * 1024 * 1024;

// The text of a file from outside: UTF-16 with a byte-order mark or, when
// every other byte is zero, without one; otherwise UTF-8 with or without a
// byte-order mark, line by line, a line that is not valid UTF-8 being read as
// Windows-1252. Throws Exception for a file holding zero bytes or other
// controls that text does not hold.
QString DecodeCsvText(const QByteArray &bytes);

// The separator of the data lines, from the separators met in the header
// outside quotes: the most frequent of comma, tab and semicolon, ties going
// to comma before tab before semicolon; comma when there is none.
QChar ChooseCsvSeparator(int commaCount, int tabCount, int semicolonCount);

// Splits the whole text. Every line, the header too, is read by the usual
// rules: a field that begins with a double quote is quoted and keeps
// separators, line breaks (as CR LF) and doubled double quotes (as one); a
// double quote elsewhere is text. LF, CR LF and CR end a line. A last line
// without a line break is a record too. Throws Exception when the header has
// more than MaxCsvColumns columns, or when a quoted field is never closed,
// naming the line where it begins; a lone double quote inside a quoted field
// after its first line shows that it ran past its end.
TCsvFile ParseCsvText(const QString &text);
TCsvFile ParseCsvBytes(const QByteArray &bytes);
// Throws Exception, naming the file, when it cannot be read (see
// ReadOutsideFile, with MaxCsvFileBytes) or parsed.
TCsvFile ReadCsvFile(const QString &path);

// A date, and optionally a time of day after it, in the order of day, month
// and year that the short date format gives; any non-digit separates the
// numbers, one- and two-digit days and months and two- and four-digit years
// are taken, a two-digit year is the latest such year up to this one, and
// a missing year is this year. Nothing when the text is not a
// valid date.
std::optional<TDateTime> ParseShortDate(const QString &text, const QString &shortDateFormat);
// The same, with the year that completes two-digit and missing years given.
std::optional<TDateTime> ParseShortDateOf(const QString &text, const QString &shortDateFormat, int thisYear);

// One contact field a column can be paired with.
struct TCsvTarget {
    const char *Caption;    // shown in the target list and compared by Auto
    const char *FieldName;  // the Contacts column written
    bool IsDate;            // converted with ParseShortDate rather than stored as text
};
constexpr int CsvTargetCount = 32;
const std::array<TCsvTarget, CsvTargetCount> &CsvTargets();

// A column of the file written to a target.
struct TCsvPair {
    int Column;  // index into TCsvFile::Columns
    int Target;  // index into CsvTargets()
};

// The pairs made by equal names: each column, in header order, with the
// first target whose caption equals its name exactly. Columns and targets
// already in paired are passed over, so no target is written twice.
QList<TCsvPair> AutoPairs(const QStringList &columns, const QList<TCsvPair> &paired);

// Text cut to at most limit characters, never between the halves of a
// surrogate pair. A limit of 0 or less means no limit.
QString CutToLimit(const QString &text, int limit);

// The item of one imported contact, for the caller's tree.
struct TImportedContact {
    int ItemID;
    int ContactID;
    int Flags;  // its index among its siblings
    QString Title;
};

// Writes one contact per record: a Contacts row with the defaults of a new
// row and the paired values (text cut to its column's limit; a date that
// does not parse leaves the column and the birthday flag at their defaults)
// and an Items row of kind contact titled with its first and last name
// ("Imported" when both are empty), under ownerID, the first at sibling index
// firstFlags. All rows go in one transaction through prepared statements: an
// error stores nothing and is thrown on. The Contacts and Items tables, when
// open, are read again afterwards. Between records the import looks at the
// stop request (StopRequest: stopped, it stores nothing and raises
// WorkStopped) and tells progress how many records it has written so far.
QList<TImportedContact> StoreCsvContacts(TDM &dm, const TCsvFile &file, const QList<TCsvPair> &pairs, int ownerID,
                                         int firstFlags, const QString &shortDateFormat,
                                         const std::function<void(qsizetype written)> &progress = {});

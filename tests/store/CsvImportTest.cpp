/*
 * Checks how CSV files are read into TCsvFile: its columns, records and separator, and whether the
 * file is quoted. Input comes from a file through ReadCsvFile, from raw bytes through
 * ParseCsvBytes or from decoded text through ParseCsvText. The helpers that choose the separator,
 * pair columns with contact fields and read short dates are checked as well. CsvStoreTest then
 * passes a parsed file and its column pairs to StoreCsvContacts, and inspects the item and contact
 * rows it writes, or that it writes none when it fails or is stopped.
 */
#include "store/CsvImport.h"

#include "platform/core/Exception.h"
#include "platform/core/StopRequest.h"
#include "store/ImportDatabase.h"
#include "support/Files.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Fixture(const char *name)
{
    // Fixture files are read from the import folder below TANDREL_FIXTURES.
    return QStringLiteral(TANDREL_FIXTURES "/import/") + QLatin1String(name);
}

// The sixteen header names the Outlook fixtures must yield, in file order.
const QStringList OutlookColumns = {"Title",           "First Name",    "Middle Name",    "Last Name",
                                    "Suffix",          "Company",       "Department",     "Job Title",
                                    "Business Street", "Business City", "Home Street",    "Home Phone",
                                    "Mobile Phone",    "Birthday",      "E-mail Address", "Notes"};

// The first record holds a line break, doubled quotes and a comma inside quoted fields. The second
// holds the impossible birthday "0/0/00", which the store test expects to give no birthday.
const QList<QStringList> OutlookRecords = {
    {"Mr.", "François", "", "Dupré", "", "Acme, Inc.", "Sales", "Manager", "1 Main St.\r\nSuite 5", "Paris", "",
     "555-1234", "", "3/14/1975", "f@example.com", "Says \"hi\", twice"},
    {"", "Anna", "", "Smith", "", "", "", "", "", "", "12 Elm St", "", "555-9", "0/0/00", "", "Line one\r\nLine two"},
};

TEST(CsvImportTest, OutlookExportReadsTheSameInEitherEncoding)
{
    for (const char *name : {"outlook-cp1252.csv", "outlook-utf8-bom.csv"}) {
        SCOPED_TRACE(name);
        // The Windows-1252 file and the UTF-8 file with a byte-order mark must decode to the same
        // strings, accents included.
        const TCsvFile file = ReadCsvFile(Fixture(name));
        EXPECT_TRUE(file.QuotedFile);
        EXPECT_EQ(file.Separator, u',');
        EXPECT_EQ(file.Columns, OutlookColumns);
        ASSERT_EQ(file.Records.size(), OutlookRecords.size());
        for (qsizetype i = 0; i < OutlookRecords.size(); ++i)
            EXPECT_EQ(file.Records[i], OutlookRecords[i]) << "record " << i;
    }
}

TEST(CsvImportTest, SemicolonTabAndHeaderOnlyFiles)
{
    // The separator is ';' and the file counts as unquoted, yet a field that starts with a quote
    // is still read as quoted.
    const TCsvFile semicolon = ReadCsvFile(Fixture("semicolon.csv"));
    EXPECT_FALSE(semicolon.QuotedFile);
    EXPECT_EQ(semicolon.Separator, u';');
    EXPECT_EQ(semicolon.Columns, QStringList({"First Name", "Last Name", "E-mail Address"}));
    // The blank line is skipped; a field is quoted when it begins with a double quote, whatever the header.
    EXPECT_EQ(semicolon.Records,
              QList<QStringList>({{"John", "Doe", "j@example.com"}, {"Jane", "Roe, Jr.", "quoted"}}));

    const TCsvFile tab = ReadCsvFile(Fixture("tab.csv"));
    EXPECT_EQ(tab.Separator, u'\t');
    EXPECT_EQ(tab.Columns, QStringList({"First Name", "Last Name", "Company"}));
    // The last line has no line break and is read all the same.
    EXPECT_EQ(tab.Records, QList<QStringList>({{"Ann", "Lee", "Lee, Lee & Co"}, {"Bo", "", "Solo"}}));

    // A file with only a header gives its columns and an empty record list, not an error.
    const TCsvFile headerOnly = ReadCsvFile(Fixture("header-only.csv"));
    EXPECT_EQ(headerOnly.Columns, QStringList({"First Name", "Last Name", "E-mail Address"}));
    EXPECT_TRUE(headerOnly.Records.isEmpty());
}

TEST(CsvImportTest, FieldsBeginningWithAQuoteAreQuotedWhateverTheHeader)
{
    const TCsvFile file = ReadCsvFile(Fixture("semicolon-quoted-fields.csv"));
    EXPECT_EQ(file.Separator, u';');
    EXPECT_EQ(file.Columns, QStringList({"First Name", "Last Name", "E-mail Address", "Home Phone", "Notes"}));
    // "Bianchi; Jr" keeps its separator because it is inside quotes. In "12\" ruler" the quote
    // comes mid-field, so it stays as text.
    EXPECT_EQ(file.Records, QList<QStringList>({
                                {"Luca", "Bianchi; Jr", "luca@example.it", "+39 06 1234", "Says \"ciao\""},
                                {"Jürgen", "Groß", "jg@example.de", "", "Line one\r\nLine two"},
                                {"Marco", "Neri", "marco@example.it", "555 0101", "12\" ruler"},
                            }));
}

TEST(CsvImportTest, EncodingsAreDecidedLineByLine)
{
    const QList<QStringList> mixed = {
        {"Jürgen", "Groß", "Straße GmbH"}, {"Müller", "Zoë", "Café"}, {"Ana", "Núñez", "Niño, S.A."}};
    // Lines of one file may differ in encoding; each is decoded on its own, with or without a
    // leading mark.
    for (const char *name : {"mixed-encoding.csv", "mixed-encoding-bom.csv"}) {
        SCOPED_TRACE(name);
        const TCsvFile file = ReadCsvFile(Fixture(name));
        EXPECT_EQ(file.Columns, QStringList({"First Name", "Last Name", "Company"}));
        EXPECT_EQ(file.Records, mixed);
    }
    for (const char *name : {"utf16le-no-bom.csv", "utf16be-bom.csv"}) {
        SCOPED_TRACE(name);
        const TCsvFile file = ReadCsvFile(Fixture(name));
        EXPECT_EQ(file.Columns, QStringList({"First Name", "Last Name", "E-mail Address"}));
        EXPECT_EQ(file.Records,
                  QList<QStringList>({{"Jürgen", "Groß", "jg@example.de"}, {"Ann", "O'Neil, Jr.", "ann@example.org"}}));
    }
    // The Cyrillic letters carry no zero bytes in UTF-16LE, so only the ASCII separators, digits
    // and line breaks show the file is UTF-16.
    const TCsvFile cyrillic = ReadCsvFile(Fixture("utf16le-cyrillic-no-bom.csv"));
    EXPECT_EQ(cyrillic.Columns, QStringList({"Имя", "Фамилия", "Телефон"}));
    EXPECT_EQ(cyrillic.Records, QList<QStringList>({{"Иван", "Петров", "+7 495 123"}}));
}

// Each refusal names its reason: an unclosed quote the line where it
// begins, and nothing of the file is returned.
TEST(CsvImportTest, BrokenUnreadableAndOversizedFilesAreRefused)
{
    QTemporaryDir dir;
    const QString header = dir.filePath("header.csv");
    ASSERT_TRUE(WriteFileBytes(header, "\"First Name,Last Name\r\nAnn,Lee\r\n"));
    const PipeInTheWay pipe(dir.filePath("pipe.csv"));
    ASSERT_TRUE(pipe.Made());
    const QString large = dir.filePath("large.csv");
    // A sparse file one byte past MaxCsvFileBytes, so the size limit is checked without writing
    // that much data.
    ASSERT_TRUE(WriteSparseFile(large, "First Name\n", MaxCsvFileBytes + 1));
    struct Case {
        QString path;
        const char *message;
    };
    // Each case pairs a path with a part of the message its refusal must contain.
    const Case cases[] = {
        {Fixture("unclosed-quote.csv"), "begins on line 3 is not closed"},
        {header, "begins on line 1 is not closed"},
        {Fixture("not-text.csv"), "not a text file"},
        {dir.path(), "not a regular file"},
        {dir.filePath("pipe.csv"), "not a regular file"},
        {large, "larger than 128 MB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            ReadCsvFile(c.path);
            ADD_FAILURE() << "no error";
        } catch (const Exception &error) {
            EXPECT_TRUE(error.message().contains(QLatin1String(c.message))) << error.message().toStdString();
        }
    }
    // Checked after every case ran: refusing the pipe as no regular file must have returned and
    // left the pipe in place.
    EXPECT_FALSE(pipe.Stuck());
    EXPECT_TRUE(pipe.StillThere());
}

namespace {
QByteArray Utf16(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding);
    // The encoder writes no byte-order mark, which is why the marked case below prepends one by
    // hand.
    return encoder(text);
}
}  // namespace

// A file is read as UTF-16 only when it is: a byte-order mark says so, or
// its zero bytes stand where UTF-16 text has them. A zero byte here and there
// makes a file that is not text, never one column of unrelated characters.
TEST(CsvImportTest, Utf16OnlyWhenTheBytesAreUtf16)
{
    const QString contact = QStringLiteral("First Name,Last Name\r\nAnn,Lee\r\n");
    // Counting from 0, byte 25 is the comma after "Ann" and byte 28 the second 'e', so zeros stand
    // at an odd and at an even position.
    QByteArray bothSides = "First Name,Last Name\r\nAnn,Leee\r\n";
    bothSides[25] = '\0';
    bothSides[28] = '\0';
    struct Case {
        const char *Shape;
        QByteArray Bytes;
        const char *Refusal;  // null: read as Ann Lee
    };
    // In "a stray zero byte" the explicit length 32 keeps the literal's embedded zero at byte 28,
    // which a plain C string would cut off. Chopping one byte off UTF-16LE leaves an odd length.
    const Case cases[] = {
        {"UTF-16LE with its mark", "\xFF\xFE" + Utf16(contact, QStringConverter::Utf16LE), nullptr},
        {"UTF-16LE without a mark", Utf16(contact, QStringConverter::Utf16LE), nullptr},
        {"UTF-16BE without a mark", Utf16(contact, QStringConverter::Utf16BE), nullptr},
        {"UTF-8", contact.toUtf8(), nullptr},
        {"a stray zero byte", QByteArray("First Name,Last Name\r\nAnn,Le\0e\r\n", 32), "not a text file"},
        {"zero bytes on both sides", bothSides, "not a text file"},
        {"UTF-16LE whose last character is cut", Utf16(contact, QStringConverter::Utf16LE).chopped(1),
         "not a text file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Shape);
        try {
            const TCsvFile file = ParseCsvBytes(c.Bytes);
            // Reaching this point means the bytes were read, so a case that expects a refusal
            // fails here, with the columns it was read as.
            EXPECT_FALSE(c.Refusal) << "read as " << file.Columns.join(u'|').toStdString();
            EXPECT_EQ(file.Columns, QStringList({"First Name", "Last Name"}));
            EXPECT_EQ(file.Records, QList<QStringList>({{"Ann", "Lee"}}));
        } catch (const Exception &error) {
            // A thrown error is only acceptable when the case names a refusal.
            ASSERT_TRUE(c.Refusal) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QLatin1String(c.Refusal))) << error.message().toStdString();
        }
    }
}

TEST(CsvImportTest, TokenRules)
{
    struct Case {
        const char *text;
        QStringList columns;
        QList<QStringList> records;
    };
    const Case cases[] = {
        // Separators counted outside quotes: two semicolons beat the commas inside the names.
        {"\"a,b\";\"c,d\";\"e\"\n1;2;3", {"a,b", "c,d", "e"}, {{"1", "2", "3"}}},
        // Ties go to the comma; a separator ending the header opens no column.
        {"a,b\tc\td,\n1,2\t3", {"a", "b\tc\td"}, {{"1", "2\t3"}}},
        // A last unquoted field of a quoted file is kept; LF and CR LF read alike.
        {"\"A\",\"B\"\r\n\"x\",y\n\"p\"\"q\",\"r\ns\"\r\n", {"A", "B"}, {{"x", "y"}, {"p\"q", "r\r\ns"}}},
        // A quote inside quotes that closes nothing stays; one at the very end closes the field.
        {"\"A\"\n\"say \"what\"", {"A"}, {{"say \"what"}}},
        // A quote inside an unquoted field is text; CR alone ends a line, also inside quotes.
        {"A,B\r12\" ruler,\"x\ry\"\r", {"A", "B"}, {{"12\" ruler", "x\r\ny"}}},
        // Doubled double quotes on a later line of a quoted field.
        {"\"A\"\n\"one\n\"\"two\"\"\"", {"A"}, {{"one\r\n\"two\""}}},
        // An unquoted header with quoted fields below it.
        {"A,B\n\"1,5\",\"\"\"\"\n", {"A", "B"}, {{"1,5", "\""}}},
        // Blank lines, also made of spaces, give no record; empty fields do.
        {"A,B\n\n   \n,\n", {"A", "B"}, {{"", ""}}},
        {"", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The text is already decoded, so these cases check tokenising alone, with no encoding
        // detection.
        const TCsvFile file = ParseCsvText(QString::fromUtf8(c.text));
        EXPECT_EQ(file.Columns, c.columns);
        EXPECT_EQ(file.Records, c.records);
    }
}

TEST(CsvImportTest, MoreThanTwoHundredColumnsAreRefused)
{
    QStringList names;
    // Exactly MaxCsvColumns header names are accepted, even with no line break after the header.
    for (int i = 0; i < MaxCsvColumns; ++i)
        names.append(QString::number(i));
    EXPECT_EQ(ParseCsvText(names.join(u',')).Columns.size(), MaxCsvColumns);
    // One name more gives 201 columns, which must be refused with that count in the message.
    names.append(QStringLiteral("one too many"));
    try {
        ParseCsvText(names.join(u',') + "\n1,2\n");
        FAIL() << "no error";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("201 columns"))) << error.message().toStdString();
    }
}

TEST(CsvImportTest, AutoPairsEqualNamesOnceEach)
{
    // Column 1 is already paired by hand with target 16, which the comment says is Company. That
    // leaves the Company column, 5, unpaired, and target 2 (Last Name) is free for the second
    // "Last Name", column 4. Column 3, "first name", gets nothing, since target 0 already went to
    // column 0.
    const QStringList columns = {"First Name", "Last Name", "E-mail Address", "first name", "Last Name", "Company"};
    // Company was paired by hand with another column: its own column stays unpaired.
    const QList<TCsvPair> made = AutoPairs(columns, {{1, 16}});
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(std::pair(made[0].Column, made[0].Target), std::pair(0, 0));
    EXPECT_EQ(std::pair(made[1].Column, made[1].Target), std::pair(2, 13));
    EXPECT_EQ(std::pair(made[2].Column, made[2].Target), std::pair(4, 2));
}

TEST(CsvImportTest, ShortDatesAreReadLeniently)
{
    // The clock is fixed at 1 June 2026, so a missing year and two-digit years resolve the same on
    // every run.
    DateTime::SetClock([] { return QDateTime(QDate(2026, 6, 1), QTime(12, 0)); });
    struct Case {
        const char *format;
        const char *text;
        QDateTime expected;  // invalid: no date
    };
    // "1.2.26" gives 2026 and "1.2.27" gives 1927: a two-digit year up to the current one stays in
    // this century, later ones fall in the last. "14.3." takes the current year. Surrounding
    // spaces, dashes for slashes, a 12-hour time with PM and seconds are all accepted.
    const Case cases[] = {
        {"M/d/yyyy", "3/14/1975", QDateTime(QDate(1975, 3, 14), QTime(0, 0))},
        {"M/d/yyyy", " 03-14-75 ", QDateTime(QDate(1975, 3, 14), QTime(0, 0))},
        {"M/d/yyyy", "3/14/1975 4:05 PM", QDateTime(QDate(1975, 3, 14), QTime(16, 5))},
        {"dd.MM.yyyy", "14.3.1975 23:59:58", QDateTime(QDate(1975, 3, 14), QTime(23, 59, 58))},
        {"dd.MM.yy", "14.3.", QDateTime(QDate(2026, 3, 14), QTime(0, 0))},
        {"dd.MM.yy", "1.2.26", QDateTime(QDate(2026, 2, 1), QTime(0, 0))},
        {"dd.MM.yy", "1.2.27", QDateTime(QDate(1927, 2, 1), QTime(0, 0))},
        {"yyyy-MM-dd", "1975-03-14", QDateTime(QDate(1975, 3, 14), QTime(0, 0))},
        {"M/d/yyyy", "0/0/00", {}},
        {"M/d/yyyy", "2/30/1975", {}},
        {"M/d/yyyy", "March 14, 1975", {}},
        {"M/d/yyyy", "3/14/1975 25:00", {}},
        {"M/d/yyyy", "", {}},
        {"M/d/yyyy", "1975", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The format names the expected order of day, month and year; the invalid cases must give
        // no value at all.
        const auto value = ParseShortDate(QString::fromUtf8(c.text), QString::fromLatin1(c.format));
        ASSERT_EQ(value.has_value(), c.expected.isValid());
        if (value) {
            EXPECT_EQ(DateTime::ToDateTime(*value), c.expected);
        }
    }
    // The fixed clock is released so later tests see the real time.
    DateTime::SetClock(nullptr);
}

class CsvStoreTest : public ImportDatabase {
protected:
    // Reads a field of the contacts table's current row, so the test must Locate the contact
    // first.
    QString Contact(const char *name) { return Module.ContactsTable.FieldByName(QLatin1String(name))->AsString(); }
};

TEST_F(CsvStoreTest, RecordsBecomeContactsUnderTheOwner)
{
    TCsvFile file = ReadCsvFile(Fixture("outlook-cp1252.csv"));
    // A third record whose First Name holds 300 characters, with only four fields in all, so every
    // column after the fourth is missing for it.
    file.Records.append(QStringList{"", QString(300, u'x'), "", "Long"});
    // Columns: First Name, Last Name, Company, Business Street, Birthday, Notes; Title and Last Name
    // both go to Last Name, and the later column wins.
    const QList<TCsvPair> pairs = {{1, 0}, {3, 2}, {5, 16}, {8, 19}, {13, 3}, {15, 4}, {0, 2}};
    // The contacts go below owner 42, and their flags start at 3 and rise by one per record.
    const QList<TImportedContact> stored = StoreCsvContacts(Module, file, pairs, 42, 3, QStringLiteral("M/d/yyyy"));

    ASSERT_EQ(stored.size(), 3);
    const TDateTime now = DateTime::Now();
    struct Expected {
        QString title, first, last, company, street, memo;
        bool birthdayFlag;
        TDateTime birthday;
    };
    const Expected expected[] = {
        {"François Dupré", "François", "Dupré", "Acme, Inc.", "1 Main St.\r\nSuite 5", "Says \"hi\", twice", true,
         DateTime::FromDate(QDate(1975, 3, 14))},
        {"Anna Smith", "Anna", "Smith", "", "", "Line one\r\nLine two", false, now},
        {QString(255, u'x'), QString(255, u'x'), "Long", "", "", "", false, now},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Expected &e = expected[i];
        EXPECT_EQ(stored[i].Title, e.title);
        // The flags count up with the record: 3, 4 and 5.
        EXPECT_EQ(stored[i].Flags, 3 + i);
        ASSERT_TRUE(Module.ItemsTable.Locate("ID", stored[i].ItemID));
        EXPECT_EQ(Item("Mode")->AsInteger(), 2);
        // The item title joins first and last name; the 300-character name is cut to 255, in the
        // title and in FirstName alike.
        EXPECT_EQ(Item("Title")->AsString(), e.title);
        EXPECT_EQ(Item("OwnerID")->AsInteger(), 42);
        EXPECT_EQ(Item("Flags")->AsInteger(), 3 + i);
        // Item and contact point at each other: the item's LinkID is the contact, and the
        // contact's OwnerID is the item.
        EXPECT_EQ(Item("LinkID")->AsInteger(), stored[i].ContactID);
        EXPECT_DOUBLE_EQ(Item("CreationDate")->AsDateTime(), now);
        EXPECT_DOUBLE_EQ(Item("ModificationDate")->AsDateTime(), now);
        ASSERT_TRUE(Module.ContactsTable.Locate("ID", stored[i].ContactID));
        EXPECT_EQ(Contact("OwnerID").toInt(), stored[i].ItemID);
        EXPECT_EQ(Contact("FirstName"), e.first);
        // The "later column wins" rule, worked: "Dupré" in column 3 beats "Mr." in column 0, even
        // though the pair for column 0 comes last in the list.
        EXPECT_EQ(Contact("LastName"), e.last);
        EXPECT_EQ(Contact("Company"), e.company);
        EXPECT_EQ(Contact("BusinessAddress"), e.street);
        EXPECT_EQ(Contact("Memo"), e.memo);
        EXPECT_EQ(Module.ContactsTable.FieldByName("BirthdayFlag")->AsBoolean(), e.birthdayFlag);
        // "0/0/00" gives no birthday: the flag stays off and Birthday holds the store time.
        EXPECT_DOUBLE_EQ(Module.ContactsTable.FieldByName("Birthday")->AsDateTime(), e.birthday);
    }
}

TEST_F(CsvStoreTest, AFailureStoresNothing)
{
    const TCsvFile file = ReadCsvFile(Fixture("outlook-cp1252.csv"));
    // The file refuses the second item, after the first contact is complete.
    Module.Connection.Execute("CREATE TRIGGER Full BEFORE INSERT ON Items WHEN (SELECT count(*) FROM Items) > 0 "
                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // The trigger aborts the second Items insert after a whole first contact was written, and both
    // tables must still be empty afterwards.
    EXPECT_ANY_THROW(StoreCsvContacts(Module, file, {{1, 0}}, 0, 0, QStringLiteral("M/d/yyyy")));
    EXPECT_EQ(Module.ContactsTable.RecordCount(), 0);
    EXPECT_EQ(Module.ItemsTable.RecordCount(), 0);
}

// Cancel, or the end of the session, before the first record, in the middle
// or before the last: nothing is stored.
TEST_F(CsvStoreTest, AStopStoresNothing)
{
    TCsvFile file;
    file.Columns = {"First Name"};
    for (int i = 0; i < 100; ++i)
        file.Records.append({QStringLiteral("Name%1").arg(i)});
    for (const qsizetype stopAt : {0, 50, 99}) {
        SCOPED_TRACE(stopAt);
        // A stop requested in the previous round is cleared, so each round stops only at its own
        // point.
        StopRequest::Clear();
        qsizetype lastTold = -1;
        // The callback gets the number of records written so far; it asks to stop when that count
        // equals stopAt.
        EXPECT_THROW(StoreCsvContacts(Module, file, {{0, 0}}, 0, 0, QStringLiteral("M/d/yyyy"),
                                      [&](qsizetype written) {
                                          lastTold = written;
                                          if (written == stopAt)
                                              StopRequest::Request();
                                      }),
                     WorkStopped);
        // No progress is reported after the stop was requested.
        EXPECT_EQ(lastTold, stopAt);
        EXPECT_EQ(Module.ContactsTable.RecordCount(), 0);
        EXPECT_EQ(Module.ItemsTable.RecordCount(), 0);
    }
    StopRequest::Clear();
    // With no stop pending, the same file stores all 100 records, so nothing of the stopped runs
    // stood in the way.
    EXPECT_EQ(StoreCsvContacts(Module, file, {{0, 0}}, 0, 0, QStringLiteral("M/d/yyyy")).size(), 100);
}

}  // namespace

namespace {

TEST(CsvImportTest, SeparatorIsTheCommonestOfTheHeaderTiesGoingToTheComma)
{
    // Each case gives the counts found in the header and the separator they must choose.
    const struct {
        int Commas, Tabs, Semicolons;
        char16_t Separator;
    } cases[] = {
        {0, 0, 0, u','}, {3, 0, 0, u','},  {0, 2, 0, u'\t'}, {0, 0, 2, u';'}, {1, 0, 1, u','},
        {2, 2, 0, u','}, {0, 2, 2, u'\t'}, {1, 1, 1, u','},  {1, 2, 3, u';'}, {3, 1, 2, u','},
    };
    // The most frequent separator wins; ties go to the comma first, then to the tab over the
    // semicolon: {0, 2, 2} gives a tab, {1, 2, 3} a semicolon, and {0, 0, 0} a comma.
    for (const auto &c : cases)
        EXPECT_EQ(ChooseCsvSeparator(c.Commas, c.Tabs, c.Semicolons), QChar(c.Separator))
            << c.Commas << " commas, " << c.Tabs << " tabs, " << c.Semicolons << " semicolons";
}

}  // namespace

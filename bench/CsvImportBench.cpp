// Importing a contact list of 100,000 lines: reading the file and storing its
// contacts through the data module, against writing the same rows with
// prepared statements in one transaction.
#include "Bench.h"
#include "ContactsFile.h"
#include "platform/db/Statement.h"
#include "store/CsvImport.h"
#include "store/Datamodule.h"
#include "store/Schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Contact lines in the file; the import must store exactly this many.
constexpr int LineCount = 100000;

QByteArray MakeCsv()
{
    // Each line quotes a comma inside the company and, in the notes, doubled quotes and a line
    // break, so the parser must keep quoted text across lines. For i = 1 the date is 2/2/1911.
    QByteArray csv = "\"First Name\",\"Last Name\",\"E-mail Address\",\"Company\",\"Birthday\",\"Notes\"\r\n";
    for (int i = 1; i <= LineCount; ++i)
        csv += QStringLiteral("\"First%1\",\"Last%1\",\"p%1@example.org\",\"Firm %2, Inc.\",\"%3/%4/19%5\","
                              "\"Met at \"\"the fair\"\"\r\nsecond line\"\r\n")
                   .arg(i)
                   .arg(i % 997)
                   .arg(i % 12 + 1)
                   .arg(i % 28 + 1)
                   .arg(i % 90 + 10)
                   .toUtf8();
    return csv;
}

// One pair for each of the six columns, used by every run.
const QList<TCsvPair> Pairs = {{0, 0}, {1, 2}, {2, 13}, {3, 16}, {4, 3}, {5, 4}};

qint64 ImportNs(const QByteArray &csv, const QString &path)
{
    // The file is created and its tables are opened before the timer starts; only parsing and
    // storing are timed.
    TDM module;
    CreateDatabaseFile(module.TempConnection, module.TempCommand, path, BenchKey);
    module.DatabaseKey = BenchKey;
    module.Connection.SetConnectionString(DatabaseConnectionString(path));
    module.Connection.Open();
    module.ItemsTable.Open();
    module.ContactsTable.Open();
    QElapsedTimer timer;
    timer.start();
    const TCsvFile file = ParseCsvBytes(csv);
    const auto stored = StoreCsvContacts(module, file, Pairs, 0, 0, QStringLiteral("M/d/yyyy"));
    const qint64 elapsed = timer.nsecsElapsed();
    // A wrong count returns -1, which PairedRatio takes as a failed check.
    return stored.size() == LineCount ? elapsed : -1;
}

// The floor: the rows the import writes, with their values known in advance.
qint64 BaselineNs(const QString &path)
{
    qint64 elapsed = 0;
    // The rows are written inside FillNewFile's transaction, with the timer started inside it, so
    // creating the file and committing are not timed.
    FillNewFile(path, [&](db::Connection &c) {
        QElapsedTimer timer;
        timer.start();
        db::Statement contact(c.Handle(), QStringLiteral("INSERT INTO Contacts(FirstName, LastName, PersonalEmail, "
                                                         "Company, Birthday, BirthdayFlag, Memo, OwnerID) "
                                                         "VALUES (?, ?, ?, ?, ?, 1, ?, 0)"));
        db::Statement item(c.Handle(), QStringLiteral("INSERT INTO Items(Title, CreationDate, ModificationDate, "
                                                      "Mode, Flags, OwnerID, LinkID) VALUES (?, ?, ?, 2, ?, 0, ?)"));
        // Each new contact's OwnerID is set to its own ID i, which holds only while a new file
        // numbers its rows from 1.
        db::Statement owner(c.Handle(), QStringLiteral("UPDATE Contacts SET OwnerID = ? WHERE ID = ?"));
        for (int i = 1; i <= LineCount; ++i) {
            const QString first = QStringLiteral("First%1").arg(i);
            const QString last = QStringLiteral("Last%1").arg(i);
            contact.Execute({first, last, QStringLiteral("p%1@example.org").arg(i),
                             QStringLiteral("Firm %1, Inc.").arg(i % 997), 30000.0 + i % 20000,
                             QByteArray("Met at \"the fair\"\r\nsecond line")});
            item.Execute({first + u' ' + last, 46000.5, 46000.5, i - 1, i});
            owner.Execute({i, i});
        }
        elapsed = timer.nsecsElapsed();
    });
    return elapsed;
}

double ImportRatio()
{
    QTemporaryDir dir;
    const QByteArray csv = MakeCsv();
    // Each run writes a new file, as an import into a new database does.
    auto inNewFile = [&dir](const std::function<qint64(const QString &)> &work) {
        const QString path = dir.filePath(QStringLiteral("run.mdb"));
        const qint64 elapsed = work(path);
        QFile::remove(path);
        return double(elapsed);
    };
    return PairedRatio([&] { return inNewFile([&csv](const QString &path) { return ImportNs(csv, path); }); },
                       [&] { return inNewFile(BaselineNs); }, {.Runs = 5, .Warmups = 1});
}

// The import may take at most three times the baseline.
const BenchFigure ImportFigure("csv-import-100k", "ratio", 3, ImportRatio);

}  // namespace

/*
 * Builds the database files the figures measure and the shared data module around them.
 * FillNewFile creates a keyed file and runs a filler in one transaction. ContactsFile100k and
 * ContactsWithNotesFile100k generate 100,000 contacts on their first call only, and keep the file
 * in a temporary folder until the process ends. SharedModuleOn sets the global DM for a window
 * measured on its own. ContactWithNote builds a one-contact file, puts the module on it and opens
 * its Contacts table.
 */
#include "ContactsFile.h"

#include "platform/db/Statement.h"
#include "platform/richtext/RichText.h"
#include "store/Datamodule.h"
#include "store/Schema.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

constexpr int ContactCount = 100000;
constexpr int PhotoEvery = 10;
// The size MakePhoto aims at or under.
constexpr int PhotoBytes = 50 * 1024;

// A real JPEG of about 50 KB, so that showing a card decodes a photo as it
// would for a user: noise keeps the compressed size up.
QByteArray MakePhoto(QRandomGenerator &random)
{
    // Gradients with up to 40 of noise per channel on every pixel of 480 by 640.
    QImage image(480, 640, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgb(x / 2 + random.bounded(40), y / 3 + random.bounded(40), 128 + random.bounded(40)));
    // Tries qualities 90, 85, … 15 and returns the first encoding of at most PhotoBytes; if even
    // 15 is larger, an empty array is returned.
    for (int quality = 90; quality > 10; quality -= 5) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", quality);
        if (bytes.size() <= PhotoBytes)
            return bytes;
    }
    return {};
}

// About 200 characters of formatted text, as the card stores a note: a
// heading line in bold, a sentence with an italic word and a link colour.
QByteArray MakeNote(int i)
{
    QTextDocument document;
    document.setHtml(QStringLiteral("<p><b>Call notes %1</b></p><p>Met at the <i>spring fair</i> in the old "
                                    "market hall; asked about the <span style=\"color:#0000ff\">quarterly "
                                    "order</span> and the delivery dates. Follow up on %2 before the "
                                    "end of the month.</p>")
                         .arg(i)
                         .arg(i % 2 ? QStringLiteral("Tuesday") : QStringLiteral("Friday")));
    return RichText::SaveDocument(document);
}

void Generate(db::Connection &c, bool withNotes)
{
    db::Statement item(
        c.Handle(),
        QStringLiteral(
            "INSERT INTO Items(ID, Title, CreationDate, ModificationDate, Mode, State, Flags, OwnerID, LinkID) "
            "VALUES (?, ?, ?, ?, 2, 0, ?, 0, ?)"));
    db::Statement contact(
        c.Handle(),
        QStringLiteral(
            "INSERT INTO Contacts(ID, FirstName, LastName, PersonalPhone, PersonalEmail, Birthday, BirthdayFlag, "
            "PhotoType, Photo, OwnerID, Memo) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"));
    // A fixed seed makes every run draw the same photo, last names and birthdays.
    QRandomGenerator random(42);
    // One photo, made once and stored on every contact that has one.
    const QByteArray photo = MakePhoto(random);
    for (int i = 1; i <= ContactCount; ++i) {
        const QString first = QStringLiteral("First%1").arg(i);
        const QString last = QStringLiteral("Last%1").arg(random.bounded(100000));
        const bool withPhoto = i % PhotoEvery == 0;
        // Items and Contacts rows share ID i; the contact's OwnerID and the item's LinkID are both
        // i.
        item.Execute({i, first + u' ' + last, 45000.5, 45000.5, i, i});
        // PhotoType 2 goes with a photo and 0 with a null one; birthdays fall from day 30000 to
        // day 49999.
        contact.Execute({i, first, last, QStringLiteral("+1 555 %1").arg(i), QStringLiteral("p%1@example.org").arg(i),
                         30000.0 + random.bounded(20000), withPhoto ? 2 : 0, withPhoto ? QVariant(photo) : QVariant(),
                         i, withNotes ? QVariant(MakeNote(i)) : QVariant()});
    }
}

}  // namespace

void FillNewFile(const QString &path, const std::function<void(db::Connection &)> &fill)
{
    TDM module;
    // The file is created through the module's temporary connection, which is then pointed at the
    // new file and opened.
    CreateDatabaseFile(module.TempConnection, module.TempCommand, path, BenchKey);
    db::Connection &connection = module.TempConnection;
    connection.SetConnectionString(DatabaseConnectionString(path));
    connection.Open();
    // The whole fill commits once, not once per row.
    db::Transaction transaction(connection);
    fill(connection);
    transaction.Commit();
    connection.Close();
}

SharedModuleOn::SharedModuleOn(const QString &path)
{
    // Windows reach the module through the global DM, so it must be set before any window is
    // built.
    DM = new TDM;
    DM->DatabaseKey = BenchKey;
    DM->Connection.SetConnectionString(DatabaseConnectionString(path));
    DM->Connection.Open();
}

SharedModuleOn::~SharedModuleOn()
{
    delete DM;
    // Cleared so that nothing later reaches the deleted module.
    DM = nullptr;
}

const QString &ContactsFile100k()
{
    // Static, so the folder and the file in it outlive every figure of the run.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("contacts.mdb"));
        FillNewFile(file, [](db::Connection &c) { Generate(c, false); });
        return file;
    }();
    return path;
}

ContactWithNote::ContactWithNote(const QByteArray &note) : Dir(std::make_unique<QTemporaryDir>())
{
    const QString path = Dir->filePath(QStringLiteral("note.mdb"));
    FillNewFile(path, [&note](db::Connection &c) {
        db::Statement(c.Handle(), QStringLiteral("INSERT INTO Contacts(ID, FirstName, Memo) VALUES (1, 'Ann', ?)"))
            .Execute({note});
    });
    Module = std::make_unique<SharedModuleOn>(path);
    // The table is opened only after the module exists.
    DM->ContactsTable.Open();
}

ContactWithNote::~ContactWithNote()
{
    // Closed while the module still exists; then Module is destroyed before Dir, so the module
    // goes before its folder is removed.
    DM->ContactsTable.Close();
}

const QString &ContactsWithNotesFile100k()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("contacts-notes.mdb"));
        FillNewFile(file, [](db::Connection &c) { Generate(c, true); });
        return file;
    }();
    return path;
}

// The photo of a contact row: stored as the file holds it with the type its
// name gives, refused whole when it cannot be shown, cleared in one post.
#include "platform/image/PhotoRow.h"
#include "support/ContactPhotoFixture.h"

#include <QSize>
#include <gtest/gtest.h>

using PhotoRowTest = ContactPhotoFixture;

// Each case copies a fixture under a new name. The extension, in any letter case, picks the type,
// and the stored bytes must equal the file byte for byte, so nothing is re-encoded on the way in.
TEST_F(PhotoRowTest, AddPhotoStoresTheFileUnchangedWithItsType)
{
    const struct {
        const char *Fixture;
        const char *Name;
        TPhotoType Type;
        QSize Size;
    } cases[] = {
        {"tiny.bmp", "face.bmp", ptBitmap, QSize(4, 3)},
        {"tiny.jpg", "face.jpg", ptJpeg, QSize(16, 12)},
        {"tiny.jpg", "Face.JPeG", ptJpeg, QSize(16, 12)},
        {"tiny.bmp", "FACE.BMP", ptBitmap, QSize(4, 3)},
    };
    for (const auto &c : cases) {
        const QString path = Copy(c.Fixture, c.Name);
        Add(path);
        EXPECT_EQ(Contacts().State(), db::DataSetState::Browse) << c.Name;
        // The type is compared as a QVariant holding an int, so the column must hold the enum's
        // integer value rather than a name.
        EXPECT_EQ(Stored(), (StoredPhoto{QVariant(int(c.Type)), FileBytes(path)})) << c.Name;
        QSize fullSize;
        // An empty QSize asks for no scaling: the image comes back at the file's own size, and the
        // out parameter reports that same size.
        EXPECT_EQ(CurrentPhoto(Contacts(), QSize(), &fullSize).size(), c.Size) << c.Name;
        EXPECT_EQ(fullSize, c.Size) << c.Name;
    }
}

// Each refused file must leave the row untouched and out of edit state, and the error text must
// contain the listed phrase.
TEST_F(PhotoRowTest, RefusedFilesChangeNothingAndSayWhy)
{
    const QString corrupt = Copy("truncated.jpg", "corrupt.jpg");
    // A bitmap saved under a .jpg name is refused because the name sets the type, and the content
    // must then decode as that type.
    const QString bitmapNamedJpeg = Copy("tiny.bmp", "really-a-bitmap.jpg");
    const QString text = Write("notes.txt", "not a picture");
    const QString empty = Write("empty.jpg", QByteArray());
    const QString missing = Dir.filePath(QStringLiteral("missing.jpg"));
    const struct {
        QString Path;
        const char *Reason;
    } refused[] = {
        {corrupt, "ends too early"},
        {missing, "Cannot open file"},
        {bitmapNamedJpeg, "Cannot read the JPEG picture"},
        {text, "Only JPEG"},
        {empty, "Cannot read the JPEG picture"},
    };
    // Once on a contact without a photo, once on one with a photo that must survive.
    for (const char *previous : {"", "tiny.bmp"}) {
        if (*previous)
            Add(Copy(previous, "previous.bmp"));
        // The snapshot is taken after the optional earlier photo is added, so the check covers
        // both a row without a photo and a photo that must survive.
        const StoredPhoto before = Stored();
        for (const auto &r : refused) {
            QString error;
            EXPECT_FALSE(AddPhotoFromFile(Contacts(), r.Path, &error)) << r.Path.toStdString();
            EXPECT_TRUE(error.contains(QLatin1String(r.Reason))) << error.toStdString();
            EXPECT_EQ(Contacts().State(), db::DataSetState::Browse);
            EXPECT_TRUE(Stored() == before) << r.Path.toStdString();
        }
    }
}

TEST_F(PhotoRowTest, DeletePhotoClearsTypeAndBytes)
{
    Add(Copy("tiny.jpg", "face.jpg"));
    ASSERT_TRUE(HasPhoto(Contacts()));
    // Deletion is checked through the helpers and through the raw fields: the type goes back to 0
    // and the bytes column becomes null rather than an empty value.
    DeletePhoto(Contacts());
    EXPECT_FALSE(HasPhoto(Contacts()));
    EXPECT_TRUE(CurrentPhoto(Contacts()).isNull());
    const StoredPhoto stored = Stored();
    EXPECT_EQ(stored.Type, QVariant(0));
    EXPECT_TRUE(Contacts().FieldByName(QStringLiteral("Photo"))->IsNull());
}

// Rows are written straight through the fields, past the file checks, to show how the reader copes
// with values that AddPhotoFromFile would refuse.
TEST_F(PhotoRowTest, StoredPhotosThatCannotBeShownAreEmpty)
{
    const QByteArray bitmap = FileBytes(Fixtures + QStringLiteral("tiny.bmp"));
    const struct {
        const char *Name;
        QVariant Type;
        QByteArray Bytes;
        QSize Shown;
    } cases[] = {
        {"new row: no type at all", QVariant(), bitmap, QSize(0, 0)},
        {"type none with bytes left over", QVariant(0), bitmap, QSize(0, 0)},
        {"JPEG type over damaged bytes", QVariant(2), FileBytes(Fixtures + QStringLiteral("truncated.jpg")),
         QSize(0, 0)},
        {"JPEG type without bytes", QVariant(2), QByteArray(), QSize(0, 0)},
        {"unknown type: recognised by content", QVariant(7), bitmap, QSize(4, 3)},
    };
    for (const auto &c : cases) {
        // Each case rewrites both fields on the current row, so nothing from an earlier case
        // carries over into the next.
        Contacts().Edit();
        Contacts().FieldByName(QStringLiteral("PhotoType"))->SetValue(c.Type);
        Contacts().FieldByName(QStringLiteral("Photo"))->SetAsBytes(c.Bytes);
        Contacts().Post();
        // Only the unrecognised type makes the reader fall back to the content and show 4x3. A
        // known type over bad or missing bytes, a zero type, or a null type shows nothing,
        // measured as a 0x0 size.
        EXPECT_EQ(CurrentPhoto(Contacts()).size(), c.Shown) << c.Name;
    }
}

/*
 * Reads and writes a contact's photo on the data set's current row through its PhotoType and Photo
 * fields. The stored type code is turned into a decoder name for DecodePhoto. AddPhotoFromFile
 * checks the extension, reads the whole file and decodes it before touching the row, so a bad file
 * leaves the row as it was. DeletePhoto resets the type and clears the bytes.
 */
#include "platform/image/PhotoRow.h"

#include "platform/db/DataSet.h"
#include "platform/image/ImageDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString PhotoTypeField = QStringLiteral("PhotoType");
const QString PhotoField = QStringLiteral("Photo");

// The decoder's name for a stored type; other codes are recognised by content.
QString DecoderType(int32_t type)
{
    switch (type) {
    case ptBitmap:
        return QStringLiteral("bmp");
    case ptJpeg:
        return QStringLiteral("jpg");
    // ptNone and unknown codes give an empty name, which makes DecodePhoto recognise the picture
    // by its first bytes.
    default:
        return QString();
    }
}

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

}  // namespace

TPhotoType PhotoTypeOfFile(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("bmp"))
        return ptBitmap;
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return ptJpeg;
    return ptNone;
}

bool HasPhoto(db::DataSet &contacts)
{
    // Active and IsEmpty are checked first, so the field is read only when there is a current row.
    return contacts.Active() && !contacts.IsEmpty() && contacts.FieldByName(PhotoTypeField)->AsInteger() != ptNone;
}

QImage CurrentPhoto(db::DataSet &contacts, QSize target, QSize *fullSize)
{
    // Cleared here so that a row without a photo also leaves an invalid size.
    if (fullSize)
        *fullSize = QSize();
    if (!HasPhoto(contacts))
        return QImage();
    return DecodePhoto(contacts.FieldByName(PhotoField)->AsBytes(),
                       DecoderType(contacts.FieldByName(PhotoTypeField)->AsInteger()), nullptr, target, fullSize);
}

bool AddPhotoFromFile(db::DataSet &contacts, const QString &path, QString *error)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    const TPhotoType type = PhotoTypeOfFile(path);
    if (type == ptNone) {
        SetError(
            error,
            QStringLiteral("%1\n\nOnly JPEG (.jpg, .jpeg) and bitmap (.bmp) pictures can be a photo.").arg(shownPath));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("Cannot open file %1: %2.").arg(shownPath, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Catches a read error after a successful open, so partial bytes are never stored.
    if (file.error() != QFileDevice::NoError) {
        SetError(error, QStringLiteral("Cannot read file %1: %2.").arg(shownPath, file.errorString()));
        return false;
    }
    // Decoding at the smallest scale still reads every byte of the picture,
    // without holding all of its pixels.
    QString reason;
    // A 1 x 1 target gives libjpeg's 1/8 scale: an 800 x 600 JPEG is decoded as 100 x 75.
    if (DecodePhoto(bytes, DecoderType(type), &reason, QSize(1, 1)).isNull()) {
        SetError(error, QStringLiteral("%1\n\n%2").arg(shownPath, reason));
        return false;
    }
    contacts.Edit();
    contacts.FieldByName(PhotoTypeField)->SetAsInteger(type);
    contacts.FieldByName(PhotoField)->SetAsBytes(bytes);
    contacts.Post();
    return true;
}

void DeletePhoto(db::DataSet &contacts)
{
    // Clearing the bytes too leaves no stale picture behind a ptNone type.
    contacts.Edit();
    contacts.FieldByName(PhotoTypeField)->SetAsInteger(ptNone);
    contacts.FieldByName(PhotoField)->Clear();
    contacts.Post();
}

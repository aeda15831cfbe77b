#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

namespace db {
class DataSet;
}

// The photo of a contact row: its PhotoType and Photo fields, read and
// written on the data set's current row.

// Contacts.PhotoType: how the bytes in Contacts.Photo are decoded. An empty
// value reads as ptNone.
enum TPhotoType : int32_t { ptNone = 0, ptBitmap = 1, ptJpeg = 2 };

// The type a file gets from its extension alone, in any case: ".bmp" a
// bitmap, ".jpg" and ".jpeg" a JPEG picture, anything else ptNone.
TPhotoType PhotoTypeOfFile(const QString &path);

// Operations on the current row of the Contacts table.
bool HasPhoto(db::DataSet &contacts);  // PhotoType is not ptNone
// The stored photo; null when there is none or it cannot be decoded. target
// and fullSize as for DecodePhoto: pass the box it is shown in, and fit by
// fullSize.
QImage CurrentPhoto(db::DataSet &contacts, QSize target = QSize(), QSize *fullSize = nullptr);
// Reads and decodes the file first; only a picture that decodes is stored,
// type and bytes in one post. Otherwise nothing changes and *error says why.
bool AddPhotoFromFile(db::DataSet &contacts, const QString &path, QString *error);
void DeletePhoto(db::DataSet &contacts);
